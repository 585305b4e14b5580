/*
 * Builds the test school and the context that the tests work on. The numbers of teachers, classes,
 * units and so on follow from the order of the Add calls in MakeSchoolPlan, so a new element
 * belongs after the existing ones of its kind. SubstTest puts the plan into timetable 0 and points
 * the file path at its temporary folder.
 */
#include "subst_fixture.h"

#include "plandata/plan_lifecycle.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"

using namespace korva;

namespace subst_tests {

std::int32_t Date(int year, int month, int day) { return EncodeDayNumber(year, month, day).value(); }

void PlaceUnit(tdaten2& plan, std::size_t unit, std::size_t slot)
{
    // Teacher and class must be set on the unit first: both week plans get its number, and what
    // stood in the slot is overwritten.
    const TEinheit& u = *plan.unit(unit);
    plan.Lehrer[u.Lehrer]->Plan[slot] = static_cast<std::int16_t>(unit);
    plan.Klassen[u.Klasse]->Plan[slot] = static_cast<std::int16_t>(unit);
}

std::unique_ptr<tdaten2> MakeSchoolPlan()
{
    auto plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
    for (const char* t : {"Mei", "Sch", "Kra"})
        AddTeacher(p, t);
    p.Lehrer[1]->Name = "Meier";
    p.Lehrer[1]->Vorname = "Anna";
    p.Lehrer[1]->Anrede = 1;
    p.Lehrer[2]->Name = "Schulz";
    p.Lehrer[2]->Vorname = "";
    p.Lehrer[2]->Anrede = 2;
    for (const char* c : {"5a", "5b", "5c"})
        AddClass(p, c);
    for (const char* r : {"R1", "R2"})
        AddRoom(p, r);
    for (const char* f : {"M", "D", "E"})
        AddSubject(p, f);
    auto unit = [&](std::uint16_t teacher, std::uint16_t klasse, std::uint16_t subject) {
        const std::uint16_t u = AppendLessonUnit(p);
        p.Einheiten[u]->Lehrer = teacher;
        p.Einheiten[u]->Klasse = klasse;
        p.Einheiten[u]->Fach = subject;
        return u;
    };
    PlaceUnit(p, unit(1, 1, 1), 1);
    PlaceUnit(p, 1, 8);
    PlaceUnit(p, unit(2, 2, 2), 2);
    const std::uint16_t a = unit(3, 1, 3), b = unit(3, 2, 3), c = unit(3, 3, 3);
    std::uint16_t number = 0;
    AddCoupling(p, number);
    for (std::uint16_t u : {a, b, c})
        p.Einheiten[u]->Kopplung = number;
    p.Einheiten[a]->Ringnachfolger = b;
    p.Einheiten[b]->Ringnachfolger = c;
    p.Einheiten[c]->Ringnachfolger = a;
    // Kra's slot 3 is written three times and ends up with unit 5; units 3 and 4 are reached from
    // it through the ring.
    for (std::uint16_t u : {a, b, c})
        PlaceUnit(p, u, 3);
    AllocSupervisionPlace(p, 1);
    p.Aufsichtsorte[1]->Name = "Hof";
    p.AufsichtsorteZahl = 1;
    // The third value is the teacher, the fifth the position (0 before, 2 after the period), the
    // sixth the slot.
    p.Aufsichten[1] = TAufsicht{1, 0, 2, 1, 0, 3, 0};
    p.Aufsichten[2] = TAufsicht{1, 0, 2, 1, 2, 2, 0};
    p.AufsichtenZahl = 2;
    return plan;
}

SubstTest::SubstTest()
{
    // Reads today at each call, so a test may change the day later.
    ctx.clock = [this] { return today; };
    ctx.Arbeitsdatum = today;
    ctx.Optionen.vtpfad = folder.path();
    ctx.Schreibrecht = true;
    tstundenplaninfo& t = ctx.Stundenplaene[0];
    t.Plan = MakeSchoolPlan();
    t.Aktiv = 1;
    t.StatistikVerknuepft = 1;
}

std::unique_ptr<TTagesplan> SubstTest::newDay(std::int32_t date)
{
    auto day = AllocDayPlan(ctx, &plan(), false);
    day->Datum = date;
    LoadDayPlan(ctx, *day, 0);
    return day;
}

std::unique_ptr<TTagesplan> SubstTest::newPermanentPlan(std::size_t timetable)
{
    auto day = AllocDayPlan(ctx, ctx.Stundenplaene[timetable].Plan.get(), true);
    // A permanent plan has no date; Datum carries the timetable's number instead.
    day->Datum = static_cast<std::int32_t>(timetable);
    LoadDayPlan(ctx, *day, timetable);
    return day;
}

} // namespace subst_tests
