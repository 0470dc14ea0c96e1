// The font and colour mixin and the diagram text items.

#include "DiagramTestHost.h"
#include "TestSupport.h"
#include "MyText.h"
#include "Strings.h"

#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct TextScriptedDialogs : FontColorDialogs
{
    bool ChooseFont(QWidget*, FontDescription& d, COLORREF& c, bool fixedOnly) override
    {
        askedFixedOnly = fixedOnly;
        d.faceName = QStringLiteral("Courier");
        d.weight = 700;
        c = fontColor;
        return true;
    }
    bool ChooseColor(QWidget*, COLORREF& c) override
    {
        c = color;
        return true;
    }
    COLORREF fontColor = 0;
    COLORREF color = 0;
    bool askedFixedOnly = false;
};

struct TextDialogScope
{
    explicit TextDialogScope(FontColorDialogs* d) : previous(SetFontColorDialogService(d)) {}
    ~TextDialogScope() { SetFontColorDialogService(previous); }
    FontColorDialogs* previous;
};

// A text item over `text` in a rectangle from (10, 10), `width` wide and
// `lines` lines high, drawn into a white picture.
QImage DrawnText(CDiagramHost& host, const char* text, int width, int lines)
{
    char buffer[126] = {};
    std::strcpy(buffer, text);
    CMyText item(&host);
    item.SetText(buffer, 125);
    item.SetRect({10, 10, 10 + width, 10 + lines * item.GetTextHeight()});
    QImage image = WhiteImage(400, 80);
    QPainter p(&image);
    item.Draw(p);
    p.end();
    return image;
}

} // namespace

TEST(FontColor, FontsResetTheColourAndDialogsFollowTheirRules)
{
    CMyFontColor f(nullptr, QStringLiteral("Arial"), -11, 0, 0, 0, 400);
    f.SetColor(0x00FF00);
    f.SetBold(true);
    EXPECT_TRUE(f.IsBold());
    EXPECT_EQ(f.GetColor(), 0u);   // re-creating the font resets the colour
    EXPECT_GT(f.GetTextHeight(), 0);

    TextScriptedDialogs dialogs;
    TextDialogScope scope(&dialogs);
    f.SetColor(0x0000FF);
    f.SetFixedPitchOnly(1);
    EXPECT_TRUE(f.ChooseFont());
    EXPECT_TRUE(dialogs.askedFixedOnly);
    EXPECT_EQ(f.GetColor(), 0x0000FFu);   // black from the font dialog keeps the colour
    EXPECT_EQ(f.GetFontDescription().faceName, "Courier");
    dialogs.fontColor = 0x00AA00;
    EXPECT_TRUE(f.ChooseFont());
    EXPECT_EQ(f.GetColor(), 0x00AA00u);
    dialogs.color = 0;
    EXPECT_TRUE(f.ChooseColor());
    EXPECT_EQ(f.GetColor(), 0u);   // black from the colour dialog is black

    // Without installed dialogs every dialog counts as cancelled.
    SetFontColorDialogService(nullptr);
    EXPECT_FALSE(f.ChooseColor());
    SetFontColorDialogService(&dialogs);
}

// Every text and axis of every pack window asks for a font: the same font
// is one shared font, not a copy per item.
TEST(FontColor, TheSameFontIsSharedNotCopied)
{
    FontDescription d;
    d.faceName = QStringLiteral("Arial");
    d.height = -11;
    d.weight = 700;
    const QFont first = CMyFontColor::MakeFont(d);
    constexpr int count = 400;
    std::vector<QFont> fonts;
    fonts.reserve(count);
    const std::size_t before = kvtest::HeapBytesInUse();
    for (int i = 0; i < count; ++i)
        fonts.push_back(CMyFontColor::MakeFont(d));
    EXPECT_LT(double(kvtest::HeapBytesInUse() - before) / count, 8.0) << "bytes kept per font";
    EXPECT_EQ(fonts.back(), first);
    EXPECT_TRUE(fonts.back().bold());
    EXPECT_EQ(fonts.back().pixelSize(), 11);
    // A font changed after it was made is the caller's own.
    fonts.back().setItalic(true);
    EXPECT_FALSE(CMyFontColor::MakeFont(d).italic());
}

TEST(TextItems, EditingCutsToTheMaximumLength)
{
    TestHost host;
    CMyText text(&host);
    char buffer[126] = "Pack 1";
    text.SetText(buffer, 125);
    EXPECT_EQ(text.GetText(), "Pack 1");
    const QString longText(200, QChar('x'));
    host.textAnswer = &longText;
    EXPECT_TRUE(text.EditText());
    EXPECT_EQ(std::strlen(buffer), 125u);
    EXPECT_EQ(text.GetText(), QString(125, QChar('x')));
    ASSERT_FALSE(host.rects.empty());

    const QString degree = QStringLiteral("20 °C");
    host.textAnswer = &degree;
    EXPECT_TRUE(text.EditText());
    EXPECT_EQ(static_cast<unsigned char>(buffer[3]), 0xB0);   // one byte per character
    host.textAnswer = nullptr;
    EXPECT_FALSE(text.EditText());   // cancelled: unchanged
    EXPECT_EQ(text.GetText(), degree);
}

