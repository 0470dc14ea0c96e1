#pragma once
// The resources of each program: string tables (English and German texts)
// and document strings. Each entry point installs its program's set before it
// builds anything that loads strings.
#include "ProgramVariant.h"
#include <string>

namespace kv::resources {

// Registers the string tables of the program (framework texts, messages,
// labels, the document strings of templates 130-144).
void InstallProgramResources(const ProgramVariant& program);

// The seven-field document string of a template id (130-144) for the program;
// empty for an unknown id.
std::string DocumentString(unsigned templateId, const ProgramVariant& program);

} // namespace kv::resources
