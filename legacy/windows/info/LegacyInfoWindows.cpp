/*
 * Builds the three live-value windows out of fixed-position QLabels and fills them with the texts
 * made by the LegacyInfoTexts functions. The pack and cursor windows keep their last data (m_row,
 * m_info), so that UpdateTexts or UpdateValues can format it again after the right-click menu
 * flips PackInfoTimeSec or CursorInfoTimeSec. Their TToolFrame subclasses read a placement from
 * the ini section and key they pass to TToolFrame and then place themselves. Where a text is
 * compared before it is set, an unchanged static is not rewritten. The "Cells" dialog hides in
 * place of closing, so its 22 statics outlive each close.
 */
#include "LegacyInfoWindows.h"

#include "FieldScan.h"
#include "LegacyGdi.h"
#include "LegacyPictures.h"
#include "LegacyPresets.h"
#include "MyFontColor.h"
#include "ScreenFit.h"
#include "UiServices.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include <cstring>

namespace legacy {

TCursorInfoWindow* CursorInfoWindow = nullptr;

namespace {

// Plain text keeps a device text holding '<' or '&' from being taken as rich text; every static
// gets the same 11-pixel font and is centred vertically.
QLabel* MakeStatic(QWidget* parent, const QString& text, int x, int y, int w, int h, Qt::Alignment align)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // the device's texts and values
    label->setGeometry(x, y, w, h);
    label->setAlignment(align | Qt::AlignVCenter);
    QFont f = label->font();
    f.setPixelSize(11);
    label->setFont(f);
    return label;
}

// Each byte becomes the character of the same code, and the size is passed, so an 8-bit device
// text keeps all of its characters.
QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

void UseWindowColour(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ColorFromRef(SystemWindowColor()));
    w->setPalette(pal);
}

// The window's one-item menu: its time format.
void TimeMenu(QWidget* owner, QPoint at, int command, int32_t& flag)
{
    QMenu menu(owner);
    QAction* item = menu.addAction(QStringLiteral("Time as &sec"));
    item->setData(command);
    item->setCheckable(true);
    item->setChecked(flag != 0);
    if (kv::Ui().RunPopupMenu(menu, owner->mapToGlobal(at)) == item)
        flag = flag ? 0 : 1;
}

// A frame made without a client shows an empty static in its place.
void SetClientOrPlaceholder(TToolFrame* frame, QWidget* client)
{
    if (!client) {
        client = new QLabel(QString(), frame);
        client->setObjectName(QStringLiteral("id100"));
    }
    frame->SetClient(client);
}

// An exact, case-sensitive match: "Akku 2" or "pack1" gives false.
bool IsPackOneTitle(const QString& title)
{
    return title == QLatin1String("Akku1") || title == QLatin1String("Akku 1") || title == QLatin1String("Pack1")
        || title == QLatin1String("Pack 1");
}

} // namespace

// A null label is ignored; the shown text goes to StaticTextDiffers as UTF-8 and is set back from
// UTF-8.
void SetStaticText(QLabel* label, const std::string& text)
{
    if (!label)
        return;
    if (StaticTextDiffers(label->text().toStdString(), text))
        label->setText(QString::fromUtf8(text.c_str()));
}

// ---- pack info ------------------------------------------------------------------------

TAkkuInfoWindow::TAkkuInfoWindow(QWidget* parent) : QWidget(parent)
{
    UseWindowColour(this);
    // Row i lies at y = 10 + 20·i, so row 24 is at 490; the value column runs from x 73 to 125,
    // right-aligned, and shows "---" until the first SetValues.
    for (int i = 0; i < PackInfoRows; ++i) {
        const int y = 10 + RowPitch * i;
        m_labels[i] = MakeStatic(this, QString::fromUtf8(PackInfoLabels[i]), 5, y, 60, 18, Qt::AlignLeft);
        MakeStatic(this, QStringLiteral(":"), 65, y, 8, 18, Qt::AlignLeft);
        m_values[i] = MakeStatic(this, QStringLiteral("---"), 73, y, 52, 18, Qt::AlignRight);
    }
}

void TAkkuInfoWindow::SetValues(const TAkkuDataClw& row)
{
    // The row is kept so that UpdateTexts can redo the texts when only the time format changes.
    m_row = row;
    UpdateTexts();
}

