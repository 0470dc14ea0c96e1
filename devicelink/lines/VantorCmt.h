#pragma once
// The vantor controllers describe their configuration in comment lines ("* " + text):
// output format, time base, current scale, cell count, suppressed samples, DIL switches.
// One small parser object per item holds the last announced value; the online record
// parser copies or references them for every record.

#include <cstdint>

#include "AkkuData.h" // CTimebase, the system's sample interval

class CVantorCmtBase
{
public:
    CVantorCmtBase() = default;
    explicit CVantorCmtBase(int32_t value) : m_intValue(value) {}
    CVantorCmtBase(const CVantorCmtBase&) = default;
    CVantorCmtBase& operator=(const CVantorCmtBase&) = default;
    virtual ~CVantorCmtBase() = default;

    virtual void Reset() {}
    // Offers a comment text (behind the "* "); nonzero when this parser accepted it.
    virtual int Parse(const char* text, int length) = 0;

    int32_t GetIntValue() const { return m_intValue; }
    void SetIntValue(int32_t value) { m_intValue = value; }

protected:
    int32_t m_intValue = 0;
};

// State of the controller's DIL switches: 0 or more; -1 not announced.
class CDilSwitch : public CVantorCmtBase
{
public:
    CDilSwitch() : CVantorCmtBase(-1) {}
    void Reset() override { m_intValue = -1; }
    int Parse(const char* text, int length) override;
};

// Record format of the controller: 0 ASCII, 1 SHORT, -1 not announced.
class CVantorOutput : public CVantorCmtBase
{
public:
    enum : int32_t { None = -1, Ascii = 0, Short = 1 };
    CVantorOutput() : CVantorCmtBase(None) {}
    explicit CVantorOutput(int32_t value) : CVantorCmtBase(value) {}
    void Reset() override { m_intValue = None; }
    int Parse(const char* text, int length) override;

    bool IsAscii() const { return m_intValue == Ascii; }
    bool IsShort() const { return m_intValue == Short; }
    bool IsKnown() const { return static_cast<uint32_t>(m_intValue) <= 1u; }
};

// The controller's sample interval (seconds per sample, 0.05 to 10; 0.0 when not
// announced or out of range). It is a CTimebase, so the online records and the
// integrator can reference the parser itself.
class CTimebaseCmt : public CVantorCmtBase, public CTimebase
{
public:
    CTimebaseCmt() = default;
    explicit CTimebaseCmt(double seconds) : CTimebase(seconds) {}
    void Reset() override { CTimebase::Reset(); }
    int Parse(const char* text, int length) override;
    CTimebaseCmt& operator=(const CTimebase& tb)
    {
        SetSeconds(tb.GetSeconds());
        return *this;
    }

    // Turns a number and its unit text ("ms" divides by 1000, anything else means
    // seconds) into a sample interval; out-of-range values give 0.0.
    static double ToSeconds(double number, const char* unit);
};

// The sample interval just set on the controller ("Timebase set to ...").
class CTimebaseSet : public CTimebaseCmt
{
public:
    CTimebaseSet() = default;
    int Parse(const char* text, int length) override;
};

// 1 when the controller reported that it was set to its default settings.
class CCtrlSetToDefault : public CVantorCmtBase
{
public:
    CCtrlSetToDefault() : CVantorCmtBase(0) {}
    void Reset() override { m_intValue = 0; }
    int Parse(const char* text, int length) override;
};

// Milliamperes per bit of the SHORT current values: 1 to 65535, 0 not announced.
class CCurrentbase : public CVantorCmtBase
{
public:
    CCurrentbase() : CVantorCmtBase(0) {}
    explicit CCurrentbase(int32_t value) : CVantorCmtBase(value) {}
    void Reset() override { m_intValue = 0; }
    int Parse(const char* text, int length) override;
};

// Single cells reported: 0 (none) or 2 to 14.
class CCellcount : public CVantorCmtBase
{
public:
    CCellcount() : CVantorCmtBase(0) {}
    explicit CCellcount(int32_t value) : CVantorCmtBase(value) {}
    void Reset() override { m_intValue = 0; }
    int Parse(const char* text, int length) override;
    bool IsValid() const { return IsValidCount(m_intValue); }
    static bool IsValidCount(int32_t v) { return v == 0 || (v >= 2 && v <= 14); }
};

// Pending count of samples that the controller did not send: 1 to 99999, 0 none.
class CSuppressedLines : public CVantorCmtBase
{
public:
    CSuppressedLines() : CVantorCmtBase(0) {}
    explicit CSuppressedLines(int32_t value) : CVantorCmtBase(value) {}
    void Reset() override { m_intValue = 0; }
    int Parse(const char* text, int length) override;
    bool IsActive() const { return IsPendingCount(m_intValue); }
    static bool IsPendingCount(int32_t v) { return v >= 1 && v <= 99999; }
};

// The eight parsers in their fixed order, with the dependency resets that an
// announcement implies. The engine's comment dispatch offers a text here first and acts
// on what was recognised (closing pack 1 on a new time base, storing a set time base in
// the parameter image, arming a parameter read).
class CVantorCmtParsers
{
public:
    enum class Item {
        None,
        DilSwitch,
        Output,
        Timebase,
        TimebaseSet,
        CtrlSetToDefault,
        Currentbase,
        Cellcount,
        SuppressedLines
    };
    static constexpr int Count = 8;

    CVantorCmtParsers();
    CVantorCmtParsers(const CVantorCmtParsers&) = delete;
    CVantorCmtParsers& operator=(const CVantorCmtParsers&) = delete;

    // Offers the comment text to the parsers in order (suppressed lines only while the
    // output format is SHORT); the first that accepts decides. Applies the resets of the
    // items that depend on the recognised one.
    Item Offer(const char* text, int length);

    // Every parser of the list other than keep gets its Reset; null resets all.
    void ResetParsersExcept(const CVantorCmtBase* keep);

    CVantorCmtBase* const* List() const { return m_list; }

    CDilSwitch dilSwitch;
    CVantorOutput output;
    CTimebaseCmt timebase;
    CTimebaseSet timebaseSet;
    CCtrlSetToDefault ctrlSetToDefault;
    CCurrentbase currentbase;
    CCellcount cellcount;
    CSuppressedLines suppressedLines;

private:
    CVantorCmtBase* m_list[Count];
};
