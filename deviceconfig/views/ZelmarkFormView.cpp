/*
 * Builds the firmware container views, each laying out a fixed-geometry form from its Spec. The
 * Spec sets the dialog kind, device kind, title, naming rule, part lookup, targets and pictures. A
 * view fills a content list from its container document and polls the main engine to show the
 * detected device and enable the start controls. Starting an update hands the document's
 * container, part index, target id and path to the main engine. The Form widget forwards resize
 * and context-menu events to the view until the view detaches it. A 250 ms timer and the refresh
 * message keep the tool button and texts current.
 */
#include "ZelmarkFormView.h"

#include "CNumber.h"
#include "DeviceClasses.h"
#include "DeviceModels.h"
#include "FirmwarePictures.h"
#include "MainFirmUpd.h"
#include "PackGlobals.h"
#include "ProgramVariant.h"
#include "UiServices.h"
#include "ZelmarkDoc.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

using devicemodels::Line;
namespace pic = kv::resources;

// Reads the bytes as UTF-8; Latin-1 texts of the container pass through ContainerLatin1ToUtf8
// first.
QString ContainerText(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

std::string ContainerLatin1ToUtf8(const std::string& bytes)
{
    // Takes each byte as a Latin-1 character and returns UTF-8, stopping at the first zero byte
    // because it reads through c_str.
    return QString::fromLatin1(bytes.c_str()).toStdString();
}

// One entry per model of the line, where model i gets bitmap base + i. Every Dovrinak3 model
// shares base instead: with three models and base 500, other lines give 500, 501, 502 and
// Dovrinak3 gives 500 three times.
std::vector<std::pair<std::string, unsigned>> PicturesOf(Line line, unsigned base)
{
    std::vector<std::pair<std::string, unsigned>> table;
    const auto& models = devicemodels::Models(line);
    for (std::size_t i = 0; i < models.size(); ++i)
        table.emplace_back(models[i], line == Line::Dovrinak3 ? base : base + static_cast<unsigned>(i));
    return table;
}

// The tool bar's picture: an arrow into a chip.
QIcon StartIcon()
{
    // 16 x 15 matches the icon size that CreateToolBar sets on the tool bar.
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(QColor(60, 90, 160));
    p.drawRect(8, 3, 7, 9);
    p.setPen(QPen(QColor(0, 150, 0), 2));
    // The three green lines form an arrow whose point is at (7, 7), just left of the chip
    // rectangle that starts at x 8.
    p.drawLine(1, 7, 7, 7);
    p.drawLine(4, 4, 7, 7);
    p.drawLine(4, 10, 7, 7);
    return QIcon(pixmap);
}

// How long a text is on a control's font.
int TextWidth(const QWidget* widget, const QString& text)
{
    return QFontMetrics(widget->font()).horizontalAdvance(text);
}

} // namespace

// The form: the view's widget, handing its size and context-menu events to the view.
class CZelmarkFormView::Form : public QWidget
{
public:
    // The view is not owned; Detach cuts the link when the view goes.
    explicit Form(CZelmarkFormView* view) : m_view(view) {}
    void Detach() { m_view = nullptr; }
    // The size of the form's template: what a new child frame shows.
    void SetTemplateSize(QSize size)
    {
        m_templateSize = size;
        resize(size);
    }
    // Returns the template size rather than a layout's, so the sub-window's adjustSize in OnSize
    // sizes the frame to the template.
    QSize sizeHint() const override { return m_templateSize; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // After Detach, events no longer reach a view that is being destroyed.
        if (m_view)
            m_view->OnSize(event->size().width(), event->size().height());
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (!m_view)
            return;
        // A keyboard menu passes (-1, -1), which OnContextMenu maps to the form's corner.
        if (event->reason() == QContextMenuEvent::Keyboard)
            m_view->OnContextMenu(-1, -1);
        else
            m_view->OnContextMenu(event->pos().x(), event->pos().y());
    }

private:
    CZelmarkFormView* m_view;
    // Starts at the tall template's size until BuildForm sets the real one.
    QSize m_templateSize{345, 336};
};

// ---------------------------------------------------------------------------
// The view classes

