#include "FirmwareUpdateDlg.h"

#include "CNumber.h"
#include "MainFirmUpd.h"
#include "ScreenFit.h"
#include "Strings.h"
#include "TransferAnimation.h"
#include "Window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

bool German()
{
    return kv::LanguageIndex() == 1;
}

const char* CancelText()
{
    return German() ? "Abbrechen" : "Cancel";
}

const char* CloseText()
{
    return German() ? "Schließen" : "Close";
}

QString Q(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

// A position in a text with CR LF line breaks, in the text the box holds
// (where each CR LF became one line break).
int ShownPosition(const QString& stored, int position)
{
    int pairs = 0;
    for (int i = 0; i + 1 < stored.size() && i + 1 < position; ++i)
        if (stored[i] == '\r' && stored[i + 1] == '\n')
            ++pairs;
    return std::min<int>(position, static_cast<int>(stored.size())) - pairs;
}

void SetTextWhenDifferent(QLabel* label, const QString& text)
{
    if (label)
        label->setTextFormat(Qt::PlainText); // texts of the device and the firmware file
    if (label && label->text() != text)
        label->setText(text);
}

} // namespace

CFirmwareUpdateDlg::CFirmwareUpdateDlg(CWnd* owner, QWidget* parent)
    : QDialog(parent), m_owner(owner), m_clock(&CFirmwareClock::System())
{
    setWindowTitle("Firmware Update");
    m_proceed = new QPushButton("Next", this);
    m_close = new QPushButton(CancelText(), this);
    m_animation = new CTransferAnimation(this);
    m_progress = new QProgressBar(this);
    m_written = new QLabel("...", this);
    m_rate = new QLabel("...", this);
    m_info = new QTextEdit(this);
    m_counters = new QTreeWidget(this);
    m_statusLabel = new QLabel("Status:", this);
    m_status = new QLabel("waiting", this);
    m_languageLabel = new QLabel("Language:", this);
    m_language = new QLabel("---", this);
    InitStatistics();
}

CFirmwareUpdateDlg::~CFirmwareUpdateDlg() = default;

void CFirmwareUpdateDlg::SetClock(CFirmwareClock* clock)
{
    m_clock = clock ? clock : &CFirmwareClock::System();
}

void CFirmwareUpdateDlg::CreateModeless()
{
    OnInitDialog();
    // Centred over the frame, as a dialog opens, with its whole frame on the
    // screen: its title bar in reach and the frame's own buttons (Connect,
    // which the instructions may ask for) beside it rather than under it.
    QPoint centre;
    if (!testAttribute(Qt::WA_Moved)) {
        const QMargins margins = kv::ExpectedFrameMargins(this);
        QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
        QRect frame(QPoint(), size().grownBy(margins));
        frame.moveCenter(over && over->isVisible() ? over->frameGeometry().center()
                                                   : kv::AvailableAreaFor(frame).center());
        const QRect fitted = kv::FitIntoArea(frame, kv::AvailableAreaFor(frame));
        // The margins are only guessed until the window manager has framed the
        // dialog. A frame handed on as the one wanted keeps its size once the
        // real margins are known, so the dialog would grow or shrink by their
        // difference after it opened: only a frame cut to the screen is one.
        if (fitted.size() == frame.size()) {
            move(fitted.topLeft());
            kv::KeepFrameOnScreen(this);
            centre = fitted.center();
        } else {
            kv::PlaceFrameOnScreen(this, fitted);
        }
    }
    show();
    // With the real margins known the frame is centred where it was meant to
    // be, not off by the difference to the guessed ones.
    if (!centre.isNull())
        kv::WhenPlaced(this, this, [this, centre] {
            QRect placed = frameGeometry();
            if (!isVisible() || isMaximized() || placed.center() == centre)
                return;
            placed.moveCenter(centre);
            move(kv::FitIntoArea(placed, kv::AvailableAreaFor(placed)).topLeft());
        });
}

