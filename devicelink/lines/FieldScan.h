#pragma once
// Field scanner and formatter for device lines.
//
// The devices and their firmware were written against the Windows C runtime, so the
// line formats are described as scanf/printf format strings with that runtime's rules.
// This unit reproduces exactly those rules on any platform, with the C numeric format
// regardless of the process locale (Qt sets LC_NUMERIC from the environment, so the
// C library's own scanf/strtod/printf cannot be trusted here).
//
// Scanning rules (ScanFields):
//  - The result is the number of fields assigned; -1 when the text ended before the
//    first conversion completed (an empty or all-blank text, say). Scanning stops at
//    the first mismatch; fields assigned up to there keep their values, the others
//    stay untouched.
//  - A blank in the format matches any amount of white space in the text, also none.
//    Any other ordinary character must match the text's character exactly.
//  - Width digits, '*' and the size letters (h, l, L, I, ...) may stand in any order
//    after '%' ("%l1d" is a long of at most one digit), as the Windows runtime allows.
//    A leading zero in the width ("%02X") is just part of the width.
//  - %d %i %u %x %X %o: optional sign and digits (%x also an optional 0x); the width
//    counts the sign. %d, %ld, %i and %x store into int32_t (a Windows long is 32 bits),
//    %u and %x also into uint32_t. The value is bounded to the destination's range:
//    a device line can never wrap a 32-bit field.
//  - %f %e %g (with or without 'l'): a decimal number with optional fraction and
//    exponent, read in the C numeric format into a double. Only finite values are read:
//    "nan", "inf" and numbers beyond the double range are a mismatch, so no device line
//    produces a non-finite value. An 'e' that is not followed by digits is not part of
//    the number.
//  - %c: the raw character (no blanks skipped), into a char; with a width n, n characters
//    into a text buffer (not terminated, as in C).
//  - %s: blanks skipped, then one word of at most the width, into a text buffer that is
//    always terminated; the word is cut to the buffer size as well, so a missing or
//    too-large width can never write past the buffer.
//  - %n stores the count of characters read so far (int32_t), not counted as a field.
//  - The text ends at its length or at a NUL character, whichever comes first.
//  - A destination of the wrong kind for its conversion stops the scan there.
//
// Formatting rules (FormatFields / FormatString): %d %i %u %x %X %o %c %s %f %e %g with the
// flags '-', '0', '+', ' ', a width and a precision; size letters are ignored; %u of a
// negative value shows its 32-bit two's complement as the Windows runtime does.
// Numbers are always written in the C numeric format.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fieldscan {

// One destination of ScanFields; built implicitly from the caller's variable.
class ScanArg
{
public:
    enum class Kind { None, Int32, UInt32, Double, Char, Text };

    ScanArg() = default;
    ScanArg(int32_t& v) : m_kind(Kind::Int32), m_ptr(&v) {}
    ScanArg(uint32_t& v) : m_kind(Kind::UInt32), m_ptr(&v) {}
    ScanArg(double& v) : m_kind(Kind::Double), m_ptr(&v) {}
    ScanArg(char& v) : m_kind(Kind::Char), m_ptr(&v) {}
    template <std::size_t N>
    ScanArg(char (&text)[N]) : m_kind(Kind::Text), m_ptr(text), m_capacity(N)
    {
    }
    ScanArg(std::span<char> text) : m_kind(Kind::Text), m_ptr(text.data()), m_capacity(text.size()) {}

    Kind kind() const { return m_kind; }
    void* ptr() const { return m_ptr; }
    std::size_t capacity() const { return m_capacity; }

private:
    Kind m_kind = Kind::None;
    void* m_ptr = nullptr;
    std::size_t m_capacity = 0;
};

int ScanFieldsV(std::string_view text, std::string_view format, const ScanArg* args, std::size_t count);
// The same scan without the shortcuts that read runs of ordinary characters, %d, %c and
// floating-point fields (and %u) on the raw characters; the shortcuts must give exactly
// its results, and the tests hold the two against each other.
int ScanFieldsGeneralV(std::string_view text, std::string_view format, const ScanArg* args, std::size_t count);

// One value of FormatFields.
class FormatArg
{
public:
    enum class Kind { Signed, Unsigned, Double, Text };

