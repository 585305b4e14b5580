/*
 * Checks that anonymising a plan removes personal data and keeps what must stay. The fixture fills
 * three teachers, a class, a subject's teacher list and three pupils with recognisable values, and
 * check() compares them after AnonymisePlan has run with the options all on or all off. The middle
 * teacher has a question mark in the short name, which marks a placeholder that is left untouched.
 * The last test works on a whole example plan: it collects the names, anonymises, saves the plan
 * and searches the bytes of the written file for them.
 */
#include "school_fixture.h"

#include "basedata/anonymisation_logic.h"
#include "basedata/qualifications.h"

#include "planfile/plan_loading.h"
#include "plandata/file_io_check.h"
#include "plandata/groups_schools.h"
#include "plandata/hour_counts.h"
#include "support/test_paths.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace basedata_testing {
namespace {

// Sets each option to the same value, so options added to the container later are covered without
// a change here.
AnonymisationOptions all(bool on)
{
    AnonymisationOptions options;
    options.fill(on);
    return options;
}

class AnonymisationTest : public SchoolTest {
protected:
    void SetUp() override
    {
        a = f.teacher("MUE");
        // The placeholder stands between the two others, so the numbering shows whether it is
        // counted: the teachers around it become L1 and L3.
        b = f.teacher("?1");
        c = f.teacher("SCH");
        for (std::size_t t : {a, b, c}) {
            TLehrer& r = *plan().teacher(t);
            // The text "Name" is part of the value so that check() can search for it; a
            // replacement such as "Lehrer_1" does not contain it.
            r.Name = "Name" + std::to_string(t);
            r.Vorname = "Vorname" + std::to_string(t);
            r.Anrede = 1;
            r.Bemerkung = "krank";
            r.Zusatzinfo = "Tel. 1234";
            // The values are nonzero, so that a cleared field can be told from a kept one.
            r.UPZ = r.Ermaessigungen = r.EchtesDeputat = r.AbzugSumme = 5000;
            r.Funktion = 4;
        }
        k5a = f.klasse("5a");
        tkla2& k = *plan().schoolClass(k5a);
        k.Klassenleiter = a;
        k.Klassenleiter2 = c;
        k.Bemerkung = "Eltern von Max anrufen";
        sD = f.subject("D");
        TAuswahlMenge teachers;
        IncludeSetMember(a, teachers);
        ASSERT_TRUE(SetSubjectTeacherList(plan(), sD, teachers));
        // check() looks at pupil 3 and expects Schmid there, so this relies on the plan having no
        // pupils yet and on the order of the names.
        for (const char* name : {"Huber", "Meier", "Schmid"}) {
            TSchueler& p = *plan().Schueler.append(plan().SchuelerZahl);
            p.Name = name;
            p.Vorname = "Anna";
        }
    }
    std::size_t sD = 0;

