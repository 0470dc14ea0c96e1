/*
 * Keeps the program's copy of a controller's parameter memory and converts between its raw words
 * and physical values. Each definition's type picks a four-byte pair in the first 1024 bytes: a
 * little-endian value word and then its complement. Byte 1024 holds the sum of those bytes, and
 * raw reads and writes go through only while m_receivedCount equals kComplete. BuildDefinitions
 * copies the shipped tables, and PrepareForModel and SetTypeOfPack then rewrite the voltage
 * definitions and the all-models cell default from the profile and the pack. Messages to the owner
 * pass through SendToOwner, which holds them in m_queued while a transfer step runs, and
 * DeliverQueued later sends them in order.
 */
#include "VantorBinData.h"

#include "CNumber.h"
#include "ControllerModels.h"
#include "DeviceIdent.h"
#include "Profile.h"
#include "VantorStringIds.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Little-endian: the low byte comes first, so the bytes 0x60 0x09 give 0x0960.
uint16_t Word(const BYTE* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The inverse of Word: 0x0960 is stored as 0x60 and then 0x09.
void PutWord(BYTE* p, uint16_t value)
{
    p[0] = static_cast<BYTE>(value & 0xFF);
    p[1] = static_cast<BYTE>(value >> 8);
}

// A double as a 16-bit raw word: rounded values outside any integer range
// (or not a number) must not reach the integer conversion.
uint16_t Truncate16(double x)
{
    if (!std::isfinite(x))
        return vantor::NoRaw;
    // Past about ±9.2e18 the int64 cast would be undefined. The uint16 cast then keeps the value
    // modulo 65536, so 70000 gives 4464.
    x = std::clamp(x, -4.0e18, 4.0e18);
    return static_cast<uint16_t>(static_cast<int64_t>(x));
}

// A model text is only a lookup key of the profile: characters that shape
// the profile's own lines find nothing.
bool IsUsableKey(const std::string& key)
{
    // An empty text fails as well, so an empty model or section never reaches the profile.
    return !key.empty() && key.find_first_of("/[]=\r\n") == std::string::npos;
}

// Reads the profile's value for the entry, with the value shipped for that section as the default.
int VersionValue(const std::string& section, const char* entry)
{
    const int shipped = kv::resources::ShippedVersionValue(section, entry);
    return static_cast<int>(GetProfileInt(section, entry, shipped));
}

} // namespace

// Unit data starts at 3 decimals. The image is loaded before BuildDefinitions copies the shipped
// tables, so a new object starts with the unmodified definitions and defaults.
CVantorBinData::CVantorBinData(const BYTE* initial, int length, CVantorImagePort* port)
    : m_port(port), m_deliverer(std::make_unique<QObject>())
{
    m_unitData.value = 0;
    m_unitData.decimals = 3;
    m_packType.value = 0xFFFF;
    LoadInitialImage(initial, length);
    BuildDefinitions();
}

CVantorBinData::~CVantorBinData()
{
    // Ends a transfer this image still has requested or running before its members go.
    EndOwnTransfer();
}

// ---------------------------------------------------------------------------
// Image

void CVantorBinData::ResetImage()
{
    // A document open on the page keeps its values until a read of the
    // attached controller has arrived and the page has taken it: the device
    // that names itself may never answer the read.
    if (IsComplete() && m_owner && m_owner->KeepsDocument()) {
        // Only the transfer state and the timebase restart; m_image, m_receivedCount and m_kept
        // stay as they are.
        m_dataStarted = 0;
        m_timebase.Reset();
        return;
    }
    // Otherwise, and also for any incomplete image, every pair goes back to unset.
    ClearImage();
}

void CVantorBinData::ClearImage()
{
    // A document kept aside is dropped, so a later RestoreDocument does nothing.
    m_kept.reset();
    // The all-0xFF image counts as complete and each pair reads 0xFFFF/0xFFFF, which ArePairsValid
    // accepts as unset. The 1024 bytes of 0xFF sum to 261120, whose low byte 0 differs from the
    // stored 0xFF, so IsChecksumValid is false.
    m_receivedCount = kComplete;
    m_dataStarted = 0;
    // Covers all kImageSize bytes, including those past the sum byte.
    std::memset(m_image, 0xFF, sizeof m_image);
    m_timebase.Reset();
}

