#pragma once
// The about box: the program's icon (a link to the maker's web page), the
// version line and the legal line from the program's version block, the
// program's web address as a link, and OK.
#include "ProjectRCVersion.h"
#include "WinTypes.h"

#include <QDialog>

class CStaticLink;
class QLabel;

class CAboutDlg : public QDialog
{
public:
    // Control ids of the links (their string-table entries hold the addresses).
    static constexpr UINT IDC_TEXT_LINK = 1073;
    static constexpr UINT IDC_ICON_LINK = 1074;

    explicit CAboutDlg(QWidget* parent = nullptr, const VersionBlockReader& reader = {});
    ~CAboutDlg() override;

    // Runs the box modally through the UI seam.
    int DoModal();

    CStaticLink* TextLink() const { return m_textLink; }
    CStaticLink* IconLink() const { return m_iconLink; }
    QString VersionLine() const;
    QString LegalLine() const;

    // "%s%s %s %s": name, architecture (" x64" in Corvane), "Version", version;
    // empty when the block lacks the name or the version.
    static QString FormatVersionLine(const CProjectRCVersion& version);

private:
    CStaticLink* m_textLink = nullptr;
    CStaticLink* m_iconLink = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_legal = nullptr;
};
