/*
 * Gives the platform layer, message-box, file-prompt and command code one shared set of integer
 * widths, packing helpers and fixed numbers. It holds no state, and every helper is constexpr and
 * depends only on its arguments, so each can be used in constant expressions and switch labels.
 */
#pragma once
// Basic integer types, colour helpers, message numbers, message-box flags and
// answers of the window library the programs were designed against. The
// numeric values are the usual ones so that stored values and ids keep their
// meaning.
#include <cstdint>
#include <cstddef>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using UINT = unsigned int;
using BOOL = int;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;

#ifndef TRUE
// Guarded so that a header which already defines TRUE or FALSE keeps its own definition instead of
// clashing with this one.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Colour in the 0x00BBGGRR layout: red in the low byte.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    // Each byte is widened to the 32-bit type before shifting, and the top byte stays zero:
    // RGB(0x12, 0x34, 0x56) gives 0x00563412.
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
// The getters undo RGB by shifting and masking one byte each: for 0x00563412 they give 0x12, 0x34
// and 0x56. Any top byte is ignored.
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

// Splits a 32-bit value into halves: for 0x12345678, LOWORD gives 0x5678 and HIWORD gives 0x1234.
constexpr WORD LOWORD(DWORD v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD v) { return BYTE(v & 0xFF); }
constexpr BYTE HIBYTE(WORD v) { return BYTE((v >> 8) & 0xFF); }
// MAKELONG is the inverse of LOWORD and HIWORD: MAKELONG(0x5678, 0x1234) is 0x12345678. MAKEWORD
// packs two bytes the same way: MAKEWORD(0x34, 0x12) is 0x1234.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return WORD(lo | (WORD(hi) << 8)); }

constexpr int MAX_PATH = 260;

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_DEVICECHANGE = 0x0219;
// Program-defined messages are numbered upward from WM_USER or WM_APP, so they stay clear of the
// system numbers listed above.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Show commands of a window (ShowWindow, ActivateFrame).
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWMINNOACTIVE = 7;

// Message-box types, icons and default buttons.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
// The button set lives in the low four bits, the icon in the next four and the default button
// above those. For MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 = 0x124, this mask gives 0x4.
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
// Aliases share one value, so a switch over icon bits can hold only one of each group as a case
// label.
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
// For the same 0x124, this mask gives 0x20, the question icon. AskReplaceAppend reads only these
// icon bits and the default-button bits.
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
// For the same 0x124, this mask gives 0x100, which selects the second button as the default.
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_TOPMOST = 0x00040000;
// MessageBeep(0xFFFFFFFF): the simple beep.
constexpr UINT MB_SIMPLEBEEP = 0xFFFFFFFF;

// Dialog and message-box answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
// IDYES and IDNO also serve as IDREPLACE and IDAPPEND, so a message-box answer and a
// replace-or-append answer can share one script queue.
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// File dialog flags.
constexpr DWORD OFN_READONLY = 0x00000001;
// These are single-bit flags that are OR-ed together into FilePromptRequest::flags and recorded
// with each prompt event.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// Standard command ids of the window library.
constexpr UINT ID_FILE_NEW = 0xE100;            // 57600
constexpr UINT ID_FILE_OPEN = 0xE101;           // 57601
constexpr UINT ID_FILE_CLOSE = 0xE102;          // 57602
constexpr UINT ID_FILE_SAVE = 0xE103;           // 57603
constexpr UINT ID_FILE_SAVE_AS = 0xE104;        // 57604
constexpr UINT ID_FILE_PAGE_SETUP = 0xE105;     // 57605
constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;    // 57606
constexpr UINT ID_FILE_PRINT = 0xE107;          // 57607
constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;   // 57608
constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;  // 57609
constexpr UINT ID_FILE_SEND_MAIL = 0xE10C;      // 57612
// The recent-file entries use a block of 16 consecutive ids up to ID_FILE_MRU_FILE16. Subtracting
// this first id gives the entry index, so 0xE112 is index 2.
constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;      // 57616
constexpr UINT ID_FILE_MRU_FILE16 = 0xE11F;
constexpr UINT ID_WINDOW_NEW = 0xE130;          // 57648
constexpr UINT ID_WINDOW_CASCADE = 0xE132;      // 57650
constexpr UINT ID_WINDOW_TILE_HORZ = 0xE133;    // 57651
constexpr UINT ID_WINDOW_TILE_VERT = 0xE134;    // 57652
constexpr UINT ID_APP_ABOUT = 0xE140;           // 57664
constexpr UINT ID_APP_EXIT = 0xE141;            // 57665

// Strings of the window library's own string table (English/German in resources).
constexpr UINT AFX_IDS_OPENFILE = 0xF000;       // 61440 "Open"
constexpr UINT AFX_IDS_SAVEFILE = 0xF001;       // 61441 "Save As"
constexpr UINT AFX_IDS_ALLFILTER = 0xF002;      // 61442 "All Files (*.*)"
constexpr UINT AFX_IDS_UNTITLED = 0xF003;       // 61443 "Untitled"
constexpr UINT AFX_IDP_ASK_TO_SAVE = 0xF10F;    // "Save changes to %1?"
constexpr UINT AFX_IDP_INVALID_FILENAME = 0xF100; // a file name of blanks only
constexpr UINT AFX_IDP_FAILED_TO_OPEN_DOC = 0xF104;
constexpr UINT AFX_IDP_FAILED_TO_SAVE_DOC = 0xF105;
