// simcharger: serves a simulated charge over a pseudo-terminal.
//   simcharger [samples] [cells] [interval-ms]
// Prints the slave path; the program under test opens it as its port.
#include "SimCharger.h"
#include "SimDevice.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    int samples = argc > 1 ? std::atoi(argv[1]) : 600;
    int cells = argc > 2 ? std::atoi(argv[2]) : 7;
    int interval = argc > 3 ? std::atoi(argv[3]) : 1000;
    kvsim::SimDevice dev;
    if (!dev.IsValid()) {
        std::fprintf(stderr, "simcharger: no pseudo-terminal\n");
        return 1;
    }
    std::printf("%s\n", dev.SlavePath().c_str());
    std::fflush(stdout);
    for (int n = 1; n <= 3; ++n)
        dev.Send(kvsim::StatusLine(n, "dran") + kvsim::HeaderLine(n, "12.12.26", "18:30:00", "sim charger"));
    auto runs = {kvsim::ChargeRun(1, samples, cells), kvsim::ChargeRun(2, samples, 0), kvsim::ChargeRun(3, samples, 0)};
    for (int i = 0; i < samples; ++i) {
        for (const auto& run : runs)
            dev.Send(kvsim::DataLine(run.begin()[i]));
        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
    }
    for (int n = 1; n <= 3; ++n)
        dev.Send(kvsim::StatusLine(n, "voll"));
    // Closing the master hangs the line up and drops what the program has not
    // read yet: a program that polls the port gets time for the last lines.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return 0;
}