CZelmarkFormView::CZelmarkFormView()
    : CZelmarkFormView(Spec{Dialog::Zelmark191, bootloader::kZelmarkContainer, "zelmarkion", NameFrom::PartName, true,
                            bootloader::kZelmarkContainer, bootloader::kZelmarkDisplay, {}})
{
}

CZelmarkFormView::CZelmarkFormView(Spec spec) : CMainTimer(20), m_spec(std::move(spec))
{
    // The picture tables come from the model lists of each line.
    if (m_spec.pictures.empty()) {
        struct Family
        {
            int kind;
            Line line;
            unsigned base;
        };
        static const Family families[] = {
            {bootloader::kZelmarkContainer, Line::Zelmark, pic::IDB_PICTURE_ZELMARK},
            {7, Line::Zelmark2, pic::IDB_PICTURE_ZELMARK2},
            {10, Line::Dovrinak3, pic::IDB_PICTURE_DOVRINAK3},
            {11, Line::VantorValue, pic::IDB_PICTURE_VANTOR_VALUE},
            {12, Line::VantorM, pic::IDB_PICTURE_VANTOR_M},
            {13, Line::VantorL, pic::IDB_PICTURE_VANTOR_L},
            {14, Line::VantorXL, pic::IDB_PICTURE_VANTOR_XL},
            {15, Line::VantorXXL, pic::IDB_PICTURE_VANTOR_XXL},
        };
        // A device kind with no entry in the table leaves the picture list empty, so ShowPicture
        // always hides the picture.
        for (const Family& f : families)
            if (f.kind == m_spec.deviceKind)
                for (const auto& [text, id] : PicturesOf(f.line, f.base))
                    m_spec.pictures.push_back({text, id});
    }
    BuildForm();
    OnCommandId(ID_START_UPDATE, [this] { OnStartUpdate(); });
    OnUpdateCommandId(ID_START_UPDATE, [this](CCmdUI* ui) { OnUpdateStartUpdate(ui); });
    // The refresh message runs the same poll as the last step of OnInitialUpdate.
    OnMessage(WM_DEVICE_VIEW_REFRESH, [this](WPARAM, LPARAM) {
        OnTick();
        return LRESULT(0);
    });
}

CZelmarkFormView::~CZelmarkFormView()
{
    // The form may outlive the view inside its frame's window for a moment:
    // from now on it calls nothing of the view.
    if (m_form) {
        m_form->Detach();
        // A form that a frame has taken as its child goes with that frame; only an unparented form
        // is deleted here.
        if (!m_form->parent())
            delete m_form.data();
    }
}

BOOL CZelmarkFormView::DestroyWindow()
{
    // The timer is stopped and the form detached before the base class destroys the window, so no
    // tick or event reaches a half-destroyed view.
    StopTimer(nullptr);
    if (m_form)
        m_form->Detach();
    return CView::DestroyWindow();
}

CZelmark2FormView::CZelmark2FormView()
    : CZelmark2FormView(Spec{Dialog::Charger224, 7, "zelmarkion II", NameFrom::FullTypeText, true, 7,
                             bootloader::kZelmarkDisplay, {}})
{
}

CDovrinak3FormView::CDovrinak3FormView()
    : CZelmark2FormView(Spec{Dialog::Charger224, 10, "Dovrinak 3", NameFrom::FullTypeText, true, 10, 10, {}})
{
}

CVantorValFormView::CVantorValFormView()
    : CVantorValFormView(Spec{Dialog::Controller205, 11, "vantor-value", NameFrom::PartName, false, 11, -1, {}})
{
}

CVantorMFormView::CVantorMFormView()
    : CVantorValFormView(Spec{Dialog::Controller205, 12, "vantor-m", NameFrom::PartName, false, 12, -1, {}})
{
}

CVantorLFormView::CVantorLFormView()
    : CVantorValFormView(Spec{Dialog::Controller205, 13, "vantor-l", NameFrom::PartName, false, 13, -1, {}})
{
}

CVantorXLFormView::CVantorXLFormView()
    : CVantorValFormView(Spec{Dialog::Controller205, 14, "vantor-xl", NameFrom::PartName, false, 14, -1, {}})
{
}

