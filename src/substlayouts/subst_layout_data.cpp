/*
 * Turns the letters of a print layout into values of the day's substitution plan and its
 * statistics, and supplies the records that the layout's loops run over. A lookup enters through
 * startStep or fieldStep, and each step gives a finished text, a yes or no, nothing, or a further
 * kind and number to continue with. Some steps also set switches in the PrintRun, and
 * collectRecords reads these to choose between code lists, class losses, teacher statistics and
 * day entries. The Kind bits put on a record there decide how levelPasses and the steps read its
 * other fields. Day is shared by nearly everything and is exchanged by showDay.
 */
#include "substlayouts/subst_layout_data.h"

#include "plandata/auswahlmenge.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/groups_schools.h"
#include "plandata/ini_file.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"
#include "printing/selection_types.h"
#include "substdata/day_files.h"
#include "substdata/day_records.h"
#include "substdata/exam_file.h"
#include "substdata/day_lessons.h"
#include "substdata/plan_slots.h"
#include "substdata/presence_tests.h"
#include "substdata/selection_statistics.h"
#include "substdata/statistics.h"
#include "substdata/subst_context.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace korva {

namespace {

namespace F = EntryFlag;
using K = DayFieldStep;

// An entry with one of these flags keeps the number of a special hour or supervision in Klasse,
// not a class. Code that wants a class must test this mask first, or it would look up an unrelated
// class with the same number.
constexpr std::uint32_t kSpecialOrSupervision = F::SpecialHour | F::Supervision;
// Compared with what GetTeacherUnitAt returns. Being negative it cannot collide with a unit
// number, which is why callers that want a unit test for a result above 0.
constexpr std::int16_t kConsultationMark = -4;

// A missing set contains nothing, and a negative number is in no set. The sign test has to come
// before the cast, which would turn -1 into a huge index.
bool InSet(const TAuswahlMenge* set, long long n)
{
    return set && n >= 0 && IsSetMember(static_cast<std::size_t>(n), *set);
}

// The set holds numbers of class groups, not of classes, so the class is looked up in the member
// set of each chosen group. Groups count from 1, and one matching group is enough.
bool InClassGroupOfSet(const tdaten2& plan, const TAuswahlMenge* set, long long klasse)
{
    for (std::size_t g = 1; g <= plan.KlassengruppenZahl; ++g)
        if (InSet(set, static_cast<long long>(g)))
            if (const TKLRGruppe* group = plan.classGroup(g); group && InSet(&group->Menge, klasse))
                return true;
    return false;
}

// The mask 0xC9 leaves out bit 0x20, so an absence (0x28) is an entry record just like 0x08. Bit
// 0x40 marks teacher statistics, 0x80 class losses, and both together (0xC8) the code lists.
bool IsEntryRecord(const TLoopRecord& r) { return (r.Kind & 0xC9) == 8; }
bool IsTeacherMonthRecord(const TLoopRecord& r) { return (r.Kind & 0xC9) == 0x48; }
bool IsClassMonthRecord(const TLoopRecord& r) { return (r.Kind & 0xC9) == 0x88; }

// The umlaut is written as the single byte E4, so these names are in a one-byte character set and
// not in UTF-8. The array is indexed with month - 1.
const char* const kMonthNames[] = {"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli",
                                   "August", "September", "Oktober", "November", "Dezember"};

// "mmmm yyyy" with the German month name; empty for a day number outside the calendar.
std::string MonthNameText(std::int32_t date)
{
    if (date <= 0)
        return {};
    // Civil date from the day count (30.12.1899 is day 0).
    const std::int64_t z = static_cast<std::int64_t>(date) - 25569 + 719468; // days since 1.3.0000
    // The calendar repeats every 146097 days (400 years), and years are counted from 1 March so
    // that a leap day falls at the end. Day 45292 gives z = 739191, era 5, doe 8706, yoe 23, doy
    // 306 and mp 10, hence month 1; January and February belong to the next civil year, so the
    // year is 2000 + 23 + 1 = 2024.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return std::string(kMonthNames[month - 1]) + " " + std::to_string(year);
}

} // namespace

bool SubstLayoutData::hasCurrentDay() const { return Day && Day->Plan; }

std::size_t SubstLayoutData::slotPosition(std::size_t slot) const
{
    return Day && Day->Plan ? static_cast<std::size_t>(ChronologicalPosition(*Day->Plan, slot)) : 0;
}

// Needs a current day with a plan and an n from 1 to EintragZahl; neither is checked here, so
// callers such as fieldStep and startStep test both first.
std::size_t SubstLayoutData::entryClass(const PrintRun& run, std::size_t n) const
{
    const TVertretungseintrag& e = Day->entry(n);
    std::size_t klasse = e.Klasse;
    // The entry's own class where the levels admit it (a plan by teachers or hours has no class
    // level); a class level that holds another class of the coupling shows that one.
    if (klasse != 0 && MatchesLoopLevels(run, TLoopRecord{}, static_cast<int>(klasse), 'k'))
        return klasse;
    if (e.Einheit != 0 && !e.has(F::SplitLesson) && Day->Plan->unit(e.Einheit)) {
        // Each matching unit overwrites klasse, so the last one the ring delivers wins. Units of
        // other teachers in the coupling are passed over, and without a match the entry's own
        // class stays.
        ForEachRingUnit(*Day->Plan, e.Einheit, [&](std::size_t u) {
            const TEinheit& unit = *Day->Plan->unit(u);
            if (unit.Lehrer == e.Lehrer && MatchesLoopLevels(run, TLoopRecord{}, unit.Klasse, 'k'))
                klasse = unit.Klasse;
        });
    }
    return klasse;
}

