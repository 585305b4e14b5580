/*
 * Looks for lessons and duties that differ in slot but overlap in clock time because classes
 * follow different time grids. Three tests cover teachers' lessons, rooms and supervisions; each
 * writes a heading and then one line per finding into the shared report, with advice attached by
 * FindingWithAdvice. The plan is only read. The lesson test compares pairs of slots by grid, the
 * room test compares time ranges, and the supervision test interprets the result of a clash
 * search.
 */
#include "checks/time_grid_collisions.h"
#include "checks/test_report.h"

#include "plandata/entity_texts.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/week_grid.h"

namespace korva {

namespace {

// Headings are pushed to the lines directly and bypass this function, so the counter rises for
// findings only.
void addCollision(const CheckReport& report, std::string line)
{
    report.lines.push_back(std::move(line));
    ++report.findings;
}

std::string label(const tdaten2& plan, std::size_t slot) { return FormatSlotShortLabel(plan, slot); }

// Where the time grids of the classes are set, and where duties are given to teachers.
constexpr const char* kGridsOfClasses = "die Zeitraster der Klassen in den Klassendaten (Spalte \"Zeitraster\")";
constexpr const char* kDutyWindowOfGrids = "im Fenster \"Aufsichten u. Verf\xFCgungsstunden\"";

// A slot outside the teacher's plan reads as 0, which the tests treat as no lesson.
int entryAt(const TLehrer& t, std::size_t slot) { return slot < t.Plan.size() ? t.Plan[slot] : 0; }

std::string placeName(const tdaten2& plan, const TAufsicht& a)
{
    const TAufsichtsort* o = plan.supervisionPlace(a.Ort);
    return o ? o->Name.str() : std::string();
}
std::string timeName(const tdaten2& plan, const TAufsicht& a)
{
    const TAufsichtszeit* z = plan.supervisionTime(a.Zeit);
    return z ? z->Name.str() : std::string();
}

} // namespace

void TestTimeGridCollisionsUnits(const tdaten2& plan, const CheckReport& report)
{
    report.lines.push_back("Zeitraster-Kollisionstests f\xFCr Unterrichte");
    const int units = plan.EinheitenZahl;
    for (std::size_t l = 1; l <= plan.LehrerZahl; ++l) {
        const TLehrer& t = *plan.teacher(l);
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            // Only an entry that is a valid unit number starts a comparison. Negative entries are
            // met further down, as the other side of a pair.
            const int u = entryAt(t, s);
            if (u <= 0 || u > units)
                continue;
            const std::size_t day = plan.SlotTag[s];
            std::uint32_t mask = 0;
            // This concerns the classes coupled in one lesson, so it needs no second slot. A
            // failure is reported and the comparison with the other slots still follows.
            if (!CheckCouplingTimeGrids(plan, static_cast<std::size_t>(u), day, mask, 1, plan.SlotStunde[s]))
                addCollision(report, FindingWithAdvice("Lehrer " + t.Kuerzel.str() + " !!! Innerhalb Kopplung: Zeitraster-Kollision    "
                                                           + label(plan, s) + " " + FormatUnitText(plan, u),
                                                       "Die Klassen der Kopplung haben Zeitraster, deren Stunden sich nicht "
                                                       "decken; ihnen in den Klassendaten dasselbe Zeitraster geben (Spalte "
                                                       "\"Zeitraster\") oder die Kopplung verlegen."));
            const int g = GetTeacherSlotTimeGrid(plan, l, s);
            // The loop covers earlier slots as well as later ones. Two clashing units each take a
            // turn as s, so the pair can be listed from both sides; a special hour is met only as
            // k.
            for (std::size_t k = 1; k <= plan.SlotZahl; ++k) {
                if (k == s || plan.SlotTag[k] != day)
                    continue;
                const int e = entryAt(t, k);
                // -1 stands for nothing to compare and is dropped by the grid < 0 test below.
                int grid = -1;
                if (e > 0 && e <= units) {
                    const tkla2* c = plan.schoolClass(plan.unit(static_cast<std::size_t>(e))->Klasse);
                    // A unit whose class cannot be found is treated as lying in grid 0.
                    grid = c ? c->Zeitraster : 0;
                } else if (e < -1 && -e <= static_cast<int>(plan.SonderstundenMax)) {
                    // An entry below -1 is a negated index into Sonderstunden, so -3 means number
                    // 3, and such hours count in grid 0. The entry -1 is no such index and keeps
                    // grid at -1.
                    grid = 0;
                }
                // Slots in the same grid are not compared. With g = 1, an entry in grid 1 is
                // skipped, while one in grid 0 goes on to the overlap test.
                if (grid < 0 || grid == g || !DoTimeGridSlotsOverlap(plan, s, g, grid, k))
                    continue;
                // The sign of e selects the text for the other side: unit text for a positive
                // entry, the short name of the special hour for a negative one. The advice literal
                // is split after \xFC because the following "be" would otherwise be read as
                // further hex digits.
                addCollision(report, FindingWithAdvice("Lehrer " + t.Kuerzel.str() + " Zeitraster-Kollision    " + label(plan, s)
                                                           + " " + FormatUnitText(plan, u) + "  mit " + label(plan, k)
                                                           + (e > 0 ? " " + FormatUnitText(plan, e)
                                                                    : " " + plan.Sonderstunden[static_cast<std::size_t>(-e)]
                                                                                .Kuerzel.str()),
                                                       std::string("Die Stunden \xFC" "berschneiden sich zeitlich, weil ihre "
                                                                   "Zeitraster verschieden sind; eine der Stunden verlegen oder ")
                                                           + kGridsOfClasses + " angleichen."));
            }
        }
    }
}

