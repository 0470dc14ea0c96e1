// The firmware engine's loaders (image files, bank files, container banks)
// and part choosers.
#include "MainFirmUpd.h"

#include "Archive.h"
#include "DeviceClasses.h"
#include "DeviceList.h"
#include "Strings.h"
#include "UiServices.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Returns an upper-case copy; the cast to unsigned char keeps std::toupper defined for bytes above
// 127.
std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Expects text that is already upper case, as from Upper; these four extensions name the banks of
// a four-bank part.
bool IsBankExtension(const std::string& upper)
{
    return upper == "PSA" || upper == "PSB" || upper == "PSC" || upper == "PSD";
}

// Part names in the container are 8-bit text, so device names are turned into 8-bit strings before
// they are compared with them.
std::string Latin1(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

// ---------------------------------------------------------------------------
// Size rules

bool CMainFirmUpd::IsImageSizeValid(uint64_t size, bool file) const
{
    // Whole blocks only: a last block of fewer records would never let the
    // counters reach the totals.
    const uint64_t block = static_cast<uint64_t>(bootloader::kRecordSize) * static_cast<uint64_t>(m_recordsPerBlock);
    // A zero block size is rejected before the modulo, which keeps it from dividing by zero; a
    // zero size is never a valid image.
    if (size == 0 || block == 0 || size % block != 0)
        return false;
    // The kMaxFileImage limit applies only to image files; container banks (file false) are
    // checked for whole blocks only.
    return !file || size <= kMaxFileImage;
}

int CMainFirmUpd::ApplySizeRules(uint32_t size)
{
    m_readOffset = 0;
    m_imageSize = size;
    m_totals.bytes = static_cast<int>(size);
    m_totals.lines = static_cast<int>(size / bootloader::kRecordSize);
    m_totals.pages = m_recordsPerBlock > 0 ? m_totals.lines / m_recordsPerBlock : 0;
    if (m_totals.pages > m_maxBlocks) {
        m_totals.lines = m_recordsPerBlock * m_maxBlocks;
        m_totals.bytes = m_totals.lines * bootloader::kRecordSize;
        m_totals.pages = m_maxBlocks;
        ShowStatusId(IDS_FW_TOO_MANY_PAGES);
        kv::Ui().MessageBeep(MB_ICONHAND);
        OnUpdateTotals(m_totals);
        return 0;
    }
    OnUpdateTotals(m_totals);
    return 1;
}

void CMainFirmUpd::FreeImage()
{
    m_image.reset();
}

void CMainFirmUpd::ClearSent()
{
    // The display is notified only when a counter was non-zero, so repeated calls cause no
    // redundant updates.
    if (m_sent.bytes || m_sent.lines || m_sent.pages) {
        m_sent = {};
        OnUpdateSent(m_sent);
    }
}

// ---------------------------------------------------------------------------
// Image files

int CMainFirmUpd::LoadImageFile()
{
    ClearSent();
    // Returns 0 when a file is already open, no path is set or the block size is unknown. Every
    // failure below clears m_firmwarePath, so later calls see no file.
    if (m_imageFile || m_firmwarePath.empty() || m_recordsPerBlock <= 0)
        return 0;
    int result = 0;
    try {
        m_imageFile = std::make_unique<CFile>(m_firmwarePath, CFile::modeRead | CFile::typeBinary);
        const uint64_t length = m_imageFile->GetLength();
        if (!IsImageSizeValid(length, true)) {
            DeferReport(kv::LoadString(IDS_FW_WRONG_LENGTH), MB_ICONINFORMATION);
            m_firmwarePath.clear();
        } else {
            FreeImage();
            // The old image was freed just before, so a short read that throws endOfFile leaves no
            // image at all; m_image is assigned only after the whole file was read.
            auto image = std::make_unique<unsigned char[]>(length);
            if (m_imageFile->Read(image.get(), static_cast<UINT>(length)) != length)
                CFileException::Throw(CFileException::endOfFile, m_firmwarePath);
            m_image = std::move(image);
            result = ApplySizeRules(static_cast<uint32_t>(length));
        }
        m_imageFile->Close();
    } catch (const CFileException& e) {
        DeferReport(e.GetErrorMessage(), MB_ICONEXCLAMATION);
        m_firmwarePath.clear();
        result = 0;
    } catch (...) {
        m_firmwarePath.clear();
        result = 0;
    }
    // Abort releases the file on the exception paths, where Close above was never reached.
    if (m_imageFile)
        m_imageFile->Abort();
    m_imageFile.reset();
    // Every load clears m_go, so a transfer waits for a new Proceed with wParam 1.
    m_go = false;
    return result;
}

std::string CMainFirmUpd::BankFileName(const std::string& path, const char* extension)
{
    // Callers ensure a dot four characters from the end, so the path has at least three characters
    // here. The last three characters are replaced by extension only when they are PSA..PSD in any
    // case; otherwise they are kept upper-cased. For example "fw.psa" with "PSB" gives "fw.PSB",
    // and "fw.bin" gives "fw.BIN".
    const std::string last = Upper(path.substr(path.size() - 3));
    const std::string wanted = path.substr(0, path.size() - 3) + (IsBankExtension(last) ? std::string(extension) : last);
    if (CFile::Exists(wanted))
        return wanted;
    // Files made on another system may carry the extension in any case.
    const QFileInfo info(QString::fromStdString(wanted));
    const QDir folder = info.dir();
    const QString name = info.fileName();
    // The first entry that matches the name regardless of case wins; with no match, the built name
    // is returned, so the open that follows fails with that name.
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry).toStdString();
    }
    return wanted;
}