// Resolves one letter for entry n. K::go passes on a kind and a number from which the next letter
// continues, K::value ends with a text, and K::none means there is nothing to print. The caller
// has already checked the day and the range of n.
DayFieldStep SubstLayoutData::entryStep(PrintRun& run, std::size_t n, char letter)
{
    using namespace DayFieldKind;
    const TVertretungseintrag& e = Day->entry(n);
    const tdaten2& plan = *Day->Plan;
    const bool lessonLike = !(e.Flags & kSpecialOrSupervision);
    // Letters above 127 occur as cases below (220 and 252). Where char is signed they would arrive
    // as negative numbers and miss their case without this cast.
    switch (static_cast<unsigned char>(letter)) {
    case 's': return plan.isValidSlot(e.Slot) ? K::go(Period, plan.SlotStunde[e.Slot]) : K::none();
    case 'l': return K::go(Teacher, e.Lehrer);
    case 'L': return K::go(Teacher, e.Vertreter);
    case 'k': return lessonLike ? K::go(Class, static_cast<std::int64_t>(entryClass(run, n))) : K::none();
    // Names the classes of the whole lesson as text, whereas 'k' leads to a single class. A split
    // lesson, or an entry for which no lesson unit is found, falls back to the short name of the
    // entry's own class.
    case 'K': {
        if (!lessonLike)
            return K::none();
        const std::size_t unit = FindEntryLessonUnit(m_ctx, *Day, n);
        if (e.has(F::SplitLesson) || unit == 0) {
            const tkla2* k = plan.schoolClass(e.Klasse);
            return k ? K::value(k->Kuerzel.str()) : K::none();
        }
        return K::value(FormatLessonClassesText(m_ctx, *Day, unit, e.Slot, e.BisDatum, e.VonDatum));
    }
    case 'r': return K::go(Room, e.Raum);
    case 'R': return K::go(Room, e.Vertretungsraum);
    case 'F': return K::go(Subject, e.Fach);
    case 'S': return K::value(FormatPeriodMaskText(m_ctx, *Day, e.Stundenmaske, false));
    case 'T': return K::value(FormatEntryComment(m_ctx, *Day, n));
    case 'Z': return K::value(e.Kommentar2.str());
    case 'q': return K::value(FormatSlotReference(m_ctx, *Day, e.VerlegtVon));
    case 'z': return K::value(FormatSlotReference(m_ctx, *Day, e.VerlegtNach));
    case 'u': {
        const std::size_t unit = FindEntryLessonUnit(m_ctx, *Day, n);
        return unit ? K::go(Unit, static_cast<std::int64_t>(unit)) : K::none();
    }
    case 'a':
        // Comparing the masked flags with Supervision alone also excludes an entry that carries
        // both flags. Klasse is the supervision's number here and 0 means none; 'x' does the same
        // for special hours.
        return (e.Flags & kSpecialOrSupervision) == F::Supervision && e.Klasse ? K::go(Duty, e.Klasse) : K::none();
    case 'x':
        return (e.Flags & kSpecialOrSupervision) == F::SpecialHour && e.Klasse ? K::go(Special, e.Klasse) : K::none();
    case 'n': return K::yesNo(e.has(F::Nachtrag));
    case 252: return K::yesNo(e.has(F::ExtraWork));
    // The counterpart of the letter above: a substitute is entered but it is not extra work. An
    // entry with neither a substitute nor the extra-work flag answers no to both.
    case 220: return K::yesNo(!e.has(F::ExtraWork) && e.Vertreter != 0);
    case 'i': return K::yesNo(e.has(F::Info));
    case 't': return K::yesNo(e.has(F::Swap));
    case 'v': return K::yesNo(e.VerlegtVon != 0);
    case 'V': return K::yesNo(e.VerlegtNach != 0);
    case 'I': return K::yesNo(e.kind() == EntryKind::AnstelleKlasse);
    case 'p':
        return K::yesNo(e.Vertreter != 0 && e.Slot != 0
                        && GetTeacherUnitAt(plan, e.Vertreter, e.Slot) == kConsultationMark);
    case 'w': return K::yesNo(IsTeacherAvailableForEntry(m_ctx, *Day, e.Lehrer, n));
    case 'f': {
        const std::size_t unit = FindEntryLessonUnit(m_ctx, *Day, n);
        const TEinheit* u = unit ? plan.unit(unit) : nullptr;
        // The subject comes from the lesson unit that was found, not from e.Fach, and the
        // substitute's own units are searched for it. Without a substitute or a unit the answer is
        // no.
        return K::yesNo(e.Vertreter != 0 && u && FindNextLessonUnit(plan, e.Vertreter, 0, u->Fach, 1) != 0);
    }
    case 'P': return K::yesNo(e.has(F::Exam));
    case 'N':
        // In an exam entry Stundenmaske carries a plain number instead of a set of periods, so it
        // is printed as a number. Zero and values with the top bit set print nothing.
        if ((e.Flags & (F::Exam | F::Absence)) == F::Exam && e.Stundenmaske > 0 && e.Stundenmaske < 0x80000000u)
            return K::go(FormatN, e.Stundenmaske);
        return K::none();
    case 'X': return e.Fehlgrund ? K::go(AbsenceReason, e.Fehlgrund) : K::none();
    case 'e': return e.Kategorie ? K::go(SubstCategory, e.Kategorie) : K::none();
    case 'E': return e.Art ? K::go(SubstType, e.Art) : K::none();
    case 'A': return IsPermanentPlan(m_ctx, *Day) ? K::go(Date, e.VonDatum) : K::none();
    case 'B': return IsPermanentPlan(m_ctx, *Day) ? K::go(Date, e.BisDatum) : K::none();
    default: return K::go(Substitution, static_cast<std::int64_t>(n)); // a letter it does not know is skipped
    }
}

const TKMStatistik* SubstLayoutData::classLossStatistics()
{
    // A layout asks for the counts without choosing a period: the current school week, from
    // the days' stored details, as long as nobody collected another period before.
    if (!GetClassLossStatistics(m_ctx, false) && hasCurrentDay() && Day->Plan) {
        // The bounds are filled in by GetCurrentSchoolWeek. This branch is reached only while the
        // context holds no class-loss statistics, so a period collected earlier is not replaced.
        std::int32_t first = 0, last = 0;
        GetCurrentSchoolWeek(m_ctx, *Day->Plan, first, last);
        if (StatisticsFile) {
            CollectClassLossStatistics(m_ctx, *StatisticsFile, Day->PlanIndex, first, last, nullptr, nullptr, nullptr);
        } else {
            // The collection takes its file by reference, so an empty one is passed when no
            // statistics file is open.
            const auto none = tnewinifile::CreateEmpty({});
            CollectClassLossStatistics(m_ctx, *none, Day->PlanIndex, first, last, nullptr, nullptr, nullptr);
        }
    }
    // Asks again because the collection above leaves its result in the context. It can still be
    // null, for instance without a current day, so callers test it.
    return GetClassLossStatistics(m_ctx, false);
}

DayFieldStep SubstLayoutData::classLossTotalsStep(char letter)
{
    const TKMStatistik* km = classLossStatistics();
    if (!km)
        return K::none();
    switch (letter) {
    case 'v': return K::go(DayFieldKind::Date, km->VonDatum);
    case 'b': return K::go(DayFieldKind::Date, km->BisDatum);
    case 'z': return K::go(DayFieldKind::FormatN, km->Tage[0].Stunden);
    default: return K::go(DayFieldKind::ClassLossTotals, 0); // a letter it does not know is skipped
    }
}

// Shared by absence reasons, categories and types: 'z' prints how often code n occurred, 'G' its
// text and 'g' its letter. Any other letter returns the same kind and number, so the letter is
// skipped and the next one is tried.
DayFieldStep SubstLayoutData::codeStep(int kind, std::int64_t n, char letter)
{
    if (letter == 'z') {
        const TKMStatistik* km = classLossStatistics();
        if (!km || n < 0)
            return K::none();
        const TTagesStatistik& sum = km->Tage[0];
        // The counter lists may be shorter than the code tables. A code beyond the end of its list
        // counts as 0 instead of being read out of bounds.
        const std::size_t i = static_cast<std::size_t>(n);
        std::int32_t count = 0;
        if (kind == DayFieldKind::AbsenceReason)
            count = i < sum.Fehlgruende.size() ? sum.Fehlgruende[i] : 0;
        else if (kind == DayFieldKind::SubstCategory)
            count = i < sum.Kategorien.size() ? sum.Kategorien[i] : 0;
        else
            count = i < sum.Arten.size() ? sum.Arten[i] : 0;
        return K::go(DayFieldKind::FormatN, count);
    }
    if (letter != 'G' && letter != 'g')
        return K::go(kind, n);
    std::string text;
    char code = 0;
    if (kind == DayFieldKind::AbsenceReason) {
        // Absence reasons count from 1 and are limited both by the number in use and by the size
        // of the table. The other two tables below start at 0, so 0 is valid there but not here.
        if (n < 1 || n > static_cast<std::int64_t>(m_ctx.Listen.FehlgrundZahl) || n > static_cast<std::int64_t>(kMaxFehlgruende))
            return K::none();
        const TAbwesenheitsgrund& r = m_ctx.Listen.Fehlgruende[static_cast<std::size_t>(n)];
        text = r.Text.str();
        code = r.Zeichen;
    } else {
        const TCodeEintrag* table = kind == DayFieldKind::SubstCategory ? Vertretungskategorien.data() : Vertretungsarten.data();
        const std::int64_t count = kind == DayFieldKind::SubstCategory ? 4 : 8;
        if (n < 0 || n >= count)
            return K::none();
        text = table[n].Text.str();
        code = table[n].Zeichen;
    }
    // A code without a letter gives an empty string; a plain conversion would give a string
    // holding one zero character.
    return K::value(letter == 'G' ? text : std::string(code ? 1 : 0, code));
}