void CVantorBinData::RestoreDocument()
{
    // Without a kept document the image stays as the read left it.
    if (!m_kept)
        return;
    std::memcpy(m_image, m_kept->image, sizeof m_image);
    m_receivedCount = m_kept->receivedCount;
    m_dataStarted = 0;
    m_kept.reset();
}

CVantorImageValues CVantorBinData::GetValues() const
{
    // Copies all 1966 bytes, not only the 1025 of the memory.
    return {std::vector<BYTE>(m_image, m_image + kImageSize), m_receivedCount};
}

void CVantorBinData::SetValues(const CVantorImageValues& values)
{
    // A size other than kImageSize is ignored whole, leaving both the image and any kept document
    // untouched.
    if (values.bytes.size() != sizeof m_image)
        return;
    std::memcpy(m_image, values.bytes.data(), sizeof m_image);
    m_receivedCount = values.receivedCount;
    m_dataStarted = 0;
    // Values set from outside replace the image, so a document kept for a read is no longer
    // restored.
    m_kept.reset();
}

void CVantorBinData::LoadInitialImage(const BYTE* bytes, int length)
{
    // At most kImageSize bytes are copied; a shorter initial image leaves the rest of m_image as
    // it was.
    if (bytes && length > 0)
        std::memcpy(m_image, bytes, static_cast<std::size_t>(std::min(length, kImageSize)));
    else
        ClearImage();
}

void CVantorBinData::ResetForModel()
{
    // Unlike ResetImage, this clears even a document the owner keeps.
    ClearImage();
    PrepareForModel();
}

uint16_t CVantorBinData::GetRawValue(const CEditDefinition* definition) const
{
    // Types 1..256 address the 256 pairs, and an incomplete image or a null definition gives
    // NoRaw. Only the value word is read; the complement is not checked.
    if (!definition || !IsComplete() || definition->type < 1 || definition->type > 256)
        return vantor::NoRaw;
    // Type 5, for example, reads bytes 16 and 17.
    return Word(m_image + (definition->type - 1) * 4);
}

uint16_t CVantorBinData::GetRawValue(int definitionNumber) const
{
    // The number indexes m_definitions from 1, and that definition's own type then picks the pair.
    if (definitionNumber < 1 || definitionNumber > static_cast<int>(m_definitions.size()))
        return vantor::NoRaw;
    return GetRawValue(&m_definitions[static_cast<std::size_t>(definitionNumber - 1)]);
}

CVantorBinData::CEditDefinition* CVantorBinData::GetDefinition(int definitionNumber)
{
    // The pointer aims into m_definitions, so callers change the definition in place, as
    // PrepareForModel does.
    if (definitionNumber < 1 || definitionNumber > static_cast<int>(m_definitions.size()))
        return nullptr;
    return &m_definitions[static_cast<std::size_t>(definitionNumber - 1)];
}

void CVantorBinData::SetRawValue(int definition, uint16_t raw)
{
    // Only the numbers of the list: anything else would address another pair.
    if (definition < 1 || definition > vantor::DefinitionCount)
        return;
    // GetDefinition also checks the vector's size, and SetRawValueByDef ignores the null it may
    // return.
    SetRawValueByDef(GetDefinition(definition), raw);
}

void CVantorBinData::SetRawValueByDef(const CEditDefinition* definition, uint16_t raw)
{
    // Writes are ignored until the image is complete, and they use the same type range as
    // GetRawValue.
    if (!definition || !IsComplete() || definition->type < 1 || definition->type > 256)
        return;
    BYTE* pair = m_image + (definition->type - 1) * 4;
    PutWord(pair, raw);
    // NoRaw writes the unset pair 0xFFFF/0xFFFF rather than 0xFFFF/0x0000. A value of 2400
    // (0x0960) gets the complement 0xF69F. The sum byte is not updated here.
    PutWord(pair + 2, raw == vantor::NoRaw ? vantor::NoRaw : static_cast<uint16_t>(~raw));
}

