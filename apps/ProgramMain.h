#pragma once
#include "ProgramVariant.h"
#include <functional>
#include <string>
#include <vector>

// The common start of the three programs: Qt application (offscreen without
// a display), the program variant, its resources and profile, the main window,
// and an orderly shutdown in which the process-wide settings are written
// before anything they depend on goes away.
// beforeTeardown runs after the event loop ended, before anything is destroyed.
int RunProgram(const kv::ProgramVariant& program, int argc, char** argv,
               const std::function<void()>& beforeTeardown = {});

// The same start for a program that builds its own main window: `body` runs
// the program with its arguments (without the program name) and returns the
// exit code. Closing a message box never ends the program; its main window
// ends the event loop itself.
int RunProgramWith(const kv::ProgramVariant& program, int argc, char** argv,
                   const std::function<int(const std::vector<std::string>& arguments)>& body);
