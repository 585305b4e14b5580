// What the evaluated courses make of the plan copy: missing teachers and subjects, one unit per
// course, the two year halves of a course coupled, blocks as coupling groups, placed lessons.

#include "exchange_timetable/course_overview.h"

#include "basedata/couplings.h"
#include "basedata/unit_settings.h"
#include "placement/place_unit.h"
#include "plandata/undo_ring.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/pupils.h"
#include "plandata/record_defaults.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"

#include <algorithm>
#include <charconv>

namespace korva::exchange {

// Turns the evaluated courses into units of the plan copy and couples and places them. createUnits
// passes over a course that lacks a class, teacher or subject number, so addMissingTeachers and
// addMissingSubjects belong before it. It stores each unit number in the course, and coupling,
// grouping and placing work from that number. Reordering can change unit numbers, so the methods
// that reorder look the courses' units up again afterwards. formBlockGroups fills m_groups, which
// groupUnits, describeGroupProblems and coupleGroups then address by 1-based group number.
std::uint16_t CompareTwoUnits(const tdaten2& plan, std::size_t u, std::size_t v)
{
    const TEinheit* a = plan.unit(u);
    const TEinheit* b = plan.unit(v);
    // A missing unit gives 0, the same answer as two equal units, so a caller has to rule out unit
    // number 0 itself, as canShareCoupling does.
    if (!a || !b)
        return 0;
    // The differences add up as bits: units with 4 and 3 weekly hours and different block sizes,
    // but otherwise equal, give 0x8008.
    std::uint16_t r = 0;
    if (a->Wochenstunden != b->Wochenstunden)
        r |= 0x8000;
    if (a->MinDoppelstunden != b->MinDoppelstunden)
        r |= 1;
    if (a->MaxDoppelstunden != b->MaxDoppelstunden)
        r |= 2;
    // The bit of value 4 is masked out on both sides, so flags 5 and 1 count as equal while 3 and
    // 1 do not.
    if ((a->Setzflags & ~4) != (b->Setzflags & ~4))
        r |= 4;
    if (a->Blockgroesse != b->Blockgroesse)
        r |= 8;
    if (a->Zeitvorgabe != b->Zeitvorgabe || a->ZeitvorgabeWert != b->ZeitvorgabeWert)
        r |= 0x1000;
    // A condition counts as a difference only when both units have one: 0 against 7 sets no bit, 3
    // against 7 does.
    if (a->Bedingung != 0 && b->Bedingung != 0 && a->Bedingung != b->Bedingung)
        r |= 0x2000;
    return r;
}

// Only the first five characters are used, both for the lookup and for the new record. The result
// is always a message for the user, so success can be told from failure only by its wording.
std::string CreateCourseEntity(tdaten2& plan, int kind, const std::string& text)
{
    const std::string name = text.substr(0, std::min<std::size_t>(5, text.size()));
    // npos comes back for an empty name as well as for one made of blanks only.
    if (name.find_first_not_of(' ') == std::string::npos)
        return "Ung\xFCltiges K\xFCrzel!";
    if (FindEntityByShortName(plan, static_cast<TKLRArt>(kind), name) != 0)
        return name + "\rexistiert bereits";
    // A kind other than class, subject or teacher makes nothing and ends in the message that the
    // entity could not be created.
    const bool made = kind == EntityKind::Classes    ? AddClass(plan, name)
                      : kind == EntityKind::Subjects ? AddSubject(plan, name)
                      : kind == EntityKind::Teachers ? AddTeacher(plan, name)
                                                     : false;
    return made ? "       " + name + "\rwurde neu angelegt!" : name + "\rkonnte nicht angelegt werden";
}

// Looks the unit up from the course's current three numbers; if one of them is 0 the course has no
// unit. The duplicate marks are renewed for the whole list, because a changed number can make or
// end a clash with another course.
void CourseOverview::refindCourseUnit(int n)
{
    TKdKurs& c = course(n);
    c.unit = c.klasse && c.teacher && c.subject ? FindNextLessonUnit(m_plan, c.teacher, c.klasse, c.subject, 1) : 0;
    c.unitExisted = c.unit != 0;
    markDuplicateCourses();
}

void CourseOverview::editCourse(int n, int column, const std::string& text)
{
    // course() indexes the vector without a check, so numbers outside 1..courseCount() have to be
    // stopped here.
    if (n < 1 || n > courseCount())
        return;
    TKdKurs& c = course(n);
    const std::string name = TrimBlanks(text);
    if (column >= 5 && column <= 7) {
        const TKLRArt kind = column == 5 ? EntityKind::Classes : column == 6 ? EntityKind::Teachers : EntityKind::Subjects;
        const std::uint16_t found = FindEntityByShortName(m_plan, kind, name);
        // An unknown short name leaves the old number in place, and with it the unit found for it.
        if (found == 0)
            return;
        (column == 5 ? c.klasse : column == 6 ? c.teacher : c.subject) = found;
        refindCourseUnit(n);
        return;
    }
    if (column == 8 || column == 9) {
        int v = 0;
        const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
        // The whole text must be a number: "12a" stops at the a and "3,5" at the comma, so both
        // leave the old value unchanged.
        if (ec != std::errc{} || end != name.data() + name.size() || name.empty())
            return;
        (column == 8 ? c.hours : c.pupils) = v;
    }
}

void CourseOverview::chooseCourseEntity(int n, int column, std::uint16_t number)
{
    // The column is checked as well because the choices below treat whatever is neither 5 nor 6 as
    // the subject.
    if (n < 1 || n > courseCount() || column < 5 || column > 7)
        return;
    const TKLRArt kind = column == 5 ? EntityKind::Classes : column == 6 ? EntityKind::Teachers : EntityKind::Subjects;
    // A number the plan does not hold (the choice of a stale list) changes nothing.
    if (number == 0 || number > CountEntitiesOfKind(m_plan, kind))
        return;
    TKdKurs& c = course(n);
    (column == 5 ? c.klasse : column == 6 ? c.teacher : c.subject) = number;
    refindCourseUnit(n);
}

// Replaces the course's whole slot set and leaves the plan alone; the slots take effect when
// placeUnits reads them.
void CourseOverview::setCourseSlots(int n, const TSlotSet& slots)
{
    if (n >= 1 && n <= courseCount())
        course(n).slotSet = slots;
}

// Works in two passes: courses with a teacher text but no number get a newly created teacher, then
// courses without any text get a substitute. False means the user declined or no substitute was
// left.
bool CourseOverview::addMissingTeachers()
{
    // The guard is a local object that lives until the method returns, so it also covers the early
    // returns below.
    UndoRecordingPause guard;
    tdaten2& plan = m_plan;
    CollectSubstituteTeachers(plan);
    std::vector<std::string> names;
    for (const TKdKurs& c : courses)
        if (c.teacher == 0 && !c.teacherText.empty()) {
            // Texts are compared by their first five characters: "Schmidt" and "Schmidtke" both
            // become "Schmi", are listed once in the question and share one new teacher.
            const std::string n = c.teacherText.substr(0, std::min<std::size_t>(5, c.teacherText.size()));
            if (std::find(names.begin(), names.end(), n) == names.end())
                names.push_back(n);
        }
    if (!names.empty()) {
        std::string text = "Sollen folgende Lehrkr\xE4" "fte neu angelegt werden?\r";
        for (const std::string& n : names)
            text += " " + n;
        if (!ConfirmYesNo(text))
            return false;
        // The number given to the courses is the teacher count after the call, which relies on the
        // new teacher being the last one. If AddTeacher fails, the courses keep 0 and createUnits
        // counts them as missing.
        for (const std::string& n : names)
            if (AddTeacher(plan, n))
                for (TKdKurs& c : courses)
                    if (c.teacher == 0 && c.teacherText.substr(0, std::min<std::size_t>(5, c.teacherText.size())) == n)
                        c.teacher = plan.LehrerZahl;
    }
    int substitutes = 0;
    for (TKdKurs& c : courses) {
        if (!c.teacherText.empty())
            continue;
        // The result is a position in the list of substitutes, not a teacher number, and 0 means
        // that none is free. The teacher number is read from the list at that position.
        const int position = PickSubstituteTeacher(plan, plan.EinheitenZahl, 1);
        if (position == 0) {
            ShowWarning("Zuwenig Ersatzlehrer! Der Kurs " + c.name + " hat keine Lehrkraft, und keine Ersatzlehrkraft ist "
                        "mehr frei; die Lehrkr\xE4" "fte werden nicht eingetragen. In der Kursdatei jedem Kurs eine "
                        "Lehrkraft geben oder in den Stammdaten weitere Ersatzlehrkr\xE4" "fte anlegen.");
            return false;
        }
        c.teacher = programState().SubstituteTeachers.Lehrer[static_cast<std::size_t>(position)];
        // The course's hours go onto the teacher's record at once, before a unit exists: a
        // substitute taken for courses of 3 and 4 hours carries 7 more. createUnits recounts the
        // hours later.
        if (TLehrer* t = plan.teacher(c.teacher))
            t->Wochenstunden = static_cast<std::uint16_t>(t->Wochenstunden + c.hours);
        ++substitutes;
    }
    if (substitutes > 0)
        ShowWarning("In " + std::to_string(substitutes) + " Kurse ohne Lehrkr\xE4" "fte wurden Ersatzlehrer eingetragen! "
                    "Die richtigen Lehrkr\xE4" "fte in der Kursliste per Doppelklick w\xE4hlen oder in der Kursdatei "
                    "nachtragen.");
    return true;
}

// Does for subjects what the first pass of addMissingTeachers does for teachers, with the same cut
// to five characters. Declining changes nothing; the courses keep subject 0 and createUnits
// reports them.
void CourseOverview::addMissingSubjects()
{
    tdaten2& plan = m_plan;
    std::vector<std::string> names;
    for (const TKdKurs& c : courses)
        if (c.subject == 0 && !c.subjectText.empty()) {
            const std::string n = c.subjectText.substr(0, std::min<std::size_t>(5, c.subjectText.size()));
            if (std::find(names.begin(), names.end(), n) == names.end())
                names.push_back(n);
        }
    if (names.empty())
        return;
    std::string text = "Sollen folgende F\xE4" "cher neu angelegt werden?\r";
    for (const std::string& n : names)
        text += " " + n;
    if (!ConfirmYesNo(text))
        return;
    // The subject count after a successful call is taken as the number of the new subject, so it
    // must be read before the next name is added.
    for (const std::string& n : names)
        if (AddSubject(plan, n))
            for (TKdKurs& c : courses)
                if (c.subject == 0 && c.subjectText.substr(0, std::min<std::size_t>(5, c.subjectText.size())) == n)
                    c.subject = plan.FaecherZahl;
}

// Appends one unit and fills it from the course. 0 means that the plan has no room or that
// appending failed; the course itself is not changed, the caller records the outcome.
std::uint16_t CourseOverview::createCourseUnit(const TKdKurs& c)
{
    tdaten2& plan = m_plan;
    if (plan.EinheitenZahl >= kMaxEinheiten)
        return 0;
    const std::uint16_t n = AppendLessonUnit(plan);
    if (n == 0)
        return 0;
    TEinheit& e = *plan.unit(n);
    // The hours are held in one byte, so 300 is stored as 255 and a negative number typed into the
    // table as 0. Class and teacher loads start equal to the weekly hours.
    const auto hours = static_cast<std::uint8_t>(std::clamp(c.hours, 0, 255));
    e.Wochenstunden = e.KlassenDeputat = e.LehrerDeputat = hours;
    e.Lehrer = c.teacher;
    e.Klasse = c.klasse;
    e.Fach = c.subject;
    if (c.teacher && c.klasse && c.subject) {
        // The double-period model from the settings is forced into 0..2 before it is handed on.
        SetDefaultDoublePeriodParameters(plan, n, std::clamp<int>(programState().Settings.Doppelstundenmodell, 0, 2));
        if (const TFach* f = plan.subject(c.subject))
            plan.unit(n)->Fachraumgruppe = f->Fachraumgruppe;
    }
    SetUnitPrintSubjectName(plan, n, c.name);
    // The unit's own count is one byte: larger courses are kept at its largest value.
    plan.unit(n)->Schuelerzahl = static_cast<std::uint8_t>(std::clamp(c.pupils, 0, 255));
    // The sum has two bytes and keeps what the unit's own count cannot: 300 pupils give 255 there
    // and 300 here.
    plan.unit(n)->Schuelersumme = static_cast<std::uint16_t>(std::clamp(c.pupils, 0, 65535));
    return n;
}

// Renews only the unit numbers after a reordering. Unlike refindCourseUnit it leaves unitExisted
// and the duplicate marks alone, so a unit just created is not shown as one that was there before.
void CourseOverview::refindUnits()
{
    for (TKdKurs& c : courses)
        if (c.klasse && c.teacher && c.subject)
            c.unit = FindNextLessonUnit(m_plan, c.teacher, c.klasse, c.subject, 1);
}

// All questions come before the first change, so stopping leaves the plan untouched. Running it
// again is possible: units that are found are taken over, not created a second time.
bool CourseOverview::createUnits()
{
    UndoRecordingPause guard;
    tdaten2& plan = m_plan;
    int missing = 0, duplicates = 0;
    for (const TKdKurs& c : courses) {
        if (c.teacher == 0 || c.subject == 0)
            ++missing;
        if (c.duplicate)
            ++duplicates;
    }
    if (missing > 0 || duplicates > 0) {
        std::string text;
        if (missing > 0)
            text += std::to_string(missing) + " Unterrichtseinheiten f\xFCr Kurse k\xF6nnen nicht angelegt werden,\r"
                    " weil keine g\xFCltigen Stundenplaneintr\xE4ge f\xFCr Lehrer oder F\xE4" "cher existieren!\r"
                    "Mit \"Fehlende Lehrer/F\xE4" "cher neu anlegen\" anlegen oder in der Kursliste per Doppelklick "
                    "w\xE4hlen.\r\r";
        // Half of the marked courses are reported, since a clash involves two of them: 4 marked
        // courses give 2, and a single one still gives 1.
        if (duplicates > 0)
            text += std::to_string(std::max(1, duplicates / 2)) +
                    " Kurs(e) k\xF6nnen nicht angelegt werden,da die Einheiten doppelt vorkommen! Zwei Kurse haben "
                    "dieselbe Klasse, Lehrkraft und dasselbe Fach; einem von ihnen in der Kursliste ein anderes Fach "
                    "geben.";
        if (!ConfirmYesNo(text + "\r\rDennoch weitermachen?"))
            return false;
    }
    for (TKdKurs& c : courses) {
        if (!c.klasse || !c.teacher || !c.subject)
            continue;
        // Cleared before every attempt, so a failure from an earlier run does not stick once the
        // unit can be found or made.
        c.unitFailed = false;
        if (const std::uint16_t u = FindNextLessonUnit(plan, c.teacher, c.klasse, c.subject, 1)) {
            c.unit = u;
            c.unitExisted = true;
            continue;
        }
        const std::uint16_t u = createCourseUnit(c);
        // One failure does not end the loop, because later courses may still find units that
        // already exist.
        if (u == 0) {
            c.unitFailed = true;
            continue;
        }
        c.unit = u;
        c.unitCreated = true;
        protocol.push_back("Neue Einheit:  " + PadToWidth(FormatUnitText(plan, u), -15) + " f\xFCr " +
                           PadToWidth(courseLabel(c, true), -20));
    }
    // The order matters: coupling uses the unit numbers just stored, reordering may change them,
    // and refindUnits then brings the courses up to date. The recounts come last, when the units
    // are in their final order.
    coupleCoursePairs();
    ReorderUnitsByCoupling(plan);
    refindUnits();
    RecountAllHours(plan);
    RecountPlacedHours(plan);
    UpdateAllPupilSums(plan);
    return true;
}

// Couples the two halves of a course when each names the other as its partner and both have a
// unit. A refused coupling only raises a warning and the remaining pairs are still tried.
void CourseOverview::coupleCoursePairs()
{
    tdaten2& plan = m_plan;
    // One element more than there are courses, so the 1-based course numbers can be used as
    // indexes directly.
    std::vector<bool> done(courses.size() + 1, false);
    for (int i = 1; i <= courseCount(); ++i) {
        const TKdKurs& c = course(i);
        const int p = c.partner;
        // The range of p is tested before done[p] is read; in another order a partner of -1 would
        // index outside the vector.
        if (done[static_cast<std::size_t>(i)] || p <= 0 || p > courseCount() || c.unit == 0 || done[static_cast<std::size_t>(p)])
            continue;
        const TKdKurs& other = course(p);
        if (other.partner == i && other.unit != 0) {
            TAuswahlMenge set;
            ClearSet(set);
            // Both complete rings go into the set, so existing couplings stay together: rings {10,
            // 11} and {20, 21} become one coupling of four units.
            ForEachRingUnit(plan, c.unit, [&](std::size_t w) { IncludeSetMember(w, set); });
            ForEachRingUnit(plan, other.unit, [&](std::size_t w) { IncludeSetMember(w, set); });
            if (!CoupleUnits(plan, set, true, true, c.unit))
                ShowWarning(c.name + " konnte nicht gekoppelt werden! Die Einheiten der beiden Jahrgangsh\xE4lften "
                            "passen nicht zueinander; sie in der Kopplungsbearbeitung angleichen und von Hand koppeln.");
        }
        // Marking both halves handles a pair once: with courses 2 and 7 the work is done at 2, and
        // 7 is skipped.
        done[static_cast<std::size_t>(i)] = done[static_cast<std::size_t>(p)] = true;
    }
}

// m and n are 0-based positions in the block's course list, whose values are 1-based course
// numbers. The second course may join only with equal unit settings, a teacher not in the given
// set and exactly the same blocks as the first.
bool CourseOverview::canShareCoupling(const TKDBlock& block, std::size_t m, std::size_t n,
                                      const std::set<std::uint16_t>& teachers) const
{
    const TKdKurs& a = course(block.courses[m]);
    const TKdKurs& b = course(block.courses[n]);
    // The test for unit 0 has to come first, because CompareTwoUnits reports no difference for a
    // missing unit.
    if (a.unit == 0 || b.unit == 0 || CompareTwoUnits(m_plan, a.unit, b.unit) != 0)
        return false;
    if (teachers.count(m_plan.unit(b.unit)->Lehrer))
        return false;
    // Courses in blocks {1, 3} and {1} fail at block 3: coupled units share their slots, so they
    // must belong to the same blocks throughout.
    for (int k = 1; k <= static_cast<int>(blocks.size()); ++k)
        if ((a.blocks.count(k) != 0) != (b.blocks.count(k) != 0))
            return false;
    return true;
}

// Rebuilds m_groups from nothing, so group numbers from an earlier call are no longer valid. Each
// course ends in at most one group, and its group field holds the 1-based position in m_groups.
std::vector<std::vector<int>> CourseOverview::formBlockGroups()
{
    m_groups.clear();
    for (TKdKurs& c : courses) {
        c.blockCount = 0;
        // Block numbers outside the current block list are not counted.
        for (const int b : c.blocks)
            if (b >= 1 && b <= static_cast<int>(blocks.size()))
                ++c.blockCount;
        c.group = 0;
    }
    for (const TKDBlock& block : blocks) {
        // Starts empty for each block and collects the teachers of the courses grouped there,
        // which keeps them from joining again with another course.
        std::set<std::uint16_t> teachers;
        for (std::size_t m = 0; m < block.courses.size(); ++m) {
            if (course(block.courses[m]).group != 0)
                continue;
            for (std::size_t n = m + 1; n < block.courses.size(); ++n) {
                if (course(block.courses[n]).group != 0 || !canShareCoupling(block, m, n, teachers))
                    continue;
                TKdKurs& a = course(block.courses[m]);
                // A group is opened only when a second course fits. If 4 and 9 of the courses 4, 7
                // and 9 match, the group becomes {4} and then {4, 9}, while 7 keeps group 0.
                if (a.group == 0) {
                    m_groups.push_back({block.courses[m]});
                    a.group = static_cast<int>(m_groups.size());
                }
                course(block.courses[n]).group = a.group;
                m_groups[static_cast<std::size_t>(a.group - 1)].push_back(block.courses[n]);
                teachers.insert(m_plan.unit(a.unit)->Lehrer);
                teachers.insert(m_plan.unit(course(block.courses[n]).unit)->Lehrer);
            }
        }
    }
    return m_groups;
}

// Collects the units of a group and picks the leading one: the last unit that already has a
// coupling, otherwise the first. Of 12, 15 and 18 with only 15 coupled it is 15. An unknown group
// gives an empty set and lead 0.
TAuswahlMenge CourseOverview::groupUnits(int group, std::uint16_t& lead) const
{
    TAuswahlMenge set;
    ClearSet(set);
    lead = 0;
    std::uint16_t first = 0;
    if (group < 1 || group > static_cast<int>(m_groups.size()))
        return set;
    for (const int c : m_groups[static_cast<std::size_t>(group - 1)]) {
        const std::uint16_t u = course(c).unit;
        if (u == 0)
            continue;
        IncludeSetMember(u, set);
        if (first == 0)
            first = u;
        if (m_plan.unit(u)->Kopplung != 0)
            lead = u;
    }
    if (lead == 0)
        lead = first;
    return set;
}

// An empty text means that the group can be coupled, and coupleGroups relies on that. Several bits
// give several sentences: 0x8001 names both the hours and the minimum of double periods.
std::string CourseOverview::describeGroupProblems(int group) const
{
    std::uint16_t lead = 0;
    const std::uint16_t r = CompareUnitSettings(m_plan, groupUnits(group, lead), programState().Settings);
    if (r == 0)
        return {};
    std::string text = "Kopplung unm\xF6glich:\r\n";
    const auto line = [&](bool set, const char* t, bool end) {
        if (set)
            text += std::string(t) + (end ? "\r\n" : "");
    };
    line(r & 0x8000, "Verschiedene Stundenzahlen.", true);
    line(r & 0x400, "Lehrkraft mit 2 F\xE4" "chern in gleicher Klasse.", true);
    line(r & 0x300, "Unterschiedliche Deputatwertungen.", true);
    line(r & 1, "Verschiedene Mindestzahl an Doppelstunden.", true);
    line(r & 2, "Verschiedene H\xF6" "chstzahl an Doppelstunden.", true);
    line(r & 4, "Verschiedene Blockeigenschaften.", true);
    line(r & 8, "Verschiedene Blockgr\xF6\xDF" "en.", true);
    line(r & 0x1000, "Verschiedene Zeitvorgaben.", true);
    line(r & 0x2000, "Verschiedene Gruppenbedingungen", false);
    line(r & 0x4000, "Verschiedene IGNORE-Eigenschaften", false);
    return text;
}

std::string CourseOverview::coupleGroups(std::vector<bool>& checked)
{
    UndoRecordingPause guard;
    tdaten2& plan = m_plan;
    // Brings the flags to one per group plus the unused index 0; groups without a flag count as
    // unchecked.
    checked.resize(m_groups.size() + 1, false);
    const auto entryText = [&](int g) {
        std::string t;
        for (const int c : m_groups[static_cast<std::size_t>(g - 1)])
            t += " " + course(c).name;
        return t;
    };
    // The first pass only tests and clears the flags of groups that cannot be coupled. The plan is
    // still unchanged when the user stops at the question.
    std::string problems;
    for (int g = 1; g <= static_cast<int>(m_groups.size()); ++g) {
        if (!checked[static_cast<std::size_t>(g)])
            continue;
        const std::string why = describeGroupProblems(g);
        if (!why.empty()) {
            checked[static_cast<std::size_t>(g)] = false;
            problems += "\r" + entryText(g) + " :\r" + why;
        }
    }
    if (!problems.empty() && !ConfirmYesNo(problems + "\r\rDas Erstellen der Kopplungen fortsetzen?"))
        return {};
    std::string notes;
    for (int g = 1; g <= static_cast<int>(m_groups.size()); ++g) {
        if (!checked[static_cast<std::size_t>(g)])
            continue;
        std::uint16_t lead = 0;
        const TAuswahlMenge set = groupUnits(g, lead);
        // A set holds each unit once, so two courses that share a unit leave only one member and
        // nothing to couple.
        if (CountSetMembers(set, 1, kMaxEinheiten) < 2)
            notes += "Keine Einheiten  ";
        else if (CoupleUnits(plan, set, true, true, lead))
            notes += "gekoppelt: ";
        else
            notes += "NICHT gekoppelt:  ";
        notes += entryText(g) + "\r";
    }
    // Reordering waits until all groups are coupled, because groupUnits works with the unit
    // numbers stored in the courses. They are looked up again right afterwards.
    ReorderUnitsByCoupling(plan);
    RecountAllHours(plan);
    for (TKdKurs& c : courses)
        if (c.klasse && c.teacher && c.subject) {
            c.unit = findCourseUnit(c);
            if (c.unit)
                c.unitExisted = true;
        }
    return notes;
}

// Enters each course's unit in the slots of its slot set. Courses without a unit are passed over,
// so the units have to be created first.
void CourseOverview::placeUnits()
{
    UndoRecordingPause guard;
    tdaten2& plan = m_plan;
    for (const TKdKurs& c : courses) {
        const TEinheit* e = plan.unit(c.unit);
        if (!e)
            continue;
        for (std::size_t s = 1; s <= plan.SlotZahl && s < kMaxSlots + 1; ++s) {
            if (!IsSetMember(s, c.slotSet))
                continue;
            // A positive entry is the number of the unit the teacher holds in that slot. If it
            // belongs to the same coupling, the slot already has this lesson and must not be
            // filled again.
            const std::int16_t held = slots::teacherEntryValue(plan, e->Lehrer, s);
            if (held > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(held), c.unit))
                continue;
            PlaceUnit(plan, static_cast<std::int16_t>(e->Klasse), 1, c.unit, static_cast<std::uint8_t>(s), true, 0, programState().Settings);
        }
    }
}

} // namespace korva::exchange
