#include "FieldScan.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace fieldscan {

namespace {

// Character classes of the scanner, one table lookup instead of a chain of comparisons.
enum : unsigned char { kBlankClass = 1, kDigitClass = 2, kSizeLetterClass = 4 };

constexpr std::array<unsigned char, 256> MakeClasses()
{
    std::array<unsigned char, 256> t{};
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        t[static_cast<unsigned char>(c)] |= kBlankClass;
    for (int c = '0'; c <= '9'; ++c)
        t[static_cast<std::size_t>(c)] |= kDigitClass;
    // Size letters: every integer field is 32 bits, every float a double.
    for (const char c : {'h', 'l', 'L', 'I', 'F', 'N', 'w', 'j', 'z', 't', 'q'})
        t[static_cast<unsigned char>(c)] |= kSizeLetterClass;
    return t;
}
constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

inline bool IsBlank(int c)
{
    return static_cast<unsigned>(c) < 256u && (kClasses[static_cast<std::size_t>(c)] & kBlankClass) != 0;
}

inline bool IsDecimalDigit(int c)
{
    return static_cast<unsigned>(c - '0') < 10u;
}

bool IsDigitIn(int c, int base)
{
    if (c >= '0' && c <= '9')
        return c - '0' < base;
    if (base == 16)
        return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    return false;
}

int DigitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// A sign and a magnitude read from the text, bounded to the 32-bit range.
inline int32_t SignedToInt32(bool negative, unsigned long long magnitude)
{
    return ClampToInt32(negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude));
}

// Reading position over the text with the width limit of the current conversion.
class Cursor
{
public:
    explicit Cursor(std::string_view text)
    {
        // The text ends at an embedded NUL as a C string would.
        const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
        m_begin = m_pos = reinterpret_cast<const unsigned char*>(text.data());
        m_end = nul ? static_cast<const unsigned char*>(nul) : m_begin + text.size();
    }

    int Peek() const { return m_pos < m_end ? *m_pos : -1; }
    int PeekAt(std::size_t ahead) const { return ahead < static_cast<std::size_t>(m_end - m_pos) ? m_pos[ahead] : -1; }
    void Advance() { ++m_pos; }
    bool AtEnd() const { return m_pos >= m_end; }
    std::size_t Pos() const { return static_cast<std::size_t>(m_pos - m_begin); }
    void SkipBlanks()
    {
        while (m_pos < m_end && IsBlank(*m_pos))
            ++m_pos;
    }

    // Direct access for the number shortcuts: where the field may run to (width
    // characters on, or the end of the text) and moving on past what was read.
    const unsigned char* Here() const { return m_pos; }
    const unsigned char* End() const { return m_end; }
    const unsigned char* Limit(std::size_t width) const
    {
        return width < static_cast<std::size_t>(m_end - m_pos) ? m_pos + width : m_end;
    }
    void MoveTo(const unsigned char* p) { m_pos = p; }

private:
    const unsigned char* m_begin;
    const unsigned char* m_pos;
    const unsigned char* m_end;
};

constexpr std::size_t kNoWidth = std::numeric_limits<std::size_t>::max();
constexpr unsigned long long kIntegerCap = 1ULL << 40; // far beyond any 32-bit field

// Reads an integer of the given base (0: decimal, octal or hex by prefix as %i).
// Returns false when no digit was read.
bool ReadInteger(Cursor& in, std::size_t width, int base, bool& negative, unsigned long long& magnitude)
{
    negative = false;
    magnitude = 0;
    std::size_t used = 0;
    if (used < width && (in.Peek() == '+' || in.Peek() == '-')) {
        negative = in.Peek() == '-';
        in.Advance();
        ++used;
    }
    bool anyDigit = false;
    if ((base == 16 || base == 0) && used < width && in.Peek() == '0') {
        in.Advance();
        ++used;
        anyDigit = true;
        if (used < width && (in.Peek() == 'x' || in.Peek() == 'X')) {
            in.Advance();
            ++used;
            base = 16;
        } else if (base == 0) {
            base = 8;
        }
    }
    if (base == 0)
        base = 10;
    while (used < width && IsDigitIn(in.Peek(), base)) {
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(DigitValue(in.Peek()));
        if (magnitude > kIntegerCap)
            magnitude = kIntegerCap;
        in.Advance();
        ++used;
        anyDigit = true;
    }
    return anyDigit;
}

