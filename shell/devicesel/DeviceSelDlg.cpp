#include "DeviceSelDlg.h"
#include "Bitmaps.h"
#include "CommandStrings.h"
#include "DocView.h"
#include "ProgramPictures.h"
#include "Profile.h"
#include "ScreenFit.h"
#include "StaticLink.h"
#include "Strings.h"
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

struct EntrySpec {
    UINT bitmap;
    UINT name;
    int kind;
};
// Charger, balancer, speed controller, transmitter, receiver battery.
constexpr EntrySpec EntrySpecs[CDeviceSelDlg::EntryCount] = {
    {228, 491, 0}, {225, 492, 1}, {220, 493, 2}, {226, 494, 3}, {227, 495, 4}};

constexpr QSize PictureSize(128, 100);

CWnd* MainWindow()
{
    return AfxGetMainWnd();
}

void PostToMain(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CWnd* main = MainWindow())
        main->PostMessage(message, wParam, lParam);
}

} // namespace

// The window: OK and Cancel (buttons, Enter, Escape, the close box) reach the
// dialog object, which decides whether the window goes.
class CDeviceSelDlg::DialogWindow : public QDialog {
public:
    DialogWindow(CDeviceSelDlg& owner, QWidget* parent) : QDialog(parent), owner_(owner) {}

    void accept() override { owner_.OnOK(); }
    void reject() override { owner_.OnCancel(); }

protected:
    void changeEvent(QEvent* event) override
    {
        QDialog::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            owner_.ApplyLabelStyle();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == owner_.m_list && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                owner_.OnItemActivate(owner_.m_list->currentRow(), false);
                return true;
            }
            // With nothing chosen yet, the first arrow chooses the item with
            // the focus (the first), as a list of the window library does.
            const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right
                               || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
            const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            if (arrow && plain && owner_.m_list->selectedItems().isEmpty()) {
                owner_.m_list->setCurrentRow(std::max(owner_.m_list->currentRow(), 0));
                return true;
            }
        }
        if (watched == owner_.m_logo && event->type() == QEvent::MouseButtonRelease)
            owner_.OnClickedLogo();
        return QDialog::eventFilter(watched, event);
    }

private:
    CDeviceSelDlg& owner_;
};

CDeviceSelDlg::CDeviceSelDlg() = default;

CDeviceSelDlg::~CDeviceSelDlg()
{
    delete m_window.data();
}

CBoolSetting* CDeviceSelDlg::BoolSetting(int i) const
{
    if (!m_settings || i < 0 || std::size_t(i) >= m_settings->size())
        return nullptr;
    return dynamic_cast<CBoolSetting*>((*m_settings)[std::size_t(i)]);
}

int CDeviceSelDlg::GetNewVantorParameter() const
{
    const CBoolSetting* setting = BoolSetting(1);
    return setting ? setting->GetValue() : 0;
}

const CImageDeviceData* CDeviceSelDlg::GetEntry(int index) const
{
    if (index < 0 || index >= EntryCount)
        return nullptr;
    return &m_entries[std::size_t(index)];
}

bool CDeviceSelDlg::IsShown() const
{
    return !m_window.isNull();
}

void CDeviceSelDlg::Show(QWidget* parent, bool startupMode)
{
    m_startupMode = startupMode;
    if (!m_window)
        BuildWindow(parent);
    ShowWindow();
}

void CDeviceSelDlg::ShowWindow()
{
    // At the first start the frame shows at the same moment: the dialog
    // opens over it once the window manager has put it where it goes.
    QWidget* frame = m_window->parentWidget() ? m_window->parentWidget()->window() : nullptr;
    kv::WhenPlaced(frame, m_window, [this] { ShowOverFrame(); });
}