void CFirmwareUpdateDlg::OnInitDialog()
{
    if (m_built)
        return;
    m_built = true;
    // Enter and Escape go to OnOK and OnCancel, never to a focused button's default.
    m_proceed->setAutoDefault(false);
    m_close->setAutoDefault(false);
    QObject::connect(m_proceed, &QPushButton::clicked, this, [this] { OnProceed(); });
    QObject::connect(m_close, &QPushButton::clicked, this, [this] { OnCancel(); });

    m_info->setReadOnly(true);
    m_info->setMinimumSize(420, 170);
    m_info->setLineWrapMode(QTextEdit::WidgetWidth);
    m_counters->setRootIsDecorated(false);
    m_counters->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_counters->setMinimumSize(420, 170);
    // No info text yet: the counter list shows.
    m_info->hide();
    m_written->setMinimumWidth(300);
    m_rate->setMinimumWidth(300);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_animation);
    layout->addWidget(m_info, 1);
    layout->addWidget(m_counters, 1);
    auto* lines = new QGridLayout;
    lines->addWidget(m_languageLabel, 0, 0);
    lines->addWidget(m_language, 0, 1);
    lines->addWidget(m_statusLabel, 1, 0);
    lines->addWidget(m_status, 1, 1);
    lines->setColumnStretch(1, 1);
    layout->addLayout(lines);
    layout->addWidget(m_progress);
    layout->addWidget(m_written);
    layout->addWidget(m_rate);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_proceed);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    m_languageLabel->hide();
    m_language->hide();
    resize(460, 440);
    m_animation->Open();
    BuildCounterList(std::string());
    SetProgressTotal(100);
    m_proceed->setEnabled(true);
}

void CFirmwareUpdateDlg::BuildCounterList(const std::string& title)
{
    const bool german = German();
    const QString headers[3] = {title.empty() ? QString("Flashcounter") : Q(title),
                                german ? "gelesen" : "read", german ? "geschrieben" : "written"};
    m_counters->clear();
    m_counters->setColumnCount(3);
    m_counters->setHeaderLabels({headers[0], headers[1], headers[2]});
    const QFontMetrics metrics(m_counters->header()->font());
    for (int c = 0; c < 3; ++c)
        m_counters->setColumnWidth(c, 2 * metrics.horizontalAdvance(headers[c]) + 10);
    for (const char* name : {"Flashpagecounter", "Flashlinecounter", "Flashbytecounter"})
        new QTreeWidgetItem(m_counters, {name, "0", "0"});
}