CVantorXXLFormView::CVantorXXLFormView()
    : CVantorValFormView(Spec{Dialog::Controller205, 15, "vantor-xxl", NameFrom::PartName, false, 15, -1, {}})
{
}

// ---------------------------------------------------------------------------
// The form, built from its template

void CZelmarkFormView::BuildForm()
{
    auto* form = new Form(this);
    m_form = form;
    SetWidget(form);
    // Zelmark191 is the tall layout with version, length and display rows. Every dialog except
    // Controller205 has a serial row.
    const bool big = m_spec.dialog == Dialog::Zelmark191;
    const bool serial = m_spec.dialog != Dialog::Controller205;
    const int width = 345;
    // Heights are 336 for Zelmark191, 262 for any other dialog with a serial row, and 244 for
    // Controller205.
    const int height = big ? 336 : (serial ? 262 : 244);
    form->SetTemplateSize(QSize(width, height));

    // Records the control under its id so Control() can find it, and returns it so the caller can
    // chain calls such as hide().
    auto add = [this](int id, QWidget* w) {
        m_controls.emplace_back(id, w);
        return w;
    };
    auto label = [form](const char* text, int x, int y, int w) {
        auto* l = new QLabel(text, form);
        l->setGeometry(x, y, w, 20);
        return l;
    };
    // Value labels are registered by id, plain labels are not, so only value texts can be read or
    // set later.
    auto value = [&](int id, int x, int y, int w) {
        auto* l = new QLabel("...", form);
        l->setTextFormat(Qt::PlainText); // texts of the container file
        l->setGeometry(x, y, w, 20);
        add(id, l);
        return l;
    };

    const int fileHeight = big ? 140 : 100;
    auto* fileGroup = new QGroupBox("Firmware File", form);
    fileGroup->setGeometry(8, 32, width - 16, fileHeight);
    add(IDC_FILE_GROUP, fileGroup);
    m_content = new QTreeWidget(form);
    m_content->setRootIsDecorated(false);
    m_content->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_content->setGeometry(16, 54, width - 32, big ? 84 : 70);
    add(IDC_CONTENT, m_content);
    if (big) {
        // Version and length stay hidden until OnInitialUpdate shows them in admin mode.
        add(IDC_VERSION_LABEL, label("Version:", 16, 144, 60))->hide();
        value(IDC_VERSION, 78, 144, 86)->hide();
        add(IDC_LENGTH_LABEL, label("Length:", 170, 144, 52))->hide();
        value(IDC_LENGTH, 224, 144, 110)->hide();
    }

    // The device group begins 6 below the file group and ends 6 above the bottom. For the tall
    // form, top is 32 + 140 + 6 = 178 and the group is 336 - 178 - 6 = 152 high.
    const int top = 32 + fileHeight + 6;
    auto* deviceGroup = new QGroupBox(form);
    deviceGroup->setGeometry(8, top, width - 16, height - top - 6);
    add(IDC_DEVICE_GROUP, deviceGroup);
    int y = top + 20;
    // Rows start 20 below the group's top and sit 22 apart. The Serialnumber row shifts every
    // later row down.
    auto row = [&](const char* text, int id) {
        label(text, 16, y, 112);
        value(id, 130, y, 96);
        y += 22;
    };
    row("Name:", IDC_NAME);
    if (serial)
        row("Serialnumber:", IDC_SERIAL);
    row("Softwareversion:", IDC_SOFTWARE);
    if (big) {
        row("Displayhardware:", IDC_DISPLAY_HARDWARE);
        row("Displaysoftware:", IDC_DISPLAY_SOFTWARE);
    }
    auto* picture = new QLabel(form);
    // The picture sits in the group's right part, at x 217 for the 345-wide form.
    picture->setGeometry(width - 128, top + 14, 112, 78);
    picture->setAlignment(Qt::AlignCenter);
    picture->hide();
    add(IDC_PICTURE, picture);
    // Buttons sit 36 above the bottom, at y 300 on the tall form.
    const int buttons = height - 36;
    if (big) {
        auto* display = new QPushButton("Start DisplayFirmwareUpdate", form);
        display->setGeometry(16, buttons, 170, 24);
        display->setEnabled(false);
        display->hide();
        QObject::connect(display, &QPushButton::clicked, form, [this] { OnStartDisplayUpdate(); });
        add(IDC_START_DISPLAY, display);
    }
    // The start button is only made without ribbon and panes; otherwise the tool button is the
    // only start control.
    if (!kv::CurrentProgram().HasRibbonAndPanes()) {
        auto* start = new QPushButton("Start FirmwareUpdate", form);
        start->setGeometry(width - 168, buttons, 152, 24);
        start->setEnabled(false);
        QObject::connect(start, &QPushButton::clicked, form, [this] { OnStartUpdate(); });
        add(IDC_START, start);
    }
    CreateToolBar();

    // The tool button follows the view's update handler as the library's idle update would.
    auto* idle = new QTimer(form);
    // The timer is a child of the form, so it stops with the form. It polls four times a second.
    idle->setInterval(250);
    QObject::connect(idle, &QTimer::timeout, form, [this] { UpdateToolBar(); });
    idle->start();
}

