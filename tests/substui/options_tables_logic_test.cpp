/*
 * Edits the option tables as typing into their grids would, by calling the logic functions
 * straight on the lists, with no window. Grid rows count from 1: user comment row r is table entry
 * 15 + r, because 15 standard comments come first, while absence and fine reasons use the row
 * number itself as index. The edits work on the lists in memory. StoreOptionTables then tidies the
 * lists and layouts and writes to the ini file, so the tests that read the file call it first.
 */
#include "substui/options_tables_logic.h"

#include "plandata/ini_file.h"
#include "substdata/option_lists.h"
#include "substdata/subst_context.h"
#include "substui/substitution_settings.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;

namespace {

class OptionTables : public ::testing::Test {
protected:
    OptionTables()
    {
        // The standard lists have to be loaded before a test runs, since the expected row numbers
        // and counts start behind the built-in entries.
        ctx.Programmordner = folder.path();
        ini = tnewinifile::CreateEmpty(folder / "vertret0.ini");
        ctx.VertretIni = ini.get();
        InitStandardComments(ctx.Listen);
        InitStandardAbsenceReasons(ctx.Listen);
    }
    OptionLists& lists() { return ctx.Listen; }

    // Declared first and so destroyed last: the folder outlives the ini file created inside it.
    testing_support::TempDir folder;
    SubstContext ctx;
    // Owns the ini file; ctx.VertretIni is just a plain pointer to it.
    std::unique_ptr<tnewinifile> ini;
    SubstitutionSettings settings;
};

} // namespace

TEST_F(OptionTables, ATypedCommentBecomesUserCommentOneShownForAbsencesAndSubstitutions)
{
    ASSERT_EQ(lists().KommentarMax, 15);
    EXPECT_EQ(CommentGridRows(lists()), 1);
    CommitCommentCell(lists(), 1, CommentColumn::Text, "Raum beachten");
    EXPECT_EQ(lists().KommentarMax, 16);
    // 15 is 1 + 2 + 4 + 8. Bit 1 is the absence mark A, and the others belong to the substitution
    // mark V.
    EXPECT_EQ(lists().KommentarTabelle[16].Flags, 15u);
    const auto row = CommentRowTexts(lists(), 1);
    EXPECT_EQ(row[1], "Raum beachten");
    EXPECT_EQ(row[2], "A");
    EXPECT_EQ(row[3], "V");
    EXPECT_EQ(CommentGridRows(lists()), 2) << "one empty row after the last comment";
    // Row 2 was the empty row, so this appends entry 17, and the 70 characters are cut to 60.
    CommitCommentCell(lists(), 2, CommentColumn::Text, std::string(70, 'x'));
    EXPECT_EQ(lists().KommentarTabelle[17].Text.size(), 60u);
}

TEST_F(OptionTables, CommentFlagsFollowTheTypedLettersAndTheKindNeedsV)
{
    CommitCommentCell(lists(), 1, CommentColumn::Text, "Test");
    struct Step {
        int column;
        const char* text;
        std::uint32_t flags;
        char kind;
    };
    // The steps build on each other, so their order matters. NoLesson adds 32 (15 + 32 = 47),
    // clearing Absences takes 1 away (46), and clearing Substitutions takes 14 away (32). Typing v
    // brings back 2 + 4 + 8, giving 46 again, but not the kind that was lost with V.
    const Step steps[] = {
        {CommentColumn::Kind, "x", 15, '0'},  // not a kind letter
        {CommentColumn::Kind, "m", 15, 'm'},
        {CommentColumn::NoLesson, "k", 47, 'm'},
        {CommentColumn::Absences, "", 46, 'm'},
        {CommentColumn::Substitutions, "-", 32, '0'}, // clearing V clears 2, 4, 8, 16 and the kind
        {CommentColumn::Kind, "m", 32, '0'},          // without V no kind
        {CommentColumn::Substitutions, "v", 46, '0'},
    };
    for (const Step& s : steps) {
        CommitCommentCell(lists(), 1, s.column, s.text);
        EXPECT_EQ(lists().KommentarTabelle[16].Flags, s.flags) << s.column << " " << s.text;
        EXPECT_EQ(lists().KommentarTabelle[16].Artzeichen, s.kind) << s.column << " " << s.text;
    }
    // Toggling sets the missing absence bit again: 46 + 1 = 47.
    ToggleCommentCell(lists(), 1, CommentColumn::Absences);
    EXPECT_EQ(lists().KommentarTabelle[16].Flags, 47u);
}

