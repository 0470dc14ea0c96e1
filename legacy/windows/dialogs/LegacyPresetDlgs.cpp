/*
 * Builds small fixed-size dialogs that edit values the caller passes by pointer: a draw-mode
 * slider, a cell voltage level, per-cell pen sizes and per-cell colours. Each dialog loads the
 * pointed-to values into its widgets in the constructor and writes them back only in accept,
 * clamped where a range is given. A null pointer or a count of 0 leaves the caller's data alone.
 * TUpDown pairs arrow buttons and arrow keys with a line edit that holds the number. TColorButton
 * paints its own face in its colour and picks a new colour through its TMyFontColor base.
 * AddOkCancel and NumberedText supply the shared OK/Cancel pair and the numbered mnemonic labels.
 */
#include "LegacyPresetDlgs.h"

#include "CNumber.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

namespace legacy {

namespace {
// Places OK at x and Cancel 94 pixels to its right on row y. It returns OK so a caller can adjust
// it further, as TCellColorDlg does.
QPushButton* AddOkCancel(QDialog* dialog, int x, int y)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("id1"));
    ok->setGeometry(x, y, 84, 26);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("id2"));
    cancel->setGeometry(x + 94, y, 84, 26);
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

// "&" before the numbers 1 to 9, none from 10 on.
QString NumberedText(const char* prefix, int i, const char* tail)
{
    // With prefix "Cell " and tail ":", i 0 gives "Cell &1:" and i 9 gives "Cell 10:".
    return QString::fromUtf8(prefix) + (i < 9 ? QStringLiteral("&") : QString()) + QString::number(i + 1) +
           QString::fromLatin1(tail);
}
} // namespace

// ---------------------------------------------------------------------------
// Draw mode

TGraphDrawModeDlg::TGraphDrawModeDlg(QWidget* parent, int minimum, int maximum, int32_t* value)
    : QDialog(parent)
    , m_value(value)
{
    setObjectName(QStringLiteral("dialog90"));
    setWindowTitle(QStringLiteral("Graph Draw Mode"));
    auto* group = new QGroupBox(QStringLiteral("Draw Mode"), this);
    group->setObjectName(QStringLiteral("id101"));
    group->setGeometry(10, 8, 280, 84);
    auto* normal = new QLabel(QStringLiteral("Normal"), this);
    normal->setObjectName(QStringLiteral("id102"));
    normal->setGeometry(20, 60, 60, 20);
    auto* fast = new QLabel(QStringLiteral("Fast"), this);
    fast->setObjectName(QStringLiteral("id104"));
    fast->setGeometry(240, 60, 40, 20);
    fast->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("id103"));
    m_slider->setGeometry(20, 30, 260, 28);
    // A tick interval, single step and page step of 1 make every key or click move exactly one
    // mode.
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    // The range is set before the value, so QSlider clamps a stored mode outside minimum..maximum
    // to the nearest end.
    m_slider->setRange(minimum, maximum);
    if (m_value)
        m_slider->setValue(*m_value);
    AddOkCancel(this, 10, 104);
    setFixedSize(300, 142);
}

void TGraphDrawModeDlg::accept()
{
    // The value is written after the dialog has closed; Cancel never reaches this method, so the
    // caller keeps its mode.
    QDialog::accept();
    if (m_value)
        *m_value = m_slider->value();
}

// ---------------------------------------------------------------------------
// Cell voltage level

TUCLevelDlg::TUCLevelDlg(QWidget* parent, double* value, double minimum, double maximum, const char* caption,
                         const char* label)
    : QDialog(parent)
    , m_value(value)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    setObjectName(QStringLiteral("dialog17"));
    setWindowTitle(caption ? QString::fromUtf8(caption) : QStringLiteral("Voltage Levels Cell"));
    m_label = new QLabel(label ? QString::fromUtf8(label) : QStringLiteral("UCMin:"), this);
    m_label->setObjectName(QStringLiteral("id981"));
    m_label->setGeometry(12, 16, 70, 22);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("id982"));
    m_edit->setGeometry(86, 14, 70, 24);
    // A text limit of 5 leaves room for 4 typed characters.
    m_edit->setMaxLength(4);
    auto* unit = new QLabel(QStringLiteral("mV"), this);
    unit->setObjectName(QStringLiteral("id922"));
    unit->setGeometry(162, 16, 30, 22);
    if (m_value)
        m_edit->setText(QString::fromStdString(kv::FormatC("%g", *m_value)));
    AddOkCancel(this, 12, 52);
    setFixedSize(220, 90);
}

