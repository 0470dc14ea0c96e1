#pragma once
// What the wizard's last page does with the downloaded files. Nothing that was
// downloaded is ever executed: a firmware container opens as a document, an
// installer package is kept where it lies and its folder is shown.
#include "UpdateHost.h"
#include <QString>
#include <QStringList>

namespace kv::update {

// Compared without regard to case; the firmware containers, then ".msi".
extern const char* const InstallExtensions[9];

enum class InstallKind { None, Firmware, Package };
// The extension is taken from the last four characters of the path, from the
// first "." among them on ("fw.m" -> ".m", "a.b.m" -> ".b.m", no match).
InstallKind ClassifyDownload(const QString& path);

enum class InstallOutcome {
    Nothing,  // no file of a known kind
    Opened,   // the firmware container is open as a document
    Kept,     // the installer package stays in its folder, which was shown
    Failed,   // the document could not be opened
};

struct InstallResult {
    InstallOutcome outcome = InstallOutcome::Nothing;
    QString status;     // the page's status text
    QString finishText; // the Finish button's text when it changes ("LoadUpdate")
};

// Handles the first three downloaded paths in order; the last one of a known
// kind decides the outcome.
InstallResult InstallDownloads(const QStringList& paths, CUpdateHost& host);

} // namespace kv::update
