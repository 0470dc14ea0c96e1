#pragma once
// A firmware container in memory: the version line, an optional language
// text and up to ten named parts with one to four banks of image bytes each.
// Every container document holds one; the firmware engine keeps its own copy.
//
// Texts are kept as the file's 8-bit bytes (ISO 8859-1), so that a container
// written back carries exactly what was read.
#include <cstdint>
#include <string>
#include <vector>

class CFirmwareContainer
{
public:
    static constexpr int kMaxParts = 10;
    static constexpr int kMaxBanks = 4;
    static constexpr std::size_t kMaxLanguage = 31;
    static constexpr std::size_t kMaxPartName = 8;

    CFirmwareContainer() = default;
    // Copies are made with CopyFrom, which the engine's hand-over names.
    CFirmwareContainer(const CFirmwareContainer&) = delete;
    CFirmwareContainer& operator=(const CFirmwareContainer&) = delete;

    // Every count, text, name, size and the versions zeroed; banks dropped.
    void Reset();
    // The bank buffers released (the counts and sizes stay).
    void FreeBanks();
    // Every field copied; the copy gets buffers of its own holding the same
    // bytes (a bank is copied only when it exists and its size is positive).
    void CopyFrom(const CFirmwareContainer& source);

    // The bytes of one bank, null where none is stored or the slot is outside.
    const unsigned char* GetBankData(int part, int bank) const;
    int GetBankSize(int part, int bank) const;
    bool HasBank(int part, int bank) const { return GetBankData(part, bank) != nullptr; }
    // The part's name, empty outside 0..9.
    const std::string& GetPartName(int part) const;
    // "display" or "Display".
    static bool IsDisplayName(const std::string& name);
    bool IsDisplayPart(int part) const { return IsDisplayName(GetPartName(part)); }

    int lineCount = 0;
    int partCount = 0;
    int closedPartCount = 0;
    int chargerPartCount = 0;
    int displayPartCount = 0;
    int vantorPartCount = 0;
    std::string language;
    std::string partName[kMaxParts];
    int partOrder[kMaxParts] = {};
    int bankCount[kMaxParts] = {};
    int bankSize[kMaxParts][kMaxBanks] = {};
    std::vector<unsigned char> bankData[kMaxParts][kMaxBanks];
    double version = 0.0;
    double displayVersion = 0.0;
};