uint8_t CVantorBinData::Checksum() const
{
    // Takes the low byte of the plain sum of the 1024 pair bytes; the stored sum sits at
    // m_image[kMemorySize].
    unsigned sum = 0;
    for (int i = 0; i < kMemorySize; ++i)
        sum += m_image[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

bool CVantorBinData::IsChecksumValid() const
{
    return IsComplete() && Checksum() == m_image[kMemorySize];
}

bool CVantorBinData::ArePairsValid() const
{
    if (!IsComplete())
        return false;
    for (int i = 0; i < kMemorySize; i += 4) {
        const uint16_t value = Word(m_image + i);
        const uint16_t complement = Word(m_image + i + 2);
        // Unset pairs pass, and every other pair needs its exact complement.
        if (value == vantor::NoRaw && complement == vantor::NoRaw)
            continue;
        if (complement != static_cast<uint16_t>(~value))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Owner

void CVantorBinData::SendToOwner(UINT message, LPARAM lParam)
{
    // Without an owner a message is dropped, not queued.
    if (!m_owner)
        return;
    if (m_inStep) {
        // Inside a transfer step the message waits in order behind those queued before it.
        m_queued.push_back({message, lParam});
        return;
    }
    m_owner->OnVantorMessage(message, lParam);
}

void CVantorBinData::DeliverQueued()
{
    // One at a time from the front: a message box of one handler runs a
    // nested event loop in which later steps may queue more, and those must
    // still come after the ones before them.
    static thread_local bool delivering = false;
    // A nested call from a handler's event loop returns at once, and the outer loop then reaches
    // the messages queued meanwhile.
    if (delivering)
        return;
    delivering = true;
    while (!m_queued.empty()) {
        // Copied before the erase, because a handler may add to m_queued.
        const Queued q = m_queued.front();
        m_queued.erase(m_queued.begin());
        // The owner is checked again for each message.
        if (m_owner)
            m_owner->OnVantorMessage(q.message, q.lParam);
    }
    delivering = false;
}

void CVantorBinData::NotifyCollect()
{
    SendToOwner(WM_VANTOR_COLLECT, 0);
}

void CVantorBinData::NotifyReset()
{
    SendToOwner(WM_VANTOR_RESET, 0);
}

// ---------------------------------------------------------------------------
// Definitions and conversions

void CVantorBinData::BuildDefinitions()
{
    // Resets the definitions to the shipped table, dropping any changes PrepareForModel or
    // ApplyModelDefaults made.
    m_definitions.assign(vantor::EditDefinitionTable(), vantor::EditDefinitionTable() + vantor::DefinitionCount);
    m_defaults.clear();
    for (int i = 0; i < vantor::DefaultRowCount; ++i) {
        const CDefault& row = vantor::DefaultRowTable()[i];
        // A row is skipped when an earlier kept row of the same type has every bit of its mask.
        // For example, a row with mask 0x4000 after one with 0xC000 could never be chosen, since
        // ApplyModelDefaults takes the first covering row.
        const bool covered = std::any_of(m_defaults.begin(), m_defaults.end(),
                                         [&](const CDefault& d) { return d.type == row.type && d.Covers(row.mask); });
        if (!covered)
            m_defaults.push_back(row);
    }
}

double CVantorBinData::ToPhysical(const CEditDefinition* definition) const
{
    return ToPhysical(definition, GetRawValue(definition));
}

double CVantorBinData::ToPhysical(const CEditDefinition* definition, uint16_t raw) const
{
    // A null definition or the unset raw gives NoValue, for both overloads.
    if (!definition || raw == vantor::NoRaw)
        return vantor::NoValue;
    const CEditDefinition& d = *definition;
    switch (d.kind) {
    // Follows the straight line through (raw1, physical1) and (raw2, physical2). For Timing, raw
    // 32768..0 maps to 0..30, so raw 16384 gives 15.
    case vantor::KindLinear:
        return (d.physical2 - d.physical1) / (double(d.raw2) - double(d.raw1)) * (double(raw) - double(d.raw1)) +
               d.physical1;
    case vantor::KindReciprocal:
        // Raw 0 would divide by zero.
        if (raw == 0)
            return vantor::NoValue;
        // physical2 is the value at raw2: with raw2 500 and physical2 240000, raw 1000 gives
        // 120000.
        return double(d.raw2) * d.physical2 / double(raw);
    // KindRaw definitions have no physical value.
    default:
        return vantor::NoValue;
    }
}

uint16_t CVantorBinData::FromPhysical(const CEditDefinition* definition, double value, bool store)
{
    uint16_t raw = vantor::NoRaw;
    // A null definition, NoValue, a non-finite value, a reciprocal 0 and a KindRaw definition all
    // leave NoRaw.
    if (definition && value != vantor::NoValue && std::isfinite(value)) {
        const CEditDefinition& d = *definition;
        if (d.kind == vantor::KindLinear) {
            // The inverse line, rounded half up before truncating: Timing 15 gives -16384 + 32768
            // = 16384.
            raw = Truncate16(RoundTo((double(d.raw2) - double(d.raw1)) / (d.physical2 - d.physical1) *
                                         (value - d.physical1) + double(d.raw1),
                                     0));
        } else if (d.kind == vantor::KindReciprocal && value != 0) {
            raw = Truncate16(RoundTo(double(d.raw2) * d.physical2 / value, 0));
        }
    }
    // With store set, even NoRaw is written, as an unset pair.
    if (store)
        SetRawValueByDef(definition, raw);
    return raw;
}

double CVantorBinData::RoundTo(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double y = x * scale;
    // The fraction is measured from floor, so -2.5 has fraction 0.5 and goes up to -2, while 2.5
    // goes to 3.
    const double fraction = y - std::floor(y);
    return (fraction < 0.5 ? std::floor(y) : std::ceil(y)) / scale;
}

std::string CVantorBinData::FormatValue(const CEditDefinition* definition) const
{
    return FormatValue(definition, GetRawValue(definition));
}

std::string CVantorBinData::FormatValue(const CEditDefinition* definition, uint16_t raw) const
{
    const double value = ToPhysical(definition, raw);
    // RPMLimit shows 240000 when it has no value, and any other definition shows an empty text; a
    // null definition also ends here.
    if (value == vantor::NoValue)
        return definition && definition->type == vantor::DefRPMLimit ? "240000" : "";
    // definition cannot be null here, because ToPhysical returned NoValue for null. The precision
    // is clamped to 0..15 digits.
    return kv::FormatC("%.*f", std::clamp(definition->decimals, 0, 15), value);
}

void CVantorBinData::ApplyModelDefaults(uint16_t modelMask)
{
    // Each definition gets the raw of the first row in m_defaults of its type that covers the
    // mask, or NoRaw. A mask of 0 is covered by every row, so the type's first row wins.
    for (CEditDefinition& d : m_definitions) {
        d.defaultRaw = vantor::NoRaw;
        for (const CDefault& row : m_defaults) {
            if (row.type == d.type && row.Covers(modelMask)) {
                d.defaultRaw = row.raw;
                break;
            }
        }
        // The page's edit follows each definition, including those left without a default.
        RefreshEdit(&d);
    }
}

// ---------------------------------------------------------------------------
// Model

void CVantorBinData::SetTypeOfPack(const CTypeofPackData& pack)
{
    // The cell limits come from the pack, and PrepareForModel turns them into raw spin limits and
    // the cell default.
    m_packType = pack;
    if (CEditDefinition* cell = GetDefinition(vantor::DefUMinCell)) {
        cell->limitLow = pack.minimumCell;
        cell->limitHigh = pack.maximumCell;
    }
    PrepareForModel();
}

void CVantorBinData::PrepareForModel(const std::string& modelText)
{
    // Without an owner or a port nothing is prepared and no message is sent; the same holds below
    // when no model text is found.
    if (!m_owner || !m_port)
        return;
    // Cleared once owner and port exist, even when no model text is found.
    m_startPowerAccepted = 0;
    std::string model = modelText;
    if (model.empty()) {
        if (CDeviceIdent* ident = m_port->GetDeviceIdent())
            model = ident->GetModelText();
    }
    if (model.empty())
        return;

    const std::string section =
        IsUsableKey(model) ? GetProfileString("Versions", model, kv::resources::ShippedVersionSection(model))
                           : std::string();
    // -1 marks an entry that was not looked up; all three values must be positive for the ranges
    // to change.
    const int ref = IsUsableKey(section) ? VersionValue(section, "RefVoltage") : -1;
    const int lower = IsUsableKey(section) ? VersionValue(section, "MinVoltageLower") : -1;
    const int upper = IsUsableKey(section) ? VersionValue(section, "MinVoltageUpper") : -1;

    if (ref > 0 && lower > 0 && upper > 0) {
        // The profile holds millivolts. For example, 28626 gives 28.626 V and a scale of
        // 4095/28.626 ≈ 143.05 raw per volt, so a lower limit of 9000 gives spinFrom 1287.
        const double refVolts = ref / 1000.0;
        const double scale = 4095 / refVolts;
        if (CEditDefinition* pack = GetDefinition(vantor::DefUMin)) {
            // Raw 4095 now converts to the reference voltage.
            pack->physical2 = refVolts;
            pack->limitLow = lower / 1000.0;
            pack->limitHigh = upper / 1000.0;
            pack->spinFrom = Truncate16(RoundTo(scale * pack->limitLow, 0));
            pack->spinTo = Truncate16(RoundTo(scale * pack->limitHigh, 0));
            RefreshEdit(pack);
        }
        if (CEditDefinition* cell = GetDefinition(vantor::DefUMinCell)) {
            cell->physical2 = refVolts;
            // The cell limits stay as SetTypeOfPack set them; only their raw ends and the
            // conversion change.
            cell->spinFrom = Truncate16(RoundTo(scale * cell->limitLow, 0));
            cell->spinTo = Truncate16(RoundTo(scale * cell->limitHigh, 0));
            cell->defaultRaw = Truncate16(RoundTo(scale * m_packType.defaultCell, 0));
            // The all-models cell row is replaced, or added, so a later ApplyModelDefaults gives
            // the cell this default.
            const CDefault row{vantor::DefUMinCell, cell->defaultRaw, vantor::MaskAllModels};
            auto it = std::find_if(m_defaults.begin(), m_defaults.end(), [](const CDefault& d) {
                return d.type == vantor::DefUMinCell && d.Covers(vantor::MaskAllModels);
            });
            if (it != m_defaults.end())
                *it = row;
            else
                m_defaults.push_back(row);
            RefreshEdit(cell);
        }
        RefreshEditsForModel();
    }
    // An empty section reports an unknown controller, and a section without a reference voltage
    // gets its own message. Missing voltage limits with a valid reference send nothing.
    if (section.empty())
        SendToOwner(WM_VANTOR_MESSAGE, IDS_UNKNOWN_CONTROLLER);
    else if (ref <= 0)
        SendToOwner(WM_VANTOR_MESSAGE, IDS_REFERENCE_VOLTAGE);
}

// ---------------------------------------------------------------------------
// Serial access

int CVantorBinData::GetBytesAvailable()
{
    // Each of these port calls answers 0 without a port or while a firmware update holds the port.
    return m_port && !m_port->IsFirmwareSetUp() ? m_port->GetBytesAvailable() : 0;
}

int CVantorBinData::ReadChar()
{
    return m_port && !m_port->IsFirmwareSetUp() ? m_port->ReadChar() : 0;
}

int CVantorBinData::SendChar(int character)
{
    return m_port && !m_port->IsFirmwareSetUp() ? m_port->SendChar(character) : 0;
}

int CVantorBinData::SendBlock(const char* bytes, int length)
{
    return m_port && !m_port->IsFirmwareSetUp() ? m_port->SendBlock(bytes, length) : 0;
}

int CVantorBinData::GetLastReadCount()
{
    return m_port && !m_port->IsFirmwareSetUp() ? m_port->GetLastReadCount() : 0;
}

CDeviceIdent* CVantorBinData::GetDeviceIdent()
{
    // Unlike the calls above, the identification is given even during a firmware update.
    return m_port ? m_port->GetDeviceIdent() : nullptr;
}