// Distributes a field by its kind. K::unhandled() reports that this class has no answer for the
// kind, or for that letter of a room or date, while K::none() means the field is known but has
// nothing to show.
DayFieldStep SubstLayoutData::fieldStep(PrintRun& run, const TLoopRecord& record, int kind, std::int64_t number,
                                        char letter)
{
    (void)record;
    switch (kind) {
    case DayFieldKind::Substitution:
        if (!hasCurrentDay() || number < 1 || number > Day->EintragZahl)
            return K::none();
        return entryStep(run, static_cast<std::size_t>(number), letter);
    case DayFieldKind::AbsenceReason:
    case DayFieldKind::SubstCategory:
    case DayFieldKind::SubstType:
        return codeStep(kind, number, letter);
    case DayFieldKind::Teacher: return teacherStatisticsStep(run, record, number, letter);
    case DayFieldKind::AbsenceLine: return absenceLineStep(record, letter);
    case DayFieldKind::Room: {
        if (letter != 'T')
            return K::unhandled();
        // The exam text of the room: of the admitted exam days the one with the lowest number.
        std::string text;
        // The days are visited from last to first and each hit overwrites the text, so the lowest
        // day number wins, even if its text is empty. Counting d from size() down to 1 lets the
        // unsigned index stop at 0 without wrapping.
        if (Exams && number >= 1)
            for (std::size_t d = Exams->Tage.size(); d >= 1; --d) {
                const TPruefungstag* day = Exams->Tage[d - 1].get();
                if (!day || !MatchesLoopLevels(run, TLoopRecord{}, static_cast<int>(d), 'P'))
                    continue;
                // FindExamInDay returns a position counted from 1, with 0 for no exam, hence the -
                // 1 on access.
                if (const std::size_t e = FindExamInDay(*day, static_cast<std::int32_t>(number)))
                    text = day->Pruefungen[e - 1]->Text;
            }
        return K::value(text);
    }
    case DayFieldKind::Statistics: return statisticsStep(run, record, letter);
    case DayFieldKind::ClassLosses: return classLossStep(run, record, number, letter);
    case DayFieldKind::Date:
        return hasCurrentDay() && letter == 'p' ? K::value(GetActivePhaseLetters(m_ctx, *Day)) : K::unhandled();
    case DayFieldKind::ClassLossTotals: return classLossTotalsStep(letter);
    case DayFieldKind::System: {
        if (letter == 'M')
            return classLossStatistics() ? K::go(DayFieldKind::ClassLossTotals, 0) : K::none();
        // These dates bound the period of the extra-work statistics and need no current day, which
        // is why they are answered before the test for one.
        if (letter == 'a' || letter == 'b') {
            const TMehrarbeitsstatistik* stat = m_ctx.Statistik;
            return stat ? K::go(DayFieldKind::Date, letter == 'a' ? stat->VonDatum : stat->BisDatum) : K::none();
        }
        if (!hasCurrentDay())
            return K::none();
        if (letter == 'Z')
            return K::go(DayFieldKind::Date, Day->Datum);
        // 'F' reads the first free text, and a letter that gets this far without being 'F' reads
        // the second. The lines are numbered from 1, so number 1 is element 0.
        const auto& lines = letter == 'F' ? Day->Freitext : Day->Freitext2;
        if (!lines || number < 1 || number > static_cast<std::int64_t>(lines->size()))
            return K::none();
        return K::value((*lines)[static_cast<std::size_t>(number - 1)]);
    }
    default: return K::unhandled();
    }
}

DayFieldStep SubstLayoutData::teacherStatisticsStep(PrintRun& run, const TLoopRecord& record, std::int64_t teacher,
                                                    char letter)
{
    if (letter == 'X') {
        // The absence lines of the statistics file: the record is such a line.
        run.switches.statistics = true;
        return K::go(DayFieldKind::AbsenceLine, 0);
    }
    TMehrarbeitsstatistik* stat = m_ctx.Statistik;
    if (!stat)
        return K::none();
    const tdaten2& plan = run.plan;
    // The statistics have their own row numbers, so a teacher of the plan is matched through the
    // short name. Row 0 stands for no row and is left out by the callers.
    const auto rowOf = [&](std::size_t t) -> std::size_t {
        const TLehrer* l = plan.teacher(t);
        return l ? FindOrAddStatisticsTeacher(*stat, l->Kuerzel.str()) : 0;
    };
    // A member of a statistics-month loop sums every teacher the loops admit, in that month.
    const bool monthMember = record.Letter == 'T';
    std::size_t month = 0;
    // A month member gives the column directly, and a number outside 1 to MonatsZahl becomes 0.
    // Otherwise the column follows from a date: that of the record if it is a teacher-month
    // record, or else the current date of the context.
    if (monthMember)
        month = record.Value >= 1 && static_cast<std::size_t>(record.Value) <= stat->MonatsZahl
                    ? static_cast<std::size_t>(record.Value) : 0;
    else
        month = GetStatisticsMonthColumn(m_ctx, *stat, IsTeacherMonthRecord(record) ? static_cast<std::int32_t>(record.Second)
                                                                                 : m_ctx.Tagesdatum(), true);
    std::vector<std::size_t> rows;
    if (monthMember) {
        // An empty record with a candidate number asks whether the levels with letter 'l' admit
        // that teacher, independent of the record being printed.
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            if (MatchesLoopLevels(run, TLoopRecord{}, static_cast<int>(t), 'l'))
                if (const std::size_t row = rowOf(t))
                    rows.push_back(row);
    } else if (teacher >= 1) {
        if (const std::size_t row = rowOf(static_cast<std::size_t>(teacher)))
            rows.push_back(row);
    }
    // Column 0 is the one read by 'j', 'J' and 'Y' whatever the month is, and 'x' uses no column.
    // For the other letters month 0 would silently print column 0 as if it were a month, so they
    // stop here.
    if (rows.empty() || (month == 0 && std::strchr("jJYx", letter) == nullptr))
        return monthMember && letter == 'G' ? K::value("") : K::none();
    const auto sum = [&](auto&& value) {
        std::int64_t total = 0;
        for (std::size_t row : rows)
            total += value(stat->Lehrer[row]);
        return K::go(DayFieldKind::FormatN, total);
    };
    // Both conditions must hold. With Plus 7, Minus 2 and Schwelle 3 the difference 5 exceeds the
    // threshold, but the answer is yes only if Saldo is also above 0. A difference equal to the
    // threshold does not count.
    const auto surplus = [&](std::size_t row) {
        const TStatistikLehrer& l = stat->Lehrer[row];
        return l.Saldo[month] > 0 && l.Plus[month] - l.Minus[month] > l.Schwelle;
    };
    switch (letter) {
    case 'j': return sum([](const TStatistikLehrer& l) { return l.Plus[0]; });
    case 'J': return sum([](const TStatistikLehrer& l) { return l.Minus[0]; });
    case 'Y': return sum([](const TStatistikLehrer& l) { return l.Aufsichten[0]; });
    case 'm': return sum([&](const TStatistikLehrer& l) { return l.Plus[month]; });
    case 'M': return sum([&](const TStatistikLehrer& l) { return l.Minus[month]; });
    case 'y': return sum([&](const TStatistikLehrer& l) { return l.Aufsichten[month]; });
    case '1': return sum([&](const TStatistikLehrer& l) { return l.Plus[month] - l.Minus[month]; });
    case '2': return sum([&](const TStatistikLehrer& l) { return l.Saldo[month]; });
    // The sum helper passes only the teacher's data to its function, but the payable balance is
    // computed from the row number, so the loop is written out.
    case '3': {
        std::int64_t total = 0;
        for (std::size_t row : rows)
            total += GetPayableMonthBalance(*stat, row, month);
        return K::go(DayFieldKind::FormatN, total);
    }
    case 'G': {
        if (!monthMember)
            return K::value(FormatBalanceText(*stat, rows.front(), month));
        std::string text;
        // Each text is followed by a bar, the last one too: two rows with the texts a and b give
        // "a|b|".
        for (std::size_t row : rows)
            text += FormatBalanceText(*stat, row, month) + "|";
        return K::value(text);
    }
    case 'T': {
        // For a month member one teacher with a surplus is enough; the values of several teachers
        // are not added up first.
        bool any = false;
        for (std::size_t row : rows)
            any = any || surplus(row);
        return K::yesNo(any);
    }
    case 'x': return sum([](const TStatistikLehrer& l) { return l.Schwelle; });
    default: return K::none();
    }
}