TEST(TextItems, HiddenItemsTakeNoClicksAndMenusOfferFrameOnlyWhenAsked)
{
    TestHost host;
    CMyText label(&host);
    label.SetRect({10, 10, 60, 30});
    EXPECT_TRUE(label.OnLButtonDown(QPoint(20, 20)));
    EXPECT_TRUE(label.IsPressed());
    EXPECT_TRUE(label.OnLButtonUp(QPoint(20, 20)));
    EXPECT_FALSE(label.IsPressed());
    EXPECT_FALSE(label.OnLButtonDown(QPoint(70, 20)));
    EXPECT_TRUE(label.OnMouseMove(QPoint(20, 20)));
    EXPECT_EQ(host.caption, "Top-/Bottomtext");
    EXPECT_EQ(host.cursor, Qt::IBeamCursor);

    label.SetVisible(false);
    EXPECT_FALSE(label.OnLButtonDown(QPoint(20, 20)));
    EXPECT_FALSE(label.OnRButtonUp(QPoint(20, 20)));
    QImage image = WhiteImage(100, 50);
    const QImage before = image.copy();
    {
        QPainter p(&image);
        label.Draw(p);
    }
    EXPECT_EQ(image, before);

    label.SetVisible(true);
    EXPECT_EQ(label.BuildMenu().size(), 3u);
    label.OfferFrame(true);
    label.SetFrame(true);
    const MenuModel menu = label.BuildMenu();
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[3].id, ID_TEXT_FRAME);
    EXPECT_TRUE(menu[3].checked);
    host.menuAnswer = ID_TEXT_FONT;
    EXPECT_TRUE(label.OnRButtonUp(QPoint(20, 20)));
    ASSERT_EQ(host.routed.size(), 1u);
    EXPECT_EQ(host.routed[0], ID_TEXT_FONT);
}

TEST(TextItems, FrameIsDrawnInTheTextColour)
{
    TestHost host;
    CMyText label(&host);
    label.SetRect({10, 10, 60, 30});
    label.SetFrame(true);
    label.SetColor(0x0000FF);
    QImage image = WhiteImage(100, 50);
    {
        QPainter p(&image);
        label.Draw(p);
    }
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(59, 29), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(60, 30), qRgb(255, 255, 255));
}

TEST(TextItems, ResourceTextShowsTheString)
{
    static const kv::StringEntry entries[] = {{1232, "Cell Colors", "Zellfarben"}};
    kv::RegisterStringTable(entries);
    CMyText text;
    text.SetTextResource(1232);
    EXPECT_EQ(text.GetText(), "Cell Colors");
}

// A header text of several lines (CR LF from the pack information, LF from
// the text dialog, CR alone) draws one line for each, not the lines joined
// with blanks ("Lipo test Zweite Zeile"); the item is as high as its lines.
// The text dialog gets the lines as an edit shows them and they are stored
// back with CR LF.
TEST(TextItems, ATextOfSeveralLinesDrawsOneLineEach)
{
    TestHost host;
    auto drawn = [&host](const char* text, int lines) { return DrawnText(host, text, 280, lines); };
    CMyText probe(&host);
    const int line = probe.GetTextHeight();
    const QImage first = drawn("Lipo test", 1);
    const QImage second = drawn("Zweite Zeile", 1);
    for (const char* text : {"Lipo test\r\nZweite Zeile", "Lipo test\nZweite Zeile", "Lipo test\rZweite Zeile"}) {
        SCOPED_TRACE(text);
        const QImage both = drawn(text, 2);
        EXPECT_EQ(both.copy(0, 10, 400, line), first.copy(0, 10, 400, line));
        EXPECT_EQ(both.copy(0, 10 + line, 400, line), second.copy(0, 10, 400, line));
        // In a rectangle one line high, the first line alone.
        EXPECT_EQ(drawn(text, 1), first);
    }
    char buffer[126] = "Lipo test\r\nZweite Zeile";
    CMyText item(&host);
    item.SetText(buffer, 125);
    const QFontMetrics metrics(*item.GetFont());
    EXPECT_EQ(item.GetTextExtent(), QSize(metrics.horizontalAdvance(QStringLiteral("Zweite Zeile")), 2 * line));

    char edited[126] = "Lipo\r\n4S";
    CMyText editedItem(&host);
    editedItem.SetText(edited, 125);
    const QString typed = QStringLiteral("Lipo\n5S");
    host.textAnswer = &typed;
    EXPECT_TRUE(editedItem.EditText());
    EXPECT_EQ(host.textShown, QStringLiteral("Lipo\n4S"));
    EXPECT_STREQ(edited, "Lipo\r\n5S");
}

// A line wider than its item shows the words that fit and leaves out the
// rest, instead of a value cut at the window's edge ("Uavg[V]:8.35" for
// 8.350); in an item of no height nothing is drawn.
TEST(TextItems, AWordThatWouldBeCutIsLeftOut)
{
    TestHost host;
    const char* status = "t[min]:61:05.50  C[mAh]:1200  E[Wh]:13.20 Uavg[V]:8.350";
    const char* fitting = "t[min]:61:05.50  C[mAh]:1200  E[Wh]:13.20";
    auto drawn = [&host](const char* text, int width, int lines = 1) { return DrawnText(host, text, width, lines); };
    CMyText probe(&host);
    const QFontMetrics metrics(*probe.GetFont());
    const int full = metrics.horizontalAdvance(QString::fromLatin1(status));
    const int part = metrics.horizontalAdvance(QString::fromLatin1(fitting));
    ASSERT_LT(part + 10, full);
    for (int width : {part, part + 5, full - 1}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(drawn(status, width), drawn(fitting, width));
    }
    EXPECT_NE(drawn(status, full), drawn(fitting, full)) << "the whole text where it fits";
    EXPECT_EQ(drawn(status, full, 0), WhiteImage(400, 80));
}
