/*
 * Builds the desktop registration of the program from template document strings. Each string is
 * split into newline-separated fields, and templates with a file-type id are mapped through their
 * filter extension to one of the maker's formats. Each format's MIME type is added once, in order
 * of first appearance. One overload gathers the strings from live templates, while
 * RegisteredDocumentStrings rebuilds them from resources so unregistering can run before any
 * template exists.
 */
#include "ShellFileTypes.h"
#include "DocView.h"
#include "ProgramResources.h"
#include <QColor>
#include <algorithm>
#include <cctype>

namespace kv::shell {

namespace {

std::vector<std::string> Fields(const std::string& docString)
{
    // Splitting "a\nb" gives {"a","b"} and "a\n" gives {"a",""}; the list is then padded with
    // empty fields to at least seven, so callers may index fields up to 6 without a size check.
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = docString.find('\n', start);
        f.push_back(docString.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos)
            break;
        start = p + 1;
    }
    f.resize(std::max<std::size_t>(f.size(), 7));
    return f;
}

std::string Lower(std::string s)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

DesktopIcon ProgramIcon()
{
    // The maker's letters on a blue band.
    return SheetIconRecipe(QStringLiteral("KV"), QColor(20, 90, 170));
}

DesktopRegistration BuildDesktopRegistration(const ProgramVariant& program, const std::vector<std::string>& docStrings,
                                             const std::string& exec)
{
    DesktopRegistration r;
    r.id = Lower(program.ProgramName());
    r.name = program.ProgramName();
    r.comment = "Battery chargers, balancers and motor controllers";
    r.exec = exec;
    r.programIcon = ProgramIcon();
    for (const std::string& docString : docStrings) {
        const std::vector<std::string> f = Fields(docString);
        // Templates without a file-type id take no part in the registration.
        if (f[CDocTemplate::regFileTypeId].empty())
            continue;
        // The format of the template's files, once for all its templates.
        const DesktopFileType* format = MakerFileTypeOfExtension(f[CDocTemplate::filterExt]);
        // An extension with no known maker format leaves the template out.
        if (!format)
            continue;
        // Formats are compared by MIME type, so two templates sharing an extension add one entry.
        const bool listed = std::any_of(r.types.begin(), r.types.end(),
                                        [format](const DesktopFileType& t) { return t.mimeType == format->mimeType; });
        if (!listed)
            r.types.push_back(*format);
    }
    return r;
}

DesktopRegistration BuildDesktopRegistration(const ProgramVariant& program,
                                             const std::vector<CDocTemplate*>& templates, const std::string& exec)
{
    std::vector<std::string> docStrings;
    for (const CDocTemplate* t : templates)
        docStrings.push_back(t->GetDocStringText());
    return BuildDesktopRegistration(program, docStrings, exec);
}

std::vector<std::string> RegisteredDocumentStrings(const ProgramVariant& program)
{
    std::vector<std::string> r;
    // Gives fourteen strings, since one id in the range is skipped.
    for (unsigned id = 130; id <= 144; ++id)
        if (id != 135)
            r.push_back(kv::resources::DocumentString(id, program));
    return r;
}

std::string DesktopExecLine(const std::string& programPath)
{
    // The quoted path is followed by "-dde" and the desktop's single-file field code, so every
    // start from the desktop arrives in dde mode.
    return QuoteExecArgument(programPath) + " -dde %f";
}

} // namespace kv::shell
