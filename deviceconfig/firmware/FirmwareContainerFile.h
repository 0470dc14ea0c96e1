#pragma once
// Firmware container files: 8-bit text with a version line, part lines and
// one line of hexadecimal bytes per bank. Eight extensions share four readers
// (.zmx; .zx2; .dq3; the vantor series .val .m .l .xl .xxl); .zmx and the
// vantor files can be written back, and in admin mode a .zmx is exported as
// one raw image file per bank.
//
// Every rejection throws CArchiveException with cause badSchema; nothing of a
// rejected file is kept by the caller.
#include "FirmwareContainer.h"

#include <cstdint>
#include <string>

class CArchive;
class CFile;

// What distinguishes one container type when it is read or written. The
// container documents implement it; the tests use the built-in types.
class CContainerRules
{
public:
    enum class Reader { Zmx, Zx2, Dq3, Vantor };

    virtual ~CContainerRules() = default;
    virtual Reader GetReaderKind() const = 0;
    // 4 for .zmx, 1 for every other type.
    virtual int GetBanksPerPart() const = 0;
    // The product word of the part lines ("zelm", "zelmarkion II",
    // "Dovrinak 3", "vantor-value-" ...).
    virtual std::string GetPartPrefix() const = 0;
    // Parts allowed at a separator (the .zmx reader uses 10 itself).
    virtual int GetMaxParts() const = 0;
    // The name test of the vantor parts (false for .zx2 and .dq3).
    virtual bool IsValidPartName(const std::string& name) const = 0;
};

// The built-in rules of one extension (".zmx", ".M" ...; case does not
// matter); null for any other extension.
const CContainerRules* ContainerRulesForExtension(const std::string& extension);

// What a container document keeps beside the container.
struct CContainerFileInfo
{
    uint32_t fileLength = 0;    // length of the file read
    bool usesVer = false;       // the version line said "Ver"
    bool displayUsesVer = false; // the display part line said "Ver"
};

namespace fwcontainer {

// Longest usable line: a longer line is cut there and its rest read as a
// line of its own.
constexpr std::size_t kLineCapacity = 1048576;

// Reads a container from the archive into `container` (reset first).
void Read(CArchive& ar, const CContainerRules& rules, CFirmwareContainer& container, CContainerFileInfo& info);
// Writes the container (.zmx and vantor types; the others write nothing).
void Write(CArchive& ar, const CContainerRules& rules, const CFirmwareContainer& container,
           const CContainerFileInfo& info);

// The vantor rating test: "%d.%3d" with 10..99 and 20..999, or a value model
// rating (12 or 18 with 40 or 60, 24 with 60).
bool IsValidVantorPartName(const std::string& name);
// The leading decimal number of a text (atoi's reading), 0 when none.
int LeadingNumber(const std::string& text);

// Raw export: the proposed base name of a part ("Zelmark 7_30-6",
// "ZelmDisp", empty for a part without banks), safe to use as a file name.
std::string ExportBaseName(const CFirmwareContainer& container, int part);
// "psa".."psd" for the banks of a four-bank part, "avr" otherwise.
std::string ExportExtension(const CFirmwareContainer& container, int part, int bank);
// The base for the following bank when the chosen file ends in ".<ext>"
// (case does not matter); otherwise the previous base stays.
std::string NextExportBase(const std::string& chosen, const std::string& extension, const std::string& previous);

} // namespace fwcontainer
