/*
 * Edits one decimal setting through an up-down edit of five characters. The caption and label
 * arrive as texts or as string-table ids; for Tessarin they come from built-in pairs chosen by
 * language. Both constructors end in Build, which lays out the row and, when there is a setting,
 * sets the edit's integer range and current value. OnOK refuses text that is too long and
 * otherwise stores the number. showEvent keeps an empty title blank in the title bar.
 */
#include "UCLevelDlg.h"
#include "CNumber.h"
#include "DialogText.h"
#include "ProgramVariant.h"
#include "Strings.h"
#include "UpDownEdit.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

using namespace kv::dialogs;

namespace {
// Tessarin's built-in texts; its English caption is none.
const char* const TessarinCaption[2] = {"", "Schwellspannung Zelle"};
const char* const TessarinLabel[2] = {"UCMin:", "UCMin:"};

int RangeEnd(double v)
{
    // Clamping to the int range before lround keeps the conversion in range; 2.5 gives 3 and -2.5
    // gives -3.
    return int(std::lround(std::clamp(v, -2147483647.0, 2147483647.0)));
}
} // namespace

CUCLevelDlg::CUCLevelDlg(QWidget* parent, CIntSetting<double>* setting, const std::string& caption,
                         const std::string& label)
    : QDialog(parent), m_setting(setting)
{
    Build(caption, label);
}

CUCLevelDlg::CUCLevelDlg(QWidget* parent, CIntSetting<double>* setting, UINT captionId, UINT labelId)
    : QDialog(parent), m_setting(setting)
{
    if (kv::CurrentProgram().IsTessarin()) {
        // Index 1 picks German and any other index English, whose caption is empty, so showEvent
        // blanks the title.
        const int language = kv::LanguageIndex() == 1 ? 1 : 0;
        Build(TessarinCaption[language], TessarinLabel[language]);
    } else {
        // An id of 0 gives an empty text: an empty caption leaves the title blank, and an empty
        // label falls back to "UCMin:".
        Build(captionId ? kv::LoadString(captionId) : std::string(), labelId ? kv::LoadString(labelId) : std::string());
    }
}

CUCLevelDlg::~CUCLevelDlg() = default;

void CUCLevelDlg::Build(const std::string& caption, const std::string& label)
{
    setObjectName(QStringLiteral("UCLevelDlg"));
    setWindowTitle(Q(caption));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    m_label = new QLabel(label.empty() ? QStringLiteral("UCMin:") : Q(label), this);
    m_label->setProperty("controlId", 1032);
    m_edit = new CUpDownEdit(this);
    m_edit->setProperty("controlId", 1001);
    m_edit->SetMaxLength(FieldLength);
    m_edit->setFixedWidth(70);
    m_label->setBuddy(m_edit);
    row->addWidget(m_label);
    row->addWidget(m_edit);
    row->addWidget(new QLabel(QStringLiteral("mV"), this));
    row->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CUCLevelDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Wide enough for the caption in the title bar.
    buttons->setMinimumWidth(240);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (m_setting) {
        m_edit->SetRange(RangeEnd(m_setting->GetMin()), RangeEnd(m_setting->GetMax()));
        // "%g" drops trailing zeros, so 1200.0 shows as "1200" and 0.5 as "0.5".
        m_edit->SetText(Q(kv::FormatC("%g", m_setting->GetValue())));
    }
}

void CUCLevelDlg::OnOK()
{
    const std::string text = m_edit->Text().toStdString();
    // A text longer than five characters is refused with a message, and the focus goes back to the
    // field while the dialog stays open.
    if (int(text.size()) > FieldLength) {
        ReportTooManyCharacters(FieldLength);
        m_edit->setFocus();
        return;
    }
    if (m_setting) {
        const double value = kv::StrToDoubleC(text.c_str());
        // The setting clamps; a text without a number counts as 0.
        m_setting->SetValue(std::isfinite(value) ? value : 0.0);
    }
    // Without a setting, OK only closes.
    accept();
}

void CUCLevelDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt hands the window system the program's name for a window without a
    // title; a blank keeps the title bar as empty as the template's.
    if (windowTitle().isEmpty())
        if (QWindow* window = windowHandle())
            window->setTitle(QStringLiteral(" "));
}

int CUCLevelDlg::DoModal()
{
    return kv::dialogs::DoModal(*this);
}