// Accepts records with bits 0x40, 0x20 and 0x08 set and 0x80 and 0x01 clear, the form in which
// collectStatisticsLines delivers absences. There Second is the date, Duty the period mask and
// Slot the number of the absence reason, not a lesson slot.
DayFieldStep SubstLayoutData::absenceLineStep(const TLoopRecord& record, char letter)
{
    if ((record.Kind & 0xE9) != 0x68)
        return K::none();
    switch (letter) {
    case 'Z': return K::go(DayFieldKind::Date, static_cast<std::int32_t>(record.Second));
    case 'S': return hasCurrentDay() ? K::value(FormatPeriodMaskText(m_ctx, *Day, static_cast<std::uint32_t>(record.Duty), false))
                                     : K::none();
    case 'g': case 'G': {
        const std::size_t n = record.Slot;
        if (n < 1 || n > m_ctx.Listen.FehlgrundZahl || n > kMaxFehlgruende)
            return K::none();
        const TAbwesenheitsgrund& r = m_ctx.Listen.Fehlgruende[n];
        return K::value(letter == 'G' ? r.Text.str() : std::string(r.Zeichen ? 1 : 0, r.Zeichen));
    }
    default: return K::none();
    }
}

// Reads the section names once and keeps the sorted dates in a member, to which the result refers.
// While no statistics file is open the loaded mark stays unset, so a later call can still fill the
// list.
const std::vector<std::int32_t>& SubstLayoutData::LoadStatisticsDayList()
{
    if (m_statisticsDaysLoaded || !StatisticsFile)
        return m_statisticsDays;
    m_statisticsDaysLoaded = true;
    std::vector<std::string> sections;
    StatisticsFile->ReadSections(sections);
    for (const std::string& name : sections) {
        // A usable name starts with 'v', has one further character and then six digits for day,
        // month and year: "v1050324" yields "05.03.24". At least eight characters are needed for
        // substr to find all six digits. The limit of 600 counts days before duplicates are
        // removed.
        if (name.size() < 8 || name[0] != 'v' || m_statisticsDays.size() >= 600)
            continue;
        const std::string digits = name.substr(2, 6);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::int32_t date =
            ParseDateText(m_ctx, digits.substr(0, 2) + "." + digits.substr(2, 2) + "." + digits.substr(4, 2));
        // Day 30000 lies in February 1982. The bound drops earlier dates and any small number
        // returned for digits that form no date.
        if (date >= 30000)
            m_statisticsDays.push_back(date);
    }
    // std::unique removes only neighbouring duplicates, so the list must be sorted first.
    // Duplicates arise when two sections differ only in the character after the 'v'.
    std::sort(m_statisticsDays.begin(), m_statisticsDays.end());
    m_statisticsDays.erase(std::unique(m_statisticsDays.begin(), m_statisticsDays.end()), m_statisticsDays.end());
    return m_statisticsDays;
}

// Reads the stored lines of each admitted day and offers one record per usable line. The caller
// makes sure that StatisticsFile is open, because it is used here without a test. A line that
// cannot be read is skipped without stopping the rest.
void SubstLayoutData::collectStatisticsLines(PrintRun& run, std::uint8_t kind,
                                             const std::function<void(const TLoopRecord&)>& tryAdd)
{
    const CollectionSwitches& s = run.switches;
    for (std::int32_t date : LoadStatisticsDayList()) {
        TLoopRecord day;
        day.Kind = kind; // with the absence bit once an absence line was read
        day.Second = static_cast<std::uint32_t>(date);
        // Value is still 0, which levelPasses accepts at the teacher and class levels, so what can
        // exclude a day at this point is its month. Excluded days cost no reading of their
        // section.
        if (!MatchesLoopLevels(run, day, 0, kNoLoopLetter))
            continue;
        const std::size_t index = GetPlanIndexForDate(m_ctx, date);
        tdaten2* plan = m_ctx.planOf(index);
        if (!plan)
            continue;
        std::vector<std::string> lines;
        StatisticsFile->ReadSectionValues(BuildDayFileName(m_ctx, index, date), lines);
        TTagesplan scratch;
        scratch.Plan = plan;
        // The parser is told to fill element 1, as these lists count from 1, so two elements are
        // needed. The same element is reused for every line, and its values must be copied into
        // the record before the next one.
        scratch.Mehrarbeit.resize(2);
        for (const std::string& line : lines) {
            const std::size_t equals = line.find('=');
            if (line.empty() || equals == std::string::npos)
                continue;
            TLoopRecord r = day;
            r.Kind = kind;
            // The first character of the key tells the lines apart: a digit starts an extra-work
            // line and 'A' an absence. Each sort is read only if its own switch is set.
            if (s.statisticsLines && line[0] >= '0' && line[0] <= '9') {
                if (!ParseExtraWorkLine(scratch, 1, std::string_view(line).substr(equals + 1)))
                    continue;
                const TMehrarbeitseintrag& m = scratch.Mehrarbeit[1];
                // Two numbers share Value: the teacher in the lower 16 bits, the class in the
                // upper 16. Teacher 5 and class 3 give 3 * 65536 + 5 = 196613, which
                // statisticsStep and levelPasses take apart again.
                r.Value = static_cast<std::int32_t>(m.Lehrer | (static_cast<std::uint32_t>(m.Klasse) << 16));
                r.Slot = m.Slot;
                r.Duty = static_cast<std::int32_t>(m.Flags);
            } else if (s.absenceLines && line[0] == 'A') {
                // "A" + short name (repeated lines end in "__+") = reason letter, "|", periods.
                kind = static_cast<std::uint8_t>(kind | 0x20);
                r.Kind = kind;
                std::string name = line.substr(1, equals - 1);
                // A key may carry the ending several times: "Aab__+__+" is reduced to "ab". The
                // minimum length of 4 keeps at least one character of the name.
                while (name.size() >= 4 && name.compare(name.size() - 3, 3, "__+") == 0)
                    name.erase(name.size() - 3);
                const std::uint16_t teacher = FindEntityByShortName(*plan, EntityKind::Teachers, name);
                const std::string value = line.substr(equals + 1);
                const int reason = value.empty() ? -1 : FindAbsenceReasonByLetter(m_ctx, value[0]);
                std::uint32_t mask = 0;
                // The order matters: the length is tested before substr(2), which would throw on a
                // value shorter than two characters. An unknown teacher, an unknown reason or an
                // unreadable period list drops the line.
                if (teacher == 0 || reason <= 0 || value.size() < 2
                    || !ParsePeriodMaskText(*plan, std::string_view(value).substr(2), mask))
                    continue;
                // The teacher fills Value alone and its upper half stays 0, since an absence line
                // has no class. Slot and Duty are reused for the reason and the period mask, as
                // absenceLineStep expects.
                r.Value = teacher;
                r.Slot = static_cast<std::uint8_t>(reason);
                r.Duty = static_cast<std::int32_t>(mask);
            } else {
                continue;
            }
            tryAdd(r);
        }
    }
}

