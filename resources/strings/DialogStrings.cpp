/*
 * Lists the graph-range dialog's and options sheet's texts with their German forms, and
 * RegisterDialogStrings adds them to the shared string table.
 */
#include "DialogStrings.h"
#include "Strings.h"

namespace kv::resources {

namespace {

// Six consecutive ids, IDS_RANGE_NAME_A + 0 to + 5 (1238 to 1243), name the ranges A to F; for
// example + 2 is 1240, "Range C". IDS_RANGE_A_TO_F is 1244, right after them, so a seventh range
// name would clash with it.
const StringEntry DialogStrings[] = {
    {IDS_GRAPH_RANGE_CAPTION, "Graph Range Properties", "Eigenschaften der Kurvenbereiche"},
    {IDS_OPTIONS_CAPTION, "Options...", "Optionen..."},
    {IDS_VALUE_OUT_OF_LIMITS, "Value: %0.0lf out of limits", "Wert: %0.0lf außerhalb der Grenzen"},
    {IDS_RANGE_FIT, "Fit", "Anpassen"},
    {IDS_RANGE_NAME_A + 0, "Range A", "Bereich A"},
    {IDS_RANGE_NAME_A + 1, "Range B", "Bereich B"},
    {IDS_RANGE_NAME_A + 2, "Range C", "Bereich C"},
    {IDS_RANGE_NAME_A + 3, "Range D", "Bereich D"},
    {IDS_RANGE_NAME_A + 4, "Range E", "Bereich E"},
    {IDS_RANGE_NAME_A + 5, "Range F", "Bereich F"},
    {IDS_RANGE_A_TO_F, "Range A-F", "Bereich A-F"},
    {IDS_RANGE_NO_CHANGE, "No Change", "Keine Änderung"},
    {AFX_IDS_INVALID_ARG_EXCEPTION, "Encountered an improper argument.", "Ungültiges Argument."},
    {AFX_IDP_PARSE_INT_RANGE, "Enter an integer between %1 and %2.",
     "Geben Sie eine ganze Zahl zwischen %1 und %2 ein."},
    {AFX_IDP_PARSE_STRING_SIZE, "Enter no more than %1 characters.", "Geben Sie nicht mehr als %1 Zeichen ein."},
};

} // namespace

void RegisterDialogStrings()
{
    RegisterStringTable(DialogStrings);
}

} // namespace kv::resources
