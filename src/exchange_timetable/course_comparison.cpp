// Pupil numbers of the courses into existing units, the deletion of upper-grade units before a
// fresh import, and the comparison of the course table with the plan's upper-grade units.

#include "exchange_timetable/course_overview.h"

#include "basedata/couplings.h"
#include "basedata/renumbering.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/unit_counts.h"

#include <algorithm>

namespace korva::exchange {

namespace {

// Brings the course list and the plan's teaching units together: it carries pupil numbers over,
// deletes upper-grade units and reports what is lacking on either side. A course meets its unit
// through class, teacher and subject, while compare also uses the unit number that evaluate stored
// in the course, so the courses must be evaluated beforehand. Units count from 1 and 0 stands for
// none. The year of a unit comes from its class; without a class it is 0, which matches none of
// the year filters here. Findings are written as text lines to protocol.
int yearOfUnit(const tdaten2& plan, std::size_t u)
{
    const TEinheit* e = plan.unit(u);
    const tkla2* k = e ? plan.schoolClass(e->Klasse) : nullptr;
    return k ? k->Jahrgangsstufe : 0;
}

// Weekly hours of the units of one year level; of one teacher's units in a coupling only the
// first counts, and `withinYear` skips those whose coupling reaches other years with that teacher.
int sumGradeUnitHours(const tdaten2& plan, int year, bool withinYear, bool withFlag40)
{
    int sum = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit& e = *plan.unit(u);
        // Bit 0x200 excludes a unit in both variants, bit 0x40 only while withFlag40 is false. The
        // statistics print the two variants side by side, the wider one in brackets.
        if (yearOfUnit(plan, u) != year || (e.Flags & 0x200) || (!withFlag40 && (e.Flags & 0x40)))
            continue;
        bool counted = true;
        ForEachRingUnit(plan, u, [&](std::size_t w) {
            if (w == u || plan.unit(w)->Lehrer != e.Lehrer)
                return;
            // The lowest unit number stands for the teacher's whole group. With units 3 and 7 of
            // one teacher in a ring, 7 meets 3 and drops out, while 3 adds its hours. The year of
            // the other unit plays no part, so a group spanning years 12 and 13 is counted once
            // over both years, under the year of its lowest unit.
            if (w < u)
                counted = false;
            // A single unit of the same teacher in another year is enough to drop the group from
            // the sum within the year.
            if (withinYear && yearOfUnit(plan, w) != year)
                counted = false;
        });
        if (counted)
            sum += e.Wochenstunden;
    }
    return sum;
}

} // namespace

void CourseOverview::transferPupilNumbers()
{
    tdaten2& plan = m_plan;
    for (const TKdKurs& c : courses) {
        if (!c.klasse || !c.teacher || !c.subject)
            continue;
        // The class used here may be one that findCourseUnit put into the course during
        // evaluation, not the first class of its row.
        const std::uint16_t u = FindNextLessonUnit(plan, c.teacher, c.klasse, c.subject, 1);
        if (u == 0) {
            protocol.push_back("Nicht gefunden: " + courseLabel(c, true) + ": Der Plan hat keine Einheit dieses Kurses; seine "
                               "Sch\xFClerzahl wird nicht \xFC" "bertragen. Erst \"Unterrichtseinheiten erzeugen\" oder Klasse, "
                               "Lehrkraft und Fach des Kurses berichtigen.");
            continue;
        }
        TEinheit& e = *plan.unit(u);
        // The unit keeps its count in one byte: a larger course is kept at the largest count
        // instead of wrapping round to a small one.
        const auto stored = static_cast<std::uint8_t>(std::clamp(c.pupils, 0, 255));
        // The line has to be built before the assignment below, since it still reads the old
        // number from the unit. A course of 300 pupils is logged and stored as 255, a negative
        // number as 0.
        protocol.push_back("Neue Sch\xFClerzahl  " + PadToWidth(courseLabel(c, true), -20) + "  : alt=" +
                           std::to_string(e.Schuelerzahl) + " -> neu=" + std::to_string(stored));
        e.Schuelerzahl = stored;
    }
    // The sums depend on the numbers changed above, so they are renewed once, after the last
    // course.
    UpdateAllPupilSums(plan);
}