int CMainFirmUpd::LoadBankFile(const char* extension, int bank)
{
    // Requires a three-letter extension after a dot. m_firmwarePath is switched to the bank file
    // before the load, and LoadImageFile clears it again if the load fails.
    if (!extension || m_firmwarePath.size() < 5 || m_firmwarePath[m_firmwarePath.size() - 4] != '.')
        return 0;
    m_firmwarePath = BankFileName(m_firmwarePath, extension);
    return LoadImageFile();
}

bool CMainFirmUpd::CheckBankCompanions()
{
    // A path without a three-letter extension is passed without any check.
    if (m_firmwarePath.size() < 5 || m_firmwarePath[m_firmwarePath.size() - 4] != '.')
        return true;
    for (const char* extension : {"PSB", "PSC", "PSD"}) {
        const std::string name = BankFileName(m_firmwarePath, extension);
        CFile file;
        CFileException error;
        // Each companion bank file is only opened and sized, never read. The first one that is
        // missing or has a wrong length produces a deferred report and ends the check with false.
        if (!file.Open(name, CFile::modeRead | CFile::typeBinary, &error)) {
            // The file name is filled in when the exception does not carry one, so the message
            // names the file.
            if (error.m_strFileName.empty())
                error.m_strFileName = name;
            DeferReport(error.GetErrorMessage(), MB_ICONEXCLAMATION);
            return false;
        }
        const uint64_t length = file.GetLength();
        file.Abort();
        if (!IsImageSizeValid(length, true)) {
            DeferReport(kv::LoadString(IDS_FW_WRONG_LENGTH), MB_ICONINFORMATION);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Container banks

int CMainFirmUpd::LoadImage(const unsigned char* data, int size)
{
    // Sent counters are reset and shown, and the previous image freed, even when the checks below
    // reject the bank.
    m_sent = {};
    OnUpdateSent(m_sent);
    FreeImage();
    if (!data || size <= 0 || !IsImageSizeValid(static_cast<uint64_t>(size), false) ||
        m_container.closedPartCount <= 0 || m_partIndex < 0 || m_recordsPerBlock <= 0) {
        ShowStatusId(IDS_FW_UPDATE_ERROR);
        return 0;
    }
    // The bank bytes are copied, so the image does not depend on the container's storage.
    m_image = std::make_unique<unsigned char[]>(static_cast<std::size_t>(size));
    std::memcpy(m_image.get(), data, static_cast<std::size_t>(size));
    return ApplySizeRules(static_cast<uint32_t>(size));
}

int CMainFirmUpd::SelectBank(const char* extension, int bank)
{
    if (m_imageFile || m_firmwarePath.empty() || !extension)
        return 0;
    // Targets other than the container and display load separate bank files beside the chosen
    // path.
    if (m_targetId != bootloader::kZelmarkContainer && m_targetId != bootloader::kZelmarkDisplay)
        return LoadBankFile(extension, bank);
    m_partBank = bank;
    // Banks 0..3 of the container target come from its chosen part; any other bank, and the
    // display target, load the display part.
    if (bank >= 0 && bank <= 3 && m_targetId == bootloader::kZelmarkContainer)
        return LoadImage(m_container.GetBankData(m_partIndex, bank), m_container.GetBankSize(m_partIndex, bank));
    return SelectDisplayPart();
}

int CMainFirmUpd::SelectDisplayPart()
{
    ClearSent();
    // The device of the container target is passed only because FindZelmarkPart needs a named
    // device; with a wanted name the part is matched by that name, "Display" folded to "display".
    // Only a single-bank display part with data is loaded.
    m_partIndex = FindZelmarkPart(DeviceForTarget(bootloader::kZelmarkContainer), "display");
    m_partBank = 0;
    if (m_partIndex >= 0 && m_container.GetBankSize(m_partIndex, 0) != 0 && m_container.bankCount[m_partIndex] == 1)
        return LoadImage(m_container.GetBankData(m_partIndex, 0), m_container.GetBankSize(m_partIndex, 0));
    FreeImage();
    return 0;
}

// ---------------------------------------------------------------------------
// Part lookup

CDeviceBase* CMainFirmUpd::DeviceForTarget(int targetId) const
{
    // Only the container target id, 7 and 10..15 are looked up; the first device whose kind equals
    // the id is returned.
    const bool known = targetId == bootloader::kZelmarkContainer || targetId == 7 || (targetId >= 10 && targetId <= 15);
    if (!known)
        return nullptr;
    CDeviceList& list = m_engine.GetDeviceList();
    for (int i = 0; i < list.GetCount(); ++i)
        if (CDeviceBase* device = list.GetAt(i); device && device->GetKind() == targetId)
            return device;
    return nullptr;
}

int CMainFirmUpd::FindVantorPart(const CDeviceBase* device) const
{
    if (!device || device->IsNameEmpty())
        return -1;
    const std::string name = Latin1(device->GetNameRef());
    // The first part whose name equals the device name exactly is used.
    for (int p = 0; p < CFirmwareContainer::kMaxParts; ++p)
        if (m_container.partName[p] == name)
            return p;
    return -1;
}

int CMainFirmUpd::FindZelmarkPart(const CDeviceBase* device, const char* wantedName) const
{
    // "Display" is folded to "display" on both sides of each comparison.
    auto folded = [](std::string name) { return name == "Display" ? std::string("display") : name; };
    if (!device || device->IsNameEmpty())
        return -1;
    const std::string deviceName = Latin1(device->GetNameRef());
    const std::string wanted = wantedName ? folded(wantedName) : std::string();
    for (int p = 0; p < CFirmwareContainer::kMaxParts; ++p) {
        const std::string part = folded(m_container.partName[p]);
        bool same = false;
        // Without a wanted name, the device class picks the test, checked in this order:
        // CDovrinak3 and CZelmark need the exact name, and CZelmark2 needs the same first two
        // characters and a non-empty part name. Devices of any other class never match.
        if (wantedName)
            same = part == wanted;
        else if (dynamic_cast<const CDovrinak3*>(device))
            same = part == deviceName;
        else if (dynamic_cast<const CZelmark2*>(device))
            same = part.compare(0, 2, deviceName, 0, 2) == 0 && !part.empty();
        else if (dynamic_cast<const CZelmark*>(device))
            same = part == deviceName;
        if (same)
            return p;
    }
    return -1;
}

namespace {

// A charger may take a container of its own version or newer; a device
// version above 99.99 or a display software of 255 takes any.
bool ChargerUpdateAllowed(const CDeviceBase* device, double fileVersion)
{
    if (!device->IsIdentified())
        return false;
    const double v = device->GetVersion();
    // Example: a device at 1.20 with a file at 1.15 is refused, unless its version lies above
    // 99.99 and up to 655.35, or, for a CZelmark, its display software is 255.
    if (fileVersion >= v || (v > 99.99 && v <= 655.35))
        return true;
    const auto* zelmark = dynamic_cast<const CZelmark*>(device);
    return zelmark && zelmark->GetDisplaySoftware() == 255.0;
}

bool VantorUpdateAllowed(const CDeviceBase* device, double fileVersion)
{
    if (!device->IsIdentified())
        return false;
    const double v = device->GetVersion();
    return fileVersion >= v || (v > 99.99 && v <= 655.35);
}

} // namespace

int CMainFirmUpd::LoadChosenPartBank()
{
    // Uses the m_partIndex and m_partBank chosen before; a failure adds the update error to the
    // info text besides the status set by LoadImage.
    const int result = LoadImage(m_container.GetBankData(m_partIndex, m_partBank),
                                 m_container.GetBankSize(m_partIndex, m_partBank));
    if (!result)
        ShowInfoId(IDS_FW_UPDATE_ERROR);
    return result;
}

int CMainFirmUpd::SelectVantorPart(CDeviceBase* device)
{
    if (!device)
        return 0;
    // m_partIndex is updated even when nothing is loaded.
    m_partIndex = FindVantorPart(device);
    const bool allowed = VantorUpdateAllowed(device, m_container.version);
    if (m_partIndex >= 0 && m_container.closedPartCount > 0 && allowed)
        return LoadChosenPartBank();
    const auto* vantor = dynamic_cast<const CVantorVal*>(device);
    const std::string name = std::string(vantor ? vantor->GetPrefixA() : "") + Latin1(device->GetNameRef());
    const bool german = Language() == 1;
    std::string text;
    // An invalid device version, or an allowed update without a matching part, reports "not
    // found"; only a refused version reports the device as up to date.
    if (!device->IsVersionValid() || allowed) {
        text = name + (german ? " wurde nicht gefunden!" : " not found!");
    } else {
        std::string pattern;
        // The built-in texts are used only when the resource string cannot be loaded; Language() 1
        // selects German.
        if (kv::LoadString(IDS_FW_UP_TO_DATE, pattern))
            text = bootloader::FormatS(pattern, {name});
        else
            text = name + (german ? " Firmware ist auf dem neuesten Stand!" : " Firmware is up to date!");
    }
    OnUpdateInfoText(text, 0, 0);
    return 0;
}

int CMainFirmUpd::SelectZelmarkPart(CDeviceBase* device)
{
    if (!device)
        return 0;
    m_partIndex = FindZelmarkPart(device);
    const bool allowed = ChargerUpdateAllowed(device, m_container.version);
    if (m_partIndex >= 0 && m_container.closedPartCount > 0 && allowed)
        return LoadChosenPartBank();
    const std::string type = Latin1(device->GetTypeText());
    // The same choice as for vantor parts, made with resource ids and the device's type text.
    const UINT id = !device->IsVersionValid() || allowed ? IDS_FW_NOT_FOUND : IDS_FW_UP_TO_DATE;
    OnUpdateInfoText(bootloader::FormatS(kv::LoadString(id), {type}), 0, 0);
    return 0;
}
