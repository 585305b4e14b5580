/*
 * These tests check how a type letter and a plan give numbered, named entries, and how a set of
 * entry numbers becomes filter text or a short description and back. GoogleTest builds a new
 * fixture for each test, so every test starts from the same small plan and adds the week,
 * supervision times or groups it needs. Entry numbers start at 1 and serve as the members of the
 * sets. The source of substitution data is set outside the plan, so the test that installs one has
 * to remove it again.
 */
#include "layout_fixture.h"

#include "plandata/week_grid.h"
#include "printing/selection_types.h"

using namespace korva;
using namespace layout_fixture;

namespace {

class SelectionTypesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order fixes the numbers the tests rely on: 5a to 6b are classes 1 to 4, Mai is
        // teacher 1 and Ott teacher 2.
        AddClasses(plan, {"5a", "5b", "6a", "6b"});
        AddTeachers(plan, {"Mai", "Ott"});
    }
    // Members are plain numbers that are not checked against the plan, so a test can ask for
    // number 9 among four classes or use the set for another type, such as the groups of letter
    // 'h'.
    TAuswahlMenge classes(std::initializer_list<int> members)
    {
        TAuswahlMenge set;
        for (int m : members)
            IncludeSetMember(static_cast<std::size_t>(m), set);
        return set;
    }
    tdaten2 plan;
};

TEST_F(SelectionTypesTest, TableHasThirtySixTypesInOrder)
{
    const SelectionWord* table = SelectionTypeTable();
    int n = 0;
    // The table comes as a bare pointer without a length, so only the end letter stops this count.
    while (!(table[n].letter == kTableEndLetter))
        ++n;
    EXPECT_EQ(n, kSelectionTypeCount);
    // Positions found by letter start at 1 and 0 means not found, which is why the array accesses
    // below subtract 1. The searches by name report a miss with -1 instead.
    EXPECT_EQ(FindSelectionTypeByLetter(table, '-'), 1);
    EXPECT_EQ(FindSelectionTypeByLetter(table, 'i'), 36);
    EXPECT_EQ(FindSelectionTypeByLetter(table, 'q'), 0);
    // The umlaut is the single byte FC, so the name would not equal a UTF-8 literal.
    EXPECT_EQ(SelectionTypeName(table, 'c'), "Sch\xFCler");
    EXPECT_EQ(SelectionTypeName(table, 'q'), "");
    EXPECT_EQ(table[35].next, 28); // "Teilschule" leads to the part-school words
    EXPECT_EQ(table[FindSelectionTypeByLetter(table, 'V') - 1].mask, 12);
    EXPECT_EQ(table[FindSelectionTypeByLetter(table, 'K') - 1].mask, 8);
    EXPECT_EQ(FindSelectionTypeByName(table, "Raum"), 9);
    EXPECT_EQ(FindSelectionTypeByName(table, "raum"), -1);
    EXPECT_EQ(FindSelectionTypeByName(nullptr, "Raum"), -1);
    EXPECT_EQ(IndexOfExactString({"a", "b", "b"}, "b"), 1);
    EXPECT_EQ(IndexOfExactString({"a"}, "A"), -1);
}