void TestTimeGridCollisionsSupervisions(const tdaten2& plan, const CheckReport& report)
{
    report.lines.push_back("Zeitraster-Kollisionstests f\xFCr Aufsichten");
    for (std::size_t l = 1; l <= plan.LehrerZahl; ++l) {
        const TLehrer& t = *plan.teacher(l);
        for (std::size_t pos = 1; pos <= 10; ++pos) {
            const std::size_t d = t.Aufsichten[pos];
            // 0 marks an empty position; numbers past the plan's count or the table limit are
            // skipped before they are used as an index.
            if (d == 0 || d > plan.AufsichtenZahl || d > kMaxAufsichten)
                continue;
            // One result comes back per duty, so a duty adds at most one finding here.
            const int r = FindSupervisionTimeClash(plan, l, d);
            if (r == 0)
                continue;
            const TAufsicht& a = plan.Aufsichten[d];
            // The result carries two kinds of number: from 0x8000 up it is a duty number plus
            // 0x8000, below that a slot. So 0x8005 means duty 5 and 12 means slot 12.
            if (r >= 0x8000) {
                const std::size_t other = static_cast<std::size_t>(r - 0x8000);
                if (other == 0 || other > kMaxAufsichten)
                    continue;
                const TAufsicht& b = plan.Aufsichten[other];
                addCollision(report, FindingWithAdvice("Lehrkraft " + t.Kuerzel.str() + "  Aufsicht-Aufsicht-Zeitrasterkollision  "
                                                           "Aufsicht " + placeName(plan, a) + "  " + timeName(plan, a)
                                                           + " kollidiert mit der Aufsicht " + placeName(plan, b) + "  "
                                                           + timeName(plan, b),
                                                       std::string("Eine der Aufsichten ") + kDutyWindowOfGrids
                                                           + " einer anderen Lehrkraft geben."));
            } else {
                const std::size_t slot = static_cast<std::size_t>(r);
                addCollision(report, FindingWithAdvice("Lehrkraft " + t.Kuerzel.str() + "  Aufsicht-Unterricht-Zeitrasterkollision    "
                                                           + label(plan, slot) + " " + FormatUnitText(plan, entryAt(t, slot))
                                                           + "  mit Aufsicht  " + placeName(plan, a) + "  " + timeName(plan, a),
                                                       std::string("Die Aufsicht ") + kDutyWindowOfGrids
                                                           + " einer anderen Lehrkraft geben oder die Stunde verlegen."));
            }
        }
    }
}

void TestTimeGridCollisionsRooms(const tdaten2& plan, const CheckReport& report)
{
    report.lines.push_back("Zeitraster-Kollisiontest f\xFCr R\xE4ume");
    for (std::size_t m = 1; m <= plan.RaeumeZahl; ++m) {
        // The ranges are worked out once per room, since the pair loop below reads them
        // repeatedly. The extra entry lets the slot number serve as index.
        std::vector<std::uint32_t> ranges(plan.SlotZahl + 1, kFreeTimeRange);
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            ranges[s] = GetRoomSlotTimeRange(plan, m, s);
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            if (ranges[s] == kFreeTimeRange)
                continue;
            for (std::size_t k = 1; k <= plan.SlotZahl; ++k) {
                if (k == s || plan.SlotTag[k] != plan.SlotTag[s] || ranges[k] == kFreeTimeRange)
                    continue;
                // Both comparisons are strict, so ranges that merely touch do not collide: 480 to
                // 525 against 525 to 570 fails on 525 > 525, while 510 to 555 overlaps. The
                // condition is symmetric, so a colliding pair is listed twice, once from each
                // slot.
                if (TimeRangeStart(ranges[s]) < TimeRangeEnd(ranges[k]) && TimeRangeEnd(ranges[s]) > TimeRangeStart(ranges[k]))
                    addCollision(report, FindingWithAdvice("Raum " + plan.room(m)->Kuerzel.str() + " Zeitraster-Kollision "
                                                               + label(plan, s) + "  mit  " + label(plan, k),
                                                           std::string("Einer der Stunden einen anderen Raum geben oder ")
                                                               + kGridsOfClasses + " angleichen."));
            }
        }
    }
}

// The order of the calls is the order of the sections in the report; the findings of the three
// tests add up in one counter.
void TestAllTimeGridCollisions(const tdaten2& plan, const CheckReport& report)
{
    TestTimeGridCollisionsUnits(plan, report);
    TestTimeGridCollisionsRooms(plan, report);
    TestTimeGridCollisionsSupervisions(plan, report);
}

} // namespace korva
