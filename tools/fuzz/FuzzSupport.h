#pragma once
// What every fuzz target shares: a process set up like a test run (offscreen,
// private config, data and runtime folders, a recording UI that never blocks,
// Corvane's program variant and resources, its profile), a scratch folder for
// the files the readers open, and the check that ends the run on a fault.
#include "UiServices.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvfuzz {

// Sets the process up once; every target calls it first.
void Init();
// The recording UI services: message boxes and prompts answer from its
// script (empty: the default answers) and never block.
kv::RecordingUiServices& Ui();
// The scratch folder (ends without a slash).
const std::string& Scratch();
// Writes the bytes as the file `name` of the scratch folder; its path.
std::string WriteFile(const std::string& name, const uint8_t* data, std::size_t size);
std::string WriteFile(const std::string& name, const std::string& bytes);
// The file's bytes, empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Runs the Qt events that are due (queued deliveries, deferred deletes).
void ProcessEvents();

// A broken promise of the code under test: the message and abort (the
// fuzzer keeps the input as a crash).
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

} // namespace kvfuzz
