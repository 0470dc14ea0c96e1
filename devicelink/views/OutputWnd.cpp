#include "OutputWnd.h"

#include "AppendFileDialog.h"
#include "Archive.h"
#include "CNumber.h"
#include "MainVantor.h"
#include "OutputEdit.h"
#include "OutputList.h"
#include "OriginalLadFile.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "Settings.h"
#include "Strings.h"
#include "UiServices.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QProgressBar>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {
constexpr const char* OutputSection = "Online Wnd";
constexpr int ToolBarRefreshMs = 250;

// The tabs' scroll bars with a thumb darker than its track. The pane is low
// (a few lines) and its texts long: the base style's light thumb keeps its
// least length, more than half of such a short track, and the darker rest
// of the track above it reads as the thumb, so the bar seemed to stay at the
// top while the text showed its last lines.
class ThumbStyle : public QProxyStyle
{
public:
    static ThumbStyle* Instance()
    {
        static QPointer<ThumbStyle> style;
        if (!style) {
            style = new ThumbStyle;
            style->setParent(qApp); // lives as long as the panes may
        }
        return style;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarSlider)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionSlider track = *bar;
        track.subControls &= ~SC_ScrollBarSlider;
        QProxyStyle::drawComplexControl(control, &track, painter, widget);
        const QRect thumb = subControlRect(control, bar, SC_ScrollBarSlider, widget).adjusted(1, 1, -1, -1);
        if (thumb.isEmpty())
            return;
        const bool held = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
        QColor fill = bar->palette.color(QPalette::Mid);
        if (held)
            fill = fill.darker(120);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(bar->palette.color(QPalette::Dark));
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(thumb).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter->restore();
    }
};

void UseThumbStyle(QAbstractScrollArea* area)
{
    area->verticalScrollBar()->setStyle(ThumbStyle::Instance());
    area->horizontalScrollBar()->setStyle(ThumbStyle::Instance());
}
} // namespace

int& COutputWnd::ListFilterIndex()
{
    static int index = 0;
    return index;
}

int& COutputWnd::EditFilterIndex()
{
    static int index = 0;
    return index;
}

COutputWnd::COutputWnd(QWidget* parent)
    : QDockWidget(QStringLiteral("Output"), parent)
    , CMyFontColor(nullptr, QStringLiteral("Courier New"), -12, 0, 0, 0, 700)
{
    setObjectName(QStringLiteral("OutputWnd"));
    SetOwner(this);
    SetFixedPitchOnly(1);
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(client);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto addButton = [this](UINT id, const QString& text, const QString& tip) {
        QAction* a = m_toolBar->addAction(text);
        a->setData(int(id));
        a->setToolTip(tip);
        a->setStatusTip(tip);
        // The buttons' commands go to the pane, not through the frame.
        QObject::connect(a, &QAction::triggered, this, [this, id] {
            OnCmdMsg(id, nullptr);
            UpdateToolBar();
        });
    };
    addButton(ID_OUTPUT_SAVE_AS, QStringLiteral("Save"), QStringLiteral("Save Online Data As..."));
    m_toolBar->addSeparator();
    addButton(ID_OUTPUT_FONT, QStringLiteral("Font"), QStringLiteral("Font..."));
    m_toolBar->addSeparator();
    addButton(ID_EDIT_CLEAR_ALL, QStringLiteral("Clear"), QStringLiteral("Clear All"));
    m_toolBar->addSeparator();
    addButton(ID_OUTPUT_WORD_WRAP, QStringLiteral("Wrap"), QStringLiteral("Toggle Word Wrap"));
    m_toolBar->addSeparator();
    addButton(ID_OUTPUT_ECHO, QStringLiteral("Echo"), QStringLiteral("Echo"));

    m_tabs = new QTabWidget(client);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    m_tabs->setMovable(false);
    m_tabs->setTabsClosable(false);
    m_terminal = new COutputEdit(2, m_tabs);
    m_list = new COutputList(m_tabs);
    m_datafile = new COutputEdit(4, m_tabs);
    m_list->SetPane(this);

    ReadFont();
    m_tabs->addTab(m_terminal, QString::fromStdString(kv::LoadString(301)));
    m_tabs->addTab(m_list, QString::fromStdString(kv::LoadString(300)));
    m_tabs->addTab(m_datafile, QString::fromStdString(kv::LoadString(302)));
    if (AdminMode) {
        // Coloured tabs in administrator mode.
        static const QColor colors[] = {QColor(0, 90, 170), QColor(0, 130, 60), QColor(170, 90, 0)};
        for (int i = 0; i < 3; ++i)
            m_tabs->tabBar()->setTabTextColor(i, colors[i]);
    }
    ApplyFont();
    m_terminal->InitTab(this, true);
    m_datafile->InitTab(this, false);

    for (QAbstractScrollArea* area : {static_cast<QAbstractScrollArea*>(m_terminal),
                                      static_cast<QAbstractScrollArea*>(m_list),
                                      static_cast<QAbstractScrollArea*>(m_datafile)})
        UseThumbStyle(area);

    // Over the free end of the tool bar, outside the layout: showing it must
    // not make the docked pane any taller.
    m_workBar = new QProgressBar(client);
    m_workBar->setRange(0, 100);
    m_workBar->hide();

    layout->addWidget(m_toolBar);
    layout->addWidget(m_tabs, 1);
    setWidget(client);

    RegisterCommands();
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { UpdateToolBar(); });
    m_updateTimer = new QTimer(this);
    m_updateTimer->setInterval(ToolBarRefreshMs);
    connect(m_updateTimer, &QTimer::timeout, this, [this] { UpdateToolBar(); });
    m_updateTimer->start();
    UpdateToolBar();
}