    FormatArg(char v) : m_kind(Kind::Signed), m_int(static_cast<unsigned char>(v)) {}
    FormatArg(signed char v) : m_kind(Kind::Signed), m_int(v) {}
    FormatArg(short v) : m_kind(Kind::Signed), m_int(v) {}
    FormatArg(int v) : m_kind(Kind::Signed), m_int(v) {}
    FormatArg(long v) : m_kind(Kind::Signed), m_int(v) {}
    FormatArg(long long v) : m_kind(Kind::Signed), m_int(v) {}
    FormatArg(unsigned char v) : m_kind(Kind::Unsigned), m_uint(v) {}
    FormatArg(unsigned short v) : m_kind(Kind::Unsigned), m_uint(v) {}
    FormatArg(unsigned v) : m_kind(Kind::Unsigned), m_uint(v) {}
    FormatArg(unsigned long v) : m_kind(Kind::Unsigned), m_uint(v) {}
    FormatArg(unsigned long long v) : m_kind(Kind::Unsigned), m_uint(v) {}
    FormatArg(double v) : m_kind(Kind::Double), m_double(v) {}
    FormatArg(const char* v) : m_kind(Kind::Text), m_text(v ? v : "") {}
    FormatArg(std::string_view v) : m_kind(Kind::Text), m_text(v) {}
    FormatArg(const std::string& v) : m_kind(Kind::Text), m_text(v) {}

    Kind kind() const { return m_kind; }
    long long asSigned() const;
    unsigned long long asUnsigned() const;
    double asDouble() const;
    std::string_view asText() const { return m_text; }

private:
    Kind m_kind;
    union {
        long long m_int;
        unsigned long long m_uint;
        double m_double;
    };
    std::string_view m_text;
};

// Writes at most capacity - 1 characters and a terminating zero (when capacity > 0);
// returns the length written.
int FormatFieldsV(char* dest, std::size_t capacity, std::string_view format, const FormatArg* args,
                  std::size_t count);
std::string FormatStringV(std::string_view format, const FormatArg* args, std::size_t count);

// Bounds for values taken from device lines into 32-bit fields.
// Truncates toward zero; NaN gives 0; values beyond the range give its end.
int32_t TruncToInt32(double v);
// Nearest integer with halves rounded up (floor when the fraction is below 0.5, else ceil),
// bounded like TruncToInt32.
int32_t RoundHalfUpToInt32(double v);
// Clamps a wide integer into the 32-bit range. Inline: the scanner calls it for
// every integer field of every line.
inline int32_t ClampToInt32(long long v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// A device text of the given length as the scanner sees it: it ends at the length or at
// a NUL, whichever comes first; empty for a null pointer or a length of 0 or less.
std::string_view TextOf(const char* text, int length);
// True when the text begins with the first two characters of word (the device lines
// are told apart by them).
inline bool StartsWithTwoOf(std::string_view text, const char* word)
{
    return text.size() >= 2 && text[0] == word[0] && text[1] == word[1];
}

} // namespace fieldscan

// scanf-like field scan of a device line with the rules above.
template <class... A>
int ScanFields(std::string_view text, std::string_view format, A&&... args)
{
    const fieldscan::ScanArg list[] = {fieldscan::ScanArg(args)..., fieldscan::ScanArg()};
    return fieldscan::ScanFieldsV(text, format, list, sizeof...(A));
}

// snprintf-like formatting in the C numeric format.
template <class... A>
int FormatFields(char* dest, std::size_t capacity, std::string_view format, const A&... args)
{
    if constexpr (sizeof...(A) == 0) {
        return fieldscan::FormatFieldsV(dest, capacity, format, nullptr, 0);
    } else {
        const fieldscan::FormatArg list[] = {fieldscan::FormatArg(args)...};
        return fieldscan::FormatFieldsV(dest, capacity, format, list, sizeof...(A));
    }
}

template <class... A>
std::string FormatString(std::string_view format, const A&... args)
{
    if constexpr (sizeof...(A) == 0) {
        return fieldscan::FormatStringV(format, nullptr, 0);
    } else {
        const fieldscan::FormatArg list[] = {fieldscan::FormatArg(args)...};
        return fieldscan::FormatStringV(format, list, sizeof...(A));
    }
}