void CZelmarkFormView::CreateToolBar()
{
    // The tool bar is not in a layout; LayoutToolBar places it by hand on each resize.
    m_toolBar = new QToolBar(m_form);
    m_toolBar->setObjectName(QString::number(IDC_TOOLBAR));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 15));
    m_startAction = m_toolBar->addAction(StartIcon(), "Start Update");
    m_startAction->setToolTip("Start Update");
    QObject::connect(m_startAction, &QAction::triggered, m_form, [this] { OnStartUpdate(); });
    // A tool bar's buttons take no focus, but in Corvane this one is the
    // view's only way to start the update: the keyboard must reach it.
    if (QWidget* button = m_toolBar->widgetForAction(m_startAction))
        button->setFocusPolicy(Qt::TabFocus);
    if (kv::CurrentProgram().HasRibbonAndPanes()) {
        // Corvane: the button shows its text beside the picture, top right.
        m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_toolBar->setStyleSheet("QToolBar { border: 1px solid palette(mid); }");
    } else {
        m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // adjustSize runs after the style is chosen, so the sizeHint that LayoutToolBar reads fits
    // text beside icon or icon alone.
    m_toolBar->adjustSize();
    LayoutToolBar();
}

void CZelmarkFormView::LayoutToolBar()
{
    if (!m_toolBar || !m_form)
        return;
    const QSize size = m_toolBar->sizeHint();
    // Right-aligned with ribbon and panes: a 120-wide bar on a 345-wide form goes to x 225.
    // Otherwise it sits at the top left.
    if (kv::CurrentProgram().HasRibbonAndPanes())
        m_toolBar->setGeometry(m_form->width() - size.width(), 0, size.width(), size.height());
    else
        m_toolBar->setGeometry(0, 0, size.width(), size.height());
}

void CZelmarkFormView::OnSize(int width, int height)
{
    // Only the first nonzero size makes the frame adopt the form's template size.
    if (!m_sized && width > 0 && height > 0) {
        m_sized = true;
        // The child frame takes the form's size as its content.
        CFrameWnd* frame = GetParentFrame();
        if (auto* sub = frame ? qobject_cast<QMdiSubWindow*>(frame->GetWidget()) : nullptr)
            sub->adjustSize();
        // That resized the form, and a form on its way to the screen never
        // hears of it: the rest is laid out for the size it has now.
        if (m_form)
            width = m_form->width();
    }
    LayoutToolBar();
    // Only the file group and content list stretch: their right edge stays margin pixels from the
    // form's edge. At width 400 the list ends at x 379 and the group at x 389.
    for (auto [id, margin] : {std::pair{IDC_FILE_GROUP, 10}, std::pair{IDC_CONTENT, 20}}) {
        if (QWidget* w = Control(id)) {
            QRect r = w->geometry();
            r.setRight(width - margin - 1);
            w->setGeometry(r);
        }
    }
}

// ---------------------------------------------------------------------------
// Access

QWidget* CZelmarkFormView::Control(int id) const
{
    // The tool bar is kept outside m_controls, so its id is answered here.
    if (id == IDC_TOOLBAR)
        return m_toolBar;
    // Linear search; the first control registered under the id wins, and an unknown id gives null.
    for (const auto& [cid, w] : m_controls)
        if (cid == id)
            return w;
    return nullptr;
}