void TAkkuInfoWindow::UpdateTexts()
{
    const bool seconds = PackInfoTimeSec != 0;
    const auto texts = PackInfoTexts(m_row, seconds);
    const std::string label = PackTimeLabel(seconds);
    // PackTimeLabel pads to exactly 12 characters, so the first 12 characters of the shown label
    // are what it gets compared with.
    if (m_labels[1]->text().left(12).toStdString() != label)
        m_labels[1]->setText(QString::fromLatin1(label.c_str()));
    for (int i = 0; i < PackInfoRows; ++i)
        if (StaticTextDiffers(m_values[i]->text().toLatin1().toStdString(), texts[std::size_t(i)]))
            m_values[i]->setText(Latin1(texts[std::size_t(i)]));
}

void TAkkuInfoWindow::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        TimeMenu(this, event->position().toPoint(), CM_PACK_TIME_SEC, PackInfoTimeSec);
}

void TAkkuInfoWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // setPalette itself raises a PaletteChange; the colour check stops that second event from
    // setting the palette again.
    if (event->type() == QEvent::PaletteChange && palette().color(QPalette::Window) != ColorFromRef(SystemWindowColor()))
        UseWindowColour(this);
}

TAkkuInfoClientWindow::TAkkuInfoClientWindow(QWidget* parent, const QString& title, TAkkuInfoWindow* client)
    : TToolFrame(parent, title, "AkkuInfo", title.toStdString() + " Info", IconPackInfo),
      m_packOne(IsPackOneTitle(title)), m_info(client)
{
    SetClientOrPlaceholder(this, client);
    // The narrow caption has room for the title and the close box only.
    WithoutMinMaxBoxes();
    // The pack-one frame is CaptionHeight() + 20·25 + 7 = caption + 507 high at most, any other
    // pack caption + 187, so only the first 9 rows fit there.
    const int maxHeight = CaptionHeight() + TAkkuInfoWindow::RowPitch * Rows() + 7;
    setFixedWidth(Width);
    setMaximumHeight(maxHeight);
    // The default place is the frame's; it is tall enough for every row
    // below the window manager's title bar.
    const QMargins frame = kv::ExpectedFrameMargins(this);
    FramePlacement p{10, 10, Width + frame.left() + frame.right(), maxHeight + frame.top() + frame.bottom()};
    // With no placement read, left and top fall back to 10, 10 while p's size is kept as it then
    // stands.
    if (!ReadPlacement(m_section, m_key, "10 10", p)) {
        p.left = 10;
        p.top = 10;
    }
    Place(p);
}

// ---- cursor info ----------------------------------------------------------------------

TCursorInfoWindow::TCursorInfoWindow(QWidget* parent) : QWidget(parent)
{
    UseWindowColour(this);
    // The headline spans the window's 112 pixels, centred; rows start at y 30 with a pitch of 20,
    // so row 23 lies at 490.
    m_head = MakeStatic(this, QString(), 5, 2, 112, 18, Qt::AlignHCenter);
    for (int i = 0; i < Rows; ++i) {
        const int y = 30 + 20 * i;
        m_labels[i] = MakeStatic(this, QStringLiteral("---"), 5, y, 60, 18, Qt::AlignLeft);
        MakeStatic(this, QStringLiteral(":"), 66, y, 8, 18, Qt::AlignLeft);
        m_values[i] = MakeStatic(this, QStringLiteral("---"), 74, y, 43, 18, Qt::AlignRight);
    }
}

QString TCursorInfoWindow::Headline() const
{
    return m_head->text();
}

void TCursorInfoWindow::SetCaption(const char* text)
{
    if (!text) {
        m_headline.clear();
    } else {
        // strnlen reads at most 80 bytes, so a longer headline is cut there and its end is never
        // read.
        const std::string cut(text, strnlen(text, 80));
        // The same headline again returns early and leaves the rows and the table untouched; null
        // always clears them.
        if (cut == m_headline)
            return;
        m_headline = cut;
    }
    m_head->setText(text ? QString::fromLatin1(m_headline.c_str()) : QString());
    for (int i = 0; i < Rows; ++i) {
        for (QLabel* l : {m_labels[i], m_values[i]}) {
            if (!l->text().startsWith(QLatin1String("---")))
                l->setText(QStringLiteral("---"));
            // The default palette drops the curve colour that UpdateValues may have set.
            l->setPalette(QPalette());
            l->show();
        }
    }
    // The stored table is emptied too, so a later UpdateValues cannot bring back the old curve's
    // rows.
    m_info.Reset();
}

void TCursorInfoWindow::SetValues(const TAkkuInfo& info)
{
    m_info = info;
    UpdateValues();
}

