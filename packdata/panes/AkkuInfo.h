#pragma once
// The cursor pane's table: up to 24 rows, each a caption, a colour, a value
// and its divisor (60 marks the time, 1 a whole number), with the time base
// that turns the time into minutes and seconds.
#include "AkkuData.h"
#include "WinTypes.h"

#include <QString>

#include <array>

class CAkkuInfo
{
public:
    enum { Count = 24, CaptionLength = 19 };

    struct Entry
    {
        double divisor = 1000.0;
        bool valid = false;
        QString caption;   // at most CaptionLength characters
        COLORREF color = 0;
        double value = 0.0;
    };

    CAkkuInfo() = default;
    virtual ~CAkkuInfo() = default;

    static int GetCount() { return Count; }
    void Reset();

    Entry& operator[](int i) { return m_entries[size_t(i)]; }
    const Entry& operator[](int i) const { return m_entries[size_t(i)]; }
    // Stores a caption cut to the field's length.
    void SetCaption(int i, const QString& caption) { m_entries[size_t(i)].caption = caption.left(CaptionLength); }

    CTimebase timebase;

private:
    std::array<Entry, Count> m_entries{};
};