std::string CZelmarkFormView::ControlText(int id) const
{
    QWidget* w = Control(id);
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title().toStdString();
    if (auto* b = qobject_cast<QPushButton*>(w))
        return b->text().toStdString();
    // Other widget kinds, such as the content tree, and unknown ids give an empty string.
    return std::string();
}

bool CZelmarkFormView::IsControlVisible(int id) const
{
    QWidget* w = Control(id);
    // Uses isHidden, not isVisible, so a shown control counts as visible even while the form
    // itself is not on screen.
    return w && !w->isHidden();
}

void CZelmarkFormView::SetText(int id, const std::string& text)
{
    const QString q = ContainerText(text);
    QWidget* w = Control(id);
    // Texts are compared before being set, so a poll that changes nothing causes no repaint. Ids
    // missing from this form, such as the serial row on a controller form, are ignored.
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text() != q)
            l->setText(q);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title() != q)
            g->setTitle(q);
    }
}

CZelmarkDoc* CZelmarkFormView::GetZelmarkDoc() const
{
    return dynamic_cast<CZelmarkDoc*>(GetDocument());
}

CDeviceBase* CZelmarkFormView::GetDeviceObject(CMainFirmUpd& engine) const
{
    return engine.DeviceForTarget(m_spec.deviceKind);
}

int CZelmarkFormView::LookUpPart(CMainFirmUpd& engine, const CDeviceBase* device) const
{
    return m_spec.chargerLookup ? engine.FindZelmarkPart(device) : engine.FindVantorPart(device);
}

// ---------------------------------------------------------------------------
// Starting the update

BOOL CZelmarkFormView::IsUpdatePossible()
{
    CZelmarkDoc* doc = GetZelmarkDoc();
    CMainFirmUpd* engine = CMainFirmUpd::GetMainEngine();
    if (!doc || !engine)
        return FALSE;
    const CFirmwareContainer& c = doc->GetContainer();
    // Chargers need at least one charger part and at most one display part; controllers need
    // vantor parts only. Counts of 2 charger and 1 display qualify, while 0 charger, 0 display and
    // 0 vantor do not.
    const bool chargers = c.chargerPartCount >= 1 && c.displayPartCount <= 1;
    const bool controllers = c.chargerPartCount == 0 && c.displayPartCount == 0 && c.vantorPartCount >= 1;
    return (chargers || controllers) && engine->CanStartUpdate() ? TRUE : FALSE;
}

int CZelmarkFormView::GetTargetId(int display) const
{
    // Any nonzero display picks the display target; vantor views hold -1 there.
    return display ? m_spec.displayTarget : m_spec.mainTarget;
}

BOOL CZelmarkFormView::HandOverImage()
{
    CZelmarkDoc* doc = GetZelmarkDoc();
    CMainFirmUpd* engine = CMainFirmUpd::GetMainEngine();
    if (!doc || !engine)
        return FALSE;
    engine->SetContainer(doc->GetContainer());
    // The part index comes from the engine's own search for the device it currently sees for this
    // view's kind.
    engine->SetPartIndex(LookUpPart(*engine, GetDeviceObject(*engine)));
    return TRUE;
}

BOOL CZelmarkFormView::StartUpdate(int display)
{
    CZelmarkDoc* doc = GetZelmarkDoc();
    CMainFirmUpd* engine = CMainFirmUpd::GetMainEngine();
    // The path is set last, only on success, so while the engine holds a non-empty firmware path
    // every further start is refused.
    if (!doc || !engine || !engine->GetFirmwarePath().empty() || !IsUpdatePossible())
        return FALSE;
    // The target id goes to the engine before the hand-over.
    engine->SetTargetId(GetTargetId(display));
    if (!HandOverImage()) {
        kv::Ui().MessageBox("ERROR in StartFirmwareUpdate", std::string(), MB_OK | MB_ICONHAND);
        return FALSE;
    }
    engine->SetFirmwarePath(doc->GetPathName());
    // Refreshes the tool button at once rather than waiting for the next timer tick.
    UpdateToolBar();
    return TRUE;
}

