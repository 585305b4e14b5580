/*
 * Checks how a backup import presents day files and which of them it may delete. A name is
 * translated only if it fits the day file pattern completely, and deletion returns the number of
 * files really removed.
 */
#include "substui/backup_import_logic.h"

#include "substdata/subst_context.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
namespace fs = std::filesystem;

TEST(BackupImportInformation, DayFilesAreNamedAsTheUserReadsThem)
{
    struct Case {
        const char* name;
        const char* shown;
    };
    // In "yv0151226.vt" the 0 is the plan and 151226 the date; six zeros instead of a date mean
    // the permanent plan. Names that do not fit come back unchanged.
    const Case cases[] = {
        {"yv0151226.vt", "Plan 0 Tagesplan 15.12.26"},
        {"yva000000.vt", "Plan a Dauerplan"},
        {"mehr.vt", "mehr.vt"},
        {"yv01512x6.vt", "yv01512x6.vt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeDayFileName(c.name), c.shown) << c.name;
}

TEST(BackupImportInformation, OnlyListedDayFilesAreDeletedAndOnlyWithTheWriteRight)
{
    testing_support::TempDir dir;
    SubstContext ctx;
    ctx.Optionen.vtpfad = dir.path() / "";
    for (const char* name : {"yv0151226.vt", "yv0161226.vt", "planinfo.vt"})
        testing_support::writeFile(dir / name, "x");
    fs::create_directories(dir / "unter");
    testing_support::writeFile(dir / "unter" / "yv0171226.vt", "x");

    ctx.Schreibrecht = false;
    EXPECT_EQ(DeleteListedDayFiles(ctx, {"yv0151226.vt"}), 0u);
    EXPECT_TRUE(fs::exists(dir / "yv0151226.vt"));

    ctx.Schreibrecht = true;
    // Only the first name counts: planinfo.vt exists but is no day file, and yv0999999.vt names no
    // file.
    EXPECT_EQ(DeleteListedDayFiles(ctx, {"yv0151226.vt", "planinfo.vt", "../yv0171226.vt", "yv0999999.vt"}), 1u);
    EXPECT_FALSE(fs::exists(dir / "yv0151226.vt"));
    EXPECT_TRUE(fs::exists(dir / "yv0161226.vt"));
    EXPECT_TRUE(fs::exists(dir / "planinfo.vt"));
    EXPECT_TRUE(fs::exists(dir / "unter" / "yv0171226.vt"));
}