void CFirmwareUpdateDlg::SetInfoText(const std::string& text, int from, int to)
{
    const QString stored = Q(text);
    QString shown = stored;
    shown.replace("\r\n", "\n");
    m_info->setPlainText(shown);
    m_marked.clear();
    if (from > 0 || to > 0) {
        const int a = ShownPosition(stored, from);
        const int b = ShownPosition(stored, to);
        QTextCursor cursor(m_info->document());
        cursor.setPosition(std::max(0, a));
        cursor.setPosition(std::max(0, b), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        format.setForeground(QColor(255, 0, 0));
        cursor.mergeCharFormat(format);
        m_marked = cursor.selectedText().toStdString();
    }
    // The box that goes is hidden before the other shows: for a moment both
    // would need their room, and the dialog would grow to it and stay grown.
    const bool hasText = !text.empty();
    QWidget* going = hasText ? static_cast<QWidget*>(m_counters) : m_info;
    QWidget* coming = hasText ? static_cast<QWidget*>(m_info) : m_counters;
    going->hide();
    coming->show();
}

void CFirmwareUpdateDlg::StartAnimation(int flag)
{
    if (flag) {
        m_animation->Play();
        m_running = true;
    }
    m_proceed->setEnabled(false);
    m_close->setFocus();
}

void CFirmwareUpdateDlg::StopAnimation()
{
    // An update that ended before its last byte shows how far it got, not
    // the count of the last update that was not left out.
    if (m_bytesTold != m_bytesWritten) {
        m_nextUpdateTick = m_clock->TickCount();
        UpdateProgress(m_bytesTold);
    }
    m_animation->Open();
    m_close->setText(CloseText());
    m_close->setFocus();
    m_proceed->setEnabled(false);
    m_running = false;
}

void CFirmwareUpdateDlg::SetListTitle(const std::string& text)
{
    if (QTreeWidgetItem* header = m_counters->headerItem())
        header->setText(0, Q(text));
}

void CFirmwareUpdateDlg::SetLanguageText(const std::string& text)
{
    SetTextWhenDifferent(m_language, Q(text));
    m_language->setVisible(!text.empty());
    m_languageLabel->setVisible(!text.empty());
}

void CFirmwareUpdateDlg::SetStatusText(const std::string& text)
{
    SetTextWhenDifferent(m_status, Q(text));
}

void CFirmwareUpdateDlg::SetTotals(int pages, int lines, int bytes)
{
    SetProgressTotal(static_cast<uint64_t>(std::max(bytes, 0)));
    SetCounters(1, pages, lines, bytes);
}

void CFirmwareUpdateDlg::SetSent(int pages, int lines, int bytes)
{
    SetCounters(2, pages, lines, bytes);
}

void CFirmwareUpdateDlg::SetCounters(int column, int pages, int lines, int bytes)
{
    if (column != 1 && column != 2)
        return;
    const int values[3] = {pages, lines, bytes};
    for (int row = 0; row < 3 && row < m_counters->topLevelItemCount(); ++row)
        m_counters->topLevelItem(row)->setText(column, QString::number(values[row]));
    if (column == 2)
        UpdateProgress(static_cast<uint64_t>(std::max(bytes, 0)));
}

void CFirmwareUpdateDlg::SetCloseButtonText(long seconds, bool closing)
{
    QString text = closing ? CloseText() : CancelText();
    if (seconds >= 0)
        text += " " + QString::number(seconds);
    if (m_close->text() != text)
        m_close->setText(text);
}

// ---------------------------------------------------------------------------
// Progress statistics

void CFirmwareUpdateDlg::InitStatistics()
{
    m_scale = 1.0;
    m_bytesWritten = m_bytesTold = m_total = m_rateSum = m_rateCount = m_bytesAtSecond = 0;
    m_startTime = m_secondMark = m_clock->Seconds();
    m_nextUpdateTick = 0;
    m_running = false;
}

void CFirmwareUpdateDlg::SetProgressTotal(uint64_t total)
{
    m_scale = total > 100 ? static_cast<double>(total) / 100.0 : 0.0;
    const int maximum = m_scale > 0 ? static_cast<int>(static_cast<double>(total) / m_scale + 0.5)
                                    : static_cast<int>(total);
    // No total is an empty bar; a bar ending where it starts would run as busy.
    m_progress->setRange(0, maximum > 0 ? maximum : 1);
    m_progress->setValue(0);
    m_bytesWritten = m_bytesTold = m_rateSum = m_rateCount = m_bytesAtSecond = 0;
    m_total = total;
    m_startTime = m_secondMark = m_clock->Seconds();
}

void CFirmwareUpdateDlg::UpdateProgress(uint64_t written)
{
    const int64_t now = m_clock->Seconds();
    // The clock runs only while the animation does.
    if (!m_running)
        m_startTime = m_secondMark = now;
    const uint32_t tick = m_clock->TickCount();
    m_bytesTold = written;
    const bool final = written == m_total && written != m_bytesWritten;
    if (static_cast<int32_t>(tick - m_nextUpdateTick) < 0 && !final)
        return;
    m_bytesWritten = written;
    m_nextUpdateTick = tick + 40;

    // The bar's share of its range is the share written, counted in whole
    // numbers: the last byte fills it (272 bytes at 2.72 a step would stop
    // one short of the end).
    const uint64_t shown = std::min(written, m_total);
    m_progress->setValue(m_total ? static_cast<int>(shown * static_cast<uint64_t>(m_progress->maximum()) / m_total)
                                 : 0);
    const int percent = m_total ? static_cast<int>(written * 100 / m_total) : 0;
    const char* pattern = German() ? "%llu Byte's von %llu geschrieben (%d%%)" : "%llu Byte's from %llu written (%d%%)";
    SetTextWhenDifferent(m_written, m_total ? Q(kv::FormatC(pattern, static_cast<unsigned long long>(written),
                                                            static_cast<unsigned long long>(m_total), percent))
                                            : QString());

    if (now != m_secondMark) {
        m_rateSum += written > m_bytesAtSecond ? written - m_bytesAtSecond : 0;
        ++m_rateCount;
        m_bytesAtSecond = written;
        m_secondMark = now;
    }
    const uint64_t rate = m_rateCount ? m_rateSum / m_rateCount : 0;
    const long remaining = rate ? static_cast<long>((m_total > written ? m_total - written : 0) / rate) : 0;
    const long elapsed = static_cast<long>(now - m_startTime);
    QString timeText;
    if (elapsed >= 1) {
        const char* timePattern = German() ? "Zeit:%ld Sek., %llu Byte/Sek. noch %ld Sek."
                                           : "Time:%ld Sec., %llu Byte/Sec. still %ld Sec.";
        timeText = Q(kv::FormatC(timePattern, elapsed, static_cast<unsigned long long>(rate), remaining));
    }
    SetTextWhenDifferent(m_rate, timeText);
}

// ---------------------------------------------------------------------------
// Buttons and keys

void CFirmwareUpdateDlg::Post(UINT message, WPARAM wParam)
{
    if (m_owner)
        m_owner->PostMessage(message, wParam, 0);
}

void CFirmwareUpdateDlg::OnOK()
{
    if (m_owner)
        Post(WM_FIRMWARE_CLOSE, 2);
    else
        QDialog::accept();
}

void CFirmwareUpdateDlg::OnCancel()
{
    if (m_owner)
        Post(WM_FIRMWARE_CLOSE, 2);
    else
        QDialog::reject();
}

void CFirmwareUpdateDlg::OnProceed()
{
    Post(WM_FIRMWARE_PROCEED, 1);
}

void CFirmwareUpdateDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        return;
    case Qt::Key_Escape:
        OnCancel();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CFirmwareUpdateDlg::closeEvent(QCloseEvent* event)
{
    if (!m_owner) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    OnCancel();
}

// ---------------------------------------------------------------------------
// For the frame and the tests

QWidget* CFirmwareUpdateDlg::Control(int id) const
{
    switch (id) {
    case IDC_PROCEED: return m_proceed;
    case IDC_CLOSE: return m_close;
    case IDC_ANIMATION: return m_animation;
    case IDC_PROGRESS: return m_progress;
    case IDC_WRITTEN: return m_written;
    case IDC_RATE: return m_rate;
    case IDC_INFO: return m_info;
    case IDC_COUNTERS: return m_counters;
    case IDC_STATUS_LABEL: return m_statusLabel;
    case IDC_STATUS: return m_status;
    case IDC_LANGUAGE_LABEL: return m_languageLabel;
    case IDC_LANGUAGE: return m_language;
    default: return nullptr;
    }
}

std::string CFirmwareUpdateDlg::CounterText(int row, int column) const
{
    const QTreeWidgetItem* item = m_counters->topLevelItem(row);
    return item ? item->text(column).toStdString() : std::string();
}

std::string CFirmwareUpdateDlg::CounterHeader(int column) const
{
    const QTreeWidgetItem* header = m_counters->headerItem();
    return header ? header->text(column).toStdString() : std::string();
}

std::string CFirmwareUpdateDlg::InfoText() const
{
    return m_info->toPlainText().toStdString();
}

std::string CFirmwareUpdateDlg::MarkedText() const
{
    return m_marked;
}

std::string CFirmwareUpdateDlg::CloseButtonText() const
{
    return m_close->text().toStdString();
}

bool CFirmwareUpdateDlg::IsAnimationRunning() const
{
    return m_animation->IsPlaying();
}
