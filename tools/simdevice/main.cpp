// simdevice: a pseudo-terminal that behaves like an attached device.
//   simdevice [SCRIPT-FILE [INTERVAL-MS]]
// Prints the slave path to open as the serial port, answers 'S' with an
// identification comment line, and sends the script's lines (CR LF ended)
// one per interval, over and over, until stdin closes or the program ends.
#include "SimArgs.h"
#include "SimDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    const kvsim::SimArgs args(argc, argv, "simdevice",
                              "simdevice [SCRIPT-FILE [INTERVAL-MS]]\n"
                              "A pseudo-terminal that behaves like an attached device: prints the path to\n"
                              "open as the serial port, answers 'S' with an identification line and sends\n"
                              "the script's lines, one per interval, until stdin closes.\n"
                              "  SCRIPT-FILE  the lines to send (none: only the answers)\n"
                              "  INTERVAL-MS  time between lines, 1 to 3600000 ms (default 500)\n",
                              2);
    const int interval = args.Number(1, "INTERVAL-MS", 1, 3600000, 500);
    std::vector<std::string> lines;
    if (args.Has(0)) {
        std::ifstream in(args.Text(0), std::ios::binary);
        if (!in)
            args.Refuse("cannot read SCRIPT-FILE '" + args.Text(0) + "'");
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line + "\r\n");
        }
    }
    kvsim::SimDevice device;
    if (!device.IsValid()) {
        std::fprintf(stderr, "simdevice: no pseudo-terminal available\n");
        return 1;
    }
    device.SetResponder([](unsigned char c) -> std::string {
        return c == 'S' ? std::string("* simdevice\r\n") : std::string();
    });
    std::printf("%s\n", device.SlavePath().c_str());
    std::fflush(stdout);
    std::size_t next = 0;
    for (;;) {
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, interval) > 0) {
            char c;
            if (::read(0, &c, 1) <= 0)
                break;
        }
        if (!lines.empty()) {
            device.Send(lines[next]);
            next = (next + 1) % lines.size();
        }
    }
    return 0;
}