void CDeviceSelDlg::ShowOverFrame()
{
    if (!m_window)
        return;
    // The arrows choose a device at once, as in a list that has the focus.
    m_list->setFocus();
    kv::CentreOverOwner(m_window);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void CDeviceSelDlg::ConfirmAtOnce(QWidget* parent, bool startupMode)
{
    m_startupMode = startupMode;
    if (!m_window)
        BuildWindow(parent);
    // The window shows only when OK finds nothing to confirm. Shown and gone
    // again before the window manager has mapped it, it would draw the
    // keyboard away from the frame once mapped.
    QTimer::singleShot(0, m_window.data(), [this] {
        OnOK();
        if (m_window)
            ShowWindow();
    });
}

void CDeviceSelDlg::BuildWindow(QWidget* parent)
{
    auto* window = new DialogWindow(*this, parent);
    m_window = window;
    window->setObjectName("DeviceSelection");
    window->setModal(false);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QString::fromStdString(kv::LoadString(kv::resources::IDS_DEVICE_SELECTION_TITLE)));

    // The logo opens the maker's page (string 1147) and the about box.
    m_logo = new CStaticLink(QString(), window);
    m_logo->setObjectName("Logo");
    m_logo->installEventFilter(window);
    m_title = new QLabel(window);
    m_prompt = new QLabel(window);
    m_title->setTextFormat(Qt::PlainText);
    m_prompt->setTextFormat(Qt::PlainText);
    m_list = new QListWidget(window);
    m_list->setObjectName("DeviceList");
    m_list->installEventFilter(window);
    for (int i = 0; i < 2; ++i) {
        m_boxes[std::size_t(i)] = new QCheckBox(window);
        m_boxes[std::size_t(i)]->hide();
    }
    m_ok = new QPushButton(QObject::tr("OK"), window);
    m_cancel = new QPushButton(QObject::tr("Cancel"), window);
    m_ok->setDefault(true);

    auto* head = new QHBoxLayout;
    head->addWidget(m_logo);
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_title);
    texts->addWidget(m_prompt);
    head->addLayout(texts, 1);
    auto* foot = new QHBoxLayout;
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(m_boxes[0]);
    boxes->addWidget(m_boxes[1]);
    foot->addLayout(boxes, 1);
    foot->addWidget(m_ok, 0, Qt::AlignBottom);
    foot->addWidget(m_cancel, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(head);
    layout->addWidget(m_list, 1);
    layout->addLayout(foot);

    QObject::connect(m_ok, &QPushButton::clicked, window, [this] { OnOK(); });
    QObject::connect(m_cancel, &QPushButton::clicked, window, [this] { OnCancel(); });
    QObject::connect(m_list, &QListWidget::itemDoubleClicked, window,
                     [this](QListWidgetItem* item) { OnItemActivate(m_list->row(item), true); });
    QObject::connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, window,
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                         for (const QModelIndex& index : deselected.indexes())
                             OnItemChanged(index.row());
                         for (const QModelIndex& index : selected.indexes())
                             OnItemChanged(index.row());
                     });
    OnInitDialog();
}

void CDeviceSelDlg::OnInitDialog()
{
    if (!m_window)
        return;
    // 1. The logo, OK off until a device is chosen.
    QPixmap logo;
    if (kv::LoadBitmap(kv::resources::IDB_MAKER_LOGO, logo))
        m_logo->setPixmap(logo);
    m_logo->setText(QString());
    m_logo->Attach(LogoId);
    m_ok->setEnabled(false);
    // 2. Texts.
    m_title->setText(QString::fromStdString(AfxGetApp() ? AfxGetApp()->m_pszAppName
                                                        : std::string(kv::CurrentProgram().ProgramName())));
    m_prompt->setText(QString::fromStdString(kv::LoadString(kv::resources::IDS_SELECT_DEVICE_PROMPT)));
    // 3. The check boxes of the first two bool settings. The controller box
    // appears only while the speed controllers are chosen.
    for (int i = 0; i < 2; ++i) {
        QCheckBox* box = m_boxes[std::size_t(i)];
        CBoolSetting* setting = BoolSetting(i);
        if (!setting) {
            box->hide();
            continue;
        }
        const std::string& label = setting->GetLabel();
        if (!label.empty())
            box->setText(QString::fromStdString(label));
        box->setChecked(setting->GetValue() == 1);
        box->setEnabled(setting->IsEnabled() != FALSE);
        box->setVisible(i == 0);
        // The controller box comes and goes in its own place: OK and Cancel
        // beside it stay where they are.
        QSizePolicy policy = box->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        box->setSizePolicy(policy);
    }
    // 4. Label style.
    ApplyLabelStyle();
    // 5. The list: pictures of 128 x 100 on a grid of 160 x 140.
    m_list->clear();
    m_list->setViewMode(QListView::IconMode);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWrapping(true);
    m_list->setIconSize(PictureSize);
    m_list->setGridSize(QSize(160, 140));
    m_list->setWordWrap(true);
    // All five kinds in one row, with room for a scroll bar that may come.
    const int scrollBar = m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_list->setMinimumWidth(160 * EntryCount + 2 * m_list->frameWidth() + scrollBar + 8);
    m_list->setFixedHeight(140 + 2 * m_list->frameWidth() + 8);
    // 6. The entries.
    for (int i = 0; i < EntryCount; ++i)
        m_entries[std::size_t(i)] = CImageDeviceData(EntrySpecs[i].bitmap, EntrySpecs[i].name, EntrySpecs[i].kind);
    // 7. The entry confirmed last time.
    int stored = m_storedIndex;
    try {
        stored = int(GetProfileInt("Settings", "DeviceType", m_storedIndex));
    } catch (...) {
        // An unreadable profile leaves the index as it was.
    }
    m_storedIndex = stored < -1 || stored >= EntryCount ? -1 : stored;
    // 8. At start-up the frame works with the stored kind before the user confirms it.
    if (m_startupMode && m_storedIndex >= 0)
        PostToMain(WM_SELECT_DEVICE, WPARAM(-1), LPARAM(m_entries[std::size_t(m_storedIndex)].GetDevice()));
    // 9 - 11. One item per entry.
    for (const CImageDeviceData& e : m_entries) {
        auto* item = new QListWidgetItem(QIcon(e.GetBitmap()), QString::fromStdString(e.GetName()));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_list->addItem(item);
    }
    // 12. The stored entry comes preselected (an item change like a click).
    if (m_list->selectedItems().isEmpty() && m_storedIndex >= 0 && m_storedIndex < m_list->count())
        m_list->setCurrentRow(m_storedIndex);
    m_window->adjustSize();
}