void CZelmarkFormView::OnUpdateStartUpdate(CCmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->Enable(IsUpdatePossible());
}

void CZelmarkFormView::UpdateToolBar()
{
    if (m_startAction)
        m_startAction->setEnabled(IsUpdatePossible() != FALSE);
}

QMenu* CZelmarkFormView::BuildContextMenu()
{
    // A new menu each time, deleted on close through WA_DeleteOnClose.
    auto* menu = new QMenu("Firmware-Update", m_form);
    QAction* start = menu->addAction("&Start Update");
    start->setEnabled(IsUpdatePossible() != FALSE);
    QObject::connect(start, &QAction::triggered, m_form, [this] { OnStartUpdate(); });
    return menu;
}

void CZelmarkFormView::OnContextMenu(int x, int y)
{
    if (!m_form)
        return;
    QPoint at(x, y);
    // From the keyboard: at the view's corner.
    if (x < 0 && y < 0)
        at = QPoint(0, 0);
    QMenu* menu = BuildContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_form->mapToGlobal(at));
}

// ---------------------------------------------------------------------------
// Initial update, content list, refresh

void CZelmarkFormView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    CZelmarkDoc* doc = GetZelmarkDoc();
    // Only in admin mode and only on the tall form, since IDC_LENGTH exists nowhere else.
    if (AdminMode && doc && Control(IDC_LENGTH)) {
        const uint32_t length = doc->GetFileInfo().fileLength;
        Control(IDC_LENGTH_LABEL)->show();
        Control(IDC_LENGTH)->show();
        // A length of 20480 gives "20480 Byte [20 KB]".
        SetText(IDC_LENGTH, kv::FormatC("%d Byte [%g KB]", static_cast<int>(length), length / 1024.0));
        Control(IDC_VERSION_LABEL)->show();
        Control(IDC_VERSION)->show();
        SetText(IDC_VERSION, kv::FormatC("%.02f", doc->GetContainer().version));
    }
    FillContentList();
    // Tries to start on the main target at once; when that is not possible it is refused without a
    // message.
    StartUpdate(0);
    OnTick();
}

void CZelmarkFormView::FillContentList()
{
    CZelmarkDoc* doc = GetZelmarkDoc();
    m_content->clear();
    if (!doc)
        return;
    const CFirmwareContainer& c = doc->GetContainer();
    const int banksPerPart = doc->GetBanksPerPart();
    QStringList headers = {"Name", "Version"};
    const bool language = !c.language.empty();
    if (language)
        headers << "Language";
    // The first bank column is 2, or 3 when a language column is present.
    const int firstBank = static_cast<int>(headers.size());
    if (AdminMode)
        for (int b = 0; b < banksPerPart; ++b)
            headers << QString("Bank%1").arg(b + 1);
    m_content->setColumnCount(static_cast<int>(headers.size()));
    m_content->setHeaderLabels(headers);
    // Each column starts at 1.5 times its header's width; column 0 is then set to 200 until the
    // parts resize it.
    for (int i = 0; i < headers.size(); ++i)
        m_content->setColumnWidth(i, TextWidth(m_content, headers[i]) * 3 / 2);
    m_content->setColumnWidth(0, 200);

    const std::string prefix = doc->GetPartPrefix();
    // The part count is capped at kMaxParts, so a larger count in the container reads no further
    // slots.
    for (int p = 0; p < std::min(c.partCount, CFirmwareContainer::kMaxParts); ++p) {
        const std::string part = c.partName[p].substr(0, CFirmwareContainer::kMaxPartName);
        std::string name = prefix;
        const int lead = fwcontainer::LeadingNumber(part);
        // A part whose leading number is 1 to 9 gets a space after the prefix: prefix "X" and part
        // "3AB" give "X 3AB". A part shorter than 3 characters adds nothing after the prefix.
        if (lead >= 1 && lead <= 9)
            name += " ";
        if (part.size() >= 3)
            name += part;
        std::string version = "---";
        // A part holding a full set of banks shows the container version with two decimals, and
        // one holding a single bank shows the display version. Any other count shows "---". When
        // banksPerPart is 1, the first case wins.
        if (c.bankCount[p] == banksPerPart)
            version = kv::FormatC("%.02f", c.version);
        else if (c.bankCount[p] == 1)
            version = kv::FormatC("%g", c.displayVersion);
        auto* item = new QTreeWidgetItem(m_content);
        item->setText(0, ContainerText(ContainerLatin1ToUtf8(name)));
        item->setText(1, ContainerText(version));
        if (language)
            item->setText(2, ContainerText(ContainerLatin1ToUtf8(c.language)));
        // Each part resets column 0 to 1.5 times its own name, so the last part's name sets the
        // final width.
        m_content->setColumnWidth(0, TextWidth(m_content, item->text(0)) * 3 / 2);
        if (AdminMode) {
            // Banks beyond banksPerPart have no column and are skipped.
            for (int b = 0; b < c.bankCount[p] && b < banksPerPart; ++b) {
                const QString text = ContainerText(kv::FormatC("%d Byte", c.bankSize[p][b]));
                item->setText(firstBank + b, text);
                m_content->setColumnWidth(firstBank + b, TextWidth(m_content, text) * 3 / 2);
            }
        }
    }
}