DayFieldStep SubstLayoutData::statisticsStep(PrintRun& run, const TLoopRecord& record, char letter)
{
    using namespace DayFieldKind;
    TMehrarbeitsstatistik* stat = m_ctx.Statistik;
    // Takes apart the packing done in collectStatisticsLines. The cast to unsigned comes first so
    // that a class number large enough to set the sign bit does no harm in the later shift.
    const std::size_t teacher = static_cast<std::uint32_t>(record.Value) & 0xFFFF;
    const std::int32_t date = static_cast<std::int32_t>(record.Second & 0xFFFF);
    const tdaten2& plan = run.plan;
    // Adds one figure of the record's teacher over the months that the 'T' levels admit, not just
    // the record's own month. Without statistics or a row for the teacher nothing is printed.
    const auto monthSum = [&](std::size_t last, auto&& value) {
        if (!stat)
            return K::none();
        const TLehrer* l = plan.teacher(teacher);
        const std::size_t row = l ? FindOrAddStatisticsTeacher(*stat, l->Kuerzel.str()) : 0;
        if (row == 0)
            return K::none();
        std::int64_t total = 0;
        for (std::size_t m = 1; m <= last && m <= kStatisticsMonths; ++m)
            if (MatchesLoopLevels(run, TLoopRecord{}, static_cast<int>(m), 'T'))
                total += value(stat->Lehrer[row], m);
        return K::go(FormatC, total);
    };
    const std::size_t months = stat ? stat->MonatsZahl : 0;
    switch (letter) {
    // Runs over every month column, while the three sums below stop at the number of months in
    // use.
    case 'z': return monthSum(kStatisticsMonths, [](const TStatistikLehrer& l, std::size_t m) { return l.Plus[m]; });
    case 'e': return monthSum(months, [](const TStatistikLehrer& l, std::size_t m) { return l.Plus[m] - l.Minus[m]; });
    case 'y': return monthSum(months, [](const TStatistikLehrer& l, std::size_t m) { return l.Minus[m]; });
    case 'A': return monthSum(months, [](const TStatistikLehrer& l, std::size_t m) { return l.Aufsichten[m]; });
    case 'k': return date > 0 ? K::value(FormatMonthYearText(date)) : K::none();
    case 'n': return K::value(MonthNameText(date));
    // Date, class, slot and flags belong to single stored lines. Setting this switch makes
    // collectRecords deliver one record per line instead of one per teacher and month, and it is
    // set even when the present record has no value to show.
    case 'Z': run.switches.statisticsLines = true; return K::go(Date, date);
    case 'l': return K::go(Teacher, static_cast<std::int64_t>(teacher));
    case 'K': run.switches.statisticsLines = true; return K::go(Class, static_cast<std::uint32_t>(record.Value) >> 16);
    case 't': run.switches.statisticsLines = true;
        return plan.isValidSlot(record.Slot) ? K::go(Weekday, plan.SlotTag[record.Slot]) : K::none();
    case 's': run.switches.statisticsLines = true;
        return plan.isValidSlot(record.Slot) ? K::go(Period, plan.SlotStunde[record.Slot]) : K::none();
    // The two bits are read as one field: 0x10 alone answers 'm' and 0x20 alone answers 'M'. If
    // both or neither are set, both letters answer no.
    case 'm': run.switches.statisticsLines = true; return K::yesNo((record.Duty & 0x30) == 0x10);
    case 'M': run.switches.statisticsLines = true; return K::yesNo((record.Duty & 0x30) == 0x20);
    case 'a': run.switches.statisticsLines = true; return K::yesNo((record.Duty & 0x1000) != 0);
    default: return K::none();
    }
}

// The month texts need only the record's date and are answered first, so they work without
// statistics. The remaining letters each select a counter, which is then added up for the class.
DayFieldStep SubstLayoutData::classLossStep(PrintRun& run, const TLoopRecord& record, std::int64_t klasse, char letter)
{
    const std::int32_t date = static_cast<std::int32_t>(record.Second & 0xFFFF);
    if (letter == 'm')
        return date > 0 ? K::value(FormatMonthYearText(date)) : K::none();
    if (letter == 'n')
        return K::value(MonthNameText(date));
    // The counters of the day's classes: 0 lost with the teacher absent, 2 class absent,
    // 3 substituted by a teacher of the class, 4 by one of the subject, 5 otherwise.
    int counter = -1;
    switch (letter) {
    case 'K': counter = 2; break;
    case 'L': counter = 0; break;
    case 'k': counter = 3; break;
    case 'f': counter = 4; break;
    case 'x': counter = 5; break;
    default: return K::none();
    }
    TMehrarbeitsstatistik* stat = m_ctx.Statistik;
    const tkla2* k = klasse >= 1 ? run.plan.schoolClass(static_cast<std::size_t>(klasse)) : nullptr;
    const std::size_t row = stat && k ? FindOrAddStatisticsClass(*stat, k->Kuerzel.str()) : 0;
    if (row == 0)
        return K::none();
    // Adds all months admitted by the 'T' levels, so the figure covers the chosen period and not
    // the record's month alone. Column 0 is left out because the months start at 1.
    std::int64_t total = 0;
    for (std::size_t m = 1; m <= stat->MonatsZahl && m <= kStatisticsMonths; ++m)
        if (MatchesLoopLevels(run, TLoopRecord{}, static_cast<int>(m), 'T'))
            total += stat->Klassen[row].Werte[m][static_cast<std::size_t>(counter)];
    return K::go(DayFieldKind::FormatC, total);
}

// Finds the class, teacher or room from which a field starts when the layout names none, using the
// record being printed. What Value means depends on the Kind bits, so they are tested before it is
// used.
DayFieldStep SubstLayoutData::startStep(PrintRun& run, const TLoopRecord& record, char letter)
{
    using namespace DayFieldKind;
    if ((record.Kind & 0xC9) == 0x88 && (letter == 'k' || letter == 'M'))
        return K::go(Class, record.Value & 0xFFFF);
    // In an absence line of the statistics the upper half of Value is 0, so it can be used as the
    // teacher number without masking.
    if ((record.Kind & 0x68) == 0x68 && letter == 'l')
        return K::go(Teacher, record.Value);
    // Supervision and class-loss records are excluded here. What remains is treated as an entry,
    // so Value must lie within the day's entries before it is used as an index.
    const bool entry = (record.Kind & kRecordDayData) && !(record.Kind & (kRecordDuty | 0x80));
    if (!entry || !hasCurrentDay() || record.Value < 1 || record.Value > Day->EintragZahl)
        return K::none();
    const std::size_t n = static_cast<std::size_t>(record.Value);
    const TVertretungseintrag& e = Day->entry(n);
    switch (letter) {
    case 'k': case 'M':
        return e.Flags & kSpecialOrSupervision ? K::none() : K::go(Class, static_cast<std::int64_t>(entryClass(run, n)));
    case 'l':
        if (record.Kind & 0x40)
            return K::none();
        if (record.Kind & 0x20)
            return K::go(Teacher, e.Lehrer);
        // The substitute has priority if the loops admit that teacher. In a plan restricted to
        // teacher 5, an entry of teacher 5 with substitute 9 therefore leads to 5.
        return K::go(Teacher, e.Vertreter != 0 && MatchesLoopLevels(run, TLoopRecord{}, e.Vertreter, 'l') ? e.Vertreter
                                                                                                      : e.Lehrer);
    case 'r':
        // An absence of a room concerns the room itself. Other entries show the replacement room
        // and fall back to the original one when there is none.
        return K::go(Room, (record.Kind & 0x20) || e.Vertretungsraum == 0 ? e.Raum : e.Vertretungsraum);
    default: return K::none();
    }
}

