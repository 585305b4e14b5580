/*
 * Builds a small timetable in memory and sets the program-wide state that the plan views read.
 * Entities and units are referred to by the constants of the header, so the order in which they
 * are added has to match those numbers. The plan is filled from the ground up: day layout and slot
 * numbers, then entities, units and their coupling, then placements, rooms and duties. The
 * environment class is independent of the plan and handles settings, colours and view services.
 */
#include "plan_fixture.h"

#include "planviews/view_services.h"
#include "plandata/display_colors.h"
#include "plandata/program_state.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/week_grid.h"

namespace testing_support {

using namespace korva;
using namespace fixture;

int slotOf(const tdaten2& plan, int day, int period)
{
    return plan.slotAt(day, period);
}

namespace {

// Callers here drop the returned number and use the header's constants instead, so a new unit
// belongs after the existing ones.
std::uint16_t addUnit(tdaten2& plan, int teacher, int subject, int klasse, int hours)
{
    const std::uint16_t n = AppendLessonUnit(plan);
    TEinheit& u = *plan.unit(n);
    u.Lehrer = static_cast<std::uint16_t>(teacher);
    u.Fach = static_cast<std::uint16_t>(subject);
    u.Klasse = static_cast<std::uint16_t>(klasse);
    u.Wochenstunden = static_cast<std::uint8_t>(hours);
    return n;
}

// Room 0 places the lesson without a room. Otherwise the room is assigned for the teacher of the
// given unit alone, which is why a second teacher needs a call of their own.
void place(tdaten2& plan, int unit, int day, int period, int room)
{
    const int slot = slotOf(plan, day, period);
    PlaceCouplingAtSlot(plan, unit, slot, true, true);
    if (room)
        AssignRoomAtSlot(plan, room, plan.unit(unit)->Lehrer, slot, 0, 0);
}

} // namespace

std::unique_ptr<tdaten2> BuildFixturePlan()
{
    auto plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
    InitPlanData(p);
    // Period 7 is the lunch break in the afternoon; breaks before periods 3 and 5.
    for (int d = 1; d <= 5; ++d) {
        p.Stundenart[d][7] = kStundenartNachmittagMP;
        // Bit p-1 stands for the break before period p, so bits 2 and 4 give the breaks before
        // periods 3 and 5.
        p.Tage[d].Pausen = (1u << 2) | (1u << 4);
    }
    // Slot numbers are refreshed once the period kinds are set, before slotOf is used for any
    // placement.
    RenumberSlots(p);
    for (const char* name : {"5a", "5b"})
        AddClass(p, name);
    for (const char* name : {"Mei", "Sch", "Bau"})
        AddTeacher(p, name);
    for (const char* name : {"Ma", "De", "Bio", "Sp"})
        AddSubject(p, name);
    for (const char* name : {"R101", "R102", "TH"})
        AddRoom(p, name);
    p.subject(Ma)->Planname = "Mathe";
    p.subject(Ma)->Farbe = MathColour;
    p.teacher(Mei)->Planname = "Meier";
    p.teacher(Mei)->Wochenstunden = 8;
    p.teacher(Mei)->SollStunden = 10;

    // The six calls yield units 1 to 6 in the order of the header's constants. The placements
    // below use up the hours of all units but the sport ones, which have 2 hours and one
    // placement.
    addUnit(p, Mei, Ma, Class5a, 4);
    addUnit(p, Sch, De, Class5a, 3);
    addUnit(p, Bau, Sp, Class5a, 2);
    addUnit(p, Sch, Sp, Class5b, 2);
    addUnit(p, Mei, Bio, Class5b, 2);
    addUnit(p, Mei, Ma, Class5b, 1);
    std::uint16_t coupling = 0;
    AddCoupling(p, coupling);
    p.coupling(coupling)->Name = "Spo";
    p.coupling(coupling)->Farbe = CouplingColour;
    p.unit(SpBau5a)->Kopplung = coupling;
    p.unit(SpSch5b)->Kopplung = coupling;
    // The members of a coupling form a closed ring. With two units each one names the other, so a
    // walk from either comes back to its start.
    p.unit(SpBau5a)->Ringnachfolger = SpSch5b;
    p.unit(SpSch5b)->Ringnachfolger = SpBau5a;

    place(p, MaMei5a, 1, 1, R101);
    place(p, MaMei5a, 2, 1, R101);
    place(p, MaMei5a, 3, 2, R101);
    place(p, MaMei5a, 4, 3, R101);
    place(p, DeSch5a, 1, 2, R102);
    place(p, DeSch5a, 2, 3, R102);
    place(p, DeSch5a, 5, 1, 0);
    place(p, SpBau5a, 3, 5, TH);
    // Sch, the coupling's second teacher, is entered in the same hall and slot that the line above
    // gave to Bau.
    AssignRoomAtSlot(p, TH, Sch, slotOf(p, 3, 5), kRoomModeAdd, 0);
    place(p, BioMei5b, 1, 3, R101);
    place(p, BioMei5b, 5, 4, R101);
    place(p, MaMei5b, 2, 5, 0);
    p.schoolClass(Class5a)->Plan[slotOf(p, 5, 6)] = kEintragBlockiert;
    p.teacher(Sch)->Plan[slotOf(p, 4, 1)] = -4; // consultation hour

    // Supervisions: the yard after period 3 on Monday, before period 3 on Tuesday, and the
    // hall during period 6 on Wednesday.
    p.Aufsichtsorte.append(p.AufsichtsorteZahl);
    p.supervisionPlace(1)->Name = "Hof";
    p.Aufsichtsorte.append(p.AufsichtsorteZahl);
    p.supervisionPlace(2)->Name = "Halle";
    p.Aufsichtszeiten.append(p.AufsichtszeitenZahl);
    *p.supervisionTime(1) = TAufsichtszeit{"Pause 1", 2, 3, 0, 0};
    // Position 0 is before the period, 1 during it and 2 after it. The counter is raised first, so
    // duties are numbered from 1, and Mei's own list holds each duty under the same number.
    auto duty = [&](int place, int position, int day, int period) {
        const int d = ++p.AufsichtenZahl;
        p.Aufsichten[d] = TAufsicht{static_cast<std::uint16_t>(place), 0, Mei, 1, static_cast<std::uint8_t>(position),
                                    static_cast<std::uint8_t>(slotOf(p, day, period)), 0};
        p.teacher(Mei)->Aufsichten[d] = static_cast<std::uint16_t>(d);
    };
    duty(1, 2, 1, 3);
    duty(1, 0, 2, 3);
    duty(2, 1, 3, 6);
    // This duty lies within a period, so it also takes up the teacher's slot. The two break duties
    // leave the plan entries alone.
    p.teacher(Mei)->Plan[slotOf(p, 3, 6)] = -5;
    return plan;
}

// The resets come first because they would otherwise wipe out the colours set below them.
PlanViewEnvironment::PlanViewEnvironment()
{
    programState().Settings = ProgramSettings();
    ResetPlanColors();
    ResetSwapViewColors();
    programState().Colors.pcBackV = Morning;
    programState().Colors.pcBackN = Afternoon;
    programState().Colors.pcBackM = Lunch;
    programState().Colors.pcRand = Edge;
    programState().Colors.pcText = 0;
    programState().Colors.pcRandSchrift = 0;
    programState().Colors.pcAufsicht = DutyText;
    programState().Colors.pcAufback = DutyBack;
    programState().Colors.pcAktV = Selected;
    programState().pcKopplung = 0xC0C0C0;
    programState().ProgrammArt = 1;
    ResetViewServices();
}

// View services are reset as well, so a handler installed by one test does not reach the next.
PlanViewEnvironment::~PlanViewEnvironment()
{
    programState().Settings = ProgramSettings();
    ResetPlanColors();
    ResetViewServices();
}

} // namespace testing_support
