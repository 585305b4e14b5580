/*
 * Turns a day's entries into counters and texts for the statistics file and keeps the month table
 * in step with them. An update subtracts the class counters held in the day record from the month
 * column, recomputes them, adds the new ones and then rewrites the day's section. Recomputing
 * works through a grid of marks per class and period: absences set marks first, substitution
 * entries add theirs and raise the year-level counters directly, and a last pass turns the marks
 * into class counters. When an update starts, the record's class counters must therefore be those
 * already booked in the month table; reading them back from the day's section restores them.
 */
#include "substdata/day_statistics.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"
#include "substdata/day_files.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/option_lists.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

namespace korva {

const char* const kStatisticsUpdateFailedMessage = "Fehler bei der Aktualisierung der Statistik.";

namespace {

// Width of the mark grid; marks for period 0 or for periods above 24 are dropped.
constexpr std::size_t kMarkPeriods = 24;
// The position in the string is the code index less one: index 1 is 'v', index 7 is 'e'. Length
// and order must match the counters 1 to 7 passed along with it.
constexpr const char* kTypeLetters = "vzmarie";
constexpr const char* kCategoryLetters = "kfs";

using MarkGrid = std::vector<std::array<std::uint32_t, kMarkPeriods + 1>>;

// Absences, special hours and supervisions carry no substituted lesson, so the lesson counts pass
// over them.
bool noLesson(const TVertretungseintrag& e)
{
    return e.isAbsence() || (e.Flags & (EntryFlag::SpecialHour | EntryFlag::Supervision)) != 0;
}

// Period 0 means "no period"; the bounds check keeps a slot number from a damaged entry out of the
// table.
std::size_t periodAt(const tdaten2& plan, std::size_t slot) { return slot <= kMaxSlots ? plan.SlotStunde[slot] : 0; }

// An unknown class gives -1, which raiseLevel ignores.
int levelOf(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* c = plan.schoolClass(klasse);
    return c ? c->Jahrgangsstufe : -1;
}

// The sum is formed as int and then limited, so a full counter stays at 32767 instead of wrapping
// to a negative value.
void addClamped(std::int16_t& v, int by) { v = static_cast<std::int16_t>(std::clamp(v + by, -32768, 32767)); }

void raiseLevel(TTagesplan& day, const tdaten2& plan, std::size_t klasse, std::size_t counter)
{
    // Levels 0 to 30 have a row; other levels are left out without notice.
    const int level = levelOf(plan, klasse);
    if (level >= 0 && static_cast<std::size_t>(level) <= kStatisticsLevels)
        addClamped(day.StufenZaehler[static_cast<std::size_t>(level)][counter], 1);
}

// Whether a supervised lesson's other unit is the substitute's own: he only supervises there.
bool supervisedBySubstitute(const tdaten2& plan, std::size_t unit, std::size_t substitute)
{
    const TEinheit* u = plan.unit(unit);
    // Substitute 0 must be ruled out here, or a ring unit without a teacher would match an entry
    // without a substitute.
    if (!u || !(u->Flags & UnitFlag::SupervisedFirst) || substitute == 0)
        return false;
    bool found = false;
    // Looks through the units coupled with this one, leaving out the unit itself.
    ForEachRingUnit(plan, unit, [&](std::size_t other) {
        if (other != unit && plan.unit(other)->Lehrer == substitute)
            found = true;
    });
    return found;
}

std::string sixNumbers(const StatisticsCounters& c)
{
    std::string s;
    for (std::size_t i = 0; i < c.size(); ++i)
        s += (i ? " " : "") + std::to_string(c[i]);
    return s;
}

bool anyNonZero(const StatisticsCounters& c)
{
    return std::any_of(c.begin(), c.end(), [](std::int16_t v) { return v != 0; });
}

} // namespace

// Class counters are raised at most once per class and period, year-level counters per counted
// entry, so the two need not add up. Index 1 of the six is never raised here and stays 0.
void ComputeDayClassStatistics(const SubstContext& ctx, TTagesplan& day)
{
    using namespace ClassPeriodMark;
    // Cleared before the plan is checked, so a day without a timetable ends with zeros and not
    // with old values.
    for (auto& c : day.KlassenZaehler)
        c = {};
    for (auto& c : day.StufenZaehler)
        c = {};
    if (!day.Plan)
        return;
    const tdaten2& plan = *day.Plan;
    MarkGrid marks(kStatisticsClasses + 1);
    // Gives null outside the grid, so callers test the pointer before setting bits.
    auto mark = [&](std::size_t klasse, std::size_t period) -> std::uint32_t* {
        return klasse >= 1 && klasse <= kStatisticsClasses && period >= 1 && period <= kMarkPeriods
                   ? &marks[klasse][period]
                   : nullptr;
    };
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, std::min<std::size_t>(kMarkPeriods, 31));

