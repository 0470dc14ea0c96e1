#pragma once
// The boot loaders of the devices: one row per boot target with the
// characters, sizes and texts of its update, and the English and German texts
// that the conversation shows in the firmware update dialog.
//
// Texts are UTF-8 with CR LF line breaks. Highlight ranges count characters
// of the text (CR LF as two), not bytes.
#include "EngineHost.h"

#include <cstdint>
#include <string>

struct BOOTTARGET
{
    int32_t id;
    int32_t startLength;          // bytes of startSequence sent: 17 or 1
    unsigned char startSequence[17];
    char wakeChar;                // 0: none
    int32_t recordsPerBlock;      // 4 or 8
    int32_t maxBlocks;
    char bankAcks[4];             // 0: none
    int32_t supplyText;           // index into the supply texts
    int32_t connectText;          // index into the connect-now texts
    const char* name;
    const char* article[2];       // English, German
};

namespace bootloader {

constexpr int kTargetCount = 16;
// Ids above the table: the charger container (row 9) and its display part (row 8).
constexpr int kZelmarkContainer = 16;
constexpr int kZelmarkDisplay = 17;
constexpr int kRecordSize = 17;

// The row of table index 0..15, null outside.
const BOOTTARGET* TargetRow(int index);
// Table index of a target id: 16 uses row 9, 17 row 8, 0..15 their own; -1 else.
int TargetIndex(int targetId);
// Targets whose image comes from a container once the device identified itself.
bool IsContainerTarget(int targetId);

// language: 0 English, 1 German (anything else reads as English).
const CFirmUpdInfo& InstructionText(int row, int language);
const char* SupplyText(int index, int language);
const char* ConnectNowText(int index, int language);
const char* UsbStartText(int language);
const char* ConnectFailedText(int language);
const char* AcceptText(int language);       // "%s accept the update"
const char* TransmittingText(int language);
const char* FlashErrorText(int language);
const char* StoppedText(int language);      // "Communication with %s stopped" ...
const char* SuccessText(int language);
const char* SuccessUsbText(int language);
const char* SuccessVantorText(int language);

// Each "%s" of pattern in turn replaced by the next argument.
std::string FormatS(const std::string& pattern, std::initializer_list<std::string> args);
// Every occurrence of `what` replaced.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with);

} // namespace bootloader

// The conversation's messages in the string table (English only).
constexpr UINT IDS_FW_UP_TO_DATE = 450;        // "%s Firmware is up to date!"
constexpr UINT IDS_FW_NOT_FOUND = 451;         // "%s not found in firmware file!"
constexpr UINT IDS_FW_UPDATE_ERROR = 452;
constexpr UINT IDS_FW_TOO_MANY_PAGES = 453;
constexpr UINT IDS_FW_WAITING = 454;
constexpr UINT IDS_FW_NO_DISPLAY_DATA = 455;
constexpr UINT IDS_FW_WRONG_LENGTH = 456;
constexpr UINT IDS_FW_TIME_OUT = 457;
constexpr UINT IDS_FW_SUCCESS = 458;
constexpr UINT IDS_FW_WRONG_BYTE = 459;
constexpr UINT IDS_FW_ABORTED = 460;
constexpr UINT IDS_FW_ERASE = 461;
constexpr UINT IDS_FW_NOT_CONNECTED = 462;
constexpr UINT IDS_FW_WRITE_TIMEOUT = 463;
constexpr UINT IDS_FW_UNKNOWN_DEVICE_LONG = 464;
constexpr UINT IDS_FW_UNKNOWN_DEVICE = 465;
constexpr UINT IDS_FW_CONNECT_FAILED = 466;
// The port closed under the update: before the device took the firmware
// (%s the port), or after part of it (%s the port, the bytes sent, the total).
constexpr UINT IDS_FW_LOST_BEFORE = 467;
constexpr UINT IDS_FW_LOST_WRITING = 468;
// "Next" with the port closed, and connecting failed: the port (%s) and why
// (%s), or no port at all.
constexpr UINT IDS_FW_PORT_NOT_OPENED = 469;
constexpr UINT IDS_FW_NO_PORT_OPENED = 470;
