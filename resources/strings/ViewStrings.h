#pragma once
// Texts of the diagram, list and output windows, the info panes and the
// shell's small windows (links, about box, version lines).
namespace kv::resources {
// The value list's print-out.
constexpr unsigned IDS_LIST_PAGE_NUMBER = 22601;   // "Page %1 of %2"
constexpr unsigned IDS_LIST_PRINT_FAILED = 22602;
void RegisterViewStrings();
}