void TUCLevelDlg::accept()
{
    if (m_value) {
        // Only the first 19 characters are converted, and only the first comma becomes a point.
        std::string text = m_edit->text().left(19).toStdString();
        // German users type a decimal comma; the C conversion would stop at it
        // and silently drop the decimals, as the axis range dialog avoids too.
        const std::size_t comma = text.find(',');
        if (comma != std::string::npos)
            text[comma] = '.';
        double v = kv::StrToDoubleC(text.c_str());
        // Out-of-range input ends at the nearest limit: 5000 with a maximum of 4200 is stored as
        // 4200. std::clamp needs the minimum not to be above the maximum.
        v = std::clamp(v, m_minimum, m_maximum);
        *m_value = v;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------------------
// Up-down control

TUpDown::TUpDown(QWidget* parent, QLineEdit* buddy)
    : QWidget(parent)
    , m_buddy(buddy)
{
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setGeometry(0, 0, 16, 12);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setGeometry(0, 12, 16, 12);
    // Not a stop of Tab: the keys step the number in the field itself.
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down->setFocusPolicy(Qt::NoFocus);
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
    resize(16, 24);
    // The arrow keys in the number field step as the arrows do, the page
    // keys in larger steps; both stop at the ends of the range.
    if (m_buddy)
        m_buddy->installEventFilter(this);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the buddy field are handled here; every other event goes on to the
    // default filter.
    if (watched != m_buddy || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Combinations with Control, Alt or Meta pass through untouched, so shortcuts still reach the
    // field and the dialog.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
        Step(1);
        return true;
    case Qt::Key_Down:
        Step(-1);
        return true;
    case Qt::Key_PageUp:
        Step(PageStep);
        return true;
    case Qt::Key_PageDown:
        Step(-PageStep);
        return true;
    // Any other key is left to the field itself.
    default:
        return false;
    }
}

// Stores the limits that Step clamps to; it changes neither the field nor its text.
void TUpDown::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void TUpDown::SetPosition(int position)
{
    // Writes the number as given, without clamping; only Step keeps the range.
    if (m_buddy)
        m_buddy->setText(QString::number(position));
}

int TUpDown::GetPosition() const
{
    // The position is the buddy's current text read as a number, so typed text counts as well as
    // stepped values. Without a buddy the position is 0.
    return m_buddy ? static_cast<int>(kv::StrToLongC(m_buddy->text().toStdString().c_str())) : 0;
}

void TUpDown::Step(int delta)
{
    // With a range of 1 to 10 and the field at 10, Step(1) keeps 10 and Step(-1) gives 9. A typed
    // 50 stepped down becomes 10, because the sum is clamped.
    SetPosition(std::clamp(GetPosition() + delta, m_minimum, m_maximum));
}

// ---------------------------------------------------------------------------
// Pen sizes

TPenSizeDlg::TPenSizeDlg(QWidget* parent, int32_t* values, int count, int minimum, int maximum,
                         const char* caption, const char* prefix)
    : QDialog(parent)
    , m_values(values)
    , m_count(count)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    setObjectName(QStringLiteral("dialog10"));
    setWindowTitle(caption ? QString::fromUtf8(caption) : QStringLiteral("Pensize Cells"));
    // Without values, or with a count of 0, no rows are built and the dialog shows only OK and
    // Cancel.
    const bool rows = values && count > 0;
    if (rows) {
        for (int i = 0; i < Rows; ++i) {
            const int column = i / 7, line = i % 7;
            const int x = 12 + column * 170, y = 12 + line * 30;
            // Cells 1 to 9 get their digit as mnemonic, cell 10 gets its 0, and later cells get
            // none.
            m_labels[i] = new QLabel(i < 9    ? QStringLiteral("Cell &%1:").arg(i + 1)
                                     : i == 9 ? QStringLiteral("Cell 1&0:")
                                              : QStringLiteral("Cell %1:").arg(i + 1),
                                     this);
            m_labels[i]->setObjectName(QStringLiteral("id%1").arg(321 + i));
            m_labels[i]->setGeometry(x, y + 2, 80, 22);
            m_edits[i] = new QLineEdit(this);
            m_edits[i]->setObjectName(QStringLiteral("id%1").arg(341 + i));
            m_edits[i]->setGeometry(x + 84, y, 40, 24);
            m_updowns[i] = new TUpDown(this, m_edits[i]);
            m_updowns[i]->setObjectName(QStringLiteral("id%1").arg(361 + i));
            m_updowns[i]->move(x + 126, y);
            m_labels[i]->setBuddy(m_edits[i]);
        }
        for (int i = 0; i < Rows; ++i) {
            const bool shown = i < m_count;
            m_labels[i]->setVisible(shown);
            m_edits[i]->setVisible(shown);
            m_updowns[i]->setVisible(shown);
            // i % m_count keeps the read inside the caller's array for rows beyond count, which
            // stay hidden.
            m_updowns[i]->SetPosition(m_values[i % m_count]);
            if (prefix)
                m_labels[i]->setText(NumberedText(prefix, i, ":"));
        }
        for (int i = 0; i < Rows; ++i) {
            // Two characters allow at most two digits, such as 99.
            m_edits[i]->setMaxLength(2);
            // This range only governs stepping. The positions written above are not clamped,
            // whereas accept clamps what it stores.
            m_updowns[i]->SetRange(m_minimum, m_maximum);
        }
    }
    AddOkCancel(this, 12, 12 + 7 * 30 + 8);
    setFixedSize(350, 12 + 7 * 30 + 46);
}

void TPenSizeDlg::accept()
{
    QDialog::accept();
    // Only the first count rows, and no more than Rows, are read back. Each is clamped to
    // minimum..maximum, so 0 with a minimum of 1 becomes 1.
    if (!m_values || m_count <= 0)
        return;
    for (int i = 0; i < m_count && i < Rows; ++i) {
        const std::string text = m_edits[i]->text().left(19).toStdString();
        // Held as long long so that a large number is clamped before it is narrowed to int32_t.
        const long long v = kv::StrToLongC(text.c_str());
        m_values[i % m_count] = static_cast<int32_t>(std::clamp<long long>(v, m_minimum, m_maximum));
    }
}

// ---------------------------------------------------------------------------
// Colour button and colours

TColorButton::TColorButton(QWidget* parent, int id, COLORREF color)
    : QPushButton(parent)
    , TMyFontColor(parent, QString(), 0, 0, 0, 0, 400)
    , m_buttonColor(color)
{
    setObjectName(QStringLiteral("id%1").arg(id));
    // The TMyFontColor colour starts out equal to the face colour.
    SetColor(color);
    setAutoDefault(true);
    // One colour dialog per click.
    connect(this, &QPushButton::clicked, this, [this] { ChooseButtonColor(); });
}

void TColorButton::SetButtonColor(COLORREF color)
{
    m_buttonColor = color;
    update();
}

bool TColorButton::ChooseButtonColor()
{
    // The picker starts from the face colour; on cancel the method returns false and the face
    // stays as it was.
    SetColor(m_buttonColor);
    if (!SelectColor())
        return false;
    // A picked colour becomes the new face and repaints the button.
    SetButtonColor(GetColor());
    return true;
}

void TColorButton::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const QRect item = rect();
    dc.setPen(QPen(Qt::black, 1));
    dc.setBrush(ColorFromRef(m_buttonColor));
    dc.setRenderHint(QPainter::Antialiasing, false);
    // Draws a rounded face with a black outline. The inner rectangle marks a default button, or an
    // auto-default button that has focus.
    dc.drawRoundedRect(item.adjusted(0, 0, -1, -1), 2, 2);
    if (isDefault() || (autoDefault() && hasFocus()))
        dc.drawRect(item.adjusted(1, 1, -2, -2));
    if (!text().isEmpty()) {
        // Dark faces get a light text, so that every label stays readable.
        const QColor face = ColorFromRef(m_buttonColor);
        // A qGray value below 128 counts as dark: pure blue (gray 39) gets white text and yellow
        // (gray 215) gets black.
        dc.setPen(qGray(face.rgb()) < 128 ? Qt::white : Qt::black);
        dc.setBrush(Qt::NoBrush);
        dc.drawText(item, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
        dc.setPen(QPen(Qt::black, 1));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The focus frame is inset 3 pixels at the sides and 4 at top and bottom, and is drawn
        // over the face colour.
        option.rect = item.adjusted(3, 4, -3, -4);
        option.backgroundColor = ColorFromRef(m_buttonColor);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &dc, this);
    }
}