    // The absence pass comes first and leaves marks that the last pass needs to tell a substituted
    // period from an ordinary one.
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& a = day.Eintraege[i];
        if (!a.isAbsence() || a.has(EntryFlag::WholeSchool) || a.kind() == EntryKind::Schulaufgabe)
            continue;
        for (std::size_t p = 1; p <= periods; ++p) {
            const std::size_t slot = plan.slotAt(day.Wochentag, p);
            // Bit p of the mask stands for period p: 0x0C covers periods 2 and 3. Slot 0 means the
            // day has no such period.
            if (slot == 0 || !(a.Stundenmaske >> p & 1u))
                continue;
            // A class absence counts where the class has a lesson to miss; mode 3 is left out.
            if (a.Klasse != 0 && a.classAbsenceMode() != 3 && FindClassLessonInSlot(ctx, day, a.Klasse, slot) > 0) {
                std::uint32_t* m = mark(a.Klasse, p);
                // Two absence entries covering the same class and period raise the year level
                // once, because the mark is already set for the second.
                if (m && !(*m & ClassAbsent)) {
                    raiseLevel(day, plan, a.Klasse, 2);
                    *m |= ClassAbsent;
                }
            }
            if (a.Lehrer != 0) {
                const TLehrer* t = plan.teacher(a.Lehrer);
                // Values of 0 or below in the teacher's plan name no unit.
                const int u = t ? t->Plan[slot] : 0;
                if (u > 0 && plan.unit(static_cast<std::size_t>(u)))
                    ForEachRingUnit(plan, static_cast<std::size_t>(u), [&](std::size_t r) {
                        const TEinheit& unit = *plan.unit(r);
                        // The ring also holds colleagues' units; the mark goes to the classes this
                        // teacher has in it.
                        if (unit.Lehrer == a.Lehrer)
                            if (std::uint32_t* m = mark(unit.Klasse, p))
                                *m |= TeacherAbsent;
                    });
            }
        }
    }

    // Each remaining entry is sorted by what became of the lesson. An entry whose substitute
    // equals its teacher changes nothing and is skipped.
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        if (noLesson(e) || e.has(EntryFlag::Exam) || e.kind() == EntryKind::Schulaufgabe || e.Klasse == 0 ||
            e.Vertreter == e.Lehrer)
            continue;
        const std::size_t p = periodAt(plan, e.Slot);
        TKlassenliste classes;
        if (e.Einheit != 0)
            CollectLessonClasses(ctx, day, e.Einheit, classes, false, 0, 0, 0);
        // Without a unit, or when the unit yields no classes, the entry's own class stands in, so
        // the list is never empty below.
        if (classes.Anzahl == 0) {
            classes.Klassen[1] = e.Klasse;
            classes.Anzahl = 1;
        }
        bool counted = true;
        if (e.has(EntryFlag::SplitLesson)) {
            // A coupled lesson split by its classes is one lesson for the year levels.
            for (std::size_t j = 1; j < i && counted; ++j) {
                const TVertretungseintrag& x = day.Eintraege[j];
                if (!noLesson(x) && x.Lehrer == e.Lehrer && x.Slot == e.Slot)
                    counted = false;
            }
            // An unknown class has level -1 and passes this test; raiseLevel drops it later.
            if (levelOf(plan, e.Klasse) > static_cast<int>(kStatisticsLevels))
                counted = false;
        }
        if (e.Einheit != 0 && supervisedBySubstitute(plan, e.Einheit, e.Vertreter))
            continue;
        auto markAll = [&](std::uint32_t bits) {
            for (std::size_t k = 1; k <= classes.Anzahl; ++k)
                if (std::uint32_t* m = mark(classes.Klassen[k], p))
                    *m |= bits;
        };
        // The order of the cases decides: an entry that moved away counts as 0 even if it names a
        // substitute. A lesson moved here keeps counter 5 for its year level.
        std::size_t counter = 5;
        if (e.VerlegtNach != 0) {
            markAll(MovedAway);
            counter = 0;
        } else if (e.VerlegtVon != 0 && e.Vertreter != 0) {
            markAll(MovedHere);
        } else if (e.Vertreter == 0) {
            markAll(Cancelled);
            counter = 0;
        } else {
            if (std::uint32_t* m = mark(e.Klasse, p))
                *m |= Substituted;
            // Every class of the lesson taught by the substitute gets its own mark, but the year
            // level follows the entry's class alone.
            bool classTeacher = false;
            for (std::size_t k = 1; k <= classes.Anzahl; ++k)
                if (DoesTeacherTeachClass(plan, e.Vertreter, classes.Klassen[k]))
                    if (std::uint32_t* m = mark(classes.Klassen[k], p)) {
                        *m |= ByClassTeacher;
                        classTeacher = classTeacher || classes.Klassen[k] == e.Klasse;
                    }
            const TEinheit* unit = plan.unit(e.Einheit);
            // The unit's subject takes precedence over the one in the entry; subject 0 never makes
            // a subject teacher.
            const std::size_t subject = unit ? unit->Fach : e.Fach;
            const bool subjectTeacher = subject != 0 && FindNextLessonUnit(plan, e.Vertreter, 0, subject, 1) != 0;
            if (subjectTeacher)
                if (std::uint32_t* m = mark(e.Klasse, p))
                    *m |= BySubjectTeacher;
            // Teaching the class outranks teaching the subject: a substitute who does both raises
            // 3, not 4.
            counter = classTeacher ? 3 : subjectTeacher ? 4 : 5;
        }
        // The later parts of a split lesson still leave their marks, so class counters see them,
        // while the year level is raised by the first part.
        if (!counted)
            markAll(CountedElsewhere);
        else
            raiseLevel(day, plan, e.Klasse, counter);
    }

    // Reduces the marks of a period to one counter, the first matching case winning. ClassAbsent
    // with MovedAway gives 0; TeacherAbsent with ByClassTeacher and BySubjectTeacher gives 3. A
    // period without an absent teacher, or with a lesson moved here, is skipped unless the class
    // is absent or the lesson moved away.
    for (std::size_t k = 1; k <= kStatisticsClasses && k <= plan.KlassenZahl; ++k)
        for (std::size_t p = 1; p <= kMarkPeriods; ++p) {
            const std::uint32_t m = marks[k][p];
            // One past the last counter; every path that reaches the addition replaces it.
            std::size_t counter = 6;
            if ((m & ClassAbsent) && !(m & MovedAway))
                counter = 2;
            else if (m & MovedAway)
                counter = 0;
            else if (!(m & TeacherAbsent) || (m & MovedHere))
                continue;
            else if (m & Cancelled)
                counter = 0;
            else if (m & ByClassTeacher)
                counter = 3;
            else if (m & BySubjectTeacher)
                counter = 4;
            else
                counter = 5;
            addClamped(day.KlassenZaehler[k][counter], 1);
        }
}

