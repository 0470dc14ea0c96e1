/*
 * Implements the controls of the vantor parameter page on top of Qt widgets, each tagged with its
 * page id through a dynamic property that ControlIdOf reads back. CVantorEdit filters typed keys
 * and recolours itself when its parsed value leaves its range. It also owns a CPopupText tip,
 * which it places beside itself and keeps following while ancestor widgets move or resize. Edits,
 * combo boxes and check boxes each write one keyed line when the archive is storing, and when
 * loading they consume the archive's next line before checking its key. CVantorStatic paints with
 * a bold font built once at its first paint. CVantorSpin either passes each arrow press to onStep
 * or clamps its own position.
 */
#include "VantorControls.h"

#include "CNumber.h"
#include "Strings.h"
#include "UiServices.h"
#include "VantorArchive.h"
#include "VantorImagePort.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Name of the dynamic Qt property that holds a control's page id on any QWidget.
const char* const kIdProperty = "vantorControlId";

// Converts the RGB parts of a COLORREF to an opaque QColor; RefOf does the reverse and drops any
// alpha.
QColor ColorOf(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF RefOf(const QColor& c)
{
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

} // namespace

int ControlIdOf(const QWidget* widget)
{
    // A null widget, or one that never got an id, reads as 0, because an unset property converts
    // to 0.
    return widget ? widget->property(kIdProperty).toInt() : 0;
}

void SetControlId(QWidget* widget, int id)
{
    if (widget)
        widget->setProperty(kIdProperty, id);
}

// ---------------------------------------------------------------------------
// CPopupText

CPopupText::CPopupText(QWidget* parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // Showing the tip must not take activation, so the focus stays in the edit that asked for it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_font = QApplication::font("QMenu");
    m_showTimer.setSingleShot(true);
    m_hideTimer.setSingleShot(true);
    // Both timers are single-shot: each delay fires once per Show, and Hide stops both.
    QObject::connect(&m_showTimer, &QTimer::timeout, this, [this] { ShowNow(); });
    QObject::connect(&m_hideTimer, &QTimer::timeout, this, [this] { Hide(); });
}

void CPopupText::Show(int showDelay, int hideDelay_, CVantorEdit* owner_)
{
    hideDelay = hideDelay_;
    owner = owner_;
    // A delay of zero or less shows the tip at once instead of arming the timer.
    if (showDelay > 0) {
        m_showTimer.start(showDelay);
        return;
    }
    ShowNow();
}

void CPopupText::ShowNow()
{
    // No balloon tips here: the popup window is always the tip.
    m_showTimer.stop();
    // Beside its edit where the edit is now: the page may have scrolled
    // since the tip was asked for.
    if (owner)
        move(owner->TipPosition());
    show();
    raise();
    update();
    // A hide delay of 0 leaves the tip up until Hide is called.
    if (hideDelay != 0)
        m_hideTimer.start(hideDelay);
}

void CPopupText::Hide()
{
    m_showTimer.stop();
    m_hideTimer.stop();
    hide();
}

void CPopupText::SetText(const QString& text)
{
    const QFontMetrics metrics(m_font);
    // The text is measured in a box 10000 pixels wide so it is not wrapped; only the width needed
    // matters here.
    const QRect needed = metrics.boundingRect(QRect(0, 0, 10000, std::max(height(), 1)), Qt::AlignLeft, text);
    // The width becomes the text width plus both side margins. The height never shrinks: with
    // margins 4,4 and a 15-pixel-high text, a 20-pixel-high tip becomes 23 pixels high, and a
    // 30-pixel-high tip stays 30.
    resize(needed.width() + 2 * margins.width(), std::max(height(), needed.height() + 2 * margins.height()));
    m_text = text;
    update();
}

void CPopupText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::ToolTipText).darker(150));
    // The frame is drawn one pixel inside the right and bottom edges so that it falls within the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(m_font);
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

// ---------------------------------------------------------------------------
// CVantorEdit

CVantorEdit::CVantorEdit(int controlId, QWidget* parent) : QLineEdit(parent)
{
    SetControlId(this, controlId);
    // What reaches the text goes through the key filter only.
    setContextMenuPolicy(Qt::NoContextMenu);
    // Together with the missing context menu, this leaves typing through keyPressEvent as the only
    // way to enter text.
    setAcceptDrops(false);
    // Every text change, whether typed or set by the program, rechecks the range and repaints the
    // colours.
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { UpdateColours(); });
}

CVantorEdit::~CVantorEdit()
{
    // The tip belongs to the window, not to the edit, so it is deleted here. The QPointer is null
    // if the window has already destroyed it.
    delete m_tip.data();
}

