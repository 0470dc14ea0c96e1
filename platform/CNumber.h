#pragma once
// Numbers in device lines, files and the profile are always written and read
// in the C numeric format ("12.345"), whatever LC_NUMERIC the process has
// (Qt sets it from the environment at start-up). These helpers never depend on
// the global locale.
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// printf-style formatting in the C locale ("%.3lf" always gives "12.345").
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* format, va_list args);

// sscanf in the C locale; returns what sscanf returns (assigned fields or EOF).
int ScanC(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

// strtod / strtol in the C locale, with the usual prefix rules (leading white
// space, optional sign). `end` (optional) receives the count of characters used;
// 0 when nothing could be converted.
double StrToDoubleC(const char* text, std::size_t* used = nullptr);
long long StrToLongC(const char* text, int base = 10, std::size_t* used = nullptr);

// Strict whole-text parsing: true only when the text (after optional leading and
// trailing blanks) is one complete number.
bool ParseDoubleC(std::string_view text, double& value);
bool ParseIntC(std::string_view text, long long& value, int base = 10);

// Shortest round-trip form of a double in C format ("0.1", "1e+20").
std::string DoubleToStringC(double value);
// Fixed number of decimals ("%.*f").
std::string FixedC(double value, int decimals);

} // namespace kv