// Offers candidate records to tryAdd, which decides about each. The switches must be set
// beforehand, and the first that applies ends the method: code lists, then class losses, then
// statistics, and only then the entries of the day.
void SubstLayoutData::collectRecords(PrintRun& run, const std::function<void(const TLoopRecord&)>& tryAdd)
{
    const CollectionSwitches& s = run.switches;
    const std::uint8_t base = static_cast<std::uint8_t>(kRecordDayData | (s.absences ? 0x20 : 0)
                                                        | (s.supervisions ? kRecordDuty : 0));
    const auto accepted = [&](int candidate, char letter) {
        return MatchesLoopLevels(run, TLoopRecord{}, candidate, letter);
    };
    if (s.reasonLists) {
        // The lists themselves are always at hand; their counts need the class-loss statistics.
        TLoopRecord r;
        // The record does not say which of the three code tables it belongs to; levelPasses learns
        // that from the letter of the level.
        r.Kind = static_cast<std::uint8_t>(base | 0xC0);
        for (std::int32_t n = 1; n <= 32; ++n) {
            r.Value = n;
            tryAdd(r);
        }
        return;
    }
    TMehrarbeitsstatistik* stat = m_ctx.Statistik;
    if (s.classLosses) {
        if (!stat)
            return;
        TLoopRecord r;
        r.Kind = static_cast<std::uint8_t>(base | 0x80);
        for (std::size_t k = 1; k <= run.plan.KlassenZahl; ++k) {
            if (!accepted(static_cast<int>(k), 'k'))
                continue;
            for (std::size_t m = 1; m <= stat->MonatsZahl && m <= kStatisticsMonths; ++m) {
                r.Value = static_cast<std::int32_t>(k);
                // The month is stored as its date and not as a column number. levelPasses turns it
                // back into a column, and the step methods can format it directly.
                r.Second = static_cast<std::uint32_t>(stat->Monate[m]);
                tryAdd(r);
            }
        }
        return;
    }
    if (s.statistics || s.monthLoop) {
        // Single lines come from the statistics file and need no statistics in memory, while the
        // month records further down come from the statistics in memory.
        if (s.statisticsLines || s.absenceLines) {
            if (StatisticsFile)
                collectStatisticsLines(run, static_cast<std::uint8_t>(base | 0x40), tryAdd);
            return;
        }
        if (!stat)
            return;
        TLoopRecord r;
        r.Kind = static_cast<std::uint8_t>(base | 0x40);
        for (std::size_t t = 1; t <= run.plan.LehrerZahl; ++t) {
            if (!accepted(static_cast<int>(t), 'l'))
                continue;
            for (std::size_t m = 1; m <= stat->MonatsZahl && m <= kStatisticsMonths; ++m) {
                r.Value = static_cast<std::int32_t>(t);
                r.Second = static_cast<std::uint32_t>(stat->Monate[m]);
                tryAdd(r);
            }
        }
        return;
    }
    if (!hasCurrentDay())
        return;
    // A day alone yields no records: unless a loop over one of these things is requested, its
    // entries are not offered.
    if (!(s.teacherLoop || s.roomLoop || s.classLoop || s.allClassesLoop || s.examLoop || s.periodLoop
          || s.supervisionLoop || s.slotLoop || s.dateLoop))
        return;
    // The day keeps its entries in the order they were made (absent teacher after absent
    // teacher); a plan reads them by time, which is also what a column without its own sort
    // letter shows.
    const tdaten2& plan = *Day->Plan;
    const auto timeOf = [&](std::size_t n) {
        const TVertretungseintrag& e = Day->entry(n);
        // Entries of the same slot are ordered by Lage, with 1 for everything that is not a
        // supervision. A supervision with Lage 0 thus comes before the lessons of its slot and one
        // with 2 after them. The bound on Klasse protects the array access.
        const int lage = e.has(F::Supervision) && e.Klasse <= kMaxAufsichten ? plan.Aufsichten[e.Klasse].Lage : 1;
        return std::pair{slotPosition(e.Slot), lage};
    };
    std::vector<std::size_t> entries(Day->EintragZahl);
    for (std::size_t n = 1; n <= Day->EintragZahl; ++n)
        entries[n - 1] = n;
    // The stable sort keeps entries with equal slot and Lage in the order in which they were made.
    std::stable_sort(entries.begin(), entries.end(), [&](std::size_t a, std::size_t b) { return timeOf(a) < timeOf(b); });
    TLoopRecord r;
    r.Kind = static_cast<std::uint8_t>(kRecordDayData | (s.absences ? 0x20 : 0) | (s.supervisions ? kRecordDuty : 0));
    for (const std::size_t n : entries) {
        const TVertretungseintrag& e = Day->entry(n);
        // A run delivers either supervisions or everything else, never both, and the duty bit in
        // Kind tells later steps which.
        if (e.has(F::Supervision) != s.supervisions)
            continue;
        if (s.absences) {
            if ((e.Flags & (F::Absence | F::NotPrinted)) != F::Absence)
                continue;
            // An absence is offered only if a loop asks for what is absent: a teacher, a room, a
            // class or the whole school. Klasse counts as a class only without the special-hour
            // and supervision flags.
            const bool wanted = (s.teacherLoop && e.Lehrer != 0) || (s.roomLoop && e.Raum != 0)
                                || (s.classLoop && e.Klasse != 0 && !(e.Flags & kSpecialOrSupervision))
                                || (s.allClassesLoop && e.has(F::WholeSchool));
            if (!wanted)
                continue;
        } else {
            // Entries marked as not printed are still offered in an exam loop, but absences are
            // not.
            if (e.isAbsence() || (e.has(F::NotPrinted) && !s.examLoop))
                continue;
        }
        if (NurNachtraege && !e.has(F::Nachtrag))
            continue;
        r.Value = static_cast<std::int32_t>(n);
        // Mark is set only if later additions are to be highlighted. It does not affect which
        // records are offered; NurNachtraege above does that.
        r.Mark = NachtraegeHervorheben && e.has(F::Nachtrag) ? 1 : 0;
        tryAdd(r);
    }
}

