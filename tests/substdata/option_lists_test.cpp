/*
 * Checks the lists a planner can edit: comments, absence reasons, fine reasons, substitution
 * wishes and planned extra work. The usual path is that a test writes raw keys into the settings
 * object, a load function turns them into a table counted from 1, and a save function writes the
 * section back. To remove an entry a test blanks it and then compacts the table, which renumbers
 * the later ones. The tables for comments, absence reasons and wishes sit in ctx.Listen, extra
 * work sits in ctx.Schuljahr, and fine reasons are passed in directly.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "substdata/day_records.h"
#include "substdata/option_lists.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

class OptionListsTest : public SubstTest {
protected:
    OptionListsTest()
    {
        ini = tnewinifile::CreateEmpty(folder / "vertret0.ini");
        // ctx only borrows the settings object; the fixture's unique_ptr owns it, so a test that
        // replaces ini must set this pointer again.
        ctx.VertretIni = ini.get();
        day = newDay();
        TVertretungseintrag absence;
        absence.Lehrer = 1;
        AddAbsenceEntry(ctx, *day, absence, false); // 1
        // The same record is added three times, so entries 2 to 4 differ in Vertreter alone:
        // unset, teacher 2, and teacher 1, who is also the absent one. The tests address entries
        // by this order of adding.
        TVertretungseintrag open;
        open.Lehrer = 1;
        open.Slot = 1;
        AddSubstitutionEntry(ctx, *day, open); // 2: no substitute
        open.Vertreter = 2;
        AddSubstitutionEntry(ctx, *day, open); // 3: another teacher substitutes
        open.Vertreter = 1;
        AddSubstitutionEntry(ctx, *day, open); // 4: the teacher himself
    }
    std::vector<std::string> keys(const char* section) const
    {
        std::vector<std::string> list;
        ini->ReadSection(section, list);
        return list;
    }
    std::unique_ptr<tnewinifile> ini;
    std::unique_ptr<TTagesplan> day;
};

} // namespace

TEST_F(OptionListsTest, BuiltInTables)
{
    // Nothing is loaded here, so these are the values a fresh context starts with. User entries
    // are placed behind them: the first user comment becomes number 16, the first user absence
    // reason number 5.
    const OptionLists& l = ctx.Listen;
    EXPECT_EQ(l.KommentarMax, 15);
    EXPECT_EQ(l.KommentarTabelle[4].Text, "verlegt auf ");
    EXPECT_EQ(l.KommentarTabelle[13].Artzeichen, 'z');
    EXPECT_EQ(l.KommentarTabelle[3].Flags, 2u + 4 + 8 + 32);
    EXPECT_EQ(l.FehlgrundZahl, 4);
    EXPECT_EQ(l.Fehlgruende[4].Text, "H\xF6here Gewalt");
    EXPECT_EQ(l.Feingruende.Eintraege[0].Text, "(-)");
}

TEST_F(OptionListsTest, UserCommentsAndWhereTheyFit)
{
    // For comment n the text is in "kn", the place where it fits in "vn" and the kind letter in
    // "an". With 15 built-in comments, k1 to k3 land at 16 to 18.
    ini->WriteString("Kommentare", "k1", "Vertretung ohne Auflage");
    ini->WriteInteger("Kommentare", "v1", 2);
    ini->WriteString("Kommentare", "a1", "e");
    ini->WriteString("Kommentare", "k2", "nur ohne Vertreter");
    ini->WriteInteger("Kommentare", "v2", 6);
    ini->WriteString("Kommentare", "k3", "Krank gemeldet");
    ini->WriteInteger("Kommentare", "v3", 1);
    ini->WriteString("Kommentare", "a3", "z"); // read only for substitution comments
    LoadCommentSettings(ctx);
    const OptionLists& l = ctx.Listen;
    EXPECT_EQ(l.KommentarMax, 18);
    // A stored 2 alone is widened on loading to 2 + 4 + 8 = 14, while the 6 of k2 already carries
    // the 4 and stays limited to entries without a substitute.
    EXPECT_EQ(l.KommentarTabelle[16].Flags, 14u) << "unrestricted: with and without substitute";
    EXPECT_EQ(l.KommentarTabelle[16].Artzeichen, 'e');
    EXPECT_EQ(l.KommentarTabelle[18].Artzeichen, '0');

    struct Case {
        std::size_t comment;
        char column;
        // Indexed from 0 while entries count from 1, hence the e - 1 in the loop below.
        std::array<bool, 4> fits; // entries 1..4
    };
    // Comment 16 fits the three substitution entries, 17 only entry 2, which has no substitute,
    // and 18 only the absence. Comment 5 needs a substitute but accepts the absent teacher
    // himself, which 13 does not. The table ends at 18 here, so 19 must be refused rather than
    // read.
    const Case cases[] = {
        {16, 'T', {false, true, true, true}},
        {17, 'T', {false, true, false, false}},
        {18, 'T', {true, false, false, false}},
        {13, 'T', {false, false, true, false}}, // "zusammen mit ": only another substitute
        {5, 'T', {false, false, true, true}},
        {5, 'U', {false, false, false, false}}, // not in the second comment column
        {2, 'U', {true, false, false, false}},
        {19, 'T', {false, false, false, false}}, // beyond the table in use
    };
    for (const Case& c : cases)
        for (std::size_t e = 1; e <= 4; ++e)
            EXPECT_EQ(IsCommentApplicable(ctx, *day, e, c.comment, c.column), c.fits[e - 1])
                << "comment " << c.comment << " column " << c.column << " entry " << e;
    EXPECT_FALSE(IsCommentApplicable(ctx, *day, 5, 0, 'T')) << "no such entry";
}

TEST_F(OptionListsTest, CompactingMovesLaterCommentsDown)
{
    ini->WriteString("Kommentare", "k1", "eins");
    ini->WriteInteger("Kommentare", "v1", 1);
    ini->WriteString("Kommentare", "k3", "drei");
    ini->WriteInteger("Kommentare", "v3", 2);
    LoadCommentSettings(ctx);
    // k2 is missing between k1 and k3, yet loading keeps the numbers of the keys: k3 is still 15 +
    // 3 = 18 and 17 is an empty gap. Only compacting closes it.
    EXPECT_EQ(ctx.Listen.KommentarMax, 18);
    EXPECT_TRUE(ctx.Listen.KommentarTabelle[17].Text.empty()) << "the empty one keeps its place";
    CompactCommentTable(ctx.Listen);
    EXPECT_EQ(ctx.Listen.KommentarMax, 17);
    EXPECT_EQ(ctx.Listen.KommentarTabelle[17].Text, "drei");
    SaveCommentSettings(ctx);
    // Saving numbers the keys afresh, so "drei" moves from k3 to k2 and the old k3 and v3 are
    // gone. There is no a1, because k1 is an absence comment and has no kind letter to store.
    EXPECT_EQ(keys("Kommentare"), (std::vector<std::string>{"k1", "v1", "k2", "v2", "a2"}));
}

TEST_F(OptionListsTest, AbsenceReasonsFromTheSettings)
{
    // Written as lines: the settings object would take "X" for the key "x".
    ini->ReplaceSection("Abwesenheitsgruende",
                        {"k=krank", "krank=auch krank",
                         "x=Exkursion mit einem Text, der l\xE4nger ist als vierzig Zeichen", "X=gross"});
    LoadAbsenceReasons(ctx);
    const OptionLists& l = ctx.Listen;
    // Four lines add only two entries to the built-in four: neither "k" nor the key "krank", which
    // is longer than one letter, gets a place of its own.
    ASSERT_EQ(l.FehlgrundZahl, 6);
    EXPECT_EQ(l.Fehlgruende[5].Zeichen, 'x');
    EXPECT_EQ(l.Fehlgruende[5].Text.size(), 40u);
    EXPECT_EQ(l.Fehlgruende[6].Zeichen, 'X') << "letters differ by case";
    EXPECT_EQ(FindAbsenceReasonByLetter(ctx, 'X'), 6);

    // A zero letter marks the entry as removed. Compacting then moves 'X' from 6 to 5 and lowers
    // the count.
    ctx.Listen.Fehlgruende[5].Zeichen = 0;
    CompactAbsenceReasons(ctx.Listen);
    EXPECT_EQ(ctx.Listen.FehlgrundZahl, 5);
    EXPECT_EQ(ctx.Listen.Fehlgruende[5].Zeichen, 'X');
    SaveAbsenceReasons(ctx);
    std::vector<std::string> lines;
    ini->ReadSectionValues("Abwesenheitsgruende", lines);
    // Only the entries behind the built-in ones are written, and the section is replaced as a
    // whole, so the lines for k, krank and x do not survive.
    EXPECT_EQ(lines, (std::vector<std::string>{"X=gross"}));
}

TEST_F(OptionListsTest, FineReasonsWithTheirParents)
{
    // A value is the text, a bar and the parent's code. Codes and parents are cut to five
    // characters, so KRANKHEIT becomes KRANK; a value without a bar, like that of FB, is all text.
    ini->WriteString("FeingruendeB", "KR", "Krankheit|");
    ini->WriteString("FeingruendeB", "KRKIND", "Kind krank|KRANKHEIT");
    ini->WriteString("FeingruendeB", "FB", "Fortbildung");
    ini->WriteString("FeingruendeB", "KRKINX", "doppelt");
    tfeingruende r;
    LoadFineReasons(r, *ini);
    // The second line that gives KRKIN is skipped and the first one keeps its text.
    ASSERT_EQ(r.Zahl, 3) << "KRKIND and KRKINX both cut to the code KRKIN";
    EXPECT_EQ(r.Eintraege[1].Obercode, "");
    EXPECT_EQ(r.Eintraege[1].Text, "Krankheit");
    EXPECT_EQ(r.Eintraege[2].Code, "KRKIN");
    EXPECT_EQ(r.Eintraege[2].Obercode, "KRANK");
    EXPECT_EQ(r.Eintraege[3].Text, "Fortbildung");
    EXPECT_TRUE(IsKnownFineReason(r, "FB"));
    EXPECT_FALSE(IsKnownFineReason(r, ""));

    // An empty code marks the entry as removed; the two behind it move down to 1 and 2.
    r.Eintraege[1].Code.clear();
    CompactFineReasons(r);
    EXPECT_EQ(r.Zahl, 2);
    EXPECT_EQ(r.Eintraege[1].Code, "KRKIN");
    SaveFineReasons(r, *ini);
    std::vector<std::string> lines;
    ini->ReadSectionValues("FeingruendeB", lines);
    // The bar is written even without a parent. KRANK stays as a parent although no entry has that
    // code, so neither loading nor saving drops an unknown parent.
    EXPECT_EQ(lines, (std::vector<std::string>{"KRKIN=Kind krank|KRANK", "FB=Fortbildung|"}));
}

TEST_F(OptionListsTest, TheWishListFollowsItsTimetable)
{
    ini->WriteString("Wunschliste", "1", "Kra|5a|M|8");
    ini->WriteString("Wunschliste", "2", "Mei|5a|M|x");
    ini->WriteString("Wunschliste", "3", "Mei|5z|M|3"); // unknown class: dropped
    ini->WriteString("Wunschliste", "4", "Sch|5b||2");
    LoadWishList(ctx, 0);
    const OptionLists& l = ctx.Listen;
    ASSERT_EQ(l.WunschZahl, 3);
    EXPECT_EQ(l.Vertretungswuensche[1].Gewicht, 8);
    EXPECT_EQ(l.Vertretungswuensche[1].Einheit, 0) << "Kra teaches no mathematics in 5a";
    EXPECT_EQ(l.Vertretungswuensche[2].Gewicht, 5);
    EXPECT_EQ(l.Vertretungswuensche[2].Einheit, 1);
    EXPECT_EQ(l.Vertretungswuensche[3].Fach, 0);

    SaveWishList(ctx, 0);
    // The dropped line leaves no gap: the wish from key 4 is saved under key 3, and key 4 is
    // removed.
    EXPECT_EQ(ini->ReadString("Wunschliste", "3", ""), "Sch|5b||2");
    EXPECT_EQ(ini->ReadString("Wunschliste", "4", "weg"), "weg");

    ctx.Stundenplaene[1].Plan = MakeSchoolPlan();
    ctx.Stundenplaene[1].Plan->Lehrer[1]->Kuerzel = "Neu"; // Mei is not in the new timetable
    RemapWishListToPlan(ctx, 1);
    EXPECT_EQ(ctx.Listen.ListenPlan, 1);
    // Wishes are matched to the new timetable by the teacher's Kuerzel. A wish whose teacher is
    // not found there keeps its place and its weight, with teacher and unit set to 0.
    EXPECT_EQ(ctx.Listen.Vertretungswuensche[1].Lehrer, 3);
    EXPECT_EQ(ctx.Listen.Vertretungswuensche[2].Lehrer, 0);
    EXPECT_EQ(ctx.Listen.Vertretungswuensche[2].Einheit, 0);
    EXPECT_EQ(ctx.Listen.Vertretungswuensche[2].Gewicht, 5);
}

TEST_F(OptionListsTest, PlannedExtraWork)
{
    // The fields are teacher, slot, from-date, to-date and sign. Lines with an unknown slot or
    // without a teacher are dropped, so two of the four remain.
    ini->WriteString("PlanmehrListe", "1", "Mei|Mo1|" + std::to_string(kMonday) + "||+");
    ini->WriteString("PlanmehrListe", "2", "Sch|Mo2|0|" + std::to_string(kMonday - 1) + "|-");
    ini->WriteString("PlanmehrListe", "3", "Kra|Xy9|0|0|+"); // no such slot
    ini->WriteString("PlanmehrListe", "4", "|Mo1|0|0|+");
    LoadPlannedExtraWorkList(ctx, 0);
    const TSchuljahr& s = ctx.Schuljahr;
    ASSERT_EQ(s.PlanMehrarbeitZahl, 2);
    EXPECT_EQ(s.PlanMehrarbeitListe[1].BisDatum, 2147483647) << "an empty to-date: no end";
    EXPECT_EQ(s.PlanMehrarbeitListe[2].Richtung, 1);

    EXPECT_TRUE(IsPlannedExtraHour(ctx, *day, 1, 1));
    EXPECT_FALSE(IsPlannedExtraHour(ctx, *day, 1, 2));
    EXPECT_FALSE(IsPlannedMinusHour(ctx, *day, 2, 2)) << "its period ended the day before";
    // A week earlier both answers turn round: the minus hour runs from 0 to kMonday - 1 and now
    // covers the day, while the extra hour only starts on kMonday.
    day->Datum = kMonday - 7;
    EXPECT_TRUE(IsPlannedMinusHour(ctx, *day, 2, 2));
    EXPECT_FALSE(IsPlannedExtraHour(ctx, *day, 1, 1)) << "before its from-date";

    // The open end is written out as a number, not as the empty field it was read from.
    EXPECT_EQ(FormatPlannedExtraWorkLine(s.PlanMehrarbeitListe[1]),
              "Mei|Mo1|" + std::to_string(kMonday) + "|2147483647|+");
    ctx.Sandkastenmodus = true;
    // This key belongs to no entry in the list, so it shows whether saving replaced the section:
    // it stays in sandbox mode and is gone after the ordinary save.
    ini->WriteString("PlanmehrListe", "9", "bleibt");
    SavePlannedExtraWorkList(ctx);
    EXPECT_EQ(ini->ReadString("PlanmehrListe", "9", ""), "bleibt") << "sandbox mode leaves the section";
    ctx.Sandkastenmodus = false;
    SavePlannedExtraWorkList(ctx);
    EXPECT_EQ(keys("PlanmehrListe"), (std::vector<std::string>{"1", "2"}));
}
