// simcontroller [banner]: a simulated vantor controller on a pseudo-terminal.
// Prints the terminal's path; the program under test opens it as its serial
// port. Runs until it is ended (Ctrl+C).
#include "SimController.h"

#include <csignal>
#include <cstdio>
#include <thread>

namespace {
volatile std::sig_atomic_t running = 1;
void Stop(int)
{
    running = 0;
}
} // namespace

int main(int argc, char** argv)
{
    kvsim::SimDevice device;
    if (!device.IsValid()) {
        std::fprintf(stderr, "simcontroller: no pseudo-terminal\n");
        return 1;
    }
    kvsim::SimController controller(device, argc > 1 ? argv[1] : "vantor-m-36.120 V2.00");
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    std::printf("%s\n", device.SlavePath().c_str());
    std::fflush(stdout);
    controller.SendBanner();
    while (running)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::printf("reads %d, writes %d, commands \"%s\"\n", controller.Reads(), controller.Writes(),
                controller.Commands().c_str());
    return 0;
}
