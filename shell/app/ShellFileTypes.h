#pragma once
// The document types of the program as the desktop registration takes them:
// one MIME type per template with a file-type id (document-string field 6),
// named after it ("Corvane.Document.ak1" -> application/x-corvane-document-ak1),
// with the file-type name (field 7) as comment, "*" and the filter extension
// (field 5) as glob, and the icon of the template's position in the list.
#include "DesktopRegistration.h"
#include "ProgramVariant.h"
#include <string>
#include <vector>

class CDocTemplate;

namespace kv::shell {

// The MIME type of a file-type id.
std::string MimeTypeOfFileTypeId(const std::string& fileTypeId);

// From the document strings of the templates in list order; exec is the
// desktop entry's command line.
DesktopRegistration BuildDesktopRegistration(const ProgramVariant& program, const std::vector<std::string>& docStrings,
                                             const std::string& exec);
DesktopRegistration BuildDesktopRegistration(const ProgramVariant& program,
                                             const std::vector<CDocTemplate*>& templates, const std::string& exec);
// The document strings of the registered templates as the program builds
// them (130 to 134, 136 to 144), for removing the registration before any
// template exists.
std::vector<std::string> RegisteredDocumentStrings(const ProgramVariant& program);
// "<absolute program path> -dde %f", quoted for a desktop entry.
std::string DesktopExecLine(const std::string& programPath);
// The picture of a document type at list position k (1 on) and of the program (0).
QImage DocumentTypeIcon(int position, const std::string& extension);

} // namespace kv::shell
