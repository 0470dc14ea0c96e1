// Vantor parameter files (.vpf) at their parser, without the document or the
// page: the whole-file check, then the lines one by one as the page's
// controls take them in the order of the parameter definitions (the unit's
// combo box first; each definition's edit, combo box or check box, and its
// second check box), each line read by every control kind's rule. A value an
// edit takes is at most ten characters without blanks, reads as a number by
// the edit's rule, and written as the page writes it reads back the same.
#include "FuzzSupport.h"

#include "Archive.h"
#include "VantorArchive.h"
#include "VantorControls.h"
#include "VantorDefinitions.h"
#include "VantorSoftDoc.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// What each control kind reads from one line.
struct Taken
{
    std::optional<std::string> edit;
    std::optional<int> check;
    std::string combo;
};

Taken Take(const std::string& line, const std::string& name)
{
    Taken t;
    t.edit = vantor::ParseEditLine(line, "edt" + name);
    t.check = vantor::ParseCheckLine(line, "cb" + name);
    t.combo = vantor::ComboLineValue(line, "cbx" + name);
    return t;
}

void CheckEditValue(const std::string& name, const std::string& value)
{
    kvfuzz::Check(value.size() <= 10, "an edit took more than ten characters");
    kvfuzz::Check(value.find_first_of(" \t") == std::string::npos, "an edit took a blank");
    // The page shows it as UTF-8 and writes it back as Latin-1.
    const std::string shown = vantor::Latin1ToUtf8(value);
    kvfuzz::Check(vantor::Utf8ToLatin1(shown) == value, "a value does not come back from UTF-8 as it was");
    const double number = CVantorEdit::ParseValue(QString::fromStdString(shown));
    kvfuzz::Check(!std::isnan(number), "a value reads as no number at all");
    // Written as the page writes the edit's line, it reads back the same.
    CMemFile file;
    {
        CVantorArchive out(&file, CArchive::store);
        out.WriteLine("edt" + name, shown);
        out.Close();
    }
    CMemFile again(file.Data());
    CVantorArchive in(&again, CArchive::load);
    std::string line;
    kvfuzz::Check(in.ReadString(line) != FALSE, "a written line does not read back");
    const std::optional<std::string> back = vantor::ParseEditLine(line, "edt" + name);
    kvfuzz::Check(back.has_value() == !value.empty() && (!back || *back == value),
                  "an edit's value does not read back as it was written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    if (size > CVantorSoftDoc::kMaxFileSize)
        return 0;
    const std::vector<BYTE> bytes(data, data + size);
    try {
        if (!bytes.empty())
            vantor::CheckParameterFile(bytes);
    } catch (const CException&) {
        return 0; // the document refuses the file before anything changes
    }
    try {
        CMemFile file(bytes);
        CVantorArchive archive(&file, CArchive::load);
        std::string line;
        if (!archive.ReadString(line) || line != CVantorArchive::kHeader)
            return 0;
        std::vector<std::string> names = {"Unit"};
        const CVantorEditDefinition* table = vantor::EditDefinitionTable();
        for (int i = 0; i < vantor::DefinitionCount; ++i) {
            names.push_back(table[i].name);
            if (table[i].secondControl != 0)
                names.push_back(table[i].name);
        }
        for (const std::string& name : names) {
            if (!archive.ReadString(line))
                break;
            kvfuzz::Check(line.size() <= CVantorArchive::kMaxLine, "a line over the cap was read");
            kvfuzz::Check(line.find_first_of("\r\n") == std::string::npos, "a line kept its line end");
            const Taken t = Take(line, name);
            if (t.edit)
                CheckEditValue(name, *t.edit);
        }
    } catch (const CException&) {
        // A damaged file is refused with the program's message.
    }
    return 0;
}