TCellColorDlg::TCellColorDlg(QWidget* parent, COLORREF* colors, int count, const char* caption, const char* prefix)
    : QDialog(parent)
    , m_colors(colors)
    , m_count(count)
{
    setObjectName(QStringLiteral("dialog20"));
    setWindowTitle(caption ? QString::fromUtf8(caption) : QStringLiteral("Cell Colors"));
    // Without colours, or with a count of 0, no buttons are made.
    if (colors && count > 0) {
        for (int i = 0; i < Buttons; ++i) {
            // colors[i % count] gives hidden buttons beyond count a valid starting colour.
            m_buttons[i] = new TColorButton(this, 721 + i, colors[i % count]);
            m_buttons[i]->setText(i < 9 ? QStringLiteral("Cell &%1").arg(i + 1)
                                        : i == 9 ? QStringLiteral("Cell 1&0") : QStringLiteral("Cell %1").arg(i + 1));
            // Columns of seven buttons, 130 pixels apart, laid out like the pen size rows.
            m_buttons[i]->setGeometry(12 + (i / 7) * 130, 12 + (i % 7) * 32, 120, 26);
            // Hidden at first; the loop below shows only the first count buttons.
            m_buttons[i]->hide();
        }
        for (int i = 0; i < Buttons; ++i) {
            m_buttons[i]->setVisible(i < m_count);
            if (prefix)
                m_buttons[i]->setText(NumberedText(prefix, i, ""));
        }
    }
    // OK keeps its default role but is not auto default, while the colour buttons are.
    AddOkCancel(this, 12, 12 + 7 * 32 + 8)->setAutoDefault(false);
    setFixedSize(284, 12 + 7 * 32 + 46);
}

void TCellColorDlg::accept()
{
    QDialog::accept();
    if (!m_colors || m_count <= 0)
        return;
    // Only the first count buttons, up to Buttons, give back their face colour. A cancelled pick
    // never changed a face, so it returns the starting colour.
    for (int i = 0; i < m_count && i < Buttons; ++i)
        m_colors[i % m_count] = m_buttons[i]->GetButtonColor();
}

} // namespace legacy
