/*
 * Builds the about box as a Qt dialog with fixed fallback texts and replaces them with what the
 * program's version block provides. The constructor creates the icon and text links, attaches them
 * to their control ids, reads the version block through the given reader, and lays everything out
 * in a fixed-size grid. FormatVersionLine joins the product name and version, and DoModal runs the
 * box through the UI services.
 */
#include "AboutDlg.h"
#include "Bitmaps.h"
#include "ProgramPictures.h"
#include "ProgramVariant.h"
#include "StaticLink.h"
#include "UiServices.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

QString CAboutDlg::FormatVersionLine(const CProjectRCVersion& version)
{
    std::string name, number;
    // If either field is missing, the result is empty, and the caller then keeps its fallback
    // line.
    if (!version.GetProductName(name) || !version.GetProductVersion(number))
        return QString();
    const char* architecture = kv::CurrentProgram().IsCorvane() ? " x64" : "";
    // With name "N" and version "2.1" this gives "N x64 Version 2.1" in the variant with the
    // architecture suffix, else "N Version 2.1".
    return QString::fromStdString(name + architecture + " Version " + number);
}

CAboutDlg::CAboutDlg(QWidget* parent, const VersionBlockReader& reader) : QDialog(parent)
{
    const std::string program = kv::CurrentProgram().ProgramName();
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QString::fromStdString("About " + program));

    m_iconLink = new CStaticLink(QString(), this);
    QPixmap icon;
    // If the bitmap does not load, the icon link shows no picture but keeps its link.
    if (kv::LoadBitmap(kv::resources::IDB_PROGRAM_ICON, icon))
        m_iconLink->setPixmap(icon);
    m_iconLink->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // The texts the box shows when the version block lacks them.
    m_version = new QLabel(QString::fromStdString(program + " Version 1.0"), this);
    m_legal = new QLabel(QStringLiteral("Copyright (C) 2015"), this);
    auto* fixed = new QLabel(QStringLiteral("All rights reserved."), this);
    m_textLink = new CStaticLink(QString(), this);
    m_textLink->setText(QStringLiteral("www.korvath.example"));

    // Both links take their text as link; the icon has none, so its address
    // comes from the string table.
    m_textLink->Attach(IDC_TEXT_LINK);
    m_iconLink->Attach(IDC_ICON_LINK);

    const CProjectRCVersion version(reader);
    const QString line = FormatVersionLine(version);
    // The fallback labels are replaced only by text the version block actually holds.
    if (!line.isEmpty())
        m_version->setText(line);
    std::string legal;
    if (version.GetLegalText(legal))
        m_legal->setText(QString::fromStdString(legal));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(16);
    // The icon spans the four text rows, and the button row spans both columns.
    grid->addWidget(m_iconLink, 0, 0, 4, 1);
    grid->addWidget(m_version, 0, 1);
    grid->addWidget(m_legal, 1, 1);
    grid->addWidget(fixed, 2, 1);
    grid->addWidget(m_textLink, 3, 1, Qt::AlignLeft);
    grid->addWidget(buttons, 4, 0, 1, 2);
    setLayout(grid);
    setSizeGripEnabled(false);
    // The fixed size constraint keeps the box at its layout's size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

CAboutDlg::~CAboutDlg() = default;

int CAboutDlg::DoModal()
{
    // Any result other than Accepted, such as closing the box, maps to IDCANCEL.
    return kv::Ui().RunModal(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

QString CAboutDlg::VersionLine() const
{
    // This is the shown text, whether from the version block or the fallback.
    return m_version->text();
}

QString CAboutDlg::LegalLine() const
{
    return m_legal->text();
}
