#pragma once
// The command line of the simulator programs: positional arguments only,
// "--help" (or "-h") prints the usage and ends, and anything the program
// does not understand is refused with the usage on stderr and status 2, so
// that a mistyped option never runs as a number or a file name.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kvsim {

class SimArgs
{
public:
    // name: the program's name; usage: its usage lines (ending in a newline);
    // maxCount: the most positional arguments it takes.
    SimArgs(int argc, char** argv, const char* name, const char* usage, std::size_t maxCount)
        : m_name(name), m_usage(usage)
    {
        bool positionalOnly = false;
        for (int i = 1; i < argc; ++i) {
            const std::string_view a = argv[i];
            if (!positionalOnly && (a == "--help" || a == "-h")) {
                std::printf("usage: %s", m_usage);
                std::exit(0);
            }
            if (!positionalOnly && a == "--") {
                positionalOnly = true;
                continue;
            }
            // Options start with a dash; a negative number is no argument of
            // any simulator either.
            if (!positionalOnly && a.size() > 1 && a[0] == '-')
                Refuse("unknown option '" + std::string(a) + "'");
            m_args.emplace_back(a);
        }
        if (m_args.size() > maxCount)
            Refuse("unexpected argument '" + m_args[maxCount] + "'");
    }

    std::size_t Count() const { return m_args.size(); }
    bool Has(std::size_t index) const { return index < m_args.size(); }
    const std::string& Text(std::size_t index) const { return m_args.at(index); }

    // The argument as a whole decimal number within [low, high]; the fallback
    // when it is not given; refused when it is anything else.
    int Number(std::size_t index, const char* what, int low, int high, int fallback) const
    {
        if (!Has(index))
            return fallback;
        const std::string& t = m_args[index];
        int value = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        if (ec != std::errc() || end != t.data() + t.size() || value < low || value > high)
            Refuse(std::string(what) + " must be a whole number from " + std::to_string(low) + " to "
                   + std::to_string(high) + ", not '" + t + "'");
        return value;
    }

    [[noreturn]] void Refuse(const std::string& why) const
    {
        std::fprintf(stderr, "%s: %s\nusage: %s", m_name, why.c_str(), m_usage);
        std::exit(2);
    }

private:
    const char* m_name;
    const char* m_usage;
    std::vector<std::string> m_args;
};

} // namespace kvsim