void CVantorEdit::SetRange(double min, double max)
{
    m_min = min;
    m_max = max;
    UpdateColours();
}

const std::string& CVantorEdit::GetTipText(const std::string* text)
{
    // A text passed in replaces the stored one. The string resource for the control id is loaded
    // only while the stored text is empty.
    if (text)
        m_tipText = *text;
    if (m_tipText.empty())
        kv::LoadString(static_cast<UINT>(ControlIdOf(this)), m_tipText);
    return m_tipText;
}

bool CVantorEdit::IsAutoText(const QString& text)
{
    return text.compare(QStringLiteral("Auto"), Qt::CaseInsensitive) == 0;
}

double CVantorEdit::ParseValue(const QString& text)
{
    // 1e9 is the marker for "no number". GetValue returns it and IsValueValid accepts it.
    if (text.isEmpty() || IsAutoText(text))
        return 1e9;
    QString copy = text;
    // A decimal comma is read as a point, so "1,5" parses as 1.5.
    copy.replace(QLatin1Char(','), QLatin1Char('.'));
    double value = 0;
    // The text must be Latin-1, because scanning works on the converted bytes. Infinite or NaN
    // results count as no number.
    if (kv::ScanC(copy.toLatin1().constData(), "%lf", &value) != 1 || !std::isfinite(value))
        return 1e9;
    return value;
}

double CVantorEdit::GetValue() const
{
    return ParseValue(text());
}

bool CVantorEdit::IsValueValid() const
{
    const double value = GetValue();
    if (value == 1e9)
        return true;
    // The bounds may come in either order. With min 10 and max 0, the value 7 is checked against
    // [0, 10] and is valid.
    return value >= std::min(m_min, m_max) && value <= std::max(m_min, m_max);
}

void CVantorEdit::UpdateColours()
{
    m_invalid = !IsValueValid();
    // The flag keeps changeEvent from starting UpdateColours again while setPalette is running.
    m_updatingPalette = true;
    // Each call starts again from the application palette, so a value that becomes valid loses the
    // red-on-yellow at once.
    QPalette pal = QApplication::palette(this);
    if (m_invalid) {
        pal.setColor(QPalette::Text, QColor(255, 0, 0));
        pal.setColor(QPalette::Base, QColor(255, 255, 0));
    }
    setPalette(pal);
    m_updatingPalette = false;
    update();
}

void CVantorEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // A new theme: the colours start again from the system's.
    if (!m_updatingPalette && (event->type() == QEvent::StyleChange || event->type() == QEvent::ThemeChange))
        UpdateColours();
}

bool CVantorEdit::AcceptsCharacter(QChar c) const
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (c == QLatin1Char('.') || c == QLatin1Char(','))
        return !text().contains(QLatin1Char('.')) && !text().contains(QLatin1Char(','));
    if (c == QLatin1Char('-'))
        return m_min < 0 || m_max < 0;
    return false;
}

void CVantorEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // These keys edit or confirm rather than type, so they go straight to QLineEdit.
    if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool clipboard = event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste) ||
                           event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo) ||
                           event->matches(QKeySequence::Redo) || event->matches(QKeySequence::SelectAll);
    const QString typed = event->text();
    const bool control = (event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z;
    // Clipboard and undo shortcuts, and any Ctrl+letter, are refused with a beep, so no text can
    // reach the edit around the character filter.
    if (clipboard || control) {
        kv::Ui().MessageBeep(MB_OK);
        return;
    }
    // Keys that type nothing (arrows, Home, Delete, Tab) move and delete as usual.
    if (typed.isEmpty() || typed.at(0).unicode() < 0x20 || typed.at(0).unicode() == 0x7F) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // One refused character rejects the whole key press.
    for (QChar c : typed) {
        if (!AcceptsCharacter(c)) {
            kv::Ui().MessageBeep(MB_OK);
            return;
        }
    }
    // At the limit a character is dropped without a sound.
    if (m_textLimit > 0 && text().size() - selectedText().size() + typed.size() > m_textLimit)
        return;
    QLineEdit::keyPressEvent(event);
}

void CVantorEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The tip appears only on the first focus after construction or after HideTip, not on every
    // focus.
    if (!m_tipShown) {
        ShowTip();
        m_tipShown = true;
    }
}

void CVantorEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The handler runs after QLineEdit has processed the loss of focus, so it sees the final text.
    if (onFocusLost)
        onFocusLost(*this);
}

