/*
 * Number text that ignores the process locale. Formatting and scanning switch the calling thread
 * to a shared C locale for one call through CLocaleScope, while the strto* wrappers pass that
 * locale to strtod_l and strtoll_l. The strict parsers trim blanks and then demand that the whole
 * remaining text is one number.
 */
#include "CNumber.h"
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace kv {
namespace {

locale_t CLocale()
{
    // Created on first use and then shared by every call and thread.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// Switches only the calling thread to the C locale for one call.
class CLocaleScope {
public:
    CLocaleScope() : previous_(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
private:
    locale_t previous_;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view t)
{
    while (!t.empty() && IsBlank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back()))
        t.remove_suffix(1);
    return t;
}

} // namespace

std::string VFormatC(const char* format, va_list args)
{
    CLocaleScope scope;
    char small[256];
    va_list copy;
    va_copy(copy, args);
    // vsnprintf consumes its va_list, so the first try works on a copy and args stays usable for a
    // second pass. For example, n = 300 does not fit the 256-byte buffer, so 301 bytes are
    // allocated to hold the terminator, which is then cut off.
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    if (std::size_t(n) < sizeof small)
        return std::string(small, std::size_t(n));
    std::string out(std::size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(std::size_t(n));
    return out;
}

std::string FormatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = VFormatC(format, args);
    va_end(args);
    return s;
}

int ScanC(const char* text, const char* format, ...)
{
    CLocaleScope scope;
    va_list args;
    va_start(args, format);
    int r = std::vsscanf(text, format, args);
    va_end(args);
    return r;
}

double StrToDoubleC(const char* text, std::size_t* used)
{
    char* end = nullptr;
    double v = strtod_l(text, &end, CLocale());
    if (used)
        *used = std::size_t(end - text);
    return v;
}

long long StrToLongC(const char* text, int base, std::size_t* used)
{
    char* end = nullptr;
    long long v = strtoll_l(text, &end, base, CLocale());
    if (used)
        *used = std::size_t(end - text);
    return v;
}

bool ParseDoubleC(std::string_view text, double& value)
{
    text = Trim(text);
    if (text.empty())
        return false;
    std::string s(text);
    std::size_t used = 0;
    // errno is cleared so that ERANGE can only come from this conversion. A used count short of
    // the size rejects trailing text: "12.5x" uses 4 of 5 characters.
    errno = 0;
    double v = StrToDoubleC(s.c_str(), &used);
    if (used != s.size() || errno == ERANGE)
        return false;
    value = v;
    return true;
}

bool ParseIntC(std::string_view text, long long& value, int base)
{
    text = Trim(text);
    // from_chars reads a '-' but no '+'; a text carries one sign at most.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    // After a '+' is removed, a following '-' is refused, so "+-5" fails here instead of being
    // read as -5 by from_chars.
    if (text.empty() || (plus && text.front() == '-'))
        return false;
    long long v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return false;
    value = v;
    return true;
}

std::string DoubleToStringC(double value)
{
    char buf[64];
    // The shortest form of any double fits well within 64 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FixedC(double value, int decimals)
{
    return FormatC("%.*f", decimals, value);
}

} // namespace kv
