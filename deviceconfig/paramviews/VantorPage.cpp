// The parameter page's controls and their layout.
#include "VantorPage.h"

#include "Bitmaps.h"
#include "ProgramPictures.h"
#include "StaticLink.h"
#include "DocView.h"
#include "EngineParameterImage.h"
#include "MainFirmUpd.h"
#include "Strings.h"
#include "UiServices.h"
#include "VantorBinData.h"
#include "VantorTransfer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace vantor;

// Loads the string resource with this id.
QString Text(UINT id)
{
    return QString::fromStdString(kv::LoadString(id));
}

const int kFurtherLabels[25] = {1186, 1187, 1189, 1198, 1199, 1200, 1201, 1203, 1204, 1205, 1210, 1211, 1212,
                                1169, 1170, 1171, 1172, 1174, 1175, 1176, 1177, 1178, 1179, 1184, 1185};

} // namespace

CVantorPage::CVantorPage(QWidget* parent) : QWidget(parent)
{
    BuildLayout();
}

CVantorPage::~CVantorPage()
{
    OnDestroyWindow();
}

const int* CVantorPage::FurtherLabelIds(int& count)
{
    // The count is the number of ids in kFurtherLabels.
    count = 25;
    return kFurtherLabels;
}

template <class T, class... Args> T* CVantorPage::Make(int id, Args&&... args)
{
    T* w = new T(id, std::forward<Args>(args)...);
    // Any earlier control registered under the same id is replaced in the map.
    m_controls[id] = w;
    // Hidden controls keep their place, as on a dialog template.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
    return w;
}

QLabel* CVantorPage::MakeLabel(int id, const QString& text)
{
    // An empty text loads the string resource with the label's own id. This is how the
    // stick-position unit labels, passed an empty unit, get their text.
    auto* label = new QLabel(text.isEmpty() ? Text(static_cast<UINT>(id)) : text);
    label->setTextFormat(Qt::PlainText);
    SetControlId(label, id);
    m_controls[id] = label;
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    return label;
}

QWidget* CVantorPage::Control(int id) const
{
    auto it = m_controls.find(id);
    // An unknown id gives null, so EnableControl and ShowControl then do nothing.
    return it == m_controls.end() ? nullptr : it->second;
}

void CVantorPage::EnableControl(int id, bool enable)
{
    if (QWidget* w = Control(id))
        w->setEnabled(enable);
}

void CVantorPage::ShowControl(int id, bool show)
{
    if (QWidget* w = Control(id))
        w->setVisible(show);
}

namespace {

// The page is laid out tight, as its dialog template is: the whole of it,
// its command buttons included, fits the screen of a laptop (768 pixels
// high, a task bar and the sheet's title and tab taken off). Rows of fields
// stand close, and a group's frame holds its fields with little margin.
constexpr int kRowSpacing = 2;

void Tighten(QLayout* layout)
{
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setSpacing(kRowSpacing);
    if (auto* grid = dynamic_cast<QGridLayout*>(layout))
        grid->setHorizontalSpacing(6);
}

} // namespace