// The return value tells whether this class can judge the record at all, and passes holds the
// verdict. When false is returned, passes has not been touched and must not be read as an answer.
bool SubstLayoutData::levelPasses(const PrintRun& run, const TLoopRecord& record, const TLoopLevel& level,
                                  bool& passes)
{
    const TAuswahlMenge* members = level.Members;
    const auto monthColumn = [&]() -> long long {
        TMehrarbeitsstatistik* stat = m_ctx.Statistik;
        return stat ? static_cast<long long>(static_cast<std::uint8_t>(
                          GetStatisticsMonthColumn(m_ctx, *stat, static_cast<std::int32_t>(record.Second & 0xFFFF), true)))
                    : 0;
    };
    // The rule for a single number: 0 means that the level does not apply, so the record passes; a
    // positive number must be in the level's set; a negative one always fails. The cases below
    // choose 0 or -1 with this in mind.
    const auto decide = [&](long long x) {
        passes = x == 0 || (x > 0 && InSet(members, x));
        return true;
    };
    if (IsClassMonthRecord(record)) {
        switch (level.Letter) {
        case 'T': return decide(monthColumn());
        case 'k': return decide(record.Value & 0xFFFF);
        default: return decide(0);
        }
    }
    if (IsTeacherMonthRecord(record)) {
        switch (level.Letter) {
        case 'T': return decide(monthColumn());
        // With bit 0x20 the record is an absence line, whose upper half holds no class, so a class
        // level lets it pass. Otherwise the class is taken from the upper 16 bits.
        case 'k': return decide(record.Kind & 0x20 ? 0 : static_cast<std::uint32_t>(record.Value) >> 16);
        case 'l': return decide(record.Value & 0xFFFF);
        default: return decide(0);
        }
    }
    if ((record.Kind & 0xC9) == 0xC8) {
        const long long v = record.Value;
        switch (level.Letter) {
        case 'A': return decide(v >= 1 && v <= m_ctx.Listen.FehlgrundZahl ? v : 0);
        case 'E': return decide(v >= 1 && v <= 7 ? v : 0);
        case 'e': return decide(v >= 1 && v <= 3 ? v : 0);
        default: return decide(0);
        }
    }
    if (!IsEntryRecord(record) || !hasCurrentDay())
        return false;
    // The default applies when Value points to no entry of the day: such a record passes every
    // level.
    passes = true;
    if (record.Value < 1 || record.Value > Day->EintragZahl)
        return true;
    const std::size_t n = static_cast<std::size_t>(record.Value);
    const TVertretungseintrag& e = Day->entry(n);
    const tdaten2& plan = *Day->Plan;
    const TAuswahlMenge* M = level.Members;
    const bool absence = e.isAbsence();
    // Both flags are required. An absence of the whole school is not judged by teacher or room but
    // takes part in level 'G' under its own entry number.
    const bool forAll = (e.Flags & (F::Absence | F::WholeSchool)) == (F::Absence | F::WholeSchool);
    const bool special = (e.Flags & kSpecialOrSupervision) != 0;
    long long x = 0, y = 0;
    bool withY = false;
    switch (level.Letter) {
    case 'G': x = forAll ? static_cast<long long>(n) : 0; break;
    // Klasse of a special hour or supervision is not a class, so -1 keeps such an entry out of
    // class levels instead of testing a foreign number.
    case 'K': x = special ? -1 : e.Klasse; break;
    case 'L': x = absence && !forAll ? e.Lehrer : 0; break;
    case 'M': x = special ? -1 : static_cast<long long>(GetMainClass(plan, e.Klasse)); break;
    case 'N': x = (e.Flags & (F::Exam | F::Absence)) == F::Exam ? static_cast<long long>(e.Stundenmaske) : -1; break;
    case 'R': x = absence && !forAll ? e.Raum : 0; break;
    case 'S': x = !absence ? static_cast<long long>(slotPosition(e.Slot)) : 0; break;
    case 'V': {
        const SubstitutionSelectionData* data = CurrentSubstitutionSelectionData();
        const std::int32_t first = data ? data->FirstDayOfDateRange() : 0;
        const std::int32_t date = IsPermanentPlan(m_ctx, *Day) ? e.VonDatum : Day->Datum;
        // Turns a date into its place in the selected range, the reverse of showDateMember: with
        // 45000 as the first day, 45003 is member 4. Without a range the level does not apply.
        x = first > 0 ? static_cast<long long>(date) - first + 1 : 0;
        break;
    }
    case 'a': x = (e.Flags & kSpecialOrSupervision) == F::Supervision ? e.Klasse : 0; break;
    case 'f':
        // Two subjects count: the one the teacher regularly has in this slot and the one entered
        // for the substitution. A negative result for the slot is a mark and not a unit, so it
        // gives no subject.
        if (!special && !absence && e.Slot != 0) {
            const int held = e.Lehrer ? GetTeacherUnitAt(plan, e.Lehrer, e.Slot) : 0;
            const TEinheit* u = held > 0 ? plan.unit(static_cast<std::size_t>(held)) : nullptr;
            x = u ? u->Fach : 0;
            y = e.Fach;
            withY = e.Fach != 0;
        }
        break;
    case 'k': case 'n': {
        if (special) {
            passes = false;
            return true;
        }
        x = e.Klasse;
        // An entry without a class passes a class level in general, but in a class loop it would
        // appear under every class, so it is refused there.
        if (x == 0 && run.switches.classLoop) {
            passes = false;
            return true;
        }
        const auto admits = [&](long long k) {
            return level.Letter == 'k' ? InSet(M, k) : InClassGroupOfSet(plan, M, k);
        };
        // A split lesson is judged by its own class alone, so no lesson unit is looked up for it
        // and the test after the loop decides.
        const std::size_t unit = e.has(F::SplitLesson) ? 0 : FindEntryLessonUnit(m_ctx, *Day, n);
        if (unit != 0) {
            TKlassenliste list;
            CollectLessonClasses(m_ctx, *Day, unit, list, false, e.BisDatum, e.VonDatum, e.Slot);
            bool any = false;
            // All classes taking part in the lesson count, and one admitted class is enough. The
            // list starts at 1, and the second bound stops at the end of the array if Anzahl is
            // larger.
            for (std::size_t i = 1; i <= list.Anzahl && i < list.Klassen.size() && !any; ++i)
                any = admits(list.Klassen[i]);
            passes = any;
            return true;
        }
        passes = x == 0 || admits(x);
        return true;
    }
    case 'l':
        if (absence)
            break;
        y = e.Vertreter;
        withY = true;
        {
            // The entry normally belongs to the substitute. The original teacher counts as well if
            // the lesson lapses, is moved or is one of the other kinds listed, or if that teacher
            // is present in the slot; otherwise -1 keeps the entry out of that teacher's plan.
            const EntryKind kind = e.kind();
            const bool absentCounts =
                kind == EntryKind::Selbstbeschaeftigung || kind == EntryKind::VerlegtAuf ||
                kind == EntryKind::Hitzefrei || kind == EntryKind::Entfaellt || kind == EntryKind::EntfaelltInfo ||
                kind == EntryKind::Bibliotheksarbeit || e.VerlegtNach != 0 ||
                (e.Lehrer != 0 && IsTeacherPresentInSlot(m_ctx, *Day, e.Lehrer, e.Slot, e.VonDatum, e.BisDatum));
            x = absentCounts ? e.Lehrer : -1;
        }
        break;
    case 'p': x = (e.Flags & (F::Exam | F::Absence)) == F::Exam ? e.Vertretungsraum : -1; break;
    case 'r':
        if (!absence) {
            x = e.Raum;
            y = e.Vertretungsraum;
            withY = true;
        }
        break;
    case 's': x = !absence && plan.isValidSlot(e.Slot) ? plan.SlotStunde[e.Slot] : 0; break;
    // An absence is not tied to a slot, so the weekday of the whole day is used for it.
    case 't': x = absence || !plan.isValidSlot(e.Slot) ? Day->Wochentag : plan.SlotTag[e.Slot]; break;
    case 'u': {
        const tkla2* k = plan.schoolClass(e.Klasse);
        // The year level is shifted by 1 so that level 0 becomes 1; a plain 0 would mean that the
        // level does not apply. Entries without a usable class are refused in a class loop and
        // pass elsewhere.
        if (special || !k)
            x = run.switches.classLoop ? -1 : 0;
        else
            x = k->Jahrgangsstufe + 1;
        break;
    }
    case 'x': x = (e.Flags & kSpecialOrSupervision) == F::SpecialHour ? e.Klasse : 0; break;
    default: x = 0; break;
    }
    if (withY) {
        // With two numbers one admitted number is enough, and if neither is set the entry passes.
        // With x = 0 and y = 5 the entry passes only if 5 is in the set; with x = -1 and y = 0 it
        // fails.
        const bool byX = x > 0 && InSet(M, x);
        const bool byY = y > 0 && InSet(M, y);
        passes = byX || byY || (x == 0 && y <= 0);
        return true;
    }
    passes = x == 0 || (x > 0 && InSet(M, x));
    return true;
}