void CVantorEdit::ShowTip()
{
    const QString text = QString::fromStdString(GetTipText());
    // An edit with no tip text, whether given or loaded, shows no tip and creates no tip window.
    if (text.isEmpty())
        return;
    if (!m_tip) {
        m_tip = new CPopupText(window());
        DLLVERSIONINFO version;
        m_tip->useBalloon = GetDllVersion("comctl32.dll", &version) && version.dwMajorVersion >= 6;
    }
    // The tip starts at the edit's own size beside it. SetText then widens it to fit the text.
    m_tip->setGeometry(QRect(TipPosition(), size()));
    m_tip->SetText(text);
    // The windows the edit sits in may move while the tip is up or about to
    // come (a page scrolls by moving inside its window).
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        w->installEventFilter(this);
    m_tip->Show(tipShowDelay, tipHideDelay, this);
}

QPoint CVantorEdit::TipPosition() const
{
    // Two pixels to the right of the edit's right edge, level with its top, in global coordinates.
    return mapToGlobal(QPoint(width() + 2, 0));
}

void CVantorEdit::PlaceTip()
{
    if (!m_tip || !m_tip->isVisible())
        return;
    // The part of the edit that the windows around it leave in view.
    QRect shown = rect();
    // The edit's rectangle is moved into each parent's coordinates and clipped to that parent, up
    // to the top-level window. An empty result means the edit has scrolled out of view.
    for (const QWidget* w = this; !shown.isEmpty() && !w->isWindow() && w->parentWidget(); w = w->parentWidget())
        shown = shown.translated(w->pos()) & w->parentWidget()->rect();
    if (shown.isEmpty()) {
        m_tip->Hide();
        return;
    }
    m_tip->move(TipPosition());
}

bool CVantorEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The event is never consumed: the base filter decides, so the watched widget still gets its
    // move and resize.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        PlaceTip();
    return QLineEdit::eventFilter(watched, event);
}

void CVantorEdit::HideTip()
{
    m_tipShown = false;
    if (m_tip)
        m_tip->Hide();
}

bool CVantorEdit::Serialize(CVantorArchive& archive)
{
    if (m_name.empty())
        return false;
    const std::string key = "edt" + m_name;
    if (archive.IsStoring()) {
        // "Auto" in any case is written as an empty value. Storing always returns false.
        archive.WriteLine(key, IsAutoText(text()) ? std::string() : text().toStdString());
        return false;
    }
    std::string line;
    // The read consumes the next line before its key is checked. A failed read or an empty line
    // leaves the text as it was.
    if (!archive.ReadString(line) || line.empty())
        return false;
    const auto value = vantor::ParseEditLine(line, key);
    // A line that does not parse clears the text. A parsed value is converted from Latin-1 to
    // UTF-8 first.
    setText(value ? QString::fromStdString(vantor::Latin1ToUtf8(*value)) : QString());
    update();
    return true;
}

// ---------------------------------------------------------------------------
// CVantorComboBox

CVantorComboBox::CVantorComboBox(int controlId, QWidget* parent) : QComboBox(parent)
{
    SetControlId(this, controlId);
}