void CVantorPage::BuildLayout()
{
    setObjectName(QStringLiteral("VantorPage"));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 6, 8, 6);
    main->setSpacing(4);

    // Status and progress beside the controller's name and the logo.
    auto* name = Make<CVantorStatic>(IdName);
    name->setAlignment(Qt::AlignCenter);

    auto* top = new QHBoxLayout;
    auto* statusBox = new QGroupBox(Text(1199));
    SetControlId(statusBox, 1199);
    m_controls[1199] = statusBox;
    auto* statusLayout = new QVBoxLayout(statusBox);
    Tighten(statusLayout);
    auto* status = Make<CVantorStatic>(IdStatus);
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    auto* note = Make<CVantorStatic>(IdNote);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    // Room for two lines of the status and the note, whatever they say; their
    // texts wrap in the width the fields below give the page, and do not
    // widen it.
    for (CVantorStatic* label : {status, note}) {
        // Each label gets a minimum height of two lines of its font plus 4 pixels, so a second
        // line of status appears without the layout jumping.
        label->setMinimumHeight(2 * QFontMetrics(label->font()).lineSpacing() + 4);
        QSizePolicy wrap = label->sizePolicy();
        // Ignored width lets a long text wrap inside the width the page already has instead of
        // widening the page.
        wrap.setHorizontalPolicy(QSizePolicy::Ignored);
        label->setSizePolicy(wrap);
    }
    auto* progress = new QProgressBar;
    SetControlId(progress, IdProgress);
    m_controls[IdProgress] = progress;
    QSizePolicy keep = progress->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progress->setSizePolicy(keep);
    progress->setRange(0, 1025);
    progress->setTextVisible(false);
    // The bar is one text line high plus 2 pixels; its text is hidden.
    progress->setFixedHeight(QFontMetrics(progress->font()).height() + 2);
    statusLayout->addWidget(status);
    statusLayout->addWidget(note);
    statusLayout->addWidget(progress);
    top->addWidget(statusBox, 1);
    // The maker's logo; the set-up makes it the link to the maker's home page.
    auto* logo = new CStaticLink(QString(), this);
    QPixmap logoPicture;
    // If the bitmap cannot be loaded, the link stays without a picture.
    if (kv::LoadBitmap(kv::resources::IDB_MAKER_LOGO, logoPicture))
        logo->setPixmap(logoPicture);
    SetControlId(logo, IdLogo);
    m_controls[IdLogo] = logo;
    // The controller's name above the logo, in a column as wide as the
    // longest name a controller has, so that the page does not move when
    // one is known.
    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    {
        // A throwaway label with the same 12-point bold font measures the sample text. It is never
        // painted, so sizeHint uses FontToMake. It is destroyed at the end of the block.
        CVantorStatic sample;
        sample.SetFontSize(12);
        sample.setText(QStringLiteral("vantor-value-24.60e V99.99"));
        name->setMinimumWidth(sample.sizeHint().width());
    }
    side->addWidget(name);
    side->addWidget(logo, 0, Qt::AlignHCenter | Qt::AlignTop);
    side->addStretch(1);
    top->addLayout(side);
    main->addLayout(top);

    // One row of a numeric parameter: label, edit, spin, unit.
    auto addRow = [this](QGridLayout* grid, int row, int label, int edit, const QString& unit, int unitId) {
        // A label id of 0 leaves column 0 empty, which the travel rows fill with their own
        // captions.
        if (label)
            grid->addWidget(MakeLabel(label), row, 0);
        auto* e = Make<CVantorEdit>(edit);
        e->setFixedWidth(76);
        grid->addWidget(e, row, 1);
        // Each edit's spin is registered under the edit id plus SpinOffset, which the wiring loop
        // below relies on.
        grid->addWidget(Make<CVantorSpin>(edit + SpinOffset), row, 2);
        grid->addWidget(MakeLabel(unitId, unit), row, 3);
        grid->setColumnStretch(0, 1);
    };

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    left->setSpacing(4);
    right->setSpacing(4);
    middle->addLayout(left, 1);
    middle->addLayout(right, 1);
    main->addLayout(middle);

    // Left: model, unit, pack and the general parameters.
    auto* config = new QGridLayout;
    config->setContentsMargins(0, 0, 0, 0);
    config->setVerticalSpacing(kRowSpacing);
    // The combo boxes span columns 1 to 3, and this minimum width sets the page's width for the
    // left side.
    config->setColumnMinimumWidth(1, 180);
    config->addWidget(MakeLabel(1180), 0, 0);
    config->addWidget(Make<CVantorComboBox>(IdConfig), 0, 1, 1, 3);
    config->addWidget(MakeLabel(1186), 1, 0);
    config->addWidget(Make<CVantorComboBox>(IdUnit), 1, 1, 1, 3);
    config->addWidget(MakeLabel(1187), 2, 0);
    auto* pack = Make<CVantorComboBox>(IdPackType);
    // The pack combo, cell-count edit and cell spin start disabled.
    pack->setEnabled(false);
    config->addWidget(pack, 2, 1, 1, 3);
    config->addWidget(MakeLabel(1189), 3, 0);
    auto* cells = Make<CVantorEdit>(IdCellCount);
    cells->setFixedWidth(76);
    cells->setEnabled(false);
    auto* cellSpin = Make<CVantorSpin>(IdCellSpin);
    cellSpin->setEnabled(false);
    auto* cellRow = new QHBoxLayout;
    cellRow->addWidget(cells);
    cellRow->addWidget(cellSpin);
    cellRow->addStretch(1);
    config->addLayout(cellRow, 3, 1, 1, 3);
    config->setColumnStretch(0, 1);
    left->addLayout(config);

    auto* parameters = new QGridLayout;
    parameters->setContentsMargins(0, 0, 0, 0);
    parameters->setVerticalSpacing(kRowSpacing);
    // Each row pairs a label, an edit and its spin with a unit label. For example, edit 1115 has
    // the unit "°" registered under id 1169.
    addRow(parameters, 0, 1152, 1115, QStringLiteral("\u00B0"), 1169);
    addRow(parameters, 1, 1153, 1116, QStringLiteral("%"), 1170);
    addRow(parameters, 2, 1154, 1117, QStringLiteral("U/min"), 1171);
    addRow(parameters, 3, 1155, 1118, QStringLiteral("s"), 1172);
    addRow(parameters, 4, 1156, 1119, QStringLiteral("V"), 1173);
    addRow(parameters, 5, 1157, 1120, QStringLiteral("V"), 1174);
    // This label's full text is also set as its tooltip, and it wraps so that a long caption does
    // not widen the column.
    Control(1157)->setToolTip(Text(1157));
    static_cast<QLabel*>(Control(1157))->setWordWrap(true);
    left->addLayout(parameters);

    auto* temperature = new QGroupBox(Text(1198));
    SetControlId(temperature, 1198);
    m_controls[1198] = temperature;
    auto* temperatureGrid = new QGridLayout(temperature);
    Tighten(temperatureGrid);
    addRow(temperatureGrid, 0, 1182, 1126, QStringLiteral("\u00B0"), 1184);
    addRow(temperatureGrid, 1, 1183, 1127, QStringLiteral("\u00B0"), 1185);
    left->addWidget(temperature);

    auto* direct = new QGroupBox(Text(1210));
    SetControlId(direct, 1210);
    m_controls[1210] = direct;
    auto* directLayout = new QVBoxLayout(direct);
    Tighten(directLayout);
    directLayout->addWidget(MakeLabel(1211));
    auto* recording = new QGroupBox(Text(1203));
    SetControlId(recording, 1203);
    m_controls[1203] = recording;
    auto* recordingLayout = new QHBoxLayout(recording);
    Tighten(recordingLayout);
    recordingLayout->addWidget(MakeLabel(1181));
    recordingLayout->addWidget(Make<CVantorComboBox>(IdTimebase), 1);
    directLayout->addWidget(recording);
    left->addWidget(direct);
    left->addStretch(1);

    // Right: the stick positions, brake and reverse gear.
    auto* positions = new QGroupBox(QStringLiteral("Stick positions"));
    auto* positionGrid = new QGridLayout(positions);
    Tighten(positionGrid);
    addRow(positionGrid, 0, 1148, 1109, QString(), 1163);
    addRow(positionGrid, 1, 1149, 1110, QString(), 1164);
    addRow(positionGrid, 2, 1150, 1111, QString(), 1165);
    addRow(positionGrid, 3, 1151, 1112, QString(), 1166);
    auto* travel = new QGroupBox(QStringLiteral("Travel"));
    auto* travelGrid = new QGridLayout(travel);
    Tighten(travelGrid);
    m_travelForwardCaption = new QLabel(QStringLiteral("Forward:"));
    travelGrid->addWidget(m_travelForwardCaption, 0, 0);
    // Edit 1113 and its spin go into row 0, columns 1 to 3, next to the caption placed in column
    // 0.
    addRow(travelGrid, 0, 0, 1113, QString(), 1167);
    m_travelBackwardCaption = new QLabel(QStringLiteral("Backward:"));
    // Only the backward caption keeps its space while hidden. A hidden forward caption frees its
    // cell.
    QSizePolicy keepCaption = m_travelBackwardCaption->sizePolicy();
    keepCaption.setRetainSizeWhenHidden(true);
    m_travelBackwardCaption->setSizePolicy(keepCaption);
    travelGrid->addWidget(m_travelBackwardCaption, 1, 0);
    addRow(travelGrid, 1, 0, 1114, QString(), 1168);
    // The travel group sits in row 4 below the four position rows and spans all four columns.
    positionGrid->addWidget(travel, 4, 0, 1, 4);
    right->addWidget(positions);

    right->addWidget(Make<CVantorButton>(IdBrake));
    auto* brake = new QGroupBox(Text(1204));
    SetControlId(brake, 1204);
    m_controls[1204] = brake;
    QSizePolicy keepBrake = brake->sizePolicy();
    keepBrake.setRetainSizeWhenHidden(true);
    brake->setSizePolicy(keepBrake);
    auto* brakeGrid = new QGridLayout(brake);
    Tighten(brakeGrid);
    addRow(brakeGrid, 0, 1158, 1121, QStringLiteral("%"), 1175);
    addRow(brakeGrid, 1, 1159, 1122, QStringLiteral("s"), 1176);
    right->addWidget(brake);

    right->addWidget(Make<CVantorButton>(IdBackward));
    auto* backward = new QGroupBox(Text(1205));
    SetControlId(backward, 1205);
    m_controls[1205] = backward;
    // The backward group reuses the brake group's policy, so it also keeps its place while hidden.
    backward->setSizePolicy(keepBrake);
    auto* backwardGrid = new QGridLayout(backward);
    Tighten(backwardGrid);
    addRow(backwardGrid, 0, 1160, 1123, QStringLiteral("%"), 1177);
    addRow(backwardGrid, 1, 1161, 1124, QStringLiteral("s"), 1178);
    addRow(backwardGrid, 2, 1162, 1125, QStringLiteral("s"), 1179);
    right->addWidget(backward);
    right->addStretch(1);

    // The command buttons.
    auto* commands = new QHBoxLayout;
    auto button = [this](int id) {
        // Each button's caption is the string resource with its own id.
        auto* b = new QPushButton(Text(static_cast<UINT>(id)));
        SetControlId(b, id);
        m_controls[id] = b;
        return b;
    };
    auto group = [](int id, const QString& title, QWidget* inner) {
        auto* box = new QGroupBox(title);
        // An id of 0 leaves the box untagged. Boxes that need a map entry are registered by the
        // caller.
        if (id)
            SetControlId(box, id);
        auto* l = new QVBoxLayout(box);
        Tighten(l);
        l->addWidget(inner);
        return box;
    };
    auto* resetBox = group(1200, Text(1200), button(IdReset));
    m_controls[1200] = resetBox;
    commands->addWidget(resetBox);
    auto* refill = new QGroupBox(Text(1212));
    SetControlId(refill, 1212);
    m_controls[1212] = refill;
    auto* refillLayout = new QHBoxLayout(refill);
    Tighten(refillLayout);
    refillLayout->addWidget(group(0, QStringLiteral("PC <- vantor"), button(IdRead)));
    refillLayout->addWidget(group(0, QStringLiteral("PC <- Standard"), button(IdFormReset)));
    commands->addWidget(refill);
    auto* writeBox = group(1201, Text(1201), button(IdWrite));
    m_controls[1201] = writeBox;
    commands->addWidget(writeBox);
    auto* files = new QVBoxLayout;
    files->addWidget(button(IdPcToFile));
    files->addWidget(button(IdFileToPc));
    commands->addLayout(files);
    main->addLayout(commands);

    // Captions of the check boxes until the image binds them.
    static_cast<QCheckBox*>(Control(IdBrake))->setText(Text(IdBrake));
    static_cast<QCheckBox*>(Control(IdBackward))->setText(Text(IdBackward));

    // Wiring: the user's selections and clicks, the edits and spins.
    auto* configCombo = ControlAs<CVantorComboBox>(IdConfig);
    // activated fires only on the user's choice, not on setCurrentIndex, so loading a combo from a
    // file does not call these handlers.
    QObject::connect(configCombo, &QComboBox::activated, this, [this] { OnModelTypeChanged(); });
    QObject::connect(ControlAs<CVantorComboBox>(IdUnit), &QComboBox::activated, this, [this] { OnUnitChanged(); });
    QObject::connect(ControlAs<CVantorComboBox>(IdTimebase), &QComboBox::activated, this,
                     [this] { OnTimebaseChanged(); });
    QObject::connect(ControlAs<CVantorComboBox>(IdPackType), &QComboBox::activated, this,
                     [this] { OnPackTypeChanged(); });
    QObject::connect(ControlAs<CVantorButton>(IdBrake), &QCheckBox::clicked, this,
                     [this] { OnCheckClicked(IdBrake); });
    QObject::connect(ControlAs<CVantorButton>(IdBackward), &QCheckBox::clicked, this,
                     [this] { OnCheckClicked(IdBackward); });
    // Every id from IdFirstEdit to IdLastEdit must have an edit and a spin made above, or the
    // lookups here return null.
    for (int id = IdFirstEdit; id <= IdLastEdit; ++id) {
        CVantorEdit* edit = Edit(id);
        // textChanged also fires when the program sets the text, so OnEditTextChanged sees loads
        // as well as typing.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, edit] { OnEditTextChanged(*edit); });
        edit->onFocusLost = [this](CVantorEdit& e) { OnEditFocusLost(e); };
        ControlAs<CVantorSpin>(id + SpinOffset)->onStep = [this](CVantorSpin& s, int step) { OnSpinStep(s, step); };
    }
    auto clicked = [this](int id, void (CVantorPage::*handler)()) {
        // Each member-function pointer is captured by value and called on this page when its
        // button is clicked.
        QObject::connect(static_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this,
                         [this, handler] { (this->*handler)(); });
    };
    clicked(IdRead, &CVantorPage::OnRead);
    clicked(IdWrite, &CVantorPage::OnWrite);
    clicked(IdReset, &CVantorPage::OnReset);
    clicked(IdFormReset, &CVantorPage::OnFormReset);
    clicked(IdPcToFile, &CVantorPage::OnPcToFile);
    clicked(IdFileToPc, &CVantorPage::OnFileToPc);

    // Gaining the focus makes the page the image's owner.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Any focus moving to a widget inside the page claims the image for this page, unless
        // there is no image or the page has released it.
        if (m_image && !m_released && now && isAncestorOf(now))
            m_image->SetOwner(this);
    });
}

