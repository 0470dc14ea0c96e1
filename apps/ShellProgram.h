#pragma once
// The entry of Corvane and Tessarin: their shared application object on the
// common start (ProgramMain.h); beforeStart runs first (Tessarin plugs in its
// classic windows there).
#include "ProgramVariant.h"
#include <functional>

int RunShellProgram(const kv::ProgramVariant& program, int argc, char** argv,
                    const std::function<void()>& beforeStart = {});
