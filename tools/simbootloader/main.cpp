// simbootloader: a device in its boot loader behind a pseudo-terminal.
//   simbootloader ROW [BAUD [BANNER-FILE]]
// ROW is the boot-target row (0..15; "zmx" for a first-generation charger
// with its display). Prints the slave path to open as the serial port. Reads
// commands from stdin: "p" powers the device on (banner and 'H'), "s" prints
// what the flash holds, "q" or the end of stdin ends the program.
#include "SimArgs.h"
#include "SimBootLoader.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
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
    const kvsim::SimArgs args(argc, argv, "simbootloader",
                              "simbootloader ROW [BAUD [BANNER-FILE]]\n"
                              "A device in its boot loader behind a pseudo-terminal; prints the path to\n"
                              "open as the serial port, then reads commands from stdin: p (power on),\n"
                              "s (show the flash), q (quit).\n"
                              "  ROW          boot-target row 0 to 15, or zmx (first-generation charger\n"
                              "               with its display)\n"
                              "  BAUD         pace of the line, 1 to 4000000 (default: unpaced)\n"
                              "  BANNER-FILE  lines the device sends when powered on\n",
                              3);
    if (!args.Has(0))
        args.Refuse("ROW is missing");
    const bool zmx = args.Text(0) == "zmx";
    const kvsim::BootRow row = zmx ? kvsim::BootRow::ZelmarkWithDisplay()
                                   : kvsim::BootRow::FromTable(args.Number(0, "ROW", 0, 15, 0));
    const int baud = args.Number(1, "BAUD", 1, 4000000, 0);
    std::string banner;
    if (args.Has(2)) {
        if (!std::ifstream(args.Text(2)))
            args.Refuse("cannot read BANNER-FILE '" + args.Text(2) + "'");
        banner = kvsim::LoadBanner(args.Text(2));
    }
    kvsim::SimBootLoader sim(row, {}, banner);
    if (!sim.IsValid()) {
        std::fprintf(stderr, "simbootloader: no pseudo-terminal available\n");
        return 1;
    }
    if (baud > 0)
        sim.SetBaud(baud);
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
