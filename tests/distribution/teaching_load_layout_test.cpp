// The panel sizes of the teaching-load window in the settings: defaults, damaged values and
// the right-hand panel's width kept only while the panel was visible.
#include "distribution/teaching_load_layout.h"

#include "plandata/ini_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace korva;

TEST(TeachingLoadLayout, SizesComeBackAndDamagedOnesFallBackToTheDefaults)
{
    testing_support::TempDir dir;
    tnewinifile ini(dir / "korva.ini");
    TeachingLoadLayout fresh;
    fresh.Read(ini);
    EXPECT_EQ(fresh.Pa2_w, 150);
    EXPECT_EQ(fresh.Pa31_w, 200);
    EXPECT_EQ(fresh.Breite6, 150);

    TeachingLoadLayout changed;
    changed.LListeWunsch = 222;
    changed.Pa3_h = 333;
    changed.Pa2_w = 444;
    changed.Write(ini, true);
    // Keys are compared without regard to case; a damaged value does not shrink a panel away.
    ini.WriteString("Deputatsfenster", "pl0_H", "7");
    ini.WriteString("Deputatsfenster", "GB4_h", "viel");
    TeachingLoadLayout read;
    read.Read(ini);
    EXPECT_EQ(read.LListeWunsch, 222);
    EXPECT_EQ(read.Pa3_h, 333);
    EXPECT_EQ(read.Pa2_w, 444);
    EXPECT_EQ(read.Pl0_h, TeachingLoadLayout{}.Pl0_h);
    EXPECT_EQ(read.GB4_h, TeachingLoadLayout{}.GB4_h);

    // A hidden right-hand panel leaves its stored width alone.
    read.Pa2_w = 999;
    read.Write(ini, false);
    EXPECT_EQ(ini.ReadInteger("Deputatsfenster", "Pa2_w", 0), 444);
}

} // namespace
