#pragma once
#include "ProgramVariant.h"
#include <functional>
#include <string>
#include <vector>

// The common start of Corvane and Tessarin: Qt application (offscreen without
// a display), the program variant, its resources and profile. `body` builds
// the main window, runs the program with its arguments (without the program
// name) and returns the exit code; it writes the process-wide settings after
// the event loop, before anything they depend on goes away. Closing a message
// box never ends the program; its main window ends the event loop itself.
int RunProgramWith(const kv::ProgramVariant& program, int argc, char** argv,
                   const std::function<int(const std::vector<std::string>& arguments)>& body);
