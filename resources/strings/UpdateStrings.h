#pragma once
// Texts of the update wizard: the sheet, its pages and the download's refusals.
#include "WinTypes.h"

namespace kv::resources {

enum UpdateStringId : UINT {
    IDS_UPD_CAPTION = 317,          // "Check for Updates"
    IDS_UPD_CHECK_TITLE = 318,
    IDS_UPD_CHECK_SUBTITLE = 319,
    IDS_UPD_DOWNLOAD_TITLE = 320,
    IDS_UPD_DOWNLOAD_SUBTITLE = 321,
    IDS_UPD_NO_SESSION = 322,
    IDS_UPD_SEARCHING = 323,        // "%s searching ..."
    IDS_UPD_NONE = 324,
    IDS_UPD_FOUND = 325,            // "%s located ..."
    IDS_UPD_INSTALL_TITLE = 332,
    IDS_UPD_INSTALL_SUBTITLE = 333,

    IDS_UPD_BAD_SERVICE = 14001,    // %1 the address
    IDS_UPD_BAD_URL = 14002,        // %1 the address
    IDS_UPD_OTHER_HOST = 14003,     // %1 the address, %2 the service's host
    IDS_UPD_DOWNGRADE = 14004,      // %1 the address
    IDS_UPD_BAD_NAME = 14005,       // %1 the address
    IDS_UPD_REDIRECT = 14006,       // %1 the new address
    IDS_UPD_NO_FOLDER = 14007,      // %1 the reason
    IDS_UPD_CREATE_FAILED = 14008,  // %1 the file, %2 the reason
    IDS_UPD_WRITE_FAILED = 14009,   // %1 the file, %2 the reason
    IDS_UPD_TOO_LARGE = 14010,      // %1 the file
    IDS_UPD_EMPTY = 14011,          // %1 the file
    IDS_UPD_TRUNCATED = 14012,      // %1 the file
    IDS_UPD_BLOCKS = 14013,         // %1 the file
    IDS_UPD_DIGEST = 14014,         // %1 the file
    IDS_UPD_ANSWER_TOO_LARGE = 14015,
    IDS_UPD_KEPT = 14016,           // %1 the file, %2 its folder
    IDS_UPD_PARSE_ERROR = 14017,    // "MSXML Exception occurred"
    IDS_UPD_CLOSED = 14018,
    IDS_UPD_REDIRECTS = 14019,      // %1 the most redirects followed
    IDS_UPD_TIMEOUT = 14020,        // %1 the seconds waited
};

void RegisterUpdateStrings();

} // namespace kv::resources
