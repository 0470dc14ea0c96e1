#include "LegacyAboutDlg.h"

#include "FieldScan.h"
#include "LegacyPictures.h"
#include "ProjectRCVersion.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace legacy {

namespace {
// English, Windows Latin-1.
constexpr uint32_t ProgramTranslation = 0x040904E4;
} // namespace

std::string TProjectRCVersion::KeyPath(uint32_t translation, const std::string& key)
{
    // The translation becomes eight zero-padded lowercase hex digits, so every key of one
    // translation shares the same prefix.
    return FormatString("\\StringFileInfo\\%08lx\\%s", (unsigned long)translation, key.c_str());
}

TVersionBlock TProjectRCVersion::ProgramBlock()
{
    TVersionBlock block;
    block.translation = ProgramTranslation;
    for (const auto& [key, value] : CProjectRCVersion::BuildBlock())
        block.values[KeyPath(ProgramTranslation, key)] = value;
    return block;
}

TProjectRCVersion::TProjectRCVersion(const TVersionReader& reader)
{
    // A reader that yields no block leaves m_block empty, and every later query then fails.
    m_block = reader ? reader() : std::optional<TVersionBlock>(ProgramBlock());
}

bool TProjectRCVersion::Query(const std::string& key, std::string& text) const
{
    if (!m_block)
        return false;
    const std::string path = KeyPath(m_block->translation, key);
    // The path is logged before the lookup, so Queried also lists keys the block lacks; the log is
    // mutable so the const getters can add to it. Without a block nothing is logged.
    m_queried.push_back(path);
    auto it = m_block->values.find(path);
    if (it == m_block->values.end())
        return false;
    text = it->second;
    return true;
}

TMirelAboutDlg::TMirelAboutDlg(QWidget* parent, bool german, const TVersionReader& reader) : QDialog(parent)
{
    setObjectName(german ? QStringLiteral("dialog22004") : QStringLiteral("dialog22000"));
    setWindowTitle(german ? QStringLiteral("Über Tessarin") : QStringLiteral("About Tessarin"));
    auto* icon = new QLabel(this);
    icon->setPixmap(LegacyIcon(IconProgram).pixmap(32, 32));
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    for (int i = 0; i < 3; ++i) {
        m_statics[i] = new QLabel(i == 0 ? QStringLiteral("Version") : QString(), this);
        m_statics[i]->setObjectName(QStringLiteral("id%1").arg(22001 + i));
        m_statics[i]->setMinimumWidth(260);
        grid->addWidget(m_statics[i], i, 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 3, 0, 1, 2);

    const TProjectRCVersion version(reader);
    std::string name, number, text;
    // The first label keeps its initial text in the middle, so name "Tessarin" and version "2.1"
    // give "Tessarin Version 2.1"; if either is missing, the label stays "Version".
    if (version.GetProductName(name) && version.GetProductVersion(number))
        m_statics[0]->setText(QString::fromStdString(
            FormatString("%s %s %s", name.c_str(), m_statics[0]->text().toStdString().c_str(), number.c_str())));
    // Labels two and three stay empty when their key is missing.
    if (version.GetCopyright(text))
        m_statics[1]->setText(QString::fromStdString(text));
    if (version.GetSpecialBuild(text))
        m_statics[2]->setText(QString::fromStdString(text));
}

QLabel* TMirelAboutDlg::Static(int id) const
{
    // Only ids 22001 to 22003 map to labels, 22001 to the first; any other id gives null.
    return id >= 22001 && id <= 22003 ? m_statics[id - 22001] : nullptr;
}

} // namespace legacy