void CVantorPage::InitDialog()
{
    if (auto* logo = dynamic_cast<CStaticLink*>(Control(IdLogo)))
        logo->Attach(IdLogo);
    // The sheet shows its changes again as it left them, not what a
    // parameter document put into the image meanwhile (a set the user threw
    // away, which a Write would then send); the read that follows asks about
    // them as before. Never under a running transfer, whose image it is.
    if (std::unique_ptr<CVantorImageValues> held = std::move(m_heldValues)) {
        const vantor::TransferStatus transfer = vantor::GetTransferStatus();
        // The transfer is idle only when no read is armed, no read is running and no write is
        // pending.
        const bool idle = !transfer.readArmed && !transfer.readActive && !transfer.writePending;
        if (m_image && !m_document && m_changed && idle)
            m_image->SetValues(*held);
    }
    Setup(nullptr);
    // The open sheet reads the attached controller at once.
    constexpr UINT ID_READ_CONFIG = 32938;
    CMainVantor* engine = VantorMainEngine();
    // The read is posted rather than run, so it happens after InitDialog and Setup have returned.
    // It is skipped while a parameter document is open or the properties sheet is not open.
    if (engine && !engine->IsParameterDocumentOpen() && engine->IsPropertiesSheetOpen())
        if (CWnd* frame = AfxGetMainWnd())
            frame->PostMessage(WM_COMMAND, ID_READ_CONFIG);
}
