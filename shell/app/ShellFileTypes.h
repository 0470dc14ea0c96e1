#pragma once
// The document types of the program as the desktop registration takes them:
// the maker's file format of every template with a file-type id (document-
// string field 6), found by its filter extension (field 5), each format once
// and named after the format as in the maker's other programs.
#include "DesktopRegistration.h"
#include "ProgramVariant.h"
#include <string>
#include <vector>

class CDocTemplate;

namespace kv::shell {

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
// The program's picture, drawn when first needed.
DesktopIcon ProgramIcon();

} // namespace kv::shell