int CourseOverview::deleteUpperGradeUnits(int choice)
{
    tdaten2& plan = m_plan;
    // In G8 mode choice is a bit set: 1 for year 11, 2 for year 12, 3 for both. In G9 mode it is
    // ignored and year 13 is taken.
    if (mode == kCourseModeG8 && (choice < 1 || choice > 3)) {
        ShowWarning("W\xE4hlen Sie zuerst die Jahrgangstufe aus");
        return 0;
    }
    const auto chosen = [&](int year) {
        if (mode == kCourseModeG9)
            return year == 13;
        return (year == 11 && (choice & 1)) || (year == 12 && (choice & 2));
    };
    std::vector<std::size_t> doomed;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (chosen(yearOfUnit(plan, u)))
            doomed.push_back(u);
    const std::string years = mode == kCourseModeG9 ? "13. Jgst. "
                              : choice == 1        ? "11. Jgst. "
                              : choice == 2        ? "12. Jgst. "
                                                   : "11. und 12. Jgst. ";
    int deleted = 0;
    {
        // The inner block bounds the life of this guard: question, deletions and reordering all
        // run while it exists, and it ends before the count is returned.
        UndoRecordingPause guard;
        if (ConfirmYesNo("Wirklich die " + std::to_string(doomed.size()) + " Unterrichtseinheiten der " + years +
                         "l\xF6schen?")) {
            // Deleting moves the last unit into the gap, so the marks are kept by number and
            // followed down.
            std::vector<bool> mark(std::size_t{plan.EinheitenZahl} + 1, false);
            for (const std::size_t u : doomed)
                mark[u] = true;
            // Running downwards means that the unit moved into a gap comes from a number already
            // handled. With 5 units and marks on 2 and 5, unit 5 goes first; deleting 2 then
            // brings unit 4 down to number 2, along with its cleared mark.
            for (std::size_t u = plan.EinheitenZahl; u >= 1; --u) {
                if (u >= mark.size() || !mark[u] || !plan.unit(u))
                    continue;
                std::size_t remaining = 0;
                DecoupleUnit(plan, u, remaining, 0);
                const std::uint16_t teacher = plan.unit(u)->Lehrer;
                // The teacher's slots are cleared while u still names this unit; after
                // DeleteLessonUnit the same number may belong to the unit that moved down.
                if (teacher != 0)
                    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
                        const std::int16_t held = slots::teacherEntryValue(plan, teacher, s);
                        if (held > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(held), u))
                            RemoveUnitFromSlot(plan, u, s);
                    }
                // The count must be read before the deletion, because afterwards the number of the
                // moved unit can no longer be taken from it.
                const std::size_t last = plan.EinheitenZahl;
                DeleteLessonUnit(plan, u, true);
                if (last != u && last < mark.size()) {
                    mark[u] = mark[last];
                    mark[last] = false;
                }
                ++deleted;
            }
        }
        ReorderUnitsByCoupling(plan);
    }
    return deleted;
}

