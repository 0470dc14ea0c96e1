/*
 * Resolves the program's version block in this order: a reader passed to the constructor, then the
 * process-wide reader set for tests, then the block built from the program variant and the build's
 * version macro. The block is read once, in the constructor, and Query only looks names up in it.
 */
#include "ProjectRCVersion.h"
#include "ProgramVariant.h"

#include <mutex>

#ifndef KV_PRODUCT_VERSION
// An empty version leaves ProductVersion out of the block, so GetProductVersion then answers
// FALSE.
#define KV_PRODUCT_VERSION ""
#endif

namespace {
std::mutex ReaderMutex;
VersionBlockReader ProgramReader;

VersionBlockReader CurrentProgramReader()
{
    std::lock_guard<std::mutex> lock(ReaderMutex);
    // Returns a copy, so the reader itself runs outside the lock.
    return ProgramReader;
}
} // namespace

VersionBlock CProjectRCVersion::BuildBlock()
{
    VersionBlock block;
    block["ProductName"] = kv::CurrentProgram().ProgramName();
    if (*KV_PRODUCT_VERSION)
        block["ProductVersion"] = KV_PRODUCT_VERSION;
    block["LegalCopyright"] = "Copyright (C) 2015 Korvath";
    return block;
}

CProjectRCVersion::CProjectRCVersion(const VersionBlockReader& reader)
{
    const VersionBlockReader read = reader ? reader : CurrentProgramReader();
    // A reader that answers nullopt leaves no block, and every query then answers FALSE.
    m_block = read ? read() : std::optional<VersionBlock>(BuildBlock());
}

CProjectRCVersion::~CProjectRCVersion() = default;

BOOL CProjectRCVersion::Query(const char* name, std::string& text) const
{
    if (!m_block)
        return FALSE;
    auto it = m_block->find(name);
    if (it == m_block->end())
        return FALSE;
    text = it->second;
    return TRUE;
}

std::string CProjectRCVersion::ProductName()
{
    std::string text;
    return CProjectRCVersion().GetProductName(text) ? text : std::string();
}

std::string CProjectRCVersion::ProductVersion()
{
    std::string text;
    return CProjectRCVersion().GetProductVersion(text) ? text : std::string();
}

void CProjectRCVersion::SetProgramReader(VersionBlockReader reader)
{
    std::lock_guard<std::mutex> lock(ReaderMutex);
    ProgramReader = std::move(reader);
}
