#include "ClassicStrings.h"
#include "Strings.h"

namespace kv::resources {

namespace {

const StringEntry ClassicStrings[] = {
    // Captions of the tool bars, shown while a bar floats.
    {124, "Standard", "Standard"},
    {327, "Window", "Fenster"},
    {328, "Diagram area", "Diagrammbereich"},
    {329, "vantor-value, -l, -xl, -xxl", "vantor-value, -l, -xl, -xxl"},
};

} // namespace

void RegisterClassicStrings()
{
    RegisterStringTable(ClassicStrings);
}

} // namespace kv::resources