void CZelmarkFormView::ShowPicture(const std::string& name)
{
    auto* picture = qobject_cast<QLabel*>(Control(IDC_PICTURE));
    if (!picture)
        return;
    for (const Picture& p : m_spec.pictures) {
        // The first entry whose text equals the shown name supplies the picture. No match, as for
        // "Not detected.", hides the control.
        if (p.text != name)
            continue;
        const QPixmap pixmap = kv::resources::DevicePicture(p.bitmapId, ContainerText(name));
        // A picture that cannot be made leaves the control shown without one.
        picture->setPixmap(pixmap.isNull() ? QPixmap()
                                           : pixmap.scaled(picture->size(), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
        picture->show();
        return;
    }
    picture->hide();
}

void CZelmarkFormView::OnTick()
{
    CMainFirmUpd* engine = CMainFirmUpd::GetMainEngine();
    if (!engine)
        return;
    CDeviceBase* device = GetDeviceObject(*engine);
    const int part = LookUpPart(*engine, device);
    std::string name = "Not detected.";
    // Views that name by type text show "Not detected." when there is no device or the device's
    // name is empty.
    const bool nameless = m_spec.name == NameFrom::FullTypeText && (!device || device->IsNameEmpty());
    if (part >= 0 && !nameless && device) {
        name = m_spec.name == NameFrom::PartName ? ContainerLatin1ToUtf8(engine->GetContainer().GetPartName(part))
                                                 : device->GetTypeText().toStdString();
    }
    // The picture reloads only when the name changes, not on every tick.
    if (ControlText(IDC_NAME) != name) {
        SetText(IDC_NAME, name);
        ShowPicture(name);
    }
    SetText(IDC_DEVICE_GROUP, m_spec.title);
    if (device) {
        // Serial and display texts come only from a CZelmark device; SetText skips any ids this
        // form lacks.
        if (auto* charger = dynamic_cast<CZelmark*>(device)) {
            QString text;
            charger->GetDeviceNumberText(text);
            SetText(IDC_SERIAL, text.toStdString());
            charger->GetDisplayHardwareText(text);
            SetText(IDC_DISPLAY_HARDWARE, text.toStdString());
            charger->GetDisplaySoftwareText(text);
            SetText(IDC_DISPLAY_SOFTWARE, text.toStdString());
        }
        SetText(IDC_SOFTWARE, device->GetVersionText().toStdString());
    }
    if (QWidget* start = Control(IDC_START))
        start->setEnabled(IsUpdatePossible() != FALSE);
    if (QWidget* display = Control(IDC_START_DISPLAY)) {
        const CFirmwareContainer& c = engine->GetContainer();
        bool hasDisplay = false;
        // Scans every slot up to kMaxParts, not only the container's part count.
        for (int p = 0; p < CFirmwareContainer::kMaxParts; ++p)
            hasDisplay = hasDisplay || c.IsDisplayPart(p);
        // The display button needs a display part and at least one closed part.
        display->setEnabled(hasDisplay && c.closedPartCount >= 1);
    }
    UpdateToolBar();
}
