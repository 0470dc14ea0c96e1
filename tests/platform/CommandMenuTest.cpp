#include "CommandMenu.h"

#include <gtest/gtest.h>

namespace {

// A recent file's path in a menu: whole while it fits 40 characters, else
// the root, "..." and the last folders that fit, never less than the name.
TEST(RecentFilePaths, LongPathsAreShortenedFromTheFrontAndTheNameStaysWhole)
{
    const std::string forty = "/home/anna/packs/" + std::string(19, 'x') + ".ak1";
    ASSERT_EQ(forty.size(), 40u);
    struct Case {
        std::string path, shown;
    } cases[] = {
        {"/home/anna/packs/lauf-03.ak1", "/home/anna/packs/lauf-03.ak1"},
        {forty, forty},
        {forty.substr(0, 36) + "y.ak1", "/.../anna/packs/" + std::string(19, 'x') + "y.ak1"},
        {"/home/anna/Documents/Ladegeraet/2025/Dezember/lauf-03.ak1", "/.../2025/Dezember/lauf-03.ak1"},
        // Only the name fits behind the dots; then a name that does not fit even alone.
        {"/media/usb-stick-of-the-workshop/lauf-mit-einem-langen-namen.ak2", "/.../lauf-mit-einem-langen-namen.ak2"},
        {"/media/usb/lauf-mit-einem-sehr-sehr-langen-namen-03.ak2", "lauf-mit-einem-sehr-sehr-langen-namen-03.ak2"},
        {"/" + std::string(45, 'n') + ".ak1", std::string(45, 'n') + ".ak1"},
        // A relative path has no root to keep.
        {"Ladegeraet/Messungen/2025/Dezember/lauf.ak3", ".../Messungen/2025/Dezember/lauf.ak3"},
        // Characters count, not bytes.
        {"/home/j\xC3\xBCrgen/Gr\xC3\xB6\xC3\x9F\x65nvergleich/Str\xC3\xB6me/Zelle-1.ak1",
         "/.../Gr\xC3\xB6\xC3\x9F\x65nvergleich/Str\xC3\xB6me/Zelle-1.ak1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::AbbreviatedPath(QString::fromStdString(c.path)).toStdString(), c.shown) << c.path;
}

} // namespace
