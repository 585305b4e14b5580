/*
 * Carries full-day absences and exams from one day's plan to another. CollectAbsenceCopies builds
 * the candidates, DescribeAbsenceCopy renders one as text and CopyAbsences enters the chosen ones.
 * Candidates already hold the target plan's indexes, so all three steps need the same target.
 */
#include "substui/absence_copy_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "substdata/day_numbers.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

namespace korva {

namespace {

// Indexes belong to one plan, so an entity is matched across plans by its short name. Index 0
// means none and stays 0; a missing plan also gives 0.
std::uint16_t translate(const tdaten2* from, const tdaten2* to, TKLRArt kind, std::uint16_t index)
{
    if (!index || from == to)
        return index;
    if (!from || !to)
        return 0;
    return FindEntityByShortName(*to, kind, GetEntityShortName(*from, kind, index));
}

TVertretungseintrag pattern(std::uint16_t teacher, std::uint16_t klasse, std::uint16_t room)
{
    TVertretungseintrag p;
    p.Flags = 0;
    p.Stundenmaske = 0;
    p.Lehrer = teacher;
    p.Klasse = klasse;
    p.Raum = room;
    return p;
}

} // namespace

// Steps back before testing, so the given date itself is not tested. Returns 0 once the search
// passes the start of the school year.
std::int32_t PreviousSchoolDayFor(const SubstContext& ctx, const tdaten2& plan, std::int32_t date)
{
    std::int32_t d = date;
    do
        PreviousTimetableWeekday(ctx, plan, d);
    while (d >= ctx.Schuljahr.von && !IsSchoolDay(ctx, d));
    return d >= ctx.Schuljahr.von ? d : 0;
}

std::vector<TVertretungseintrag> CollectAbsenceCopies(const SubstContext& ctx, const TTagesplan& source,
                                                      const TTagesplan& target, const AbsenceCopyKinds& kinds)
{
    (void)ctx;
    std::vector<TVertretungseintrag> copies;
    if (!source.Plan || !target.Plan)
        return copies;
    // Entries count from 1 up to and including EintragZahl.
    for (std::size_t i = 1; i <= source.EintragZahl; ++i) {
        TVertretungseintrag c = source.Eintraege[i];
        if (!(c.Flags & (EntryFlag::Absence | EntryFlag::Exam)) || !IsFullDayMask(*source.Plan, c.Stundenmaske))
            continue;
        if (!kinds.teachers)
            c.Lehrer = 0;
        if (!kinds.classes)
            c.Klasse = 0;
        if (!kinds.rooms)
            c.Raum = 0;
        c.Lehrer = translate(source.Plan, target.Plan, EntityKind::Teachers, c.Lehrer);
        c.Klasse = translate(source.Plan, target.Plan, EntityKind::Classes, c.Klasse);
        c.Raum = translate(source.Plan, target.Plan, EntityKind::Rooms, c.Raum);
        // What the open day already has absent all day is left out, field by field.
        if (c.Lehrer && FindAbsenceEntry(target, pattern(c.Lehrer, 0, 0)))
            c.Lehrer = 0;
        // Each lookup carries the fields that survived the ones before. With teacher 5 kept, class
        // 3 is looked up as the pair 5 and 3; with the teacher dropped, class 3 is looked up
        // alone.
        if (c.Klasse && FindAbsenceEntry(target, pattern(c.Lehrer, c.Klasse, 0)))
            c.Klasse = 0;
        if (c.Raum && FindAbsenceEntry(target, pattern(c.Lehrer, c.Klasse, c.Raum)))
            c.Raum = 0;
        if (!c.Lehrer && !c.Klasse && !c.Raum)
            continue;
        if (FindAbsenceEntry(target, pattern(c.Lehrer, c.Klasse, c.Raum)))
            continue;
        c.Flags &= ~EntryFlag::WholeSchool;
        copies.push_back(c);
    }
    return copies;
}

std::string DescribeAbsenceCopy(const SubstContext& ctx, const TTagesplan& target, const TVertretungseintrag& copy,
                                const AbsenceCopyKinds& kinds)
{
    std::string line;
    auto add = [&](bool ticked, TKLRArt kind, std::uint16_t index) {
        if (!ticked)
            return;
        // A ticked kind without an entity still fills its column: teacher AB without a room gives
        // "AB  ---  " when teachers and rooms are ticked.
        line += index && target.Plan ? GetEntityShortName(*target.Plan, kind, index) + "  " : std::string("---  ");
    };
    add(kinds.teachers, EntityKind::Teachers, copy.Lehrer);
    add(kinds.classes, EntityKind::Classes, copy.Klasse);
    add(kinds.rooms, EntityKind::Rooms, copy.Raum);
    return line + FormatPeriodMaskText(ctx, target, copy.Stundenmaske, true) + " " + std::string(copy.Kommentar.view());
}

std::size_t CopyAbsences(SubstContext& ctx, TTagesplan& target, const std::vector<TVertretungseintrag>& copies,
                         const std::vector<bool>& chosen)
{
    std::size_t added = 0;
    // A candidate without a matching element in chosen is not copied.
    for (std::size_t i = 0; i < copies.size() && i < chosen.size(); ++i) {
        if (!chosen[i])
            continue;
        // The first refused entry ends the copying; those added before it stay and are counted.
        if (!AddAbsenceEntry(ctx, target, copies[i], true))
            break;
        ++added;
        target.Geaendert = 1;
        // Closing the group after each entry makes every copied absence an undo step of its own.
        if (ctx.Journal)
            ctx.Journal->CloseUndoGroup();
    }
    return added;
}

std::string AbsenceCopyCaption(std::int32_t source, std::int32_t target)
{
    // The umlauts are single Latin-1 bytes, not UTF-8, which matters when the text is converted
    // for display.
    return "Die folgenden Eintr\xE4ge vom " + FormatDateWithWeekday(source, DayOfWeek(source)) + " k\xF6nnen zum " +
           FormatDateWithWeekday(target, DayOfWeek(target)) + " kopiert werden:";
}

} // namespace korva