// Entries are first merged per teacher and period, so a coupled lesson with several entries counts
// once in each text.
DayTeacherCountTexts ComputeDayTeacherCounts(const SubstContext& ctx, const TTagesplan& day)
{
    DayTeacherCountTexts texts;
    if (!day.Plan)
        return texts;
    const tdaten2& plan = *day.Plan;
    struct Cell {
        std::uint16_t reason = 0, type = 0, category = 0;
    };
    std::vector<std::array<Cell, 33>> cells(static_cast<std::size_t>(plan.LehrerZahl) + 1);
    // Keeps the smallest non-zero code, whatever the order of entries: 3, 0, 2 ends as 2.
    auto take = [](std::uint16_t& held, std::uint16_t v) {
        if (held == 0 || (v != 0 && v < held))
            held = v;
    };
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        const std::size_t p = periodAt(plan, e.Slot);
        if (noLesson(e) || e.Lehrer == 0 || e.Lehrer > plan.LehrerZahl || p == 0 || p > 32)
            continue;
        Cell& c = cells[e.Lehrer][p];
        take(c.reason, e.Fehlgrund);
        take(c.type, e.Art);
        if (e.Kategorie <= 255)
            take(c.category, e.Kategorie);
    }
    std::array<std::int32_t, kMaxFehlgruende + 1> reasons{};
    std::array<std::int32_t, 8> types{};
    std::array<std::int32_t, 4> categories{};
    for (const auto& row : cells)
        for (const Cell& c : row) {
            if (c.reason >= 1 && c.reason <= kMaxFehlgruende)
                ++reasons[c.reason];
            if (c.type >= 1 && c.type <= 7)
                ++types[c.type];
            if (c.category >= 1 && c.category <= 3)
                ++categories[c.category];
        }
    // One character is added per reason, so the letter at position r - 1 belongs to reasons[r].
    std::string letters;
    for (std::size_t r = 1; r <= ctx.Listen.FehlgrundZahl && r <= kMaxFehlgruende; ++r)
        letters += AbsenceReasonLetter(ctx, static_cast<std::uint16_t>(r));
    texts.Fehlgrund = FormatCountText(letters, reasons.data() + 1);
    texts.Vertretungsartl = FormatCountText(kTypeLetters, types.data() + 1);
    texts.Vertretungsartu = FormatCountText(kCategoryLetters, categories.data() + 1);
    return texts;
}