void CDeviceSelDlg::ApplyLabelStyle()
{
    if (!m_window)
        return;
    QFont title = m_title->font();
    title.setPointSize(18);
    title.setBold(true);
    m_title->setFont(title);
    QFont prompt = m_prompt->font();
    prompt.setPointSize(12);
    prompt.setBold(true);
    m_prompt->setFont(prompt);
    QPalette palette = m_prompt->palette();
    palette.setColor(QPalette::WindowText, QColor(15, 15, 15));
    m_prompt->setPalette(palette);
}

void CDeviceSelDlg::OnItemChanged(int item)
{
    if (!m_window || item < 0 || item >= m_list->count())
        return;
    m_chosenName = m_list->item(item)->text().toStdString();
    m_ok->setEnabled(!m_chosenName.empty());
    if (BoolSetting(1))
        m_boxes[1]->setVisible(item == 2);
}

void CDeviceSelDlg::OnItemActivate(int item, bool doubleClick)
{
    if (!m_window)
        return;
    if (doubleClick)
        OnItemChanged(item);
    PostOK();
}

void CDeviceSelDlg::PostOK()
{
    if (m_window)
        QTimer::singleShot(0, m_window.data(), [this] { OnOK(); });
}

void CDeviceSelDlg::OnOK()
{
    if (!m_window)
        return;
    // 1. The check boxes into their settings.
    for (int i = 0; i < 2; ++i)
        if (CBoolSetting* setting = BoolSetting(i))
            setting->SetValue(m_boxes[std::size_t(i)]->isChecked() ? 1 : 0);
    // 2. The chosen entry by its name.
    m_chosenKind = -1;
    for (const CImageDeviceData& e : m_entries) {
        if (e.GetName() == m_chosenName) {
            m_chosenKind = e.GetDevice();
            break;
        }
    }
    int index = -1;
    for (int i = 0; i < EntryCount; ++i) {
        if (m_entries[std::size_t(i)].GetDevice() == m_chosenKind) {
            index = i;
            break;
        }
    }
    // 3. Nothing chosen: the window stays.
    if (index < 0)
        return;
    // 4. - 5. The frame learns the kind; the profile keeps the entry.
    PostToMain(WM_SELECT_DEVICE, WPARAM(index), LPARAM(m_chosenKind));
    try {
        WriteProfileInt("Settings", "DeviceType", index);
    } catch (...) {
        // Not saved: the next start asks again.
    }
    // 6. The window goes; the object stays for its next showing.
    Destroy();
}

void CDeviceSelDlg::OnCancel()
{
    if (!m_window)
        return;
    if (m_startupMode)
        PostToMain(WM_COMMAND, ID_APP_EXIT, 0);
    Destroy();
}

void CDeviceSelDlg::Close()
{
    Destroy();
}

void CDeviceSelDlg::OnClickedLogo()
{
    PostToMain(WM_COMMAND, ID_APP_ABOUT, 0);
}

void CDeviceSelDlg::Destroy()
{
    QDialog* window = m_window.data();
    m_window = nullptr;
    m_list = nullptr;
    m_ok = m_cancel = nullptr;
    m_boxes = {};
    m_title = m_prompt = m_logo = nullptr;
    if (window) {
        // The keys go back to the frame: a window that goes before the window
        // manager has shown it (the start confirms a stored kind at once)
        // would leave the program without an active window, and the frame's
        // accelerators would do nothing until a click.
        const bool hadKeys = window->isActiveWindow() || !QApplication::activeWindow();
        window->hide();
        if (QWidget* frame = window->parentWidget(); frame && hadKeys && frame->isVisible() && !frame->isMinimized())
            frame->activateWindow();
        // A button of the window may be the caller.
        window->deleteLater();
    }
}
