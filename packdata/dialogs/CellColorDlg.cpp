/*
 * Builds a dialog of colour buttons for a caller's colour array, and optionally a colour list, and
 * writes the chosen colours back only on OK. Build, run by either constructor, sets the title and
 * creates all 21 buttons whenever a non-empty array is given. It shows and lays out only the first
 * count of them, in columns of seven, and adds OK and Cancel. OnOK copies the buttons' colours
 * into the array and then into the list entries from the first index on; Cancel leaves both
 * untouched.
 */
#include "CellColorDlg.h"
#include "ColorButton.h"
#include "DialogStrings.h"
#include "DialogText.h"
#include "Settings.h"
#include "Strings.h"
#include "UiServices.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

using kv::dialogs::Q;

namespace {
constexpr int Rows = 7;
constexpr QSize ButtonSize(84, 26);

// The template's own captions: "Cell &1" .. "Cell &9", "Cell 10" .. "Cell 21".
QString NumberedCaption(const QString& prefix, int number)
{
    // Numbers up to 9 get an "&" so the digit becomes the button's mnemonic: 3 gives "Cell &3", 12
    // gives "Cell 12".
    return prefix + (number <= 9 ? QStringLiteral("&") : QString()) + QString::number(number);
}
} // namespace

CCellColorDlg::CCellColorDlg(QWidget* parent, CColorList* list, int firstIndex, COLORREF* colors, int count,
                             const std::string& title, const std::string& label)
    : QDialog(parent), m_list(list), m_first(firstIndex), m_colors(colors), m_count(count), m_title(title),
      m_label(label)
{
    Build();
}

CCellColorDlg::CCellColorDlg(QWidget* parent, COLORREF* colors, int count, const std::string& title,
                             const std::string& label)
    : QDialog(parent), m_colors(colors), m_count(count), m_title(title), m_label(label)
{
    Build();
}

CCellColorDlg::~CCellColorDlg() = default;

void CCellColorDlg::Build()
{
    setObjectName(QStringLiteral("CellColorDlg"));
    // A given title wins, then the list's label, then the fixed text.
    if (!m_title.empty())
        setWindowTitle(Q(m_title));
    else if (m_list)
        setWindowTitle(Q(m_list->GetLabel()));
    else
        setWindowTitle(QStringLiteral("Cell Colors"));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    layout->addLayout(grid);

    // Without colours there is nothing to show or to write back.
    m_hasButtons = m_colors && m_count > 0;
    if (m_hasButtons) {
        for (int i = 0; i < MaxColors; ++i) {
            // Colours repeat past count (i % m_count), so the hidden buttons beyond count never
            // read past the array; with count 5, button 7 starts with colour 2.
            auto* button = new CColorButton(m_colors[i % m_count], this);
            button->setProperty("controlId", 1003 + i);
            button->setFixedSize(ButtonSize);
            button->setAutoDefault(false);
            QString caption = NumberedCaption(QStringLiteral("Cell "), i + 1);
            if (!m_label.empty()) {
                caption = NumberedCaption(Q(m_label), i + 1);
            } else if (m_list && m_first + i >= 0 && m_first + i < m_list->GetSize()) {
                const std::string& name = m_list->GetAt(m_first + i)->GetName();
                if (!name.empty())
                    caption = Q(name);
            }
            button->setText(caption);
            // The hidden buttons still exist, so Button(i) returns a button for every index from 0
            // to 20.
            button->setVisible(i < m_count);
            m_buttons[size_t(i)] = button;
            // Columns of seven, filled top to bottom.
            if (i < m_count)
                grid->addWidget(button, i % Rows, i / Rows);
        }
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCellColorDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CColorButton* CCellColorDlg::Button(int i) const
{
    return i >= 0 && i < MaxColors ? m_buttons[size_t(i)] : nullptr;
}

int CCellColorDlg::ButtonCount() const
{
    return m_hasButtons ? MaxColors : 0;
}

void CCellColorDlg::OnOK()
{
    if (m_hasButtons) {
        // Here n never exceeds count, so i % m_count is just i.
        const int n = std::min(m_count, MaxColors);
        for (int i = 0; i < n; ++i)
            m_colors[i % m_count] = m_buttons[size_t(i)]->GetColor();
        if (m_list) {
            try {
                for (int i = 0; i < n; ++i)
                    m_list->GetAt(m_first + i)->SetColor(m_buttons[size_t(i)]->GetColor());
            } catch (const std::out_of_range&) {
                // List entries set before the throw keep their new colours, and the array is
                // already written.
                AfxMessageBox(kv::resources::AFX_IDS_INVALID_ARG_EXCEPTION, MB_ICONEXCLAMATION);
            }
        }
    }
    // The dialog closes as accepted even after that message.
    accept();
}

int CCellColorDlg::DoModal()
{
    return kv::dialogs::DoModal(*this);
}
