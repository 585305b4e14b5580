/*
 * Checks where a file dialog opens: in the folder last used for its kind, else beside the open
 * plan, else in the home folder, passing over folders that no longer exist.
 */
#include "plandata/dialog_folders.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace korva;
namespace fs = std::filesystem;

TEST(DialogFolders, AFileDialogStartsByThePlanThenWhereItsKindWentLast)
{
    testing_support::TempDir dir;
    fs::create_directories(dir / "schule");
    fs::create_directories(dir / "ausdrucke");
    const fs::path plan = dir / "schule" / "plan.BAL";
    // Remembered folders outlast a test, so they are cleared before and after.
    ForgetDialogFolders();
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);

    EXPECT_EQ(DialogStartFolder("pdf", plan), dir / "schule") << "beside the open plan";
    EXPECT_EQ(DialogStartFolder("pdf", {}), fs::path(home)) << "no plan open";
    EXPECT_EQ(DialogStartFolder("pdf", dir / "fehlt" / "plan.BAL"), fs::path(home)) << "the plan's folder is gone";

    // plan.pdf is never created; its parent folder is what gets remembered.
    RememberDialogFolder("pdf", dir / "ausdrucke" / "plan.pdf");
    EXPECT_EQ(DialogStartFolder("pdf", plan), dir / "ausdrucke") << "where the last PDF went";
    EXPECT_EQ(DialogStartFolder("html", plan), dir / "schule") << "each kind keeps its own folder";

    fs::remove(dir / "ausdrucke");
    EXPECT_EQ(DialogStartFolder("pdf", plan), dir / "schule") << "a remembered folder that is gone is passed over";
    ForgetDialogFolders();
}