// Tells whether a loop member, such as one teacher or one slot, occurs in the day's entries. The
// same flags must be respected here as in collectRecords, or members would be announced without
// records. Without a current day every value is accepted.
bool SubstLayoutData::acceptsRecord(const PrintRun& run, std::int64_t value, char letter)
{
    if (!hasCurrentDay())
        return true;
    const auto any = [&](auto&& test) {
        for (std::size_t n = 1; n <= Day->EintragZahl; ++n)
            if (test(Day->entry(n)))
                return true;
        return false;
    };
    const tdaten2& plan = *Day->Plan;
    const auto plainAbsence = [](const TVertretungseintrag& e) {
        return (e.Flags & (F::Absence | F::WholeSchool | F::NotPrinted)) == F::Absence;
    };
    switch (static_cast<unsigned char>(letter)) {
    // Members of these loops are accepted without searching the entries.
    case 255: case 'A': case 'E': case 'F': case 'P': case 'T': case 'V': case 'X': case 'e': case 'l':
        return true;
    case 'G':
        return any([](const TVertretungseintrag& e) {
            return (e.Flags & (F::Absence | F::WholeSchool | F::NotPrinted)) == (F::Absence | F::WholeSchool);
        });
    case 'K': return any([&](const TVertretungseintrag& e) { return plainAbsence(e) && e.Klasse == value; });
    case 'L': return any([&](const TVertretungseintrag& e) { return plainAbsence(e) && e.Lehrer == value; });
    case 'R': return any([&](const TVertretungseintrag& e) { return plainAbsence(e) && e.Raum == value; });
    case 'M': case 'k':
        if (run.switches.classLosses)
            return true;
        return any([&](const TVertretungseintrag& e) {
            if (e.Flags & (F::Absence | F::WholeSchool | F::Supervision | F::NotPrinted | F::SpecialHour))
                return false;
            if (e.Klasse == value)
                return true;
            // A class also counts if it takes part in the coupling of the entry's unit, even
            // though the entry names another class. value must be above 0 before the cast to an
            // unsigned number.
            return !e.has(F::SplitLesson) && e.Einheit != 0 && value > 0
                   && DoesRingContainClass(plan, static_cast<std::size_t>(value), e.Einheit);
        });
    case 'N':
        return any([&](const TVertretungseintrag& e) {
            return (e.Flags & (F::Exam | F::Absence)) == F::Exam && e.Stundenmaske == static_cast<std::uint32_t>(value);
        });
    case 'S': case 's':
        return any([&](const TVertretungseintrag& e) {
            if (e.Flags & (F::Absence | F::WholeSchool | F::NotPrinted) || !plan.isValidSlot(e.Slot))
                return false;
            // 'S' compares the place in the chronological order and 's' the period number. Slots
            // of different weekdays can share a period number but differ in their place.
            return letter == 'S' ? static_cast<std::int64_t>(slotPosition(e.Slot)) == value
                                 : plan.SlotStunde[e.Slot] == value;
        });
    case 'a':
        return any([&](const TVertretungseintrag& e) {
            constexpr std::uint32_t kPrintedSupervisionBits =
                F::Absence | F::WholeSchool | F::Supervision | F::SpecialHour | F::NotPrinted;
            // Comparing all five flags at once demands Supervision and forbids the other four, so
            // absences, special hours and unprinted entries drop out together.
            return (e.Flags & kPrintedSupervisionBits) == F::Supervision && e.Klasse == value;
        });
    case 'p':
        return any([&](const TVertretungseintrag& e) {
            return (e.Flags & (F::Exam | F::Absence)) == F::Exam && e.Vertretungsraum == value;
        });
    case 'r': return any([&](const TVertretungseintrag& e) { return !e.isAbsence() && e.Vertretungsraum == value; });
    default: return false;
    }
}

std::int64_t SubstLayoutData::sortKey(const TLoopRecord& record, char letter)
{
    // Larger than any ordinary number, so in ascending order records without a value come last.
    // The key helper below gives a 0 the same place.
    constexpr std::int64_t kNone = INT32_MAX;
    if (!hasCurrentDay() || record.Value < 1 || record.Value > Day->EintragZahl)
        return kNone;
    const TVertretungseintrag& e = Day->entry(static_cast<std::size_t>(record.Value));
    const tdaten2& plan = *Day->Plan;
    const bool absence = e.isAbsence();
    const auto key = [&](std::int64_t v) { return v != 0 ? v : kNone; };
    switch (letter) {
    case 'L': return key(e.Lehrer);
    case 'R': return key(e.Raum);
    case 'S': return absence ? kNone : key(static_cast<std::int64_t>(slotPosition(e.Slot)));
    case 'k': return absence || (e.Flags & kSpecialOrSupervision) ? kNone : key(e.Klasse);
    // Sorts by the teacher who takes the lesson and falls back to the original teacher for
    // absences and entries without a substitute; 'r' treats rooms the same way.
    case 'l': return key(!absence && e.Vertreter != 0 ? e.Vertreter : e.Lehrer);
    case 'r': return key(!absence && e.Vertretungsraum != 0 ? e.Vertretungsraum : e.Raum);
    case 's': return absence || !plan.isValidSlot(e.Slot) ? kNone : key(plan.SlotStunde[e.Slot]);
    case 't': return absence || !plan.isValidSlot(e.Slot) ? kNone : key(plan.SlotTag[e.Slot]);
    default: return kNone;
    }
}

bool SubstLayoutData::showExamDayMember(int member)
{
    // Members count from 1. Zero and negative numbers become 0, which the next test rejects before
    // anything is indexed.
    const std::size_t n = member >= 1 ? static_cast<std::size_t>(member) : 0;
    if (!Exams || n < 1 || n > Exams->Tage.size() || !Exams->Tage[n - 1])
        return false;
    return showDay(Exams->Tage[n - 1]->Datum);
}

bool SubstLayoutData::showDateMember(int member)
{
    const SubstitutionSelectionData* range = CurrentSubstitutionSelectionData();
    const std::int32_t first = range ? range->FirstDayOfDateRange() : 0;
    if (first <= 0 || member < 1)
        return false;
    // Member 1 is the first day of the range: with 45000 as the first day, member 3 is 45002.
    const std::int32_t date = first + member - 1;
    // The day already on show is accepted before the school-day test, so it stays valid even if
    // that test would refuse it.
    if (Day && Day->Datum == date)
        return true;
    if (!IsSchoolDay(m_ctx, date))
        return false;
    return showDay(date);
}

bool SubstLayoutData::showDay(std::int32_t date)
{
    if (Day && Day->Datum == date)
        return true;
    // If the date has no day or no plan, the method returns here and the day shown before stays in
    // place.
    DayHandle day = GetDayPlan(m_ctx, date);
    if (!day || !day->Plan)
        return false;
    // Day is a plain pointer that owns nothing, and m_shownDay keeps the object alive for it. The
    // pointer must be taken before the move, after which the local handle no longer refers to the
    // day. Pointers into a day shown earlier through this handle should not be kept across the
    // call.
    Day = day.get();
    m_shownDay = std::move(day);
    return true;
}

} // namespace korva
