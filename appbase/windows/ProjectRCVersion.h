#pragma once
// The program's own version block: product name, product version and the
// legal text, as the about box, the resources page and the update check read
// them. The block comes from the build (the project's version, the program's
// name, the maker's copyright) through a reader that tests replace.
#include "WinTypes.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

// String values by name ("ProductName", "ProductVersion", "LegalCopyright").
using VersionBlock = std::map<std::string, std::string>;
// Reads a block; nullopt when there is none.
using VersionBlockReader = std::function<std::optional<VersionBlock>()>;

class CProjectRCVersion
{
public:
    // reader: the block to read; empty reads the running program's own.
    explicit CProjectRCVersion(const VersionBlockReader& reader = {});
    virtual ~CProjectRCVersion();

    BOOL GetProductName(std::string& text) const { return Query("ProductName", text); }
    BOOL GetProductVersion(std::string& text) const { return Query("ProductVersion", text); }
    BOOL GetLegalText(std::string& text) const { return Query("LegalCopyright", text); }
    bool HasBlock() const { return m_block.has_value(); }

    // The running program's product name and version; empty when not found.
    static std::string ProductName();
    static std::string ProductVersion();

    // The reader of the running program's block (tests); empty restores the build's.
    static void SetProgramReader(VersionBlockReader reader);
    // The block the build gives the running program.
    static VersionBlock BuildBlock();

private:
    BOOL Query(const char* name, std::string& text) const;
    std::optional<VersionBlock> m_block;
};
