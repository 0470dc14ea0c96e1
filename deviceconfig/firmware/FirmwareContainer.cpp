/*
 * Gives bounds-checked access to a container's parts and bank bytes, and lets a container be
 * cleared and copied. Reset clears everything before a read, and CopyFrom hands a whole container
 * over with bank buffers of its own. The getters turn a part outside 0..9 or a bank outside 0..3
 * into null, zero or an empty name instead of indexing past the arrays.
 */
#include "FirmwareContainer.h"

namespace {
// The empty name that GetPartName returns by reference for slots outside the table.
const std::string kNoName;
}

void CFirmwareContainer::Reset()
{
    lineCount = partCount = closedPartCount = 0;
    chargerPartCount = displayPartCount = vantorPartCount = 0;
    language.clear();
    for (int p = 0; p < kMaxParts; ++p) {
        partName[p].clear();
        partOrder[p] = 0;
        bankCount[p] = 0;
        for (int b = 0; b < kMaxBanks; ++b) {
            bankSize[p][b] = 0;
            bankData[p][b] = {};
        }
    }
    version = 0.0;
    displayVersion = 0.0;
}

void CFirmwareContainer::FreeBanks()
{
    for (auto& part : bankData)
        for (auto& bank : part)
            bank = {};
}

void CFirmwareContainer::CopyFrom(const CFirmwareContainer& source)
{
    // Copying onto itself would clear each bank before reading it, so it returns at once.
    if (&source == this)
        return;
    lineCount = source.lineCount;
    partCount = source.partCount;
    closedPartCount = source.closedPartCount;
    chargerPartCount = source.chargerPartCount;
    displayPartCount = source.displayPartCount;
    vantorPartCount = source.vantorPartCount;
    language = source.language;
    for (int p = 0; p < kMaxParts; ++p) {
        partName[p] = source.partName[p];
        partOrder[p] = source.partOrder[p];
        bankCount[p] = source.bankCount[p];
        for (int b = 0; b < kMaxBanks; ++b) {
            bankSize[p][b] = source.bankSize[p][b];
            // The bank is cleared first, so an empty source bank, or one sized zero or less,
            // leaves this bank empty while its size is still copied.
            bankData[p][b] = {};
            const auto& from = source.bankData[p][b];
            if (!from.empty() && source.bankSize[p][b] > 0)
                bankData[p][b] = from;
        }
    }
    version = source.version;
    displayVersion = source.displayVersion;
}

const unsigned char* CFirmwareContainer::GetBankData(int part, int bank) const
{
    // A slot counts as absent when its buffer is empty, whatever bankSize says.
    if (part < 0 || part >= kMaxParts || bank < 0 || bank >= kMaxBanks || bankData[part][bank].empty())
        return nullptr;
    return bankData[part][bank].data();
}

int CFirmwareContainer::GetBankSize(int part, int bank) const
{
    if (part < 0 || part >= kMaxParts || bank < 0 || bank >= kMaxBanks)
        return 0;
    return bankSize[part][bank];
}

const std::string& CFirmwareContainer::GetPartName(int part) const
{
    return part >= 0 && part < kMaxParts ? partName[part] : kNoName;
}

bool CFirmwareContainer::IsDisplayName(const std::string& name)
{
    return name == "display" || name == "Display";
}
