/*
 * Builds the replay's progress window and passes each progress update straight to its widgets as
 * plain text. The constructor lays out the bar, the two labels and Cancel. Cancel, Escape and the
 * close box all go through reject, which runs the installed cancel handler and then only hides the
 * window.
 */
#include "LadFileReadWnd.h"
#include "CommandStrings.h"
#include "Strings.h"
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CLadFileReadWnd::CLadFileReadWnd(QWidget* parent)
    : QDialog(parent), m_bar(new QProgressBar(this)), m_bytes(new QLabel(this)), m_time(new QLabel(this)),
      m_cancelButton(new QPushButton(QString::fromStdString(kv::LoadString(kv::resources::IDS_READ_ONLINE_CANCEL)),
                                     this))
{
    setObjectName("ReadOnlineData");
    setWindowTitle(QString::fromStdString(kv::LoadString(kv::resources::IDS_READ_ONLINE_TITLE)));
    setModal(false);
    m_bar->setTextVisible(false);
    // Percent-style default until the progress calls SetRange.
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    // Room for the longest texts, so the window keeps its size while they change.
    const int width = m_bytes->fontMetrics().horizontalAdvance(
        QStringLiteral("1000000000000 Byte's from 1000000000000 read (100%)"));
    m_bar->setMinimumWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_bytes);
    layout->addWidget(m_time);
    layout->addWidget(m_cancelButton, 0, Qt::AlignRight);
    // The button shares reject with Escape and the close box, so every cancel path runs the
    // handler.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

CLadFileReadWnd::~CLadFileReadWnd() = default;

void CLadFileReadWnd::SetRange(int lower, int upper)
{
    // A reversed or empty range becomes one unit wide: SetRange(5, 5) and SetRange(5, 3) both give
    // 5 to 6.
    m_bar->setRange(lower, upper > lower ? upper : lower + 1);
}

void CLadFileReadWnd::SetPos(int pos)
{
    m_bar->setValue(pos);
}

void CLadFileReadWnd::SetByteText(const std::string& text)
{
    // Plain text keeps characters such as "<" from being read as rich-text markup.
    m_bytes->setTextFormat(Qt::PlainText);
    m_bytes->setText(QString::fromStdString(text));
}

void CLadFileReadWnd::SetTimeText(const std::string& text)
{
    m_time->setTextFormat(Qt::PlainText);
    m_time->setText(QString::fromStdString(text));
}

void CLadFileReadWnd::reject()
{
    // QDialog::reject is not called, so no rejected signal is emitted. Without a handler, the
    // window only hides.
    if (m_cancel)
        m_cancel();
    hide();
}
