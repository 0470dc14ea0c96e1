#include "LegacySerFifo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using legacy::TSerFifo;

std::string Take(TSerFifo& f)
{
    char out[4097];
    return f.TakeLine(out, 4096, 0) ? std::string(out) : std::string("<none>");
}

TEST(LegacyFifo, ALineInPiecesComesOutWhenItsEndArrives)
{
    TSerFifo f('\n', '\r', 4096);
    const char* pieces[] = {"1:00012:11", "100:+1510 C", "024i\r\n"};
    EXPECT_TRUE(f.Put(pieces[0], 10));
    EXPECT_EQ(Take(f), "<none>");
    EXPECT_TRUE(f.Put(pieces[1], 11));
    EXPECT_EQ(Take(f), "<none>");
    EXPECT_TRUE(f.Put(pieces[2], 6));
    EXPECT_EQ(Take(f), "1:00012:11100:+1510 C024i\r"); // LF dropped, the end byte kept
    EXPECT_EQ(Take(f), "<none>");
    EXPECT_EQ(f.Fill(), 1); // the LF behind the CR goes with the following line
}

TEST(LegacyFifo, SkipBytesGoAndTheExtraSkipByteToo)
{
    TSerFifo f('\n', '\r', 64);
    ASSERT_TRUE(f.Put("\na\nb\r\x07" "c\r", 8));
    char out[65];
    ASSERT_TRUE(f.TakeLine(out, 64, 0));
    EXPECT_STREQ(out, "ab\r");
    ASSERT_TRUE(f.TakeLine(out, 64, '\x07'));
    EXPECT_STREQ(out, "c\r");
}

TEST(LegacyFifo, AFullRunWithoutLineEndIsDroppedSoThatReceptionGoesOn)
{
    TSerFifo f('\n', '\r', 4096);
    const std::string block(4096, 'x');
    EXPECT_FALSE(f.Put(block.data(), 4096)); // 4095 fit, one is lost
    EXPECT_EQ(f.Fill(), 4095);
    EXPECT_TRUE(f.IsHigh());
    EXPECT_EQ(Take(f), "<none>");
    EXPECT_EQ(f.Fill(), 0); // the run can never end: it is dropped
    EXPECT_EQ(f.TakeDroppedLines(), 1);
    // The rest of that line goes too, up to its end, never taken as a line of
    // its own, however it arrives; the line after it is taken in the same call.
    EXPECT_TRUE(f.Put("xx", 2));
    EXPECT_EQ(Take(f), "<none>");
    EXPECT_TRUE(f.Put("2:0\r\n2:1\r", 9));
    EXPECT_EQ(Take(f), "2:1\r");
    EXPECT_EQ(f.TakeDroppedLines(), 0) << "told once";
    // Emptied (a connection ended) while it drops, the next line is taken whole.
    EXPECT_TRUE(f.Put(block.data(), 4095));
    EXPECT_EQ(Take(f), "<none>");
    f.Clear();
    EXPECT_TRUE(f.Put("2:2\r", 4));
    EXPECT_EQ(Take(f), "2:2\r");
}

TEST(LegacyFifo, TheHighMarkHasHysteresis)
{
    TSerFifo f('\n', '\r', 4096);
    struct Step {
        int put;
        int take; // lines of 100 bytes taken
        bool high;
    } steps[] = {{2000, 0, false}, {100, 0, true}, {0, 10, true}, {0, 1, false}, {900, 0, false}};
    const std::string line = std::string(99, 'd') + "\r";
    for (const Step& s : steps) {
        for (int i = 0; i < s.put / 100; ++i)
            f.Put(line.data(), 100);
        for (int i = 0; i < s.take; ++i)
            Take(f);
        EXPECT_EQ(f.IsHigh(), s.high) << f.Fill();
    }
}

TEST(LegacyFifo, CutAtEndsTheTextAtTheFirstByte)
{
    char text[] = "ab\rcd\r";
    EXPECT_EQ(TSerFifo::CutAt(text, 6, '\r'), 3);
    EXPECT_STREQ(text, "ab");
    char none[] = "abc";
    EXPECT_EQ(TSerFifo::CutAt(none, 3, '\r'), 0);
    char late[] = "abcdef\r";
    EXPECT_EQ(TSerFifo::CutAt(late, 4, '\r'), 0);
}

} // namespace
