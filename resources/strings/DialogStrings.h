#pragma once
// Texts of the graph dialogs and the options sheet, and the window library's
// validation messages that those dialogs show.
#include "WinTypes.h"

namespace kv::resources {

enum DialogStringId : UINT {
    IDS_GRAPH_RANGE_CAPTION = 104,  // "Graph Range Properties"
    IDS_OPTIONS_CAPTION = 231,      // "Options..."
    IDS_VALUE_OUT_OF_LIMITS = 1236, // "Value: %0.0lf out of limits"
    IDS_RANGE_FIT = 1237,           // "Fit"
    IDS_RANGE_NAME_A = 1238,             // "Range A" .. 1243 "Range F"
    IDS_RANGE_A_TO_F = 1244,        // "Range A-F"
    IDS_RANGE_NO_CHANGE = 1245,     // "No Change"

    // The window library's own texts, same numbers and wording.
    AFX_IDS_INVALID_ARG_EXCEPTION = 61477, // "Encountered an improper argument."
    AFX_IDP_PARSE_INT_RANGE = 61714,       // "Enter an integer between %1 and %2."
    AFX_IDP_PARSE_STRING_SIZE = 61716,     // "Enter no more than %1 characters."
};

// The ids that other tables hold already and the dialogs use.
constexpr UINT IDS_THRESHOLD_CAPTION = 1227; // "Threshold voltage cell"
constexpr UINT IDS_THRESHOLD_LABEL = 1228;   // "UCMin:"
constexpr UINT IDS_THRESHOLD_UNIT = 1229;    // "mV"
constexpr UINT IDS_CELL_COLORS = 1232;       // "Cell Colors"
constexpr UINT IDS_CELL_PREFIX = 1233;       // "Cell "
constexpr UINT IDS_ATTENTION = 1234;         // "Attention"
constexpr UINT IDS_MINMAX_EQUAL = 1235;      // "Minimum and maximum must be different!"

void RegisterDialogStrings();

} // namespace kv::resources