    // Names, first names and salutations of the numbered teachers go whatever is ticked; the
    // options choose the rest; the placeholder keeps everything.
    void check(bool ticked)
    {
        AnonymisePlan(plan(), all(ticked));
        for (std::size_t t : {a, c}) {
            SCOPED_TRACE(t);
            const TLehrer& r = *plan().teacher(t);
            EXPECT_TRUE(r.Vorname.empty());
            EXPECT_EQ(r.Anrede, 0);
            EXPECT_EQ(r.Bemerkung.empty(), ticked);
            EXPECT_EQ(r.Zusatzinfo.empty(), ticked);
            EXPECT_EQ(r.Name.view().find("Name"), std::string_view::npos);
        }
        const TLehrer& placeholder = *plan().teacher(b);
        EXPECT_EQ(placeholder.Name, "Name" + std::to_string(b));
        EXPECT_EQ(placeholder.Vorname, "Vorname" + std::to_string(b));
        EXPECT_EQ(placeholder.Anrede, 1);
        EXPECT_EQ(placeholder.Bemerkung, "krank");
        EXPECT_EQ(placeholder.Zusatzinfo, "Tel. 1234");
        EXPECT_EQ(placeholder.UPZ, 5000);
        EXPECT_EQ(placeholder.Funktion, 4);
        EXPECT_EQ(plan().schoolClass(k5a)->Bemerkung.empty(), ticked);
        // The replacement name ends in the pupil's number, here 3.
        EXPECT_EQ(plan().pupil(3)->Name, ticked ? "Sch\xFCler" "3" : "Schmid");
        EXPECT_EQ(plan().pupil(3)->Vorname, ticked ? "M" : "Anna");
        const TLehrer& first = *plan().teacher(a);
        // Comparing two truth values tests both directions in one line: the field must be 0 with
        // the options on and must not be 0 with them off.
        EXPECT_EQ(first.UPZ == 0, ticked);
        EXPECT_EQ(first.EchtesDeputat, 5000) << "the fourth value always stays";
        EXPECT_EQ(first.Funktion == 0, ticked);
        EXPECT_EQ(plan().schoolClass(k5a)->Klassenleiter == 0, ticked);
        TAuswahlMenge qualified;
        GetSubjectTeacherSet(plan(), sD, qualified);
        // The teacher was entered for the subject in SetUp; with the options on, the link from
        // person to subject goes as well.
        EXPECT_EQ(IsSetMember(a, qualified), !ticked);
    }
};

TEST_F(AnonymisationTest, NothingTickedReplacesOnlyTheTeachersNames) { check(false); }
TEST_F(AnonymisationTest, EverythingTickedLeavesNoPersonalTextButThePlaceholders) { check(true); }

TEST_F(AnonymisationTest, TeachersAreNumberedAndPlaceholdersKeepTheirShortNameAndValues)
{
    AnonymisePlan(plan(), all(true));
    EXPECT_EQ(plan().teacher(a)->Kuerzel, "L1");
    EXPECT_EQ(plan().teacher(a)->Planname, "L1");
    EXPECT_EQ(plan().teacher(a)->Name, "Lehrer_1");
    EXPECT_EQ(plan().teacher(b)->Kuerzel, "?1");
    EXPECT_EQ(plan().teacher(b)->UPZ, 5000);
    EXPECT_EQ(plan().teacher(b)->Funktion, 4);
    EXPECT_EQ(plan().teacher(c)->Kuerzel, "L3") << "the skipped placeholder leaves its number free";
    EXPECT_EQ(plan().teacher(c)->Name, "Lehrer_3");
}

// Reads in binary mode, so the bytes are compared as they were written, without newline
// conversion. A file that cannot be opened gives an empty string, which the caller has to check
// for.
std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AnonymisationExampleTest, TheWrittenExampleSchoolHoldsNoneOfItsNames)
{
    testing_support::ScriptedDialogs dialogs;
    auto owned = std::make_unique<tdaten2>();
    tdaten2& plan = *owned;
    // The flag belongs to the program's shared state, so its old value is remembered here and put
    // back after the read.
    const bool askedOnFileErrors = programState().FileErrorQuestion;
    programState().FileErrorQuestion = false;
    ASSERT_TRUE(ReadPlanFile(plan, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL",
                             nullptr));
    programState().FileErrorQuestion = askedOnFileErrors;
    std::set<std::string> names;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer& r = *plan.teacher(t);
        if (r.Kuerzel.view().find('?') != std::string_view::npos)
            continue; // a placeholder names nobody and keeps its texts
        // Texts of one or two characters are left out, because a quoted field that short can turn
        // up in the file for other reasons.
        for (const std::string& n : {r.Name.str(), r.Vorname.str(), r.Bemerkung.str(), r.Zusatzinfo.str()})
            if (n.size() >= 3)
                names.insert(n);
        // Short names of two letters are often those of subjects or rooms as well.
        if (r.Kuerzel.size() >= 3)
            names.insert(r.Kuerzel.str());
    }
    for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p)
        for (const std::string& n : {plan.pupil(p)->Name, plan.pupil(p)->Vorname})
            if (n.size() >= 3)
                names.insert(n);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        for (const std::string& n : {plan.schoolClass(k)->Bemerkung.str(), plan.schoolClass(k)->Zusatzinfo.str()})
            if (n.size() >= 3)
                names.insert(n);
    // With hardly any names collected, the search further down would succeed without proving
    // anything.
    ASSERT_GT(names.size(), 10u) << "the example school names its people";

    // The plan is changed in place, so the names had to be collected before this call.
    AnonymisePlan(plan, all(true));
    const auto folder = std::filesystem::path(::testing::TempDir()) / "anonymised_example";
    std::filesystem::create_directories(folder);
    const auto written = folder / "Lindenpark.BAL";
    ASSERT_TRUE(SavePlanFile(plan, written));
    const std::string text = readAll(written);
    ASSERT_FALSE(text.empty());
    // The file holds every text as a quoted field; a name inside another text ("Sport
    // (Jungen)") is no personal text.
    for (const std::string& name : names)
        EXPECT_EQ(text.find('"' + name + '"'), std::string::npos) << "still in the file: " << name;
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace basedata_testing
