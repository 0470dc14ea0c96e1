/*
 * Decides what happens to downloaded files. ClassifyDownload sorts a path by its extension.
 * InstallDownloads then opens firmware containers through the host, or shows the folder of an
 * installer package, and reports the outcome, status and Finish text for the page.
 */
#include "UpdateInstall.h"
#include "UiServices.h"
#include "UpdateText.h"
#include <QFileInfo>
#include <QUrl>

namespace kv::update {

const char* const InstallExtensions[9] = {".dq3", ".zx2", ".zmx", ".val", ".m", ".l", ".xl", ".xxl", ".msi"};

InstallKind ClassifyDownload(const QString& path)
{
    // Only four characters are looked at, so "update.msi" gives ".msi" (Package) and "a.zmx" gives
    // ".zmx" (Firmware).
    const QString tail = path.right(4);
    const qsizetype dot = tail.indexOf(u'.');
    if (dot < 0)
        return InstallKind::None;
    const QString extension = tail.mid(dot);
    for (const char* known : InstallExtensions) {
        if (extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QLatin1String(known) == QLatin1String(".msi") ? InstallKind::Package : InstallKind::Firmware;
    }
    return InstallKind::None;
}

InstallResult InstallDownloads(const QStringList& paths, CUpdateHost& host)
{
    InstallResult result;
    // At most three paths are handled. Each file of a known kind overwrites the outcome, so a
    // later file decides over an earlier one.
    for (qsizetype i = 0; i < paths.size() && i < 3; ++i) {
        const QString& path = paths[i];
        switch (ClassifyDownload(path)) {
        case InstallKind::Firmware:
            // The Finish text changes even when the open fails.
            result.finishText = QStringLiteral("LoadUpdate");
            result.outcome = host.OpenDocumentFile(path) ? InstallOutcome::Opened : InstallOutcome::Failed;
            break;
        case InstallKind::Package: {
            // There is no Windows Installer here: the package is kept for the
            // user, and only its folder is opened.
            const QString folder = QFileInfo(path).absolutePath();
            // The status names both the package path and its folder.
            result.status = UpdateText(kv::resources::IDS_UPD_KEPT, path, folder);
            kv::Ui().OpenUrl(QUrl::fromLocalFile(folder).toString().toStdString());
            result.outcome = InstallOutcome::Kept;
            break;
        }
        case InstallKind::None:
            break;
        }
    }
    return result;
}

} // namespace kv::update
