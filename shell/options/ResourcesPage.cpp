/*
 * Lays out the resources page as an update-check section and an about section, each made of a
 * heading label, an etched line and a button. OnInitDialog gives the headings and the version line
 * their final text: it puts the program name into the about heading and reads the product name and
 * version from the given source or from the program's version block. Each button runs the opener's
 * action or, when that is empty, sends the program's command to the main frame or the application.
 * Both buttons are disabled while either command runs.
 */
#include "ResourcesPage.h"
#include "DialogText.h"
#include "DocView.h"
#include "ProgramVariant.h"
#include "ProjectRCVersion.h"
#include "ShellCommandIds.h"
#include "UiServices.h"
#include "VantorControls.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using kv::dialogs::Q;

namespace {
// A sunken horizontal frame, used as the separator line under each heading.
QFrame* EtchedLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

CResourcesPage::CResourcesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ResourcesPage"));
    auto* layout = new QVBoxLayout(this);
    // The headings get their font size in ApplyLabelFonts, not here.
    m_updatesLabel = new CVantorStatic(1000, this);
    m_updatesLabel->setText(QStringLiteral("Updates download"));
    layout->addWidget(m_updatesLabel);
    layout->addWidget(EtchedLine(this));
    layout->addWidget(new QLabel(QStringLiteral("Halten Sie die Software auf dem Laufenden."), this));
    layout->addWidget(new QLabel(QStringLiteral("Laden Sie die neuesten verfügbaren Updates herunter."), this));
    m_check = new QPushButton(QStringLiteral("Check for &Updates "), this);
    m_check->setProperty("controlId", 1001);
    // Not auto-default, so the button does not become the dialog's default button when it takes
    // the focus.
    m_check->setAutoDefault(false);
    layout->addWidget(m_check, 0, Qt::AlignLeft);
    layout->addSpacing(16);

    m_aboutLabel = new CVantorStatic(1192, this);
    // %s is a placeholder that OnInitDialog replaces with the program name.
    m_aboutLabel->setText(QStringLiteral("About %s"));
    layout->addWidget(m_aboutLabel);
    layout->addWidget(EtchedLine(this));
    m_versionLine = new QLabel(QStringLiteral("Version"), this);
    // Plain text, so a name or version containing markup characters is shown as it is.
    m_versionLine->setTextFormat(Qt::PlainText);
    m_versionLine->setProperty("controlId", 1093);
    layout->addWidget(m_versionLine);
    m_about = new QPushButton(QStringLiteral("&About"), this);
    m_about->setProperty("controlId", 1002);
    m_about->setAutoDefault(false);
    layout->addWidget(m_about, 0, Qt::AlignLeft);
    layout->addStretch(1);

    connect(m_check, &QPushButton::clicked, this, [this] { OnCheckForUpdates(); });
    connect(m_about, &QPushButton::clicked, this, [this] { OnAbout(); });
}

CResourcesPage::~CResourcesPage() = default;

void CResourcesPage::ApplyLabelFonts()
{
    m_updatesLabel->SetFontSize(LabelPoints);
    m_aboutLabel->SetFontSize(LabelPoints);
}

QString CResourcesPage::FormatVersionLine(const std::string& name, const std::string& version)
{
    // Tessarin's line carries no architecture, while the others add " x64". Example: name Foo and
    // version 1.2 give "Foo x64 (Version 1.2)".
    const char* architecture = kv::CurrentProgram().IsTessarin() ? "" : " x64";
    return QStringLiteral("%1%2 (%3 %4)").arg(Q(name), QString::fromLatin1(architecture),
                                              QStringLiteral("Version"), Q(version));
}

void CResourcesPage::OnInitDialog()
{
    ApplyLabelFonts();
    // Every %s in the heading's current text is replaced by the program name.
    QString about = m_aboutLabel->text();
    about.replace(QLatin1String("%s"), QString::fromUtf8(kv::CurrentProgram().ProgramName()));
    m_aboutLabel->SetText(about);
    std::string name, version;
    bool read = false;
    if (m_version) {
        // A given source decides alone; when it returns false, the line keeps its default text.
        read = m_version(name, version);
    } else {
        const CProjectRCVersion block;
        // Both the name and the version must be read; a name without a version leaves the line
        // unchanged.
        read = block.GetProductName(name) && block.GetProductVersion(version);
    }
    // Without a version block the line keeps its own text.
    if (read)
        m_versionLine->setText(FormatVersionLine(name, version));
}

void CResourcesPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The system's colours changed: the labels keep their size.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        ApplyLabelFonts();
}

void CResourcesPage::EnableButtons(bool enable)
{
    m_check->setEnabled(enable);
    m_about->setEnabled(enable);
}

void CResourcesPage::OnCheckForUpdates()
{
    // m_busy stays set for the whole check, so a press that arrives while the command runs finds
    // it set.
    if (m_busy) {
        MessageBeep(MB_ICONASTERISK);
        return;
    }
    m_busy = 1;
    // Both buttons are disabled for the run and enabled again once the command returns.
    EnableButtons(false);
    if (m_actions.checkForUpdates)
        m_actions.checkForUpdates();
    else if (CWnd* frame = AfxGetMainWnd())
        frame->OnCmdMsg(ID_CHECK_FOR_UPDATES, nullptr);
    EnableButtons(true);
    m_busy = 0;
}

void CResourcesPage::OnAbout()
{
    // About has no busy flag; disabling the buttons is its only guard against a second press.
    EnableButtons(false);
    if (m_actions.about)
        m_actions.about();
    else if (CWinApp* app = AfxGetApp())
        app->OnCmdMsg(ID_APP_ABOUT, nullptr);
    EnableButtons(true);
}