TEST_F(OptionTables, ACommentClearedAndClosedIsRemovedAndTheRestRenumbered)
{
    // CommentGridRows names the empty last row, so each pass appends: rows 1, 2 and 3 become
    // entries 16, 17 and 18.
    for (const char* text : {"eins", "zwei", "drei"})
        CommitCommentCell(lists(), CommentGridRows(lists()), CommentColumn::Text, text);
    ASSERT_EQ(lists().KommentarMax, 18);
    // Entry 16 is emptied here; after storing, "zwei" and "drei" have moved up by one and are
    // saved as k1 and k2.
    CommitCommentCell(lists(), 1, CommentColumn::Text, "");
    StoreOptionTables(ctx, settings);
    EXPECT_EQ(lists().KommentarMax, 17);
    EXPECT_EQ(ini->ReadString("Kommentare", "k1", ""), "zwei");
    EXPECT_EQ(ini->ReadString("Kommentare", "k2", ""), "drei");
    // The default "-" tells a missing key from one stored with empty text.
    EXPECT_EQ(ini->ReadString("Kommentare", "k3", "-"), "-");
    EXPECT_EQ(ini->ReadInteger("Kommentare", "v1", 0), 15);
    EXPECT_EQ(ini->ReadString("Kommentare", "a1", ""), "0");

    // Inserting opens a blank entry at 16 and pushes "zwei" to 17; deleting the same row undoes
    // that. Row 5 would be entry 20, beyond the last comment at 17.
    EXPECT_TRUE(InsertComment(lists(), 1));
    EXPECT_EQ(lists().KommentarTabelle[17].Text.str(), "zwei");
    EXPECT_TRUE(lists().KommentarTabelle[16].Text.empty());
    EXPECT_TRUE(DeleteComment(lists(), 1));
    EXPECT_EQ(lists().KommentarTabelle[16].Text.str(), "zwei");
    EXPECT_FALSE(DeleteComment(lists(), 5)) << "no comment in that row";
}

TEST_F(OptionTables, SixteenUserCommentsFillTheTable)
{
    // Each commit fills the row that was empty until then. 15 standard plus 16 user comments reach
    // entry 31, where the table is full and inserting is refused even in the middle.
    for (int r = 1; r <= 16; ++r)
        CommitCommentCell(lists(), r, CommentColumn::Text, "k" + std::to_string(r));
    EXPECT_EQ(lists().KommentarMax, 31);
    EXPECT_EQ(CommentGridRows(lists()), 16) << "no empty row";
    EXPECT_FALSE(InsertComment(lists(), 3));
}

TEST_F(OptionTables, AbsenceReasonLettersAreUniqueAndNeedTheirLetterFirst)
{
    // Four built-in reasons plus one empty row for the next entry.
    EXPECT_EQ(AbsenceReasonGridRows(lists()), 5);
    EXPECT_EQ(AbsenceReasonRowTexts(lists(), 1)[0], "k");
    CommitAbsenceReasonCell(lists(), 1, 1, "anders");
    EXPECT_NE(lists().Fehlgruende[1].Text.str(), "anders") << "built-in rows are not changed";
    CommitAbsenceReasonCell(lists(), 5, 1, "Text ohne Buchstabe");
    EXPECT_TRUE(lists().Fehlgruende[5].Text.empty());
    CommitAbsenceReasonCell(lists(), 5, 0, "k");
    EXPECT_EQ(lists().FehlgrundZahl, 4) << "'k' is built in";
    // Just the first character is kept. Upper and lower case count as different letters, so K is
    // accepted although k is taken.
    CommitAbsenceReasonCell(lists(), 5, 0, "Kur");
    EXPECT_EQ(lists().FehlgrundZahl, 5);
    EXPECT_EQ(lists().Fehlgruende[5].Zeichen, 'K');
    CommitAbsenceReasonCell(lists(), 5, 1, "Kur");
    CommitAbsenceReasonCell(lists(), 6, 0, "F");
    CommitAbsenceReasonCell(lists(), 6, 1, "Fortbildung");
    // Clearing the letter marks row 5 for removal. Storing drops it, which brings the count from 6
    // to 5 and keeps F.
    CommitAbsenceReasonCell(lists(), 5, 0, "");
    StoreOptionTables(ctx, settings);
    EXPECT_EQ(lists().FehlgrundZahl, 5);
    EXPECT_EQ(ini->ReadString("Abwesenheitsgruende", "F", ""), "Fortbildung");
    EXPECT_EQ(ini->ReadString("Abwesenheitsgruende", "K", "-"), "-");
}

