/*
 * Checks the readers of small comma-separated texts that bring teacher qualifications, subject
 * colours and class information into a plan. Most tests pass the text directly, and one goes
 * through files on disk to check the results of loading and failing. Qualifications, colours and
 * school types land in the plan, while the teacher sets of a class go into a separate
 * ClassRoleSets, so both are looked at. The last test covers taking placed hours as targets and
 * the subject statistics.
 */
#include "distribution_fixture.h"
#include "distribution/load_aux_files.h"
#include "plandata/entity_kinds.h"
#include "plandata/groups_schools.h"
#include "support/temp_dir.h"

#include <fstream>

using namespace korva;
using distribution_testing::DistributionTest;

namespace {

class AuxFiles : public DistributionTest {
protected:
    // Qualifications are stored per subject as a set of teachers, so the question is turned round:
    // fetch the subject's set, then look for the teacher in it.
    bool qualified(const char* teacher, const char* subject)
    {
        TAuswahlMenge set;
        GetSubjectTeacherSet(plan(), FindEntityByShortName(plan(), EntityKind::Subjects, subject), set);
        return IsSetMember(FindEntityByShortName(plan(), EntityKind::Teachers, teacher), set);
    }
    std::size_t klasse(const char* name) { return FindEntityByShortName(plan(), EntityKind::Classes, name); }
    // A role without a set reads as false, so a false result covers both an absent set and a
    // teacher missing from it.
    bool inRole(const char* k, ClassRole role, const char* teacher)
    {
        const TAuswahlMenge* set = roles.set(klasse(k), role);
        return set && IsSetMember(FindEntityByShortName(plan(), EntityKind::Teachers, teacher), *set);
    }
    ClassRoleSets roles;
};

} // namespace

TEST_F(AuxFiles, QualificationLinesOnlyAddAndPassOverWhatThePlanLacks)
{
    // "A" alone and ",M" name nobody; "Zz" is no teacher, "Xx" no subject; "B,," qualifies for
    // nothing; the last line has no line end and no closing comma.
    const std::size_t named = AddQualificationsFromText(plan(), "A\r\n,M\r\nZz,M\r\nB,,\r\nA,Xx,M,\r\nC,Sp,M");
    EXPECT_EQ(named, 3u);
    // The unknown "Xx" is passed over and does not end the line, so the M after it still counts.
    EXPECT_TRUE(qualified("A", "M"));
    // The closing M has no comma after it and still counts, unlike the last name in a role line of
    // the class file.
    EXPECT_TRUE(qualified("C", "M"));
    EXPECT_TRUE(qualified("C", "Sp"));
    EXPECT_FALSE(qualified("B", "M"));
    EXPECT_FALSE(qualified("A", "Sp"));

    AddQualificationsFromText(plan(), "B,M,");
    EXPECT_TRUE(qualified("A", "M")) << "qualifications already present stay";
    EXPECT_TRUE(qualified("B", "M"));
}

TEST_F(AuxFiles, ClassBlocksSetTheSchoolTypeAndTheThreeTeacherSets)
{
    // Makes 1 and 2 the valid school types. 7b starts with type 1, so the 0 found later must come
    // from the text.
    plan().SchultypenZahl = 2;
    plan().schoolClass(klasse("7b"))->Schultyp = 1;
    // A line without a comma shifts by one line; an unknown class skips its whole block; in a
    // role line the last name counts only with a comma after it, an empty name ends the line.
    const std::string text = "Kopf\r\n"
                             "9z,1\r\nA,\r\nB,\r\nC,\r\n"
                             "7a,2\r\nA,B,\r\nC\r\nD,,E,\r\n"
                             "7b,x\r\n\r\nE,\r\n";
    std::vector<std::string> notes;
    // A block is a class line followed by three role lines: must, wish, ban. For 7a that gives A
    // and B as must, nobody as wish because "C" has no comma, and D alone as ban because the empty
    // name stops the line before E.
    ApplyClassInfoText(plan(), text, roles, &notes);
    // A type that is no number becomes 0 without a note; notes are for numbers the plan has no
    // type for.
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(plan().schoolClass(klasse("7a"))->Schultyp, 2);
    EXPECT_TRUE(inRole("7a", ClassRole::Must, "A"));
    EXPECT_TRUE(inRole("7a", ClassRole::Must, "B"));
    EXPECT_FALSE(inRole("7a", ClassRole::Wish, "C"));
    EXPECT_TRUE(inRole("7a", ClassRole::Ban, "D"));
    EXPECT_FALSE(inRole("7a", ClassRole::Ban, "E"));
    EXPECT_EQ(plan().schoolClass(klasse("7b"))->Schultyp, 0) << "a type that is no number is 0";
    EXPECT_TRUE(inRole("7b", ClassRole::Wish, "E"));
    EXPECT_FALSE(inRole("7b", ClassRole::Ban, "E")) << "a block cut short has empty role lines";

    // Reading again empties each role first.
    ApplyClassInfoText(plan(), "7a,1\r\n\r\nC,\r\n\r\n", roles);
    // The must line is empty this time, so A is gone: roles are replaced, whereas qualifications
    // are added to.
    EXPECT_FALSE(inRole("7a", ClassRole::Must, "A"));
    EXPECT_TRUE(inRole("7a", ClassRole::Wish, "C"));
}

