// simbootloader: a device in its boot loader behind a pseudo-terminal.
//   simbootloader ROW [BAUD] [BANNER-FILE]
// ROW is the boot-target row (0..15; "zmx" for a first-generation charger
// with its display). Prints the slave path to open as the serial port. Reads
// commands from stdin: "p" powers the device on (banner and 'H'), "s" prints
// what the flash holds, "q" or the end of stdin ends the program.
#include "SimBootLoader.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void PrintState(const kvsim::SimBootLoader& sim)
{
    sim.Inspect([](const kvsim::BootLoaderDevice& d) {
        std::printf("erased %d, records %d, blocks %d, ends %d, unexpected %d\n", d.IsErased() ? 1 : 0,
                    d.RecordsReceived(), d.BlocksWritten(), d.EndCount(), d.UnexpectedCount());
        for (int bank = 0; bank <= kvsim::BootLoaderDevice::kDisplay; ++bank)
            std::printf("  %s: %zu bytes\n", bank == kvsim::BootLoaderDevice::kDisplay ? "display" : ("bank " + std::to_string(bank + 1)).c_str(),
                        d.Flash(bank).size());
    });
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: simbootloader ROW [BAUD] [BANNER-FILE]\n");
        return 2;
    }
    const std::string rowText = argv[1];
    const kvsim::BootRow row =
        rowText == "zmx" ? kvsim::BootRow::ZelmarkWithDisplay() : kvsim::BootRow::FromTable(std::atoi(argv[1]));
    const std::string banner = argc > 3 ? kvsim::LoadBanner(argv[3]) : std::string();
    kvsim::SimBootLoader sim(row, {}, banner);
    if (!sim.IsValid()) {
        std::fprintf(stderr, "simbootloader: no pseudo-terminal available\n");
        return 1;
    }
    if (argc > 2)
        sim.SetBaud(std::atoi(argv[2]));
    std::printf("%s\n", sim.SlavePath().c_str());
    std::fflush(stdout);
    for (std::string command; std::getline(std::cin, command);) {
        if (command == "q")
            break;
        if (command == "p")
            sim.PowerOn();
        else if (command == "s")
            PrintState(sim);
    }
    PrintState(sim);
    return 0;
}