// Counts per teacher, so two teachers with a counting unit in the same period give two. A total of
// 212 yields "p212|w0|"; a day without a plan or with a weekday outside it yields an empty text.
std::string FormatDayLessonCount(const TTagesplan& day)
{
    if (!day.Plan || day.Wochentag == 0 || day.Wochentag > day.Plan->TageZahl)
        return {};
    const tdaten2& plan = *day.Plan;
    int lessons = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        for (std::size_t p = 1; p <= plan.StundenProTag; ++p) {
            const std::size_t slot = plan.slotAt(day.Wochentag, p);
            const int u = slot ? plan.teacher(t)->Plan[slot] : 0;
            const TEinheit* unit = u > 0 ? plan.unit(static_cast<std::size_t>(u)) : nullptr;
            if (unit && !(unit->Flags & (UnitFlag::NotCountedForTeacher | UnitFlag::SupervisedFirst)))
                ++lessons;
        }
    return "p" + std::to_string(lessons) + "|w0|";
}

// Restores the class counters only; the year-level counters stay as they are. A missing section or
// class key leaves zeros.
void ReadDayClassCounters(const SubstContext& ctx, TTagesplan& day, const tnewinifile& statistics)
{
    for (auto& c : day.KlassenZaehler)
        c = {};
    if (!ctx.isSubstitutionPlanner() || !day.Plan)
        return;
    const tdaten2& plan = *day.Plan;
    const std::string section = BuildDayFileName(ctx, day.PlanIndex, day.Datum);
    if (!statistics.SectionExists(section))
        return;
    const std::size_t classes = std::min<std::size_t>(plan.KlassenZahl, kStatisticsClasses);
    for (std::size_t k = 1; k <= classes; ++k)
        ParseStatisticsCounts(
            statistics.ReadString(section, "K" + std::string(plan.schoolClass(k)->Kuerzel.view()), "0 0 0 0 0 0"),
            day.KlassenZaehler[k].data(), day.KlassenZaehler[k].size());
}

