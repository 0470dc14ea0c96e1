// simcontroller [banner]: a simulated vantor controller on a pseudo-terminal.
// Prints the terminal's path; the program under test opens it as its serial
// port. Runs until it is ended (Ctrl+C).
#include "SimArgs.h"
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
    const kvsim::SimArgs args(argc, argv, "simcontroller",
                              "simcontroller [BANNER]\n"
                              "A vantor controller on a pseudo-terminal; prints the path to open as the\n"
                              "serial port and runs until it is ended (Ctrl+C).\n"
                              "  BANNER  its identification line (default \"vantor-m-36.120 V2.00\");\n"
                              "          put -- before a banner that starts with a dash\n",
                              1);
    kvsim::SimDevice device;
    if (!device.IsValid()) {
        std::fprintf(stderr, "simcontroller: no pseudo-terminal\n");
        return 1;
    }
    kvsim::SimController controller(device, args.Has(0) ? args.Text(0) : "vantor-m-36.120 V2.00");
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
