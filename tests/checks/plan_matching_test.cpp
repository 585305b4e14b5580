/*
 * Sets two small plans side by side and checks which entries and lesson units are taken as
 * partners, in both directions. Base data is matched first by short name, unit matching then works
 * on the resulting class, teacher and subject maps, and a last pass pairs units left over and
 * marks differences. Each map is indexed by the number in one plan and holds the partner's number
 * in the other, with 0 for no partner; unit entries can carry mark bits on top of the number.
 */
#include "checks/plan_matching.h"

#include "coupled_plan_fixture.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

using namespace korva;
using testing_support::CoupledPlan;

namespace {

// Numbers start at 1, so each vector has one element more than the maximum. The elements start at
// 0, which already reads as "no partner".
struct Matching : ::testing::Test {
    CoupledPlan a, b;
    std::vector<std::int32_t> kAB = std::vector<std::int32_t>(kMaxKlassen + 1),
                              kBA = std::vector<std::int32_t>(kMaxKlassen + 1),
                              lAB = std::vector<std::int32_t>(kMaxLehrer + 1),
                              lBA = std::vector<std::int32_t>(kMaxLehrer + 1),
                              rAB = std::vector<std::int32_t>(kMaxRaeume + 1),
                              rBA = std::vector<std::int32_t>(kMaxRaeume + 1),
                              fAB = std::vector<std::int32_t>(kMaxFaecher + 1),
                              fBA = std::vector<std::int32_t>(kMaxFaecher + 1),
                              uAB = std::vector<std::int32_t>(kMaxEinheiten + 1),
                              uBA = std::vector<std::int32_t>(kMaxEinheiten + 1);

    void match()
    {
        // The order matters: unit matching reads the class, teacher and subject maps, and the
        // final pairing needs the unit maps of both directions.
        MapBaseDataByName(b.plan(), a.plan(), {kBA, lBA, rBA, fBA});
        MapBaseDataByName(a.plan(), b.plan(), {kAB, lAB, rAB, fAB});
        MapLessonUnits(b.plan(), a.plan(), kBA, lBA, fBA, uBA);
        MapLessonUnits(a.plan(), b.plan(), kAB, lAB, fAB, uAB);
        PairLessonUnits(a.plan(), b.plan(), kAB, fAB, uAB, uBA);
    }
    TEinheit& unitB(std::size_t n) { return *b.plan().unit(n); }
};

TEST_F(Matching, BaseDataByShortNameWhateverTheNumbers)
{
    a.teacher("MUE");
    a.teacher("SCH");
    a.klasse("5a");
    a.room("R1");
    a.subject("M");
    b.teacher("SCH");
    b.klasse("5b");
    b.room("R1");
    b.subject("D");
    b.subject("M");
    match();
    EXPECT_EQ(lAB[1], 0);
    EXPECT_EQ(lAB[2], 1);
    EXPECT_EQ(lBA[1], 2);
    EXPECT_EQ(kAB[1], 0) << "a class renamed in the other plan has no partner";
    EXPECT_EQ(rAB[1], 1);
    EXPECT_EQ(fAB[1], 2);
    EXPECT_EQ(fBA[1], 0);
    EXPECT_EQ(lAB[3], 0) << "entries beyond the plan's count stay untouched";
}

TEST_F(Matching, UnitsOfARenamedClassMatchInNeitherDirection)
{
    a.unit(a.teacher("MUE"), a.klasse("5a"), a.subject("M"));
    // Teacher and subject agree here, but 5a and 5x have no common short name. Without a class
    // partner neither the exact match nor the pairing by class and subject can apply.
    b.unit(b.teacher("MUE"), b.klasse("5x"), b.subject("M"));
    match();
    EXPECT_EQ(uAB[1], 0);
    EXPECT_EQ(uBA[1], 0);
}

TEST_F(Matching, ExactPairsCarryNoPairingMark)
{
    const auto la = a.teacher("MUE"), ka = a.klasse("5a"), fa = a.subject("M");
    a.unit(la, ka, fa);
    a.unit(la, ka, fa); // same keys: both get the first partner
    const auto lb = b.teacher("MUE"), kb = b.klasse("5a"), fb = b.subject("M");
    b.unit(lb, kb, fb);
    match();
    EXPECT_EQ(uAB[1], 1);
    EXPECT_EQ(uAB[2], 1);
    // Backwards the single B unit points to the first of the two equal A units.
    EXPECT_EQ(uBA[1], 1);
}

TEST_F(Matching, ChangedTeacherIsPairedByClassAndSubject)
{
    const auto ka = a.klasse("5a"), fa = a.subject("M");
    a.unit(a.teacher("MUE"), ka, fa);
    a.unit(a.teacher("SCH"), ka, fa);
    // NEU does not occur in A, so no exact match exists and the unit is left for the second pass.
    b.unit(b.teacher("NEU"), b.klasse("5a"), b.subject("M"));
    match();
    EXPECT_EQ(uAB[1], 1 + kPairedByClassAndSubject) << "the first unpaired unit of A takes the B unit";
    EXPECT_EQ(uAB[2], 0);
    EXPECT_EQ(uBA[1], 1 + kPairedByClassAndSubject);
    // PartnerUnit strips the pairing mark and gives back the plain number.
    EXPECT_EQ(PartnerUnit(uBA[1]), 1);
}

TEST_F(Matching, DifferencesAreMarkedOnBothSides)
{
    // The marks are those expected in both directions. A changed LehrerDeputat counts as
    // kOtherDiffers by itself, but is not reported in addition when the weekly hours changed too.
    struct Case {
        const char* what;
        void (*change)(TEinheit&);
        std::int32_t marks;
    };
    const Case cases[] = {
        {"hours 2 to 3", [](TEinheit& e) { e.Wochenstunden = 3; }, kHoursDiffer},
        {"hours 2 to 3, load bytes as they were", [](TEinheit& e) { e.Wochenstunden = 3; e.LehrerDeputat = 7; },
         kHoursDiffer},
        {"teacher load byte", [](TEinheit& e) { e.LehrerDeputat = 7; }, kOtherDiffers},
        {"block size", [](TEinheit& e) { e.Blockgroesse = 3; }, kDoublesDiffer},
        {"protected doubles", [](TEinheit& e) { e.Setzflags ^= 1; }, kDoublesDiffer},
        {"time setting", [](TEinheit& e) { e.ZeitvorgabeWert = 9; }, kTimeSettingDiffers},
        {"no-room flag", [](TEinheit& e) { e.Flags ^= 1; }, kRoomSettingDiffers},
        {"fixed room", [](TEinheit& e) { e.Raum = 1; }, kRoomSettingDiffers},
        {"condition", [](TEinheit& e) { e.Bedingung = 2; }, kOtherDiffers},
        {"nothing", [](TEinheit&) {}, 0},
    };
    const auto la = a.teacher("MUE"), ka = a.klasse("5a"), fa = a.subject("M");
    a.unit(la, ka, fa);
    const auto lb = b.teacher("MUE"), kb = b.klasse("5a"), fb = b.subject("M");
    b.unit(lb, kb, fb);
    const TEinheit original = unitB(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Going back to the saved unit keeps the changes of one case out of the next.
        unitB(1) = original;
        c.change(unitB(1));
        std::fill(uAB.begin(), uAB.end(), 0);
        std::fill(uBA.begin(), uBA.end(), 0);
        match();
        // Partner number and marks share one value, so unit 1 without differences is plain 1.
        EXPECT_EQ(uAB[1], 1 | c.marks);
        EXPECT_EQ(uBA[1], 1 | c.marks);
    }
}

} // namespace
