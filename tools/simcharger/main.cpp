// simcharger: serves a simulated charge over a pseudo-terminal.
//   simcharger [SAMPLES [CELLS [INTERVAL-MS [RUNS]]]]
// Prints the slave path; the program under test opens it as its port.
#include "SimArgs.h"
#include "SimCharger.h"
#include "SimDevice.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    const kvsim::SimArgs args(argc, argv, "simcharger",
                              "simcharger [SAMPLES [CELLS [INTERVAL-MS [RUNS]]]]\n"
                              "Serves a charge on the three outputs over a pseudo-terminal and prints\n"
                              "the path to open as the serial port.\n"
                              "  SAMPLES      records per output, 1 to 1000000 (default 600)\n"
                              "  CELLS        single cells of output 1: 0, 7 or 14 (default 7)\n"
                              "  INTERVAL-MS  time between records, 0 to 3600000 ms (default 1000)\n"
                              "  RUNS         charges in a row, each after a device restart (its\n"
                              "               ticks start again at 1), 0 to 1000000; 0 runs until\n"
                              "               stopped (default 1)\n",
                              4);
    const int samples = args.Number(0, "SAMPLES", 1, 1000000, 600);
    const int cells = args.Number(1, "CELLS", 0, 14, 7);
    if (cells != 0 && cells != 7 && cells != 14)
        args.Refuse("CELLS must be 0, 7 or 14, not '" + args.Text(1) + "'");
    const int interval = args.Number(2, "INTERVAL-MS", 0, 3600000, 1000);
    const int runCount = args.Number(3, "RUNS", 0, 1000000, 1);
    kvsim::SimDevice dev;
    if (!dev.IsValid()) {
        std::fprintf(stderr, "simcharger: no pseudo-terminal\n");
        return 1;
    }
    std::printf("%s\n", dev.SlavePath().c_str());
    std::fflush(stdout);
    auto runs = {kvsim::ChargeRun(1, samples, cells), kvsim::ChargeRun(2, samples, 0), kvsim::ChargeRun(3, samples, 0)};
    for (int r = 0; runCount == 0 || r < runCount; ++r) {
        // A restarted device announces its packs again and counts from the start.
        for (int n = 1; n <= 3; ++n)
            dev.Send(kvsim::StatusLine(n, "dran") + kvsim::HeaderLine(n, "12.12.26", "18:30:00", "sim charger"));
        for (int i = 0; i < samples; ++i) {
            for (const auto& run : runs)
                dev.Send(kvsim::DataLine(run.begin()[i]));
            std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        }
    }
    for (int n = 1; n <= 3; ++n)
        dev.Send(kvsim::StatusLine(n, "voll"));
    // Closing the master hangs the line up and drops what the program has not
    // read yet: a program that polls the port gets time for the last lines.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return 0;
}
