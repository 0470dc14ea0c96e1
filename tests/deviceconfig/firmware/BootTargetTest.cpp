/*
 * Checks the boot-target tables through the bootloader functions: each row's instruction text in
 * both languages with its marked warning span, the title lines, the mapping from target ids to
 * rows, and the helpers that fill in and substitute text. The tests only read the tables, so they
 * share no state and need no order.
 */
#include "BootTarget.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// Each instruction text marks exactly its warning sentence, counted in
// characters of the text as stored (CR LF as two).
TEST(BootTarget, InstructionTextsMarkTheirWarning)
{
    // Several rows share this English warning and differ only in the device name put in the
    // middle.
    auto radio = [](const char* device) {
        return std::string("please do not connect the ") + device + " to the battery yet";
    };
    // row is the table row passed to InstructionText; english and german are the spans expected
    // between from and to for language 0 and 1.
    const struct
    {
        int row;
        std::string english;
        std::string german;
    } cases[] = {
        {0, radio("QarvenokXX"), "aber noch nicht an die Batterie anschließen."},
        {1, radio("Dovrinak"), "aber noch nicht an die Stromversorgung anschließen."},
        {3, radio("Ostel4+2"), "aber noch nicht an die Stromversorgung anschließen."},
        {6, radio("Pellwix"), "aber noch nicht an die Stromversorgung anschließen."},
        {7, "Do NOT connect the Zelmarkion II to the power source (car battery, power supply).",
         "Zelmarkion II nicht an die Stromversorgung anschließen."},
        {8, "but not to the power supply!", "aber noch nicht an die Stromversorgung anschließen."},
        {9, "but not to the power supply!", "aber noch nicht an die Stromversorgung anschließen."},
        {10, "Do NOT connect the Dovrinak 3 to the power source (car battery, power supply).",
         "Dovrinak 3 nicht an die Stromversorgung anschließen."},
        {11, "but not to the battery!", "aber noch nicht an den Akku anschließen."},
        {15, "but not to the battery!", "aber noch nicht an den Akku anschließen."},
    };
    for (const auto& c : cases) {
        for (int language : {0, 1}) {
            SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(language));
            // The same row and language pair serves both the span check and the line-ending checks
            // below.
            const CFirmUpdInfo& info = bootloader::InstructionText(c.row, language);
            // from and to count characters, so the stored UTF-8 is decoded before slicing; a
            // byte-based substr would drift past any umlaut. mid(from, to - from) takes the
            // half-open range from up to, but not including, to.
            const QString text = QString::fromUtf8(info.text.c_str());
            EXPECT_EQ(text.mid(info.from, info.to - info.from).toStdString(), language ? c.german : c.english);
            // Every line ends in CR LF, the title line first.
            EXPECT_TRUE(text.endsWith("\r\n"));
            // English titles start "Updateprogram", German ones "Updateprogramm"; the display rows
            // start "Display-Update" in both.
            EXPECT_TRUE(text.startsWith(language ? "Updateprogramm" : "Updateprogram") ||
                        text.startsWith("Display-Update"));
        }
    }
    // The German marks sit after an umlaut of the title: characters, not bytes.
    const CFirmUpdInfo& german = bootloader::InstructionText(0, 1);
    // The byte size is at least the character count, so this only bounds to; the span check above
    // is what shows that characters are counted.
    EXPECT_LT(german.to, static_cast<int>(german.text.size()));
}

TEST(BootTarget, TitleLinesEndWithTheirModelList)
{
    const std::string row12 = bootloader::InstructionText(12, 0).text;
    EXPECT_EQ(row12.substr(0, row12.find("\r\n")),
              "Updateprogram for Korvath vantor-m 24.60 / 24.80 / 24.120 / 32.80 / 32.120 / 40.80 / 40.120.");
    const std::string row15 = bootloader::InstructionText(15, 1).text;
    EXPECT_EQ(row15.substr(0, row15.find("\r\n")), "Updateprogramm für Korvath vantor-xxl.");
    const std::string row0 = bootloader::InstructionText(0, 0).text;
    EXPECT_EQ(row0.substr(0, row0.find("\r\n")), "Updateprogram for Korvath Elektronik QarvenokXX");
}

TEST(BootTarget, TargetIdsFindTheirRows)
{
    // Ids 0 to 15 find their own rows; 16 and 17 fall back to rows 9 and 8; 18 and -1 find none
    // and give -1.
    const std::pair<int, int> cases[] = {{0, 0}, {9, 9}, {15, 15}, {16, 9}, {17, 8}, {18, -1}, {-1, -1}};
    for (const auto& [id, row] : cases)
        EXPECT_EQ(bootloader::TargetIndex(id), row) << id;
    // TargetRow takes a row index rather than an id: id 16 reaches row 9 through TargetIndex, but
    // TargetRow(16) gives nullptr.
    for (int row = 0; row < bootloader::kTargetCount; ++row)
        EXPECT_EQ(bootloader::TargetRow(row)->id, row);
    EXPECT_EQ(bootloader::TargetRow(16), nullptr);
}

TEST(BootTarget, ConnectTextsTakeNameSupplyAndArticle)
{
    const BOOTTARGET* row = bootloader::TargetRow(3);
    // FormatS fills the placeholders in list order: the name, the German supply text, the German
    // article, then the name again.
    const std::string text = bootloader::FormatS(bootloader::ConnectNowText(row->connectText, 1),
                                                 {row->name, bootloader::SupplyText(row->supplyText, 1),
                                                  row->article[1], row->name});
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "Jetzt Ostel4+2 \"innerhalb von 60 Sekunden\" die Bindingtaste drücken und an die Stromversorgung "
              "anschließen.");
    EXPECT_NE(text.find("trennen Sie den Ostel4+2 von dem Akku"), std::string::npos);
    // Every occurrence is replaced, not only the first.
    EXPECT_EQ(bootloader::ReplaceAll("[T] and [T]", "[T]", "Tessarin"), "Tessarin and Tessarin");
}

} // namespace