// The decimal digits at p, up to end, into value (saturating at the integer cap);
// returns the position after them. Eight characters at a time where the text allows.
inline const unsigned char* ReadDigits(const unsigned char* p, const unsigned char* end, unsigned long long& value)
{
    const unsigned char* const first = p;
    unsigned long long m = 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const uint64_t x = word ^ 0x3030303030303030ULL; // a digit byte becomes 0 to 9
            // Marks each byte that is no digit (a carry out of such a byte may mark the
            // ones behind it too, which does not move the first mark).
            const uint64_t high = 0xF0F0F0F0F0F0F0F0ULL;
            const uint64_t nonDigit = (x & high) | ((x + 0x0606060606060606ULL) & high);
            const int n = nonDigit ? std::countr_zero(nonDigit) / 8 : 8;
            if (n == 0) {
                value = 0;
                return p;
            }
            // The n digits as the low end of an eight-digit number with leading zeros.
            uint64_t v = x << (8 * (8 - n));
            v = v * 10 + (v >> 8);
            v = (((v & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
                 (((v >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
                32;
            m = static_cast<uint32_t>(v);
            p += n;
            if (n < 8) {
                value = m;
                return p;
            }
        }
    }
    // Twelve digits stay below the cap, so only longer numbers need the check.
    const unsigned char* const uncapped = end - first > 12 ? first + 12 : end;
    while (p < uncapped && IsDecimalDigit(*p)) {
        m = m * 10 + static_cast<unsigned>(*p - '0');
        ++p;
    }
    while (p < end && IsDecimalDigit(*p)) {
        m = m * 10 + static_cast<unsigned>(*p - '0');
        if (m > kIntegerCap)
            m = kIntegerCap;
        ++p;
    }
    value = m;
    return p;
}

// ReadInteger for base 10, the bulk of every device line, on the raw characters.
inline bool ReadDecimal(Cursor& in, std::size_t width, bool& negative, unsigned long long& magnitude)
{
    const unsigned char* p = in.Here();
    const unsigned char* const end = in.Limit(width);
    negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const unsigned char* const digits = p;
    p = ReadDigits(p, end, magnitude);
    in.MoveTo(p);
    return p != digits;
}

// Reads the number text (without its sign) into a double, as strtod in the C locale
// would, but only finite values: overflow is no number, underflow reads as zero. The
// callers hand over digits, a point and an exponent only, so "nan" and "inf" never
// get here and from_chars reports every value beyond the range as out of range.
bool ConvertDouble(const char* text, std::size_t len, double& v)
{
    const auto res = std::from_chars(text, text + len, v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        const char* e = text;
        while (e < text + len && *e != 'e' && *e != 'E')
            ++e;
        if (!(e + 1 < text + len && e[1] == '-'))
            return false;
        v = 0.0;
    } else if (res.ec != std::errc()) {
        return false;
    }
    return true;
}

// Reads a finite decimal floating-point number.
bool ReadDouble(Cursor& in, std::size_t width, double& value)
{
    char buf[400];
    std::size_t len = 0;
    bool tooLong = false;
    std::size_t used = 0;
    auto take = [&](int c) {
        if (len + 1 < sizeof buf)
            buf[len++] = static_cast<char>(c);
        else
            tooLong = true;
        in.Advance();
        ++used;
    };
    bool negative = false;
    if (used < width && (in.Peek() == '+' || in.Peek() == '-')) {
        negative = in.Peek() == '-';
        in.Advance();
        ++used;
    }
    bool anyDigit = false;
    while (used < width && IsDigitIn(in.Peek(), 10)) {
        take(in.Peek());
        anyDigit = true;
    }
    if (used < width && in.Peek() == '.') {
        take('.');
        while (used < width && IsDigitIn(in.Peek(), 10)) {
            take(in.Peek());
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return false;
    if (used < width && (in.Peek() == 'e' || in.Peek() == 'E')) {
        // Only an exponent with digits belongs to the number.
        std::size_t ahead = 1;
        if (used + ahead < width && (in.PeekAt(ahead) == '+' || in.PeekAt(ahead) == '-'))
            ++ahead;
        if (used + ahead < width && IsDigitIn(in.PeekAt(ahead), 10)) {
            take('e');
            if (in.Peek() == '+' || in.Peek() == '-')
                take(in.Peek());
            while (used < width && IsDigitIn(in.Peek(), 10))
                take(in.Peek());
        }
    }
    if (tooLong)
        return false;
    double v = 0.0;
    if (!ConvertDouble(buf, len, v))
        return false;
    value = negative ? -v : v;
    return true;
}

// ReadDouble on the raw characters. A number of at most 2^53 in its digits and a
// decimal exponent within +-22 is one exact integer times or divided by one exact power
// of ten, so a single IEEE operation rounds it correctly: the same double that
// from_chars gives. Any other number goes to from_chars as before.
inline bool ReadDoubleAt(const unsigned char*& p, const unsigned char* const end, double& value)
{
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kMaxDigits = 19; // whole decimal digits that always fit 64 bits
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const unsigned char* const number = p;
    unsigned long long mantissa = 0;
    int digitCount = 0; // digits in mantissa, leading zeros not counted
    int exponent = 0;
    bool exact = true;
    bool anyDigit = false;
    const auto addDigit = [&](int d) {
        anyDigit = true;
        if (mantissa == 0 && d == 0)
            return;
        if (digitCount < kMaxDigits) {
            mantissa = mantissa * 10 + static_cast<unsigned>(d);
            ++digitCount;
        } else {
            exact = false;
        }
    };
    while (p < end && IsDecimalDigit(*p))
        addDigit(*p++ - '0');
    if (p < end && *p == '.') {
        ++p;
        while (p < end && IsDecimalDigit(*p)) {
            addDigit(*p++ - '0');
            --exponent;
        }
    }
    if (!anyDigit)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        // Only an exponent with digits belongs to the number.
        const unsigned char* q = p + 1;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        if (q < end && IsDecimalDigit(*q)) {
            const bool negativeExponent = p[1] == '-';
            int e = 0;
            for (p = q; p < end && IsDecimalDigit(*p); ++p)
                if (e < 100000)
                    e = e * 10 + (*p - '0');
            exponent += negativeExponent ? -e : e;
        }
    }
    const std::size_t len = static_cast<std::size_t>(p - number);
    if (len > 399)
        return false; // longer than any number the scanner takes
    double v = 0.0;
    if (exact && mantissa <= (1ULL << 53) && exponent >= -22 && exponent <= 22) {
        v = static_cast<double>(mantissa);
        v = exponent < 0 ? v / kPow10[-exponent] : v * kPow10[exponent];
    } else if (!ConvertDouble(reinterpret_cast<const char*>(number), len, v)) {
        return false;
    }
    value = negative ? -v : v;
    return true;
}

inline bool ReadDoubleDirect(Cursor& in, std::size_t width, double& value)
{
    const unsigned char* p = in.Here();
    const bool ok = ReadDoubleAt(p, in.Limit(width), value);
    in.MoveTo(p);
    return ok;
}

// Where the scan stands: the format and text positions and the fields assigned so far.
struct ScanState {
    const char* fp;
    const unsigned char* p;
    std::size_t next;
};

enum class RunEnd { Handover, InputFailure, Mismatch };

// An ordinary character of a run at p. Handover when it matched.
inline RunEnd MatchRunLiteral(const unsigned char*& p, const unsigned char* const te, unsigned char c)
{
    if (p == te)
        return RunEnd::InputFailure;
    if (*p != c)
        return RunEnd::Mismatch;
    ++p;
    return RunEnd::Handover;
}

// The shape of a conversion behind its '%' (at g): an optional 'l', a width, another 'l'.
// Returns where its conversion character stands (fe when the format ends first).
inline const char* RunConversionShape(const char* g, const char* const fe, std::size_t& width)
{
    width = 0; // 0: none
    if (g != fe && *g == 'l')
        ++g;
    if (g != fe && IsDecimalDigit(static_cast<unsigned char>(*g))) {
        do {
            width = width * 10 + static_cast<std::size_t>(*g - '0');
            if (width > 100000)
                width = 100000;
            ++g;
        } while (g != fe && IsDecimalDigit(static_cast<unsigned char>(*g)));
        if (g != fe && *g == 'l')
            ++g;
    }
    return g;
}

// A "%d" (integer) or "%f" field of a run: blanks skipped, read within the width into
// its destination. Handover when it was read.
template <bool Integer>
inline RunEnd ReadRunNumber(const unsigned char*& p, const unsigned char* const te, std::size_t width,
                            void* destination)
{
    while (p != te && IsBlank(*p))
        ++p;
    if (p == te)
        return RunEnd::InputFailure;
    const unsigned char* const end = width != 0 && width < static_cast<std::size_t>(te - p) ? p + width : te;
    if constexpr (Integer) {
        const bool negative = *p == '-';
        if (negative || *p == '+')
            ++p;
        const unsigned char* const digits = p;
        unsigned long long magnitude = 0;
        if (p < end)
            p = ReadDigits(p, end, magnitude);
        if (p == digits)
            return RunEnd::Mismatch;
        *static_cast<int32_t*>(destination) = SignedToInt32(negative, magnitude);
        return RunEnd::Handover;
    } else {
        return ReadDoubleAt(p, end, *static_cast<double*>(destination)) ? RunEnd::Handover : RunEnd::Mismatch;
    }
}

// Ordinary characters and "%d", "%lf" (with an optional width and 'l') or "%c" into their
// own kind of destination make up nearly every device line format: reads a run of them
// and hands anything else back to the general steps. Each field read is assigned, so the
// assigned count grows with the next destination.
RunEnd ReadRun(ScanState& state, const char* const fe, const unsigned char* const te, const ScanArg* args,
               std::size_t count)
{
    const char* fp = state.fp;
    const unsigned char* p = state.p;
    std::size_t next = state.next;
    RunEnd result = RunEnd::Handover;
    while (fp != fe) {
        const unsigned char c = static_cast<unsigned char>(*fp);
        if (c != '%') {
            if (c == '\0' || IsBlank(c))
                break;
            result = MatchRunLiteral(p, te, c);
            if (result != RunEnd::Handover)
                break;
            ++fp;
            continue;
        }
        // The shapes "%d", "%ld", "%l1d", "%2ld" and the like; others go the general way.
        std::size_t width;
        const char* const g = RunConversionShape(fp + 1, fe, width);
        if (g == fe || next >= count)
            break;
        const ScanArg& arg = args[next];
        const char conv = *g;
        if (conv == 'c' && width == 0 && arg.kind() == ScanArg::Kind::Char) {
            if (p == te) {
                result = RunEnd::InputFailure;
                break;
            }
            *static_cast<char*>(arg.ptr()) = static_cast<char>(*p++);
        } else if ((conv == 'd' && arg.kind() == ScanArg::Kind::Int32) ||
                   (conv == 'f' && arg.kind() == ScanArg::Kind::Double)) {
            result = conv == 'd' ? ReadRunNumber<true>(p, te, width, arg.ptr())
                                 : ReadRunNumber<false>(p, te, width, arg.ptr());
            if (result != RunEnd::Handover)
                break;
        } else {
            break;
        }
        fp = g + 1;
        ++next;
    }
    state.fp = fp;
    state.p = p;
    state.next = next;
    return result;
}

// The run that ReadRun reads from the start of a format, compiled once: the ordinary
// characters and the conversions it reads itself, in order, each with where it stands
// in the format (an ordinary character right behind a conversion goes with it). Reading
// a line then costs no second look at the format. Device lines are read with a handful
// of fixed formats, so a few of them are kept per thread.
struct RunOp {
    enum Kind : unsigned char { Literal, Int, Double, Char };
    Kind kind;
    unsigned char literal; // Literal: the character; else the one that follows, if any
    bool followed;         // a conversion followed by its literal
    uint16_t formatPos;    // where the step begins in the format
    uint32_t width;        // 0: none
};

struct CompiledRun {
    static constexpr std::size_t MaxFormat = 128;
    const char* ptr = nullptr;
    std::size_t size = 0;
    char text[MaxFormat];
    RunOp ops[MaxFormat];
    std::size_t opCount = 0;
    std::size_t runEnd = 0; // where the compiled run ends in the format

    // The same reading of the format as ReadRun's, done once.
    void Compile(std::string_view format)
    {
        ptr = format.data();
        size = format.size();
        std::memcpy(text, format.data(), format.size());
        opCount = 0;
        const char* const f = format.data();
        const char* const fe = f + format.size();
        const auto plain = [fe](const char* q) {
            return q != fe && *q != '%' && *q != '\0' && !IsBlank(static_cast<unsigned char>(*q));
        };
        const char* fp = f;
        while (fp != fe) {
            const unsigned char c = static_cast<unsigned char>(*fp);
            RunOp op{RunOp::Literal, c, false, static_cast<uint16_t>(fp - f), 0};
            if (c != '%') {
                if (!plain(fp))
                    break;
                ops[opCount++] = op;
                ++fp;
                continue;
            }
            std::size_t width;
            const char* const g = RunConversionShape(fp + 1, fe, width);
            if (g == fe)
                break;
            if (*g == 'c' && width == 0)
                op.kind = RunOp::Char;
            else if (*g == 'd')
                op.kind = RunOp::Int;
            else if (*g == 'f')
                op.kind = RunOp::Double;
            else
                break;
            op.width = static_cast<uint32_t>(width);
            fp = g + 1;
            if (plain(fp)) {
                op.followed = true;
                op.literal = static_cast<unsigned char>(*fp++);
            }
            ops[opCount++] = op;
        }
        runEnd = static_cast<std::size_t>(fp - f);
    }

    bool Matches(std::string_view format) const
    {
        return ptr == format.data() && size == format.size() && std::memcmp(text, format.data(), size) == 0;
    }
};

// The compiled run of a format, or null for a format too long to keep.
const CompiledRun* CompiledRunOf(std::string_view format)
{
    static thread_local CompiledRun cache[8];
    static thread_local std::size_t nextSlot = 0;
    if (format.size() > CompiledRun::MaxFormat)
        return nullptr;
    for (const CompiledRun& run : cache)
        if (run.Matches(format))
            return &run;
    CompiledRun& run = cache[nextSlot];
    nextSlot = (nextSlot + 1) % (sizeof cache / sizeof cache[0]);
    run.Compile(format);
    return &run;
}

// ReadRun from the start of the format with its compiled run: the same steps, the same
// results, the same hand-over to the general steps.
RunEnd ReadCompiledRun(const CompiledRun& run, ScanState& state, const char* const format,
                       const unsigned char* const te, const ScanArg* args, std::size_t count)
{
    const unsigned char* p = state.p;
    std::size_t next = state.next;
    RunEnd result = RunEnd::Handover;
    const RunOp* op = run.ops;
    const RunOp* const opEnd = run.ops + run.opCount;
    for (; op != opEnd; ++op) {
        if (op->kind == RunOp::Literal) {
            result = MatchRunLiteral(p, te, op->literal);
            if (result != RunEnd::Handover)
                break;
            continue;
        }
        if (next >= count)
            break;
        const ScanArg& arg = args[next];
        if (op->kind == RunOp::Int && arg.kind() == ScanArg::Kind::Int32) {
            result = ReadRunNumber<true>(p, te, op->width, arg.ptr());
            if (result != RunEnd::Handover)
                break;
        } else if (op->kind == RunOp::Char && arg.kind() == ScanArg::Kind::Char) {
            if (p == te) {
                result = RunEnd::InputFailure;
                break;
            }
            *static_cast<char*>(arg.ptr()) = static_cast<char>(*p++);
        } else if (op->kind == RunOp::Double && arg.kind() == ScanArg::Kind::Double) {
            result = ReadRunNumber<false>(p, te, op->width, arg.ptr());
            if (result != RunEnd::Handover)
                break;
        } else {
            break;
        }
        ++next;
        if (op->followed) {
            result = MatchRunLiteral(p, te, op->literal);
            if (result != RunEnd::Handover)
                break;
        }
    }
    state.fp = format + (op != opEnd ? op->formatPos : run.runEnd);
    state.p = p;
    state.next = next;
    return result;
}

// Into an Int32 or UInt32 destination; the caller has checked the kind.
void StoreInteger(const ScanArg& arg, bool negative, unsigned long long magnitude)
{
    if (arg.kind() == ScanArg::Kind::Int32) {
        *static_cast<int32_t*>(arg.ptr()) = SignedToInt32(negative, magnitude);
    } else if (arg.kind() == ScanArg::Kind::UInt32) {
        const unsigned long long m =
            magnitude > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : magnitude;
        uint32_t v = static_cast<uint32_t>(m);
        if (negative)
            v = static_cast<uint32_t>(0u - v); // C's unsigned negation, as the runtime does
        *static_cast<uint32_t*>(arg.ptr()) = v;
    }
}

// Direct: decimal integers and floating-point numbers take the shortcuts above. The
// scan without them stays as the measure the shortcuts are tested against.
template <bool Direct>
int Scan(std::string_view text, std::string_view format, const ScanArg* args, std::size_t count)
{
    Cursor in(text);
    int assigned = 0;
    bool converted = false;
    std::size_t next = 0;
    const auto inputFailure = [&]() { return converted ? assigned : -1; };

    std::size_t f = 0;
    while (f < format.size() && format[f] != '\0') {
        if constexpr (Direct) {
            ScanState state{format.data() + f, in.Here(), next};
            const CompiledRun* run = f == 0 ? CompiledRunOf(format) : nullptr;
            const RunEnd end = run ? ReadCompiledRun(*run, state, format.data(), in.End(), args, count)
                                   : ReadRun(state, format.data() + format.size(), in.End(), args, count);
            if (state.next != next) {
                assigned += static_cast<int>(state.next - next);
                next = state.next;
                converted = true;
            }
            if (end == RunEnd::InputFailure)
                return inputFailure();
            if (end == RunEnd::Mismatch)
                return assigned;
            in.MoveTo(state.p);
            f = static_cast<std::size_t>(state.fp - format.data());
            if (f >= format.size() || format[f] == '\0')
                break;
        }
        const int fc = static_cast<unsigned char>(format[f]);
        if (IsBlank(fc)) {
            while (f < format.size() && IsBlank(static_cast<unsigned char>(format[f])))
                ++f;
            in.SkipBlanks();
            continue;
        }
        if (fc != '%' || (f + 1 < format.size() && format[f + 1] == '%')) {
            if (fc == '%') {
                ++f; // "%%" matches one '%' after blanks
                in.SkipBlanks();
            }
            if (in.AtEnd())
                return inputFailure();
            if (in.Peek() != static_cast<unsigned char>(format[f]))
                return assigned;
            in.Advance();
            ++f;
            continue;
        }

        // A conversion: width, '*' and size letters in any order, then the letter.
        ++f;
        bool suppress = false;
        std::size_t width = 0;
        bool widthSet = false;
        int conv = 0;
        while (f < format.size()) {
            const int c = static_cast<unsigned char>(format[f++]);
            const unsigned char cls = kClasses[static_cast<std::size_t>(c)];
            if (cls & kDigitClass) {
                widthSet = true;
                width = width * 10 + static_cast<std::size_t>(c - '0');
                if (width > 100000)
                    width = 100000;
            } else if (c == '*') {
                suppress = true;
            } else if (!(cls & kSizeLetterClass)) {
                conv = c;
                break;
            }
        }
        if (!widthSet || width == 0)
            width = kNoWidth;

        const ScanArg* dest = nullptr;
        if (!suppress && conv != 0) {
            if (next >= count)
                return assigned;
            dest = &args[next];
        }

        switch (conv) {
        case 'c': {
            const std::size_t n = width == kNoWidth ? 1 : width;
            if (in.AtEnd())
                return inputFailure();
            if (dest && (n == 1 ? dest->kind() != ScanArg::Kind::Char && dest->kind() != ScanArg::Kind::Text
                                : dest->kind() != ScanArg::Kind::Text))
                return assigned;
            char* out = dest ? static_cast<char*>(dest->ptr()) : nullptr;
            const std::size_t cap = !dest ? 0 : (dest->kind() == ScanArg::Kind::Char ? 1 : dest->capacity());
            std::size_t got = 0;
            while (got < n && !in.AtEnd()) {
                if (out && got < cap)
                    out[got] = static_cast<char>(in.Peek());
                in.Advance();
                ++got;
            }
            if (got < n)
                return inputFailure();
            break;
        }
        case 's': {
            in.SkipBlanks();
            if (in.AtEnd())
                return inputFailure();
            if (dest && dest->kind() != ScanArg::Kind::Text)
                return assigned;
            char* out = dest ? static_cast<char*>(dest->ptr()) : nullptr;
            const std::size_t cap = dest ? dest->capacity() : 0;
            if (out && cap == 0)
                return assigned;
            std::size_t got = 0, stored = 0;
            while (got < width && !in.AtEnd() && !IsBlank(in.Peek())) {
                if (out && stored + 1 < cap)
                    out[stored++] = static_cast<char>(in.Peek());
                in.Advance();
                ++got;
            }
            if (out)
                out[stored] = '\0';
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            in.SkipBlanks();
            if (in.AtEnd())
                return inputFailure();
            if (dest && dest->kind() != ScanArg::Kind::Int32 && dest->kind() != ScanArg::Kind::UInt32)
                return assigned;
            bool negative = false;
            unsigned long long magnitude = 0;
            if (Direct && (conv == 'd' || conv == 'u')) {
                if (!ReadDecimal(in, width, negative, magnitude))
                    return assigned;
            } else {
                const int base = conv == 'i' ? 0 : (conv == 'x' || conv == 'X') ? 16 : conv == 'o' ? 8 : 10;
                if (!ReadInteger(in, width, base, negative, magnitude))
                    return assigned;
            }
            if (dest)
                StoreInteger(*dest, negative, magnitude);
            break;
        }
        case 'f':
        case 'e':
        case 'g':
        case 'E':
        case 'G':
        case 'a':
        case 'A': {
            in.SkipBlanks();
            if (in.AtEnd())
                return inputFailure();
            if (dest && dest->kind() != ScanArg::Kind::Double)
                return assigned;
            double v = 0.0;
            if (!(Direct ? ReadDoubleDirect(in, width, v) : ReadDouble(in, width, v)))
                return assigned;
            if (dest)
                *static_cast<double*>(dest->ptr()) = v;
            break;
        }
        case 'n': {
            if (dest) {
                if (dest->kind() != ScanArg::Kind::Int32)
                    return assigned;
                *static_cast<int32_t*>(dest->ptr()) = ClampToInt32(static_cast<long long>(in.Pos()));
                ++next;
            }
            continue; // not a field
        }
        default:
            return assigned; // unknown or unsupported conversion
        }
        converted = true;
        if (dest) {
            ++assigned;
            ++next;
        }
    }
    return assigned;
}

} // namespace

int ScanFieldsV(std::string_view text, std::string_view format, const ScanArg* args, std::size_t count)
{
    return Scan<true>(text, format, args, count);
}

int ScanFieldsGeneralV(std::string_view text, std::string_view format, const ScanArg* args, std::size_t count)
{
    return Scan<false>(text, format, args, count);
}

// ---------------------------------------------------------------------------------------

long long FormatArg::asSigned() const
{
    switch (m_kind) {
    case Kind::Signed:
        return m_int;
    case Kind::Unsigned:
        return static_cast<long long>(m_uint);
    case Kind::Double:
        return std::isfinite(m_double) ? static_cast<long long>(TruncToInt32(m_double)) : 0;
    case Kind::Text:
        break;
    }
    return 0;
}

unsigned long long FormatArg::asUnsigned() const
{
    if (m_kind == Kind::Signed)
        return m_int < 0 ? static_cast<uint32_t>(m_int) : static_cast<unsigned long long>(m_int);
    if (m_kind == Kind::Unsigned)
        return m_uint;
    return static_cast<unsigned long long>(asSigned());
}

double FormatArg::asDouble() const
{
    switch (m_kind) {
    case Kind::Signed:
        return static_cast<double>(m_int);
    case Kind::Unsigned:
        return static_cast<double>(m_uint);
    case Kind::Double:
        return m_double;
    case Kind::Text:
        break;
    }
    return 0.0;
}

namespace {

class Sink
{
public:
    virtual ~Sink() = default;
    virtual void Put(char c) = 0;
    void Put(std::string_view s)
    {
        for (char c : s)
            Put(c);
    }
    void Fill(char c, int n)
    {
        for (int i = 0; i < n; ++i)
            Put(c);
    }
};

class BufferSink final : public Sink
{
public:
    BufferSink(char* dest, std::size_t cap) : m_dest(dest), m_cap(cap) {}
    void Put(char c) override
    {
        if (m_dest && m_len + 1 < m_cap)
            m_dest[m_len++] = c;
    }
    using Sink::Put;
    int Finish()
    {
        if (m_dest && m_cap > 0)
            m_dest[m_len] = '\0';
        return static_cast<int>(m_len);
    }

private:
    char* m_dest;
    std::size_t m_cap;
    std::size_t m_len = 0;
};

class StringSink final : public Sink
{
public:
    explicit StringSink(std::string& out) : m_out(out) {}
    void Put(char c) override { m_out.push_back(c); }
    using Sink::Put;

private:
    std::string& m_out;
};

struct Directive {
    bool left = false, zero = false, plus = false, space = false;
    int width = 0;
    int precision = -1;
};

// Writes sign + body padded to the directive's field width.
void Emit(Sink& out, const Directive& s, std::string_view sign, std::string_view body, bool numeric)
{
    const int len = static_cast<int>(sign.size() + body.size());
    const int pad = s.width > len ? s.width - len : 0;
    if (s.left) {
        out.Put(sign);
        out.Put(body);
        out.Fill(' ', pad);
    } else if (s.zero && numeric) {
        out.Put(sign);
        out.Fill('0', pad);
        out.Put(body);
    } else {
        out.Fill(' ', pad);
        out.Put(sign);
        out.Put(body);
    }
}

void FormatInteger(Sink& out, const Directive& s, int conv, const FormatArg& arg)
{
    char digits[80];
    std::string_view sign;
    unsigned long long mag = 0;
    if (conv == 'd' || conv == 'i') {
        const long long v = arg.asSigned();
        mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        sign = v < 0 ? "-" : s.plus ? "+" : s.space ? " " : "";
    } else {
        mag = arg.asUnsigned();
    }
    const int base = (conv == 'x' || conv == 'X') ? 16 : conv == 'o' ? 8 : 10;
    auto res = std::to_chars(digits, digits + sizeof digits, mag, base);
    std::string_view body(digits, static_cast<std::size_t>(res.ptr - digits));
    if (conv == 'X')
        for (char* p = digits; p < res.ptr; ++p)
            if (*p >= 'a' && *p <= 'f')
                *p = static_cast<char>(*p - 'a' + 'A');
    std::string padded;
    if (s.precision >= 0) {
        if (s.precision == 0 && mag == 0)
            body = {};
        if (static_cast<int>(body.size()) < s.precision) {
            padded.assign(static_cast<std::size_t>(s.precision) - body.size(), '0');
            padded.append(body);
            body = padded;
        }
    }
    Directive t = s;
    if (s.precision >= 0)
        t.zero = false;
    Emit(out, t, sign, body, true);
}

void FormatFloat(Sink& out, const Directive& s, int conv, const FormatArg& arg)
{
    const double v = arg.asDouble();
    char buf[400];
    const bool neg = std::signbit(v) && !std::isnan(v);
    const double a = std::fabs(v);
    std::string_view sign = neg ? "-" : s.plus ? "+" : s.space ? " " : "";
    if (!std::isfinite(a)) {
        Emit(out, s, sign, std::isnan(a) ? "nan" : "inf", false);
        return;
    }
    int precision = s.precision < 0 ? 6 : s.precision;
    if (precision > 100)
        precision = 100;
    std::to_chars_result res{};
    const int lower = conv | 0x20;
    if (lower == 'f') {
        res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, precision);
    } else if (lower == 'e') {
        res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision);
    } else {
        res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::general, precision == 0 ? 1 : precision);
    }
    if (res.ec != std::errc()) {
        Emit(out, s, sign, "0", true);
        return;
    }
    if (conv == 'E' || conv == 'G')
        for (char* p = buf; p < res.ptr; ++p)
            if (*p == 'e')
                *p = 'E';
    Emit(out, s, sign, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), true);
}

void FormatAll(Sink& out, std::string_view format, const FormatArg* args, std::size_t count)
{
    std::size_t next = 0;
    std::size_t f = 0;
    while (f < format.size() && format[f] != '\0') {
        const char c = format[f++];
        if (c != '%') {
            out.Put(c);
            continue;
        }
        if (f < format.size() && format[f] == '%') {
            out.Put('%');
            ++f;
            continue;
        }
        Directive s;
        for (; f < format.size(); ++f) {
            const char fl = format[f];
            if (fl == '-')
                s.left = true;
            else if (fl == '0')
                s.zero = true;
            else if (fl == '+')
                s.plus = true;
            else if (fl == ' ')
                s.space = true;
            else if (fl != '#')
                break;
        }
        while (f < format.size() && format[f] >= '0' && format[f] <= '9') {
            s.width = s.width * 10 + (format[f++] - '0');
            if (s.width > 1000)
                s.width = 1000;
        }
        if (f < format.size() && format[f] == '.') {
            ++f;
            s.precision = 0;
            while (f < format.size() && format[f] >= '0' && format[f] <= '9') {
                s.precision = s.precision * 10 + (format[f++] - '0');
                if (s.precision > 1000)
                    s.precision = 1000;
            }
        }
        while (f < format.size() && std::strchr("hlLIjzt", format[f]) != nullptr)
            ++f;
        if (f >= format.size())
            break;
        const char conv = format[f++];
        if (next >= count)
            break; // too few arguments: stop rather than invent values
        const FormatArg& arg = args[next++];
        switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            FormatInteger(out, s, conv, arg);
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            FormatFloat(out, s, conv, arg);
            break;
        case 'c': {
            const char ch = static_cast<char>(arg.asSigned());
            Emit(out, s, {}, std::string_view(&ch, 1), false);
            break;
        }
        case 's': {
            std::string_view t = arg.kind() == FormatArg::Kind::Text ? arg.asText() : std::string_view();
            if (s.precision >= 0 && t.size() > static_cast<std::size_t>(s.precision))
                t = t.substr(0, static_cast<std::size_t>(s.precision));
            Emit(out, s, {}, t, false);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

int FormatFieldsV(char* dest, std::size_t capacity, std::string_view format, const FormatArg* args,
                  std::size_t count)
{
    BufferSink sink(dest, capacity);
    FormatAll(sink, format, args, count);
    return sink.Finish();
}

std::string FormatStringV(std::string_view format, const FormatArg* args, std::size_t count)
{
    std::string out;
    StringSink sink(out);
    FormatAll(sink, format, args, count);
    return out;
}

int32_t TruncToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t RoundHalfUpToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    const double fl = std::floor(v);
    return TruncToInt32(v - fl < 0.5 ? fl : std::ceil(v));
}

std::string_view TextOf(const char* text, int length)
{
    if (!text || length <= 0)
        return {};
    const void* nul = std::memchr(text, '\0', static_cast<std::size_t>(length));
    return std::string_view(text, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text)
                                      : static_cast<std::size_t>(length));
}

} // namespace fieldscan