std::vector<std::string> CourseOverview::statistics() const
{
    std::vector<std::string> lines;
    if (mode != kCourseModeG9)
        return lines;
    int h12 = 0, c12 = 0, h13 = 0, c13 = 0, h1213 = 0, c1213 = 0;
    for (const TKdKurs& c : courses) {
        if (c.typeText.find("12") != std::string::npos) {
            // A course for both years exists as two linked entries. The half for year 12 counts
            // for the pair and the half for year 13 is passed over below, so a pair of 2 hours
            // adds 2 hours and one course, not 4 and two.
            if (c.partner > 0)
                h1213 += c.hours, ++c1213;
            else
                h12 += c.hours, ++c12;
        } else if (c.typeText.find("13") != std::string::npos && c.partner <= 0) {
            h13 += c.hours, ++c13;
        }
    }
    lines.push_back("Kursanzahl: " + std::to_string(c12 + c13 + c1213));
    lines.push_back("Wochenstd.: " + std::to_string(h12 + h13 + h1213));
    lines.push_back("");
    lines.push_back("K12   : WS:" + PadToWidth(std::to_string(h12), -4) + " Kurse:" + std::to_string(c12));
    lines.push_back("K13   : WS:" + PadToWidth(std::to_string(h13), -4) + " Kurse:" + std::to_string(c13));
    lines.push_back("K 1213: WS:" + PadToWidth(std::to_string(h1213), -4) + " Kurse:" + std::to_string(c1213));
    lines.push_back("");
    lines.push_back("Stundenplan");
    const tdaten2& plan = m_plan;
    const int a = sumGradeUnitHours(plan, 12, false, false) + sumGradeUnitHours(plan, 13, false, false);
    const int a1 = sumGradeUnitHours(plan, 12, false, true) + sumGradeUnitHours(plan, 13, false, true);
    // These sums leave out teacher groups reaching into another year, whereas a counts them once.
    // The rest a - b - c is therefore the joint teaching: 100 in all with 45 and 40 within the
    // years leaves 15.
    const int b = sumGradeUnitHours(plan, 12, true, false), b1 = sumGradeUnitHours(plan, 12, true, true);
    const int c = sumGradeUnitHours(plan, 13, true, false), c1 = sumGradeUnitHours(plan, 13, true, true);
    lines.push_back("WS (gesamt):" + std::to_string(a) + "(" + std::to_string(a1) + ")");
    lines.push_back("WS   in K12:" + std::to_string(b) + " (" + std::to_string(b1) + ")");
    lines.push_back("WS   in K13:" + std::to_string(c) + " (" + std::to_string(c1) + ")");
    lines.push_back("WS  K12+K13:" + std::to_string(a - b - c) + " (" + std::to_string(a1 - b1 - c1) + ")");
    return lines;
}

void CourseOverview::compare(bool onlyDifferences)
{
    tdaten2& plan = m_plan;
    if (mode == kCourseModeG9) {
        // Only G9 mode starts the report afresh with the statistics; in G8 mode the lines are
        // added to what protocol already holds.
        protocol.clear();
        for (const std::string& l : statistics())
            protocol.push_back(l);
    }
    protocol.push_back("");
    protocol.push_back("------- Planeinheiten testen -----------");
    protocol.push_back("");
    std::vector<bool> done(std::size_t{plan.EinheitenZahl} + 1, false);
    std::vector<std::size_t> collected;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit& e = *plan.unit(u);
        const int year = yearOfUnit(plan, u);
        if (done[u] || (e.Flags & 0x200) || (year != 12 && year != 13))
            continue;
        collected.push_back(u);
        // Marking the other units of this teacher in the ring gives one line per teacher and
        // coupling instead of one per coupled class.
        ForEachRingUnit(plan, u, [&](std::size_t w) {
            if (plan.unit(w)->Lehrer == e.Lehrer && w < done.size())
                done[w] = true;
        });
    }
    for (const std::size_t u : collected) {
        std::string found;
        // A course counts as a match if its unit has the same teacher and lies in the same
        // coupling, so it need not be the very unit collected. Several matching courses are strung
        // together in one line.
        for (const TKdKurs& c : courses)
            if (c.unit != 0 && plan.unit(c.unit) && plan.unit(c.unit)->Lehrer == plan.unit(u)->Lehrer &&
                AreInSameCoupling(plan, c.unit, u))
                found += courseLabel(c, true);
        if (onlyDifferences && !found.empty())
            continue;
        protocol.push_back(PadToWidth(FormatUnitText(plan, static_cast<int>(u)), -18) + "<-->" +
                           (found.empty() ? "FEHLT" : found));
    }
    protocol.push_back("");
    protocol.push_back("------- Kurse tsten ---------");
    protocol.push_back("");
    for (TKdKurs& c : courses) {
        std::string text;
        bool found = false;
        if (c.teacher && c.subject) {
            // The lookup may write another class of the course's row into the course, which is why
            // the loop needs a changeable reference.
            const std::uint16_t u = findCourseUnit(c);
            found = u != 0;
            text = found ? FormatUnitText(plan, u) : "fehlt";
        } else {
            text = "Unvollst\xE4ndig";
        }
        // Incomplete courses keep found at false and so stay in the list of differences.
        if (onlyDifferences && found)
            continue;
        protocol.push_back(courseLabel(c, true) + "<-->" + text);
    }
}

} // namespace korva::exchange