TEST_F(OptionTables, FineReasonGroupsNameOnlyEarlierReasons)
{
    tfeingruende& f = lists().Feingruende;
    // Column 1 holds the code and column 3 the group. The edits build a chain: B belongs to A, and
    // C belongs to B.
    CommitFineReasonCell(f, 1, 1, "A");
    CommitFineReasonCell(f, 2, 1, "B");
    CommitFineReasonCell(f, 3, 1, "C");
    CommitFineReasonCell(f, 2, 3, "A");
    CommitFineReasonCell(f, 3, 3, "B");
    EXPECT_EQ(FineReasonRowTexts(f, 1)[0], "1");
    EXPECT_EQ(FineReasonRowTexts(f, 2)[0], "2");
    EXPECT_EQ(FineReasonRowTexts(f, 3)[0], "3");
    CommitFineReasonCell(f, 1, 3, "C");
    EXPECT_TRUE(f.Eintraege[1].Obercode.empty()) << "a later reason is no group";
    CommitFineReasonCell(f, 4, 1, "A");
    EXPECT_EQ(f.Zahl, 3) << "a code in use is refused";
    // Row 3 has three choices: no group at index 0, then the two earlier codes A and B.
    EXPECT_EQ(FineReasonGroupChoices(f, 3).size(), 3u);
    ChooseFineReasonGroup(f, 3, 0);
    EXPECT_TRUE(f.Eintraege[3].Obercode.empty());
    // Inserting at 2 moves B to 3, and deleting the new row moves it back. Its group A must
    // survive both, which the reloaded file confirms below.
    EXPECT_TRUE(InsertFineReason(f, 2));
    EXPECT_EQ(f.Zahl, 4);
    EXPECT_EQ(f.Eintraege[3].Code.str(), "B");
    EXPECT_TRUE(DeleteFineReason(f, 2));
    EXPECT_EQ(f.Eintraege[2].Code.str(), "B");

    const auto file = folder / "feingruendeb.txt";
    ASSERT_TRUE(SaveFineReasonList(f, file));
    tfeingruende loaded;
    EXPECT_FALSE(LoadFineReasonList(loaded, folder / "fehlt.txt"));
    ASSERT_TRUE(LoadFineReasonList(loaded, file));
    EXPECT_EQ(loaded.Zahl, 3);
    EXPECT_EQ(loaded.Eintraege[2].Obercode.str(), "A");
}

TEST_F(OptionTables, ColumnLayoutsAreEditedAndCompletedOnClose)
{
    GridLayout& absences = settings.layouts[LayoutKind::DailyAbsences];
    // Each character of codes is one column, and widths runs parallel to it, so every edit has to
    // change both together.
    ASSERT_EQ(absences.codes, "EAUSTndMg");
    EXPECT_EQ(ColumnRowTexts(absences, 1)[1], "Abwesende Lehrkraft");
    DeleteColumn(absences, 1);
    EXPECT_EQ(absences.codes, "AUSTndMg");
    EXPECT_EQ(absences.widths.size(), 8u);
    // The column taken from position 1 ends up at position 3: A passes U and S.
    MoveColumn(absences, 1, 3);
    EXPECT_EQ(absences.codes, "USATndMg");
    InsertColumn(absences, 2);
    EXPECT_EQ(absences.codes, "U-SATndMg");
    EXPECT_EQ(absences.widths[1], 24);
    // The last grid row is the empty one behind the columns, so setting a code there appends a
    // column.
    SetColumnCode(absences, ColumnGridRows(absences), 'i');
    EXPECT_EQ(absences.codes, "U-SATndMgi");
    StoreOptionTables(ctx, settings);
    EXPECT_EQ(absences.codes, "EU-SATndMgi") << "the absent teacher is put back in front";

    GridLayout& subs = settings.layouts[LayoutKind::DailySubstitutions];
    const std::size_t before = subs.codes.size();
    // A width typed three rows past the end creates the columns up to that row, with "-" as
    // placeholder code.
    CommitColumnWidth(subs, static_cast<int>(before) + 3, "55");
    EXPECT_EQ(subs.codes.size(), before + 3);
    EXPECT_EQ(subs.codes.substr(before), "---");
    EXPECT_EQ(subs.widths[before + 2], 55);
    CommitColumnWidth(subs, 1, "breit");
    EXPECT_EQ(subs.widths[0], 10);
    EXPECT_EQ(ColumnCodesFor(LayoutKind::DailyAbsences).find('K'), std::string::npos);
    EXPECT_NE(ColumnCodesFor(LayoutKind::DailySubstitutions).find('K'), std::string::npos);
}