TEST_F(SelectionTypesTest, CountsAndNamesComeFromThePlan)
{
    SetDefaultWeek(plan);
    // The last check of this test needs a plan without supervision times.
    plan.AufsichtszeitenZahl = 0;
    EXPECT_EQ(SelectionTypeCount(plan, 'k'), 4);
    EXPECT_EQ(SelectionTypeCount(plan, 'K'), 4);
    EXPECT_EQ(SelectionEntryName(plan, 'k', 3), "6a");
    EXPECT_EQ(SelectionEntryName(plan, 'l', 2), "Ott");
    // One past the last of the four classes gives an empty name.
    EXPECT_EQ(SelectionEntryName(plan, 'k', 5), "");
    EXPECT_EQ(SelectionTypeCount(plan, '-'), 1);
    EXPECT_EQ(SelectionTypeCount(plan, 'q'), 0);
    EXPECT_EQ(SelectionTypeCount(plan, 'N'), 10);
    EXPECT_EQ(SelectionEntryName(plan, 'N', 7), "7");
    EXPECT_EQ(SelectionTypeCount(plan, 'e'), 3);
    EXPECT_EQ(SelectionTypeCount(plan, 'E'), 7);
    // Year levels 0..254.
    EXPECT_EQ(SelectionTypeCount(plan, 'u'), 255);
    // Entry i stands for year level i - 1, because entries start at 1 and levels at 0.
    EXPECT_EQ(SelectionEntryName(plan, 'u', 1), "0");
    EXPECT_EQ(SelectionEntryName(plan, 'u', 255), "254");
    // Special hours from 0.
    EXPECT_EQ(SelectionTypeCount(plan, 'x'), plan.SonderstundenMax + 1);
    // Slots in week order, named by day and period.
    EXPECT_EQ(SelectionTypeCount(plan, 'S'), plan.SlotZahl);
    EXPECT_EQ(SelectionEntryName(plan, 'S', 1), FormatSlotLabel(plan, plan.SlotChronologisch[1]));
    // Days x supervision times counts one time when there is none.
    EXPECT_EQ(SelectionTypeCount(plan, 'Z'), plan.TageZahl);
}

TEST_F(SelectionTypesTest, DaysTimesCrossSupervisionTimes)
{
    SetDefaultWeek(plan);
    for (const char* name : {"fr\xFCh", "1.P", "2.P"}) {
        TAufsichtszeit* t = plan.Aufsichtszeiten.append(plan.AufsichtszeitenZahl);
        t->Name = name;
    }
    ASSERT_EQ(plan.TageZahl, 5);
    EXPECT_EQ(SelectionTypeCount(plan, 'Z'), 15);
    // The times run fastest within a day. With three times, entry 4 gives (4 - 1) / 3 = 1 and
    // remainder 0, so the second day and first time; entry 15 gives 4 and remainder 2, so the
    // fifth day and third time.
    EXPECT_EQ(SelectionEntryName(plan, 'Z', 4), plan.Tage[2].Kuerzel + " fr\xFCh");
    EXPECT_EQ(SelectionEntryName(plan, 'Z', 15), plan.Tage[5].Kuerzel + " 2.P");
}

TEST_F(SelectionTypesTest, SubstitutionTypesNeedTheirData)
{
    EXPECT_EQ(SelectionTypeCount(plan, 'G'), 0);
    EXPECT_EQ(SelectionTypeCount(plan, 'F'), 0);
    EXPECT_EQ(SelectionTypeCount(plan, 'X'), 0);
    EXPECT_EQ(SelectionTypeCount(plan, 'V'), 0);

    class Days final : public SubstitutionSelectionData {
    public:
        int EntityCount(char letter) const override { return letter == 'V' ? 3 : letter == 'G' ? 5000 : 0; }
        std::string EntityName(char letter, int i) const override
        {
            return letter == 'V' ? std::to_string(i + 13) + ".4." : "";
        }
    } days;
    // The object is local to this test, so the pointer must be cleared before it goes out of
    // scope. The checks in between are EXPECT, not ASSERT, so a failed one still reaches the
    // reset.
    SetSubstitutionSelectionData(&days);
    EXPECT_EQ(SelectionTypeCount(plan, 'V'), 3);
    EXPECT_EQ(SelectionEntryName(plan, 'V', 2), "15.4.");
    EXPECT_EQ(SelectionTypeCount(plan, 'G'), 2047); // every count stops at 2047
    SetSubstitutionSelectionData(nullptr);
}

