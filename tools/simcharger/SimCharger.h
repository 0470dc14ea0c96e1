#pragma once
// A simulated charger with three outputs. It writes its lines by the device
// line rules only:
//   status     "(A<n>) Akku_<word>"                      dran, leer, ab, voll
//   header     "* <date> <time> Pack <n> <text>"         35 to 68 characters,
//              the date at column 2, the time at column 14
//   cell count "*<n>Z<count>"
//   data       "<n>:<ticks>:<mV>:<mA><sep><mode><degC><flag>" then, from
//              column 25, "<value>;" per cell (7 cells and the 12-bit
//              voltage, or 14 cells)
// A balancer sends each sample of its 14 cells as two data lines with the
// same ticks: output 1 (cells 1 to 7, padded to 73 characters) and output 2
// (cells 8 to 14). Its start-up text and a charger's answer to the
// identification request are comment lines ("* ...").
// Every line ends with CR LF.
#include <string>
#include <vector>

namespace kvsim {

struct ChargerSample
{
    int output = 1;
    int ticks = 0;
    int millivolts = 0;
    int milliamps = 0;
    char mode = 'C';
    int temperature = 25;
    bool internalSensor = true;   // flag 'i'
    std::vector<int> cells;       // 0, 7 or 14 values
    int voltage12 = 0;            // the eighth value with 7 cells
};

std::string StatusLine(int output, const char* word);
std::string HeaderLine(int output, const std::string& date, const std::string& time, const std::string& text);
std::string CellCountLine(int output, int count);
std::string DataLine(const ChargerSample& s);
// The two lines of a balancer's sample of 14 cells (`s.output` is not used).
std::string BalancerLines(const ChargerSample& s);
// What a balancer of 8 or 14 cells says when it starts.
std::string BalancerBanner(int cells);
// A first-generation charger's answer to the identification request 'S':
// its type ("7.30-6"), software version ("2.10") and display versions.
std::string ChargerIdentification(const std::string& type, const std::string& version);

// A plausible charge: `count` samples of one output with `cells` cells
// (0, 7 or 14), starting at `firstTick`.
std::vector<ChargerSample> ChargeRun(int output, int count, int cells, int firstTick = 1);

} // namespace kvsim
