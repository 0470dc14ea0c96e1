// simdevice: a pseudo-terminal that behaves like an attached device.
//   simdevice [script-file] [interval-ms]
// Prints the slave path to open as the serial port, answers 'S' with an
// identification comment line, and sends the script's lines (CR LF ended)
// one per interval, over and over, until stdin closes or the program ends.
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
    kvsim::SimDevice device;
    if (!device.IsValid()) {
        std::fprintf(stderr, "simdevice: no pseudo-terminal available\n");
        return 1;
    }
    std::vector<std::string> lines;
    if (argc > 1) {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "simdevice: cannot read %s\n", argv[1]);
            return 1;
        }
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line + "\r\n");
        }
    }
    const int interval = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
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
