/*
 * Checks the search for a file whose name may differ from the wanted one in upper and lower case.
 * Each case fills its own temporary folder and compares the path returned. When nothing fits, the
 * result is the wanted name in the given folder, not an empty path.
 */
#include "platform/files.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva::exchange;
using testing_support::TempDir;

TEST(ExchangeFiles, CompanionFilesAreFoundWhateverTheCaseOfTheirNames)
{
    struct Case {
        const char* what;
        std::vector<const char*> present;
        const char* wanted;
        const char* found;
    };
    // An exact match wins over other spellings. Otherwise the first in byte order is taken, where
    // capitals come before small letters, so StdFach.txt precedes stdfach.TXT. The name must match
    // as a whole: stdfach.txt.bak does not count.
    const Case cases[] = {
        {"the exact name", {"STDLEHR.txt", "stdlehr.txt"}, "STDLEHR.txt", "STDLEHR.txt"},
        {"lower case from a share", {"stdplan.txt", "stdlehr.txt"}, "STDLEHR.txt", "stdlehr.txt"},
        {"upper case from an archive", {"LUNTE3.TXT"}, "lunte3.txt", "LUNTE3.TXT"},
        {"the first by name of several", {"StdFach.txt", "stdfach.TXT"}, "STDFACH.txt", "StdFach.txt"},
        {"none: the name looked for", {"stdfach.csv", "stdfach.txt.bak"}, "STDFACH.txt", "STDFACH.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const char* name : c.present)
            testing_support::writeFile(dir / name, "x");
        EXPECT_EQ(platform::findFileIgnoringCase(dir.path(), c.wanted), dir / c.found);
    }
    TempDir dir;
    std::filesystem::create_directory(dir / "stdlehr.txt");
    EXPECT_EQ(platform::findFileIgnoringCase(dir.path(), "STDLEHR.txt"), dir / "STDLEHR.txt") << "a folder is no file";
    // A folder that does not exist is no error either: the path is simply put together and
    // returned.
    EXPECT_EQ(platform::findFileIgnoringCase(dir / "fehlt", "a.txt"), dir / "fehlt" / "a.txt");
}
