#pragma once
#include "ProgramVariant.h"
#include <functional>

// The common start of the three programs: Qt application (offscreen without
// a display), the program variant, its resources and profile, the main window,
// and an orderly shutdown in which the process-wide settings are written
// before anything they depend on goes away.
// beforeTeardown runs after the event loop ended, before anything is destroyed.
int RunProgram(const kv::ProgramVariant& program, int argc, char** argv,
               const std::function<void()>& beforeTeardown = {});