COutputWnd::~COutputWnd()
{
    WriteFont();
}

void COutputWnd::ReadFont()
{
    OnlineFont::Read(*this, OutputSection);
}

void COutputWnd::WriteFont()
{
    OnlineFont::Write(*this, OutputSection);
}

void COutputWnd::ApplyFont()
{
    if (!GetFont())
        return;
    for (QWidget* w : {static_cast<QWidget*>(m_terminal), static_cast<QWidget*>(m_list),
                       static_cast<QWidget*>(m_datafile)})
        w->setFont(*GetFont());
}

void COutputWnd::AppendTerminal(const std::string& text)
{
    m_terminal->AppendText(QString::fromStdString(text));
}

void COutputWnd::AppendDatafile(const std::string& text)
{
    m_datafile->AppendText(QString::fromStdString(text));
}

void COutputWnd::AddListLine(const std::string& text)
{
    m_list->AddLine(QString::fromStdString(text));
}

void COutputWnd::AppendTerminalNote(const std::string& text, bool afterLoneCr)
{
    m_terminal->AppendNote(QString::fromStdString(text), afterLoneCr);
}

void COutputWnd::AddListNote(const std::string& text)
{
    m_list->AddNote(QString::fromStdString(text));
}

void COutputWnd::ActivateTab(int index)
{
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

int COutputWnd::ActiveTab() const
{
    return m_tabs->currentIndex();
}

bool COutputWnd::IsEchoOn() const
{
    return m_terminal->IsEchoOn();
}

QWidget* COutputWnd::ActiveWindow() const
{
    return m_tabs->currentWidget();
}

COutputEdit* COutputWnd::ActiveEdit() const
{
    return dynamic_cast<COutputEdit*>(m_tabs->currentWidget());
}

void COutputWnd::SendKey(QChar character)
{
    // Characters beyond the 8-bit set have no byte the device would understand.
    if (character.unicode() > 0xFF)
        return;
    if (!m_engine || m_engine->IsBusy())
        return;
    m_engine->SendChar(character.unicode() & 0xFF);
}

void COutputWnd::FocusActiveTab()
{
    if (QWidget* w = ActiveWindow())
        w->setFocus();
}

void COutputWnd::focusInEvent(QFocusEvent* event)
{
    QDockWidget::focusInEvent(event);
    FocusActiveTab();
}

void COutputWnd::ShowWork(int percent)
{
    // Drawn now: the work does not let the event loop run until it is done.
    if (percent < 0) {
        m_workBar->setRange(0, 0);
    } else {
        m_workBar->setRange(0, 100);
        m_workBar->setValue(std::min(percent, 100));
    }
    if (m_workBar->isHidden()) {
        const QRect bar = m_toolBar->geometry();
        const int width = std::min(240, bar.width() / 3);
        m_workBar->setGeometry(bar.right() - width - 4, bar.top() + 2, width, std::max(bar.height() - 4, 8));
        m_workBar->raise();
        m_workBar->show();
    }
    m_workBar->repaint();
}

void COutputWnd::EndWork()
{
    m_workBar->hide();
    m_workBar->setRange(0, 100);
    m_workBar->setValue(0);
}

void COutputWnd::Forward(UINT id)
{
    if (COutputEdit* edit = ActiveEdit())
        edit->OnCmdMsg(id, nullptr);
    else if (ActiveWindow() == m_list)
        m_list->OnCmdMsg(id, nullptr);
    FocusActiveTab();
}

void COutputWnd::RegisterCommands()
{
    auto activeEmpty = [this]() {
        if (COutputEdit* edit = ActiveEdit())
            return edit->IsEmptyCached();
        return m_list->GetCount() == 0;
    };
    OnCommandId(ID_OUTPUT_SAVE_AS, [this] { Forward(ID_OUTPUT_SAVE_AS); });
    OnUpdateCommandId(ID_OUTPUT_SAVE_AS, [activeEmpty](CCmdUI* ui) { ui->Enable(!activeEmpty()); });
    OnCommandId(ID_EDIT_CLEAR_ALL, [this] { Forward(ID_EDIT_CLEAR_ALL); });
    OnUpdateCommandId(ID_EDIT_CLEAR_ALL, [activeEmpty](CCmdUI* ui) { ui->Enable(!activeEmpty()); });
    OnCommandId(ID_OUTPUT_FONT, [this] {
        if (ChooseFont()) {
            ApplyFont();
            update();
        }
        FocusActiveTab();
    });
    OnCommandId(ID_OUTPUT_WORD_WRAP, [this] {
        if (ActiveEdit())
            Forward(ID_OUTPUT_WORD_WRAP);
    });
    OnUpdateCommandId(ID_OUTPUT_WORD_WRAP, [this](CCmdUI* ui) {
        COutputEdit* edit = ActiveEdit();
        ui->Enable(edit != nullptr);
        ui->SetCheck(edit && edit->IsWordWrap() ? 1 : 0);
    });
    OnCommandId(ID_OUTPUT_ECHO, [this] {
        if (ActiveEdit())
            Forward(ID_OUTPUT_ECHO);
    });
    OnUpdateCommandId(ID_OUTPUT_ECHO, [this](CCmdUI* ui) {
        COutputEdit* edit = ActiveEdit();
        ui->Enable(edit && edit->IsTerminal());
        ui->SetCheck(edit && edit->IsEchoOn() ? 1 : 0);
    });
    OnCommandId(ID_OUTPUT_TERMINAL_MODE, [] { TerminalModeSetting.SetValue(TerminalModeSetting.GetValue() ? 0 : 1); });
    OnUpdateCommandId(ID_OUTPUT_TERMINAL_MODE, [](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(TerminalModeSetting.GetValue() ? 1 : 0);
    });
}

void COutputWnd::UpdateToolBar()
{
    for (QAction* a : m_toolBar->actions()) {
        if (a->isSeparator())
            continue;
        const UINT id = UINT(a->data().toInt());
        CCmdUI ui(id, false);
        bool enabled = true, checked = false;
        if (OnCmdMsg(id, &ui)) {
            if (ui.m_enableChanged)
                enabled = ui.m_enabled;
            checked = ui.m_check != 0;
        }
        a->setEnabled(enabled);
        a->setCheckable(id == ID_OUTPUT_WORD_WRAP || id == ID_OUTPUT_ECHO);
        a->setChecked(checked);
    }
}

namespace OnlineFont {

namespace {
const char* const DefaultFace = "Courier New";
const char* const DefaultLogFont = "-12";
// The default as the window writes it back.
const char* const DefaultLogFontWritten = "-12 0 0 0 700";
} // namespace

void Read(CMyFontColor& font, const char* section)
{
    const std::string face = GetProfileString(section, "FaceName", DefaultFace);
    const std::string logFont = GetProfileString(section, "LogFont", DefaultLogFont);
    if (logFont.empty())
        return;
    int v[5] = {-12, 0, 0, 0, 700};
    kv::ScanC(logFont.c_str(), "%d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4]);
    font.CreateFont(QString::fromStdString(face), v[0], v[1], v[2], v[3], v[4]);
}

void Write(const CMyFontColor& font, const char* section)
{
    if (!font.GetFont())
        return;
    const FontDescription& d = font.GetFontDescription();
    // The default font is no choice of the user's over one that another
    // program or the user's editor stored meanwhile.
    WriteProfileSetting(section, "FaceName", d.faceName.toStdString(), DefaultFace);
    WriteProfileSetting(section, "LogFont",
                        kv::FormatC("%d %d %d %d %d", d.height, d.width, d.escapement, d.orientation, d.weight),
                        DefaultLogFontWritten);
}

} // namespace OnlineFont

namespace OutputSave {

namespace {

struct WaitCursor
{
    WaitCursor() { kv::Ui().BeginWaitCursor(); }
    ~WaitCursor() { kv::Ui().EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Copies what `path` holds into `to`; a file that does not exist yet holds
// nothing. A last line without its end (a recording cut off by a full disk)
// gets one, so the saved text starts on a line of its own.
void CopyExistingFile(const std::string& path, CFile& to)
{
    int last = -1;
    CFile from;
    CFileException error;
    if (!from.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary, &error)) {
        if (error.m_cause == CFileException::fileNotFound)
            return;
        throw error;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const UINT n = from.Read(buffer.data(), UINT(buffer.size()));
        if (n == 0)
            break;
        to.Write(buffer.data(), n);
        last = static_cast<unsigned char>(buffer[n - 1]);
    }
    from.Close();
    const char* end = LineEndAfter(last);
    to.Write(end, UINT(std::strlen(end)));
}

} // namespace

void WriteLatin1(CFile& file, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    file.Write(bytes.constData(), UINT(bytes.size()));
}

bool Save(const Writer& write, int& filterIndex, CMainVantor* engine, QWidget* parent)
{
    if (RefusedWhileWriting())
        return false;
    // The wait until the dialog shows is the program's: the busy cursor says
    // so (the dialog itself shows the normal one).
    const WaitCursor preparing;
    const std::string filter = kv::LoadString(154);
    CAppendFileDialog dialog(FALSE, "lad", nullptr, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING,
                             filter.c_str(), parent, FALSE);
    dialog.SetFilterIndex(filterIndex);
    dialog.SetInitialFolder(engine ? engine->GetLadFolder(-1) : CurrentOnlineDataFolder());
    if (dialog.DoModal() != IDOK)
        return false;
    filterIndex = dialog.GetFilterIndex();
    const std::string path = dialog.GetPathName();
    const bool append = dialog.GetAppend() != FALSE;
    try {
        const WaitCursor waiting;
        // The new contents, the old ones first when appending, go to a file
        // beside the chosen one that takes its place only when complete: a
        // full disk or a file-size limit leaves what the file held before.
        kv::WriteFileSafely(path, [&](CFile& file) {
            if (append)
                CopyExistingFile(path, file);
            write(file);
        });
    } catch (const CFileException& e) {
        e.ReportError();
        return false;
    }
    // The file's folder becomes the online-data folder (the folder setting
    // takes the folder of an existing file).
    if (engine)
        engine->SetLadFolder(path);
    return true;
}

} // namespace OutputSave