void TCursorInfoWindow::UpdateValues()
{
    const bool seconds = CursorInfoTimeSec != 0;
    for (int i = 0; i < Rows; ++i) {
        const TAkkuInfo::Entry& e = m_info.entries[i];
        QLabel* label = m_labels[i];
        QLabel* value = m_values[i];
        // A row that is not shown reads "---" in the default colours.
        if (!e.shown) {
            for (QLabel* l : {label, value}) {
                if (l->text() != QLatin1String("---"))
                    l->setText(QStringLiteral("---"));
                l->setPalette(QPalette());
                l->show();
            }
            continue;
        }
        // The row takes the colour of its curve.
        QPalette coloured = label->palette();
        coloured.setColor(QPalette::WindowText, ColorFromRef(COLORREF(e.colour)));
        label->setPalette(coloured);
        // Trimmed because the formatted texts may be padded (MinutesText's "%4ld" puts spaces
        // before the minutes).
        label->setText(QString::fromLatin1(CursorLabelText(e, seconds).c_str()).trimmed());
        const std::string text = CursorValueText(e, seconds);
        // A value without data stays "---" in the default colour, even beside a coloured label.
        if (text != "---") {
            value->setPalette(coloured);
            value->setText(QString::fromLatin1(text.c_str()).trimmed());
        } else {
            value->setPalette(QPalette());
            value->setText(QStringLiteral("---"));
        }
        label->show();
        value->show();
    }
}

void TCursorInfoWindow::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        TimeMenu(this, event->position().toPoint(), CM_CURSOR_TIME_SEC, CursorInfoTimeSec);
}

TCursorInfoClientWindow::TCursorInfoClientWindow(QWidget* parent, const QString& title, TCursorInfoWindow* client)
    : TToolFrame(parent, title, "CursorWindow", "Cursrinf", IconOnline), m_info(client)
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    SetClientOrPlaceholder(this, client);
    // The default text is built from the same numbers, e.g. "10 10 139 <caption+270>", so a
    // missing entry and the fallback agree; p is placed whether or not the read succeeded.
    FramePlacement p{10, 10, 139, CaptionHeight() + 270};
    const std::string defaultText = FormatString("%d %d %d %d", p.left, p.top, p.width, p.height);
    ReadPlacement(m_section, m_key, defaultText, p);
    Place(p);
}

// ---- cells ----------------------------------------------------------------------------

TCellInfoDlg::TCellInfoDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dialog77"));
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    UseWindowColour(this);
    static const char* const Groups[3] = {"Uc%d [v]", "Uc%d [v\xC3\xB8]", "Ec%d [Wh]"};
    MakeStatic(this, QStringLiteral("t [min]"), 10, 10, 50, 18, Qt::AlignLeft);
    m_statics[0] = MakeStatic(this, QStringLiteral("---"), 60, 10, 60, 18, Qt::AlignRight);
    m_statics[0]->setObjectName(QStringLiteral("id604"));
    for (int g = 0; g < 3; ++g) {
        for (int k = 0; k < 7; ++k) {
            // Group g is a column at x = 10 + 125·g and cell k a row at y = 36 + 20·k; g = 2, k =
            // 6 is static 21, named id762, at 260, 156.
            const int x = 10 + 125 * g;
            const int y = 36 + 20 * k;
            MakeStatic(this, QString::fromUtf8(FormatString(Groups[g], k + 1).c_str()), x, y, 58, 18, Qt::AlignLeft);
            QLabel* value = MakeStatic(this, QStringLiteral("---"), x + 58, y, 55, 18, Qt::AlignRight);
            value->setObjectName(QStringLiteral("id%1").arg(742 + 7 * g + k));
            m_statics[1 + 7 * g + k] = value;
        }
    }
    // 390 by 204 pixels: the seven rows and an 8-pixel margin.
    setFixedSize(390, 36 + 20 * 7 + 8);
    FollowLanguage();
}

void TCellInfoDlg::SetValues(const CAkkuDataCellInfoData& cells)
{
    const auto texts = CellInfoTexts(cells);
    // Each static goes through SetStaticText, so unchanged ones are not rewritten.
    for (int i = 0; i < 22; ++i)
        SetStaticText(m_statics[i], texts[std::size_t(i)]);
}

void TCellInfoDlg::FollowLanguage()
{
    setWindowTitle(QString::fromLatin1(Tr("Cells", "Zellen")));
}

void TCellInfoDlg::closeEvent(QCloseEvent* event)
{
    // The close is refused and the dialog only hidden, so it and its statics stay alive for the
    // next show.
    event->ignore();
    hide();
}

void TCellInfoDlg::reject()
{
    // Escape hides the dialog as its close box does.
    hide();
}

void TCellInfoDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The title is set again on every show and hide so it follows the current language.
    FollowLanguage();
}

void TCellInfoDlg::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    FollowLanguage();
}

} // namespace legacy
