#include "school_fixture.h"

#include "basedata/unit_commands.h"

#include "plandata/coupling_rings.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

using namespace korva;
using platform::Button;

namespace {

class UnitCommandsTest : public basedata_testing::SchoolTest {
protected:
    void SetUp() override { buildSchool(); }
    std::size_t unitsOf(std::size_t klasse)
    {
        std::size_t n = 0;
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            n += plan().unit(u)->Klasse == klasse ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(UnitCommandsTest, ProtectionsAreToggledForTheUnitAndFollowedByItsCoupling)
{
    // u2 and u3 are coupled and have different teachers.
    ASSERT_FALSE(IsDoublePeriodProtected(plan(), u2));
    EXPECT_TRUE(ToggleDoublePeriodProtection(plan(), u2));
    EXPECT_TRUE(IsDoublePeriodProtected(plan(), u2));
    EXPECT_TRUE(IsDoublePeriodProtected(plan(), u3)) << "the whole ring takes the double-period settings";
    EXPECT_TRUE(ToggleDoublePeriodProtection(plan(), u3));
    EXPECT_FALSE(IsDoublePeriodProtected(plan(), u2));

    EXPECT_TRUE(ToggleSubjectRoomProtection(plan(), u2));
    EXPECT_TRUE(IsSubjectRoomProtected(plan(), u2));
    EXPECT_FALSE(IsSubjectRoomProtected(plan(), u3)) << "only units of the same teacher follow";
    EXPECT_TRUE(ToggleSubjectRoomProtection(plan(), u2));
    EXPECT_FALSE(IsSubjectRoomProtected(plan(), u2));

    unit(u1).Fach = 0; // incomplete: nothing happens
    EXPECT_FALSE(ToggleDoublePeriodProtection(plan(), u1));
    EXPECT_FALSE(ToggleSubjectRoomProtection(plan(), u1));
    EXPECT_EQ(unit(u1).Setzflags & 1, 0);
    EXPECT_FALSE(ToggleDoublePeriodProtection(plan(), 5000));
}

TEST_F(UnitCommandsTest, ThePupilFilterListsTheUnitsPupilsOrSaysThereIsNone)
{
    const std::string lists = std::to_string(plan().PersonenlistenZahl) + "\r\n";
    EXPECT_EQ(UnitPupilFilterText(plan(), u1), lists + "Kein Sch\xFClerfilter");
    const std::string text = UnitPupilFilterText(plan(), u9);
    EXPECT_EQ(text.rfind(lists + "Filter Nr " + std::to_string(unit(u9).Schuelerliste) + "\r\n1  ", 0), 0u) << text;
    EXPECT_NE(text.find("Meier"), std::string::npos);
    EXPECT_NE(text.find("\r\n2  "), std::string::npos);
    EXPECT_NE(text.find("Schulz"), std::string::npos);
    // A list naming a pupil who is gone says so instead of reading past the pupils.
    IncludeSetMember(40, plan().personList(unit(u9).Schuelerliste)->Menge);
    EXPECT_NE(UnitPupilFilterText(plan(), u9).find("\r\n40  (Sch\xFCler 40 fehlt)"), std::string::npos);
}

TEST_F(UnitCommandsTest, CopyingAClassTakesTheSubjectsItLacksWithThePlaceholderTeacher)
{
    // 5a has M (u1) and E (u7); 7a has E (u4), Re (u6) and M (u10): only Re is new to 5a.
    const std::size_t teachers = plan().LehrerZahl;
    dialogs.answer(Button::Ok, "Lehrer ??? als Ersatzwert eingef\xFChrt");
    EXPECT_EQ(CopyClassUnits(plan(), k5a, k7a), 1u);
    ASSERT_EQ(plan().LehrerZahl, teachers + 1);
    const std::size_t placeholder = plan().LehrerZahl;
    EXPECT_EQ(plan().teacher(placeholder)->Kuerzel.str(), "???");
    const std::size_t made = plan().EinheitenZahl;
    const TEinheit& copy = unit(made);
    EXPECT_EQ(copy.Klasse, k5a);
    EXPECT_EQ(copy.Fach, fRe);
    EXPECT_EQ(copy.Lehrer, placeholder);
    EXPECT_EQ(copy.Ringnachfolger, made);
    EXPECT_EQ(copy.Kopplung, 0);
    EXPECT_EQ(copy.Verplant, 0);
    EXPECT_EQ(copy.Wochenstunden, unit(u6).Wochenstunden);
    EXPECT_EQ(dialogs.pending(), 0u);

    // Copying again finds nothing missing and the placeholder already there: no message.
    EXPECT_EQ(CopyClassUnits(plan(), k5a, k7a), 0u);
    EXPECT_EQ(plan().LehrerZahl, teachers + 1);

    // Supervision links and flags are not copied: 5b lacks E, which u7 (supervised) brings.
    const std::size_t before = unitsOf(k5b);
    EXPECT_EQ(CopyClassUnits(plan(), k5b, k5a), 2u) << "E and the Re just copied";
    EXPECT_EQ(unitsOf(k5b), before + 2);
    for (std::size_t u = plan().EinheitenZahl - 1; u <= plan().EinheitenZahl; ++u) {
        EXPECT_EQ(unit(u).Flags & 0x300, 0);
        EXPECT_EQ(unit(u).Betreut[1], 0);
    }
    EXPECT_EQ(CopyClassUnits(plan(), k5a, k5a), 0u);
}

TEST_F(UnitCommandsTest, AFullUnitTableIsReportedAndTheOtherCopiesAreMade)
{
    dialogs.answer(Button::Ok, "Lehrer ??? als Ersatzwert eingef\xFChrt");
    while (plan().EinheitenZahl < kMaxEinheiten - 1)
        ASSERT_NE(AppendLessonUnit(plan()), 0);
    // 6b has Sp only; 7a brings E, Re and M, of which only one still fits.
    dialogs.answer(Button::Ok, "Duplizieren nicht m\xF6glich");
    EXPECT_EQ(CopyClassUnits(plan(), k6b, k7a), 1u);
    EXPECT_EQ(plan().EinheitenZahl, kMaxEinheiten);
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(UnitCommandsTest, TheSubjectRoomGroupOfAUnitIsOneThatExists)
{
    const struct {
        std::size_t unit, group;
        bool taken;
        std::uint16_t after;
    } cases[] = {{u1, 2, true, 2}, {u1, 3, false, 2}, {u1, 0, true, 0}, {5000, 1, false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SetUnitSubjectRoomGroup(plan(), c.unit, c.group), c.taken) << c.unit << " " << c.group;
        EXPECT_EQ(unit(u1).Fachraumgruppe, c.after) << c.unit << " " << c.group;
    }
    // Only ring units of the same teacher follow.
    unit(u3).Fachraumgruppe = 2;
    const std::uint16_t other = 2;
    EXPECT_TRUE(SetUnitSubjectRoomGroup(plan(), u2, 1));
    EXPECT_EQ(unit(u2).Fachraumgruppe, 1);
    EXPECT_EQ(unit(u3).Fachraumgruppe, other);
    unit(u1).Lehrer = 0;
    EXPECT_FALSE(SetUnitSubjectRoomGroup(plan(), u1, 1)) << "an incomplete unit";
}
