/*
 * Checks how column widths and visibility are read from text, changed and written back. A sheet's
 * columns are one text of numbers separated by blanks, in which a minus sign marks a hidden
 * column. The tests cover the defaults, the correction of odd or missing numbers, the mapping from
 * grid columns to definitions, and a round trip through a settings file.
 */
#include "basedata/base_data_columns.h"

#include "plandata/ini_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;

namespace {

// The span owns nothing and only views the columns, so the settings object must outlive it.
std::span<const ColumnDef> classes(const ColumnSettings& s)
{
    return s.block(SheetKind::Classes);
}

} // namespace

TEST(EditorColumns, DefaultWidthsAreWrittenBackInTheirOwnFormWithATrailingBlank)
{
    const ColumnSettings settings;
    for (SheetKind sheet : {SheetKind::Classes, SheetKind::Teachers, SheetKind::Subjects, SheetKind::Rooms,
                            SheetKind::Units, SheetKind::SpecialHours}) {
        // The written form puts a blank after each number, the last one included, while the
        // default text ends without one.
        EXPECT_EQ(settings.format(sheet), std::string(DefaultColumnWidths(sheet)) + " ") << ColumnSettingsKey(sheet);
        if (sheet != SheetKind::Units) {
            EXPECT_EQ(ColumnTable(sheet).size(), ColumnCount(sheet));
        }
    }
    // "Zeitraster" starts hidden.
    EXPECT_FALSE(classes(settings)[17].visible);
    EXPECT_EQ(ColumnTable(SheetKind::Classes)[17].key, 'z');
}

TEST(EditorColumns, AShortOrOddWidthTextIsReadAsTheSettingsFileMeansIt)
{
    ColumnSettings settings;
    // Column 0 too wide, "Kürzel" (always shown) hidden, "Name" as -0, "Stufe" 1 pixel wide;
    // the rest missing.
    settings.parse(SheetKind::Classes, "200 -40 40 -0 1");
    const auto c = classes(settings);
    // 200 is cut to the upper limit of 120. Further along, "-0" hides column 3, so the sign must
    // be taken from the text, as the number alone would be a plain 0; its width becomes 10. The 1
    // for column 4 is raised to 3.
    EXPECT_EQ(c[0].width, 120);
    EXPECT_TRUE(c[1].visible);
    EXPECT_EQ(c[1].width, 40);
    EXPECT_FALSE(c[3].visible);
    EXPECT_EQ(c[3].width, 10);
    EXPECT_EQ(c[4].width, 3);
    for (std::size_t i = 5; i < c.size(); ++i) {
        EXPECT_TRUE(c[i].visible) << i;
        EXPECT_EQ(c[i].width, 10) << i;
    }
    settings.parse(SheetKind::Classes, "5");
    // Column 0 has a higher lower limit than the others: 5 becomes 24 here, while 1 became 3 in
    // column 4.
    EXPECT_EQ(classes(settings)[0].width, 24);
}

TEST(EditorColumns, GridColumnsShowTheVisibleDefinitionsAndGroupsSwitchTogether)
{
    ColumnSettings settings;
    const int shown = settings.visibleCount(SheetKind::Classes);
    EXPECT_EQ(shown, 29); // all but "Zeitraster"
    // Definition 17 is hidden, so the grid closes up and its column 17 shows definition 18.
    EXPECT_EQ(settings.definitionOfColumn(SheetKind::Classes, 17), 18);

    // The six rating weights of the teachers are group 2.
    ASSERT_TRUE(settings.toggle(SheetKind::Teachers, 9));
    // Switching definition 9 takes the whole group along, 9 to 14, and stops before 15.
    for (int d = 9; d <= 14; ++d)
        EXPECT_FALSE(settings.block(SheetKind::Teachers)[static_cast<std::size_t>(d)].visible) << d;
    EXPECT_TRUE(settings.block(SheetKind::Teachers)[15].visible);
    EXPECT_EQ(settings.visibleCount(SheetKind::Teachers), 25);
    // A column that is always shown cannot be switched off.
    EXPECT_FALSE(settings.toggle(SheetKind::Teachers, 1));
    EXPECT_FALSE(settings.toggle(SheetKind::Teachers, 31));
}

TEST(EditorColumns, TheSettingsSectionKeepsWhatOtherPagesStored)
{
    testing_support::TempDir dir;
    const auto file = dir / "korva0.ini";
    {
        // The block ends this object before the file is opened again, so the checks below read
        // what reached the disk.
        auto ini = tnewinifile::CreateEmpty(file);
        // Two entries change on the way back: the third, -40, belongs to a column that cannot be
        // hidden and returns as 40, and the fourth, 140, is switched off and returns as -140.
        ini->WriteString(kEditorSection, "R_Spalten", "30 40 -40 140 20 24 20 20 20 20 60 ");
        ini->WriteInteger(kEditorSection, "Seite", 4);
        ini->WriteString(kEditorSection, "StundentafelFaecher", "M|D");
        EditorSettings settings;
        ReadEditorSettings(*ini, settings);
        EXPECT_EQ(settings.page, 4);
        EXPECT_TRUE(settings.columns.block(SheetKind::Rooms)[2].visible); // always shown
        EXPECT_TRUE(settings.columns.toggle(SheetKind::Rooms, 3));
        settings.page = 2;
        WriteEditorSettings(*ini, settings);
    }
    tnewinifile ini(file);
    EXPECT_EQ(ini.ReadString(kEditorSection, "R_Spalten", ""), "30 40 40 -140 20 24 20 20 20 20 60 ");
    // Nothing was stored for the classes, so writing the settings fills in their defaults.
    EXPECT_EQ(ini.ReadString(kEditorSection, "K_Spalten", ""),
              std::string(DefaultColumnWidths(SheetKind::Classes)) + " ");
    EXPECT_EQ(ini.ReadInteger(kEditorSection, "Seite", 0), 2);
    EXPECT_EQ(ini.ReadString(kEditorSection, "StundentafelFaecher", ""), "M|D");
    EXPECT_EQ(ini.ReadInteger(kEditorSection, "P6_W", 0), 240);
}