// Permanent plans, frozen days and days without a timetable keep their section as it is.
void UpdateDayStatistics(SubstContext& ctx, TTagesplan& day, tnewinifile& statistics)
{
    if (!ctx.isSubstitutionPlanner() || IsPermanentPlan(ctx, day) || (day.Zustand & DayState::Frozen) || !day.Plan)
        return;
    try {
        const tdaten2& plan = *day.Plan;
        // Drops the first character of the file name to get the section name; an empty name would
        // throw and end in the warning below.
        const std::string section = DayFileName(ctx, day).substr(1);
        TMehrarbeitsstatistik* stat = ctx.Statistik;
        const tstundenplaninfo* info = ctx.timetable(day.PlanIndex);
        const bool linked = stat && info && info->StatistikVerknuepft;
        // Column 0 switches the month booking off; the day's section is written all the same.
        const std::size_t column = linked ? GetStatisticsMonthColumn(ctx, *stat, day.Datum, true) : 0;
        const std::size_t classes = std::min<std::size_t>(plan.KlassenZahl, kStatisticsClasses);
        // Called with -1 before and +1 after the recount. A counter going from 2 to 3 thus changes
        // the month by 1, and saving an unchanged day again changes nothing.
        auto moveCounts = [&](int sign) {
            if (column == 0)
                return;
            for (std::size_t k = 1; k <= classes; ++k) {
                // Translates the timetable's class number into a row of the month table; 0 means
                // the class has none.
                const std::size_t row = info->Klassenzeilen[k];
                if (row == 0 || row > stat->KlassenZahl)
                    continue;
                for (std::size_t i = 0; i < 6; ++i)
                    addClamped(stat->Klassen[row].Werte[column][i], sign * day.KlassenZaehler[k][i]);
            }
        };
        moveCounts(-1);
        ComputeDayClassStatistics(ctx, day);
        moveCounts(1);

        // The statistics window's own values survive every rewrite of the section.
        const char* const kept[] = {"Fehlgrundx", "Vertretungsartlx", "Vertretungsartux", "Stundenzahlx", "Stundenzahl"};
        // Filled in the order of the key list, which the code below relies on: 0 to 3 are written
        // back as they are, 4 is the lesson count. Reading must come before the section is erased.
        std::vector<std::string> keptValues;
        for (const char* key : kept)
            keptValues.push_back(statistics.ReadString(section, key, ""));
        statistics.EraseSection(section);

        for (std::size_t r = 1; r <= day.MehrarbeitZahl; ++r)
            statistics.WriteString(section, std::to_string(r), FormatExtraWorkLine(day, r));
        for (std::size_t k = 1; k <= classes; ++k)
            if (anyNonZero(day.KlassenZaehler[k]))
                statistics.WriteString(section, "K" + std::string(plan.schoolClass(k)->Kuerzel.view()),
                                       sixNumbers(day.KlassenZaehler[k]));
        for (std::size_t j = 0; j <= kStatisticsLevels; ++j)
            if (anyNonZero(day.StufenZaehler[j]))
                statistics.WriteString(section, "J" + std::to_string(j), sixNumbers(day.StufenZaehler[j]));
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            std::string key = "A" + std::string(plan.teacher(t)->Kuerzel.view());
            // Stops at the first entry that is not an absence, so absences have to stand at the
            // front of the list to be written.
            for (std::size_t i = 1; i <= day.EintragZahl && day.Eintraege[i].isAbsence(); ++i) {
                const TVertretungseintrag& a = day.Eintraege[i];
                // An absence without a reason is written only if it covers the whole day.
                if (a.Lehrer != t || (a.Fehlgrund == 0 && !IsFullDayMask(plan, a.Stundenmaske)))
                    continue;
                // The readers take the first character as the reason (a blank for none) and
                // the rest after the bar as a period list: a whole day is its list of periods,
                // as the day file keeps it, so the line reads the same after the day is read back.
                const char letter = AbsenceReasonLetter(ctx, a.Fehlgrund);
                statistics.WriteString(section, key,
                                       std::string(1, letter ? letter : ' ') + "|" +
                                           FormatPeriodMaskText(ctx, day, a.Stundenmaske, true));
                // A further absence of the same teacher needs its own key: after "AMue" come
                // "AMue__+" and "AMue__+__+".
                key += "__+";
            }
        }
        const DayTeacherCountTexts counts = ComputeDayTeacherCounts(ctx, day);
        for (const auto& [key, value] : {std::pair{"Fehlgrund", &counts.Fehlgrund},
                                         std::pair{"Vertretungsartl", &counts.Vertretungsartl},
                                         std::pair{"Vertretungsartu", &counts.Vertretungsartu}})
            if (!value->empty())
                statistics.WriteString(section, key, *value);
        for (std::size_t i = 0; i < 4; ++i)
            if (!keptValues[i].empty())
                statistics.WriteString(section, kept[i], keptValues[i]);
        // The lesson count of the day's first save stays: the timetable may change later on.
        const std::string lessons = keptValues[4].empty() ? FormatDayLessonCount(day) : keptValues[4];
        if (!lessons.empty())
            statistics.WriteString(section, "Stundenzahl", lessons);
    } catch (const std::exception&) {
        ShowWarning(kStatisticsUpdateFailedMessage);
    }
}

} // namespace korva