int CVantorComboBox::FindPrefix(const QString& value) const
{
    const int n = count();
    // The search starts at the second item and wraps. With 3 items, k = 1, 2, 3 gives indices 1,
    // 2, 0. With no items the loop does not run and the result is -1.
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        if (itemText(i).startsWith(value, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

void CVantorComboBox::Serialize(CVantorArchive& archive)
{
    if (m_name.empty())
        return;
    const std::string key = "cbx" + m_name;
    if (archive.IsStoring()) {
        archive.WriteLine(key, currentText().toStdString());
        return;
    }
    std::string line;
    if (!archive.ReadString(line) || line.empty())
        return;
    // The value is extracted by ComboLineValue from the line just read.
    const std::string value = vantor::ComboLineValue(line, key);
    // An empty value names no item (the prefix search would take the second).
    if (!value.empty()) {
        const int found = FindPrefix(QString::fromStdString(vantor::Latin1ToUtf8(value)));
        if (found >= 0)
            setCurrentIndex(found);
    }
    update();
    // The page is notified even when no item matched, and setCurrentIndex does not emit activated,
    // so this is how the page learns of a load.
    NotifyParent(0);
}

void CVantorComboBox::NotifyParent(LPARAM lParam)
{
    // A message of 0 means no notification was set up.
    if (!m_notifyMessage)
        return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        // The nearest ancestor that is an image owner receives the message; any further owners are
        // not asked.
        if (auto* owner = dynamic_cast<CVantorImageOwner*>(w)) {
            owner->OnVantorMessage(m_notifyMessage, lParam);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// CVantorButton

CVantorButton::CVantorButton(int controlId, QWidget* parent) : QCheckBox(parent)
{
    SetControlId(this, controlId);
}

void CVantorButton::Serialize(CVantorArchive& archive)
{
    if (m_name.empty())
        return;
    const std::string key = "cb" + m_name;
    if (archive.IsStoring()) {
        // A partially checked box is stored as "1".
        archive.WriteLine(key, checkState() != Qt::Unchecked ? "1" : "0");
        return;
    }
    std::string line;
    if (!archive.ReadString(line) || line.empty())
        return;
    const auto state = vantor::ParseCheckLine(line, key);
    // A line that does not parse unchecks the box.
    setChecked(state && *state != 0);
}

// ---------------------------------------------------------------------------
// CVantorStatic

CVantorStatic::CVantorStatic(int controlId, QWidget* parent)
    : QLabel(parent), m_textColor(RefOf(QApplication::palette().color(QPalette::WindowText)))
{
    // Plain text keeps a name with markup characters from being read as rich text.
    setTextFormat(Qt::PlainText); // the controller's own name among the texts
    SetControlId(this, controlId);
}

void CVantorStatic::SetTextColor(COLORREF color)
{
    m_textColor = color;
    update();
}

void CVantorStatic::SetText(const QString& text)
{
    setText(text);
    // The label is transparent: what lay under the old text is drawn again.
    if (parentWidget())
        parentWidget()->update(geometry());
    update();
}

QFont CVantorStatic::FontToMake() const
{
    QFont f = font();
    f.setWeight(QFont::Bold);
    const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    // Points are converted to pixels rounded to the nearest whole pixel (+36 is half of 72). 10
    // points at 96 dpi gives (960 + 36) / 72 = 13. A logical dpi of 0 is taken as 96, and the size
    // is at least 1.
    f.setPixelSize(std::max(1, (m_fontSize * dpi + 36) / 72));
    return f;
}

QSize CVantorStatic::sizeHint() const
{
    // Before the first paint, sizes are measured with the font that would be made now. After it,
    // they use the cached font.
    const QFontMetrics metrics(m_fontMade ? m_madeFont : FontToMake());
    const QSize text = metrics.size(Qt::TextSingleLine, this->text());
    // Two pixels on each side and one above and below, the same margins heightForWidth uses.
    return QSize(text.width() + 4, text.height() + 2);
}

QSize CVantorStatic::minimumSizeHint() const
{
    // A wrapping label may become narrow; its height follows its width.
    if (wordWrap())
        return QSize(40, heightForWidth(40));
    return sizeHint();
}

int CVantorStatic::heightForWidth(int width) const
{
    const QFontMetrics metrics(m_fontMade ? m_madeFont : FontToMake());
    // The width lost to margins is taken off the given width, with at least one pixel left for the
    // text.
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, std::max(width - 4, 1), 100000), Qt::TextWordWrap | alignment(), text());
    return needed.height() + 2;
}

void CVantorStatic::paintEvent(QPaintEvent*)
{
    // The font is made once. Later font-size or font changes do not reach the painted text.
    if (!m_fontMade) {
        m_madeFont = FontToMake();
        m_fontMade = true;
    }
    QPainter p(this);
    p.setFont(m_madeFont);
    p.setPen(ColorOf(m_textColor));
    const Qt::Alignment align = alignment();
    const int flags = static_cast<int>(align) | (wordWrap() ? Qt::TextWordWrap : 0);
    // A word-wrapped label passes TextWordWrap along with its alignment.
    p.drawText(contentsRect(), flags, text());
}

// ---------------------------------------------------------------------------
// CVantorSpin

CVantorSpin::CVantorSpin(int controlId, QWidget* parent) : QWidget(parent)
{
    SetControlId(this, controlId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_down = new QToolButton(this);
    for (QToolButton* b : {m_up, m_down}) {
        // Holding an arrow repeats clicked, so a held button keeps stepping.
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        // The arrows never take the focus, so the edit beside them keeps it while stepping.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    QObject::connect(m_up, &QToolButton::clicked, this, [this] { StepUp(); });
    QObject::connect(m_down, &QToolButton::clicked, this, [this] { StepDown(); });
    // Two 16x11 buttons with no spacing fill exactly 16x22.
    setFixedSize(16, 22);
}

void CVantorSpin::SetRange32(int from, int to)
{
    m_from = from;
    m_to = to;
}

int CVantorSpin::StepTarget(int step) const
{
    // The sum is computed in 64 bits, so INT_MAX + 1 cannot overflow before clamping. From 10 to 0
    // at position 3, a step of 5 gives 8 within [0, 10].
    const long long target = static_cast<long long>(m_pos) + step;
    return static_cast<int>(std::clamp<long long>(target, std::min(m_from, m_to), std::max(m_from, m_to)));
}

void CVantorSpin::Step(int step)
{
    // With a handler set, the spin leaves its position alone; the handler decides what the step
    // does.
    if (onStep)
        onStep(*this, step);
    else
        m_pos = StepTarget(step);
}