TEST_F(AuxFiles, ASchoolTypeThePlanLacksIsReportedAndNotStored)
{
    plan().SchultypenZahl = 2;
    plan().schoolClass(klasse("7a"))->Schultyp = 1;
    // With two types in the plan, 3 is the first number past the end, -1 lies below the range and
    // 300 far above it. The stored type stays 1 in each pass.
    for (const char* line : {"7a,3", "7a,-1", "7a,300"}) {
        SCOPED_TRACE(line);
        std::vector<std::string> notes;
        ApplyClassInfoText(plan(), std::string(line) + "\r\nA,\r\n\r\n\r\n", roles, &notes);
        EXPECT_EQ(plan().schoolClass(klasse("7a"))->Schultyp, 1);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find("gibt es nicht"), std::string::npos);
        EXPECT_TRUE(inRole("7a", ClassRole::Must, "A")) << "the teachers of the block are still read";
    }
}

TEST_F(AuxFiles, TheFileCommandsReadWholeFilesAndNameTheirKindOnFailure)
{
    testing_support::TempDir dir;
    {
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before they are read. Binary mode keeps "\r\n" exactly as written.
        std::ofstream(dir / "farben.txt", std::ios::binary) << "M,255\r\nSp,rot\r\n";
        std::ofstream(dir / "lb.txt", std::ios::binary) << "D,Sp";
        // Two empty role lines put G into the third one, the ban.
        std::ofstream(dir / "kl.txt", std::ios::binary) << "7b,0\r\n\r\n\r\nG,";
    }
    // Starts away from 0 so that clearing can be seen.
    plan().subject(FindEntityByShortName(plan(), EntityKind::Subjects, "Sp"))->Farbe = 7;
    EXPECT_EQ(LoadSubjectColourAuxFile(plan(), dir / "farben.txt"), std::nullopt);
    EXPECT_EQ(plan().subject(FindEntityByShortName(plan(), EntityKind::Subjects, "M"))->Farbe, 255u);
    EXPECT_EQ(plan().subject(FindEntityByShortName(plan(), EntityKind::Subjects, "Sp"))->Farbe, 0u)
        << "a colour that is no number clears it";
    EXPECT_EQ(LoadQualificationAuxFile(plan(), dir / "lb.txt"), std::nullopt);
    EXPECT_TRUE(qualified("D", "Sp"));
    EXPECT_EQ(LoadClassInfoAuxFile(plan(), dir / "kl.txt", roles), std::nullopt);
    EXPECT_TRUE(inRole("7b", ClassRole::Ban, "G"));

    // Success is an empty optional, failure a text. Qualifications and colours share one text;
    // class information has its own.
    EXPECT_EQ(LoadQualificationAuxFile(plan(), dir / "fehlt.txt"), "Die F\xE4" "cherdatei wurde nicht geladen");
    EXPECT_EQ(LoadSubjectColourAuxFile(plan(), dir / "fehlt.txt"), "Die F\xE4" "cherdatei wurde nicht geladen");
    EXPECT_EQ(LoadClassInfoAuxFile(plan(), dir.path(), roles), "Die Klasseninfodatei wurde nicht geladen")
        << "a folder cannot be read as a file";
}

TEST_F(AuxFiles, PlacedHoursBecomeTargetsAndTheSubjectStatisticsListEverySubject)
{
    place(1, 1, 1);
    place(1, 1, 2);
    place(5, 2, 1); // E and G through their coupling
    // The 9 shows that targets are overwritten and not just raised: B has no placed lesson and
    // drops to 0.
    for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
        plan().teacher(t)->SollStunden = 9;
    TakePlacedHoursAsTargets(plan());
    const std::pair<const char*, int> targets[] = {{"A", 2}, {"B", 0}, {"E", 1}, {"G", 1}};
    for (const auto& [teacher, hours] : targets)
        EXPECT_EQ(plan().teacher(FindEntityByShortName(plan(), EntityKind::Teachers, teacher))->SollStunden, hours)
            << teacher;

    AddQualificationsFromText(plan(), "A,M\r\nB,M\r\n");
    const std::vector<std::string> lines = SubjectStatisticsLines(plan());
    ASSERT_EQ(lines.size(), plan().FaecherZahl);
    EXPECT_EQ(lines[0].substr(0, 7), "M    E=") << "the short name takes four places";
    EXPECT_NE(lines[0].find(" L=2"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].substr(0, 4), "Sp  ");
}