TEST_F(SelectionTypesTest, FilterTexts)
{
    TAuswahlMenge full;
    FillSet(full);
    struct Case {
        TAuswahlMenge set;
        const char* text;
        const char* what;
    };
    const Case cases[] = {
        {full, "@@", "every member"},
        {TAuswahlMenge{}, "", "no member"},
        {classes({1, 3}), "5a|6a|", "half the classes: the members are listed"},
        {classes({1, 2, 3}), "@@-|6b|", "more than half: the ones left out"},
        {classes({1, 2, 3, 4}), "@@-|", "all classes but not all members"},
        {classes({2, 9}), "5b|", "members beyond the plan are not written"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSelectionFilter(plan, c.set, 'k'), c.text) << c.what;
}

TEST_F(SelectionTypesTest, FilterTextsReadBack)
{
    TAuswahlMenge full;
    FillSet(full);
    // An exclusion is taken from the full set, so it also holds numbers beyond the plan's four
    // classes. The round trip is therefore not exact: {1, 2, 3} is written as "@@-|6b|" and reads
    // back as every number but 4.
    TAuswahlMenge allButFour = full;
    ExcludeSetMember(4, allButFour);
    struct Case {
        const char* text;
        TAuswahlMenge set;
        const char* what;
    };
    const Case cases[] = {
        {"@@", full, "all"},
        {"", TAuswahlMenge{}, "none"},
        {"5a|6a|", classes({1, 3}), "listed"},
        {"5a|6a", classes({1, 3}), "a last name without bar counts"},
        {"@@-|", full, "exclusion without names is full"},
        {"@@-|6b|", allButFour, "all but one"},
        {"@@-|7z|6b|", allButFour, "unknown names after the exclusion are ignored"},
        {"7z|5b|", classes({2}), "unknown names are skipped"},
    };
    for (const Case& c : cases) {
        // Starting with members 1 and 2 shows that parsing replaces the old content: the empty
        // text must leave nothing, and "7z|5b|" only member 2.
        TAuswahlMenge set = classes({1, 2});
        ParseSelectionFilter(plan, c.text, 'k', set);
        EXPECT_EQ(set, c.set) << c.what;
    }
}

TEST_F(SelectionTypesTest, DuplicateNamesFindTheFirst)
{
    AddClasses(plan, {"7c"});
    // Classes 1 and 5 now share a name, and a filter text holds names only, so it can lead back to
    // just one of them.
    plan.schoolClass(5)->Kuerzel = "5a";
    EXPECT_EQ(FindSelectionEntry(plan, 'k', "5a"), 1);
    EXPECT_EQ(FindSelectionEntry(plan, 'k', "9z"), -1);
    TAuswahlMenge set;
    ParseSelectionFilter(plan, "5a|", 'k', set);
    EXPECT_TRUE(IsSetMember(1, set));
    EXPECT_FALSE(IsSetMember(5, set));
}

TEST_F(SelectionTypesTest, Descriptions)
{
    EXPECT_EQ(DescribeSelection(plan, classes({2, 3}), 'k'), "5b 6a ");
    EXPECT_EQ(DescribeSelection(plan, classes({4}), 'k'), "6b ");
    EXPECT_EQ(DescribeSelection(plan, TAuswahlMenge{}, 'k'), "");
    // Long names are cut to 12 characters and the walk stops after 30 characters.
    for (const char* name : {"Informatik-AG-Oberstufe", "Theater-Gruppe-Mittel", "Chor-Unterstufe-Mo", "Zeitung"}) {
        // The count is raised first, so the groups get the numbers 1 to 4 in list order.
        TKLRGruppe* group = plan.Lehrergruppen.alloc(++plan.LehrergruppenZahl);
        group->Art = 2;
        group->Name = name;
    }
    TAuswahlMenge all;
    FillSet(all);
    // Each cut name plus its space takes 13 characters: 13, 26, then 39, which passes 30, so two
    // dots stand in for the rest. Groups 1 and 4 below need only 13 + 8 = 21 and get no dots.
    EXPECT_EQ(DescribeSelection(plan, all, 'h'), "Informatik-A Theater-Grup Chor-Unterst ..");
    EXPECT_EQ(DescribeSelection(plan, classes({1, 4}), 'h'), "Informatik-A Zeitung ");
}

} // namespace
