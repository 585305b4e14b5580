/*
 * Builds the lesson-loss statistics of a range of days. CollectClassLossStatistics turns the range
 * or a phase day set into a list of school days and gives each its own record behind record 0,
 * which takes the sums. With year levels given, a day is recounted from its day file by
 * CollectDaySelectionStatistics, which first merges the entries into one cell per teacher and
 * period and then counts the cells; otherwise the counts come from the statistics file.
 * Corrections and year-level counters are read from that file in both cases. The records live in
 * the context and are reused, so each must be reset before it is filled.
 */
#include "substdata/selection_statistics.h"

#include "plandata/coupling_rings.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"
#include "substdata/day_files.h"
#include "substdata/entry_tests.h"
#include "substdata/statistics_file.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace korva {

namespace {

// Rows of cells have one element more than this, so a period from 1 to 32 is used directly as
// index and element 0 stays empty.
constexpr std::size_t kCellPeriods = 32;
constexpr std::uint8_t kSomeClassesAway = 0x10;
constexpr std::uint8_t kAllClassesAway = 0x20;
// The order of the letters is the numbering: seven letters for Arten[1..7], and below three for
// Kategorien[1..3]. Index 0 means "none" and is left out by passing data() + 1.
constexpr const char* kSelectionTypeLetters = "vzmarie";
constexpr const char* kSelectionCategoryLetters = "kfs";

// What one teacher's period comes to after all its entries are merged. Zero in a field means that
// nothing is known; level stays -1 until an entry has been taken.
struct Cell {
    std::uint16_t reason = 0, type = 0, category = 0, fine = 0;
    int level = -1; // year level of the entry's class
    std::uint8_t away = 0;
};

// The set holds year level + 1, so level 0 is looked up as member 1. A class the timetable does
// not know is not selected.
bool selectedLevel(const tdaten2& plan, std::size_t klasse, const TAuswahlMenge& levels)
{
    const tkla2* c = plan.schoolClass(klasse);
    return c && IsSetMember(static_cast<std::size_t>(c->Jahrgangsstufe) + 1, levels);
}

// Whether the substitute only supervises: the supervised unit's coupled unit is his own.
bool substituteOnlySupervises(const tdaten2& plan, std::size_t unit, std::size_t substitute)
{
    const TEinheit* u = plan.unit(unit);
    if (!u || !(u->Flags & UnitFlag::SupervisedFirst) || substitute == 0)
        return false;
    bool found = false;
    // The unit itself is skipped, so the match must come from another unit coupled to it.
    ForEachRingUnit(plan, unit, [&](std::size_t other) {
        if (other != unit && plan.unit(other)->Lehrer == substitute)
            found = true;
    });
    return found;
}

// The 1-based place of a sub-reason in the list, or 0 for an empty or unknown code. If a code
// stands there twice, the first place wins.
std::uint16_t fineReasonIndex(const SubstContext& ctx, std::string_view code)
{
    if (code.empty())
        return 0;
    const tfeingruende& f = ctx.Listen.Feingruende;
    for (std::int32_t i = 1; i <= f.Zahl && i <= static_cast<std::int32_t>(kMaxFeingruende); ++i)
        if (f.Eintraege[static_cast<std::size_t>(i)].Code.view() == code)
            return static_cast<std::uint16_t>(i);
    return 0;
}

// The lesson unit of the teacher in the slot when it counts for the selection.
const TEinheit* selectedUnit(const tdaten2& plan, std::size_t teacher, std::size_t slot, const TAuswahlMenge& levels)
{
    const int u = GetTeacherUnitAt(plan, teacher, slot);
    const TEinheit* unit = u > 0 ? plan.unit(static_cast<std::size_t>(u)) : nullptr;
    if (!unit || (unit->Flags & (UnitFlag::NotCountedForTeacher | UnitFlag::SupervisedFirst)) ||
        !selectedLevel(plan, unit->Klasse, levels))
        return nullptr;
    return unit;
}

// Adds all counters of one record to another but leaves Datum and Stufen alone. A counter newly
// added to TTagesStatistik must be added here too, or it will be missing from the sums.
void addCounts(TTagesStatistik& to, const TTagesStatistik& from)
{
    to.Stunden += from.Stunden;
    to.Stunden2 += from.Stunden2;
    to.StundenKorr += from.StundenKorr;
    to.Stunden2Korr += from.Stunden2Korr;
    auto add = [](auto& a, const auto& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] += b[i];
    };
    add(to.Fehlgruende, from.Fehlgruende);
    add(to.FehlgruendeKorr, from.FehlgruendeKorr);
    add(to.Arten, from.Arten);
    add(to.ArtenKorr, from.ArtenKorr);
    add(to.Kategorien, from.Kategorien);
    add(to.KategorienKorr, from.KategorienKorr);
    add(to.Feingruende, from.Feingruende);
    for (std::int32_t TTagesStatistik::*m :
         {&TTagesStatistik::Zusammenlegung, &TTagesStatistik::Mitfuehrung, &TTagesStatistik::DurchKlassenlehrkraft,
          &TTagesStatistik::DurchKlassenfremde, &TTagesStatistik::MobileReserve, &TTagesStatistik::EntfallPflicht,
          &TTagesStatistik::EntfallSonstig, &TTagesStatistik::EntfallHoehereGewalt, &TTagesStatistik::DistanzGanzFein,
          &TTagesStatistik::DistanzTeilFein, &TTagesStatistik::PraesenzVertretung, &TTagesStatistik::PraesenzZusammen,
          &TTagesStatistik::DistanzTeil, &TTagesStatistik::DistanzGanz, &TTagesStatistik::Entfall})
        to.*m += from.*m;
    // These counters are 16 bits wide, so the sum is formed as int and then limited: 30000 + 5000
    // is stored as 32767 instead of wrapping to a negative number.
    for (std::size_t j = 0; j <= kStatisticsLevels; ++j)
        for (std::size_t i = 0; i < 6; ++i)
            to.Stufenzaehler[j][i] =
                static_cast<std::int16_t>(std::clamp(to.Stufenzaehler[j][i] + from.Stufenzaehler[j][i], -32768, 32767));
}

// One letter per absence reason in list order, so that the letter's place matches the reason's
// index in Fehlgruende.
std::string reasonLetters(const SubstContext& ctx)
{
    std::string letters;
    for (std::size_t r = 1; r <= ctx.Listen.FehlgrundZahl && r <= kMaxFehlgruende; ++r)
        letters += AbsenceReasonLetter(ctx, static_cast<std::uint16_t>(r));
    return letters;
}

// The counts a day's detail section stores: absence reasons, types, categories, hour counts.
void readStoredCounts(const SubstContext& ctx, const tnewinifile& file, const std::string& section,
                      TTagesStatistik& day)
{
    // Just these four groups are stored. Counters derived from cells, such as Entfall or the
    // distance counts, keep their reset value of zero for a day read this way.
    const std::string letters = reasonLetters(ctx);
    ParseCountText(file.ReadString(section, "Fehlgrund", ""), letters, day.Fehlgruende.data() + 1);
    ParseCountText(file.ReadString(section, "Vertretungsartl", ""), kSelectionTypeLetters, day.Arten.data() + 1);
    ParseCountText(file.ReadString(section, "Vertretungsartu", ""), kSelectionCategoryLetters,
                   day.Kategorien.data() + 1);
    std::int32_t hours[2] = {0, 0};
    ParseCountText(file.ReadString(section, "Stundenzahl", ""), "pw", hours);
    day.Stunden = hours[0];
    day.Stunden2 = hours[1];
}

// The statistics window's corrections and the year-level counters, which every day carries.
void readCorrectionsAndLevels(const SubstContext& ctx, const tnewinifile& file, const std::string& section,
                              TTagesStatistik& day)
{
    // The corrections stand under the same keys with an "x" added and go into the Korr fields,
    // apart from the counts themselves.
    const std::string letters = reasonLetters(ctx);
    ParseCountText(file.ReadString(section, "Fehlgrundx", ""), letters, day.FehlgruendeKorr.data() + 1);
    ParseCountText(file.ReadString(section, "Vertretungsartlx", ""), kSelectionTypeLetters, day.ArtenKorr.data() + 1);
    ParseCountText(file.ReadString(section, "Vertretungsartux", ""), kSelectionCategoryLetters,
                   day.KategorienKorr.data() + 1);
    std::int32_t hours[2] = {0, 0};
    ParseCountText(file.ReadString(section, "Stundenzahlx", ""), "pw", hours);
    day.StundenKorr = hours[0];
    day.Stunden2Korr = hours[1];
    for (std::size_t j = 0; j <= kStatisticsLevels; ++j) {
        const std::string text = file.ReadString(section, "J" + std::to_string(j), "0 0 0 0 0 0");
        std::int16_t values[6] = {};
        std::size_t pos = 0;
        for (std::size_t i = 0; i < 6; ++i) {
            // Runs of spaces count as one separator. Once the text is used up the piece is empty
            // and gives 0, so "3 0 -2" is read as 3, 0, -2, 0, 0, 0.
            while (pos < text.size() && text[pos] == ' ')
                ++pos;
            const std::size_t end = std::min(text.find(' ', pos), text.size());
            const auto n = TryParseInteger(std::string_view(text).substr(pos, end - pos));
            values[i] = static_cast<std::int16_t>(std::clamp(n.value_or(0), -32768, 32767));
            pos = end;
        }
        for (std::size_t i = 0; i < 6; ++i)
            day.Stufenzaehler[j][i] = values[i];
    }
}

// The year levels of the statistics window's setting "Klassen" ("0|1|...|10" by default).
TAuswahlMenge configuredYearLevels(const SubstContext& ctx)
{
    const std::string text =
        ctx.VertretIni ? ctx.VertretIni->ReadString("Statistikfenster", "Klassen", "0|1|2|3|4|5|6|7|8|9|10")
                       : std::string("0|1|2|3|4|5|6|7|8|9|10");
    TAuswahlMenge set;
    std::size_t pos = 0;
    // The test is <= so that a text ending in "|" or an empty one still passes through cleanly;
    // after the last piece pos becomes size + 1 and ends the loop. Pieces that are no number from
    // 0 to 254 are ignored.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('|', pos), text.size());
        const auto n = TryParseInteger(std::string_view(text).substr(pos, end - pos));
        if (n && *n >= 0 && *n <= 254)
            IncludeSetMember(static_cast<std::size_t>(*n), set);
        pos = end + 1;
    }
    return set;
}

} // namespace

void ResetSelectionStatistics(TTagesStatistik& target, const TTagesStatistik& source)
{
    // Building a fresh record first clears counters of all kinds at once and still works when
    // source and target are the same record.
    TTagesStatistik fresh;
    fresh.Stufen = source.Stufen;
    fresh.Datum = target.Datum;
    target = fresh;
}

// Adds to what the record already holds, and step 4 passes on the whole sub-reason counts, so the
// record must be reset before each day. Datum and Stufen must be set beforehand.
bool CollectDaySelectionStatistics(SubstContext& ctx, TTagesStatistik& acc, const TSlotSet* slots)
{
    if (acc.Datum <= ctx.PlanZahlGrenze())
        return false;
    DayHandle handle = GetDayPlan(ctx, acc.Datum);
    // An unreadable file gives an empty record; counting it would report a day without losses.
    if (!handle || !handle->Plan || (handle->Zustand & DayState::Unreadable))
        return false;
    const TTagesplan& day = *handle;
    const tdaten2& plan = *day.Plan;
    // A weekday outside the timetable counts as a day successfully taken with zero lessons, unlike
    // the failures above.
    if (day.Wochentag < 1 || day.Wochentag > plan.TageZahl)
        return true; // no lessons on that day
    auto inSlots = [&](std::size_t slot) { return slot >= 1 && slot <= kMaxSlots && (!slots || IsSetMember(slot, *slots)); };
    std::vector<std::array<Cell, kCellPeriods + 1>> cells(static_cast<std::size_t>(plan.LehrerZahl) + 1);
    // Several entries can fall on the same teacher and period, for example for different classes.
    // The lowest number other than zero wins: held 4 and new 2 gives 2, held 4 and new 0 stays 4.
    auto take = [](std::uint16_t& held, std::uint16_t v) {
        if (held == 0 || (v != 0 && v < held))
            held = v;
    };

    // 1. What the lesson entries say per teacher and period.
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& e = day.Eintraege[i];
        // Left out are absences, entries without a teacher or class, special hours, supervisions,
        // whole-school entries, classes outside the selection, and lessons whose substitute is the
        // teacher himself.
        if (e.isAbsence() || !inSlots(e.Slot) || e.Lehrer == 0 || e.Lehrer > plan.LehrerZahl || e.Klasse == 0 ||
            (e.Flags & (EntryFlag::SpecialHour | EntryFlag::Supervision | EntryFlag::WholeSchool)) ||
            !selectedLevel(plan, e.Klasse, acc.Stufen) || e.Vertreter == e.Lehrer)
            continue;
        const TEinheit* unit = plan.unit(e.Einheit);
        if (!unit || (unit->Flags & UnitFlag::NotCountedForTeacher) ||
            substituteOnlySupervises(plan, e.Einheit, e.Vertreter))
            continue;
        const std::size_t p = plan.SlotStunde[e.Slot];
        if (p == 0 || p > kCellPeriods)
            continue;
        std::uint16_t type = e.Art;
        // What happened to the lesson decides, not the letter typed: a lesson moved elsewhere is
        // a relocation, one that is neither moved nor given is cancelled.
        if (type == 7 && e.VerlegtNach != 0)
            type = 1;
        else if (type == 1 && e.VerlegtNach == 0)
            type = 7;
        Cell& c = cells[e.Lehrer][p];
        // Must be determined before the calls of take below, which fill the very fields it tests.
        const bool wasEmpty = c.reason == 0 && c.type == 0 && c.category == 0;
        take(c.reason, e.Fehlgrund);
        take(c.type, type);
        if (e.Kategorie <= 255)
            take(c.category, e.Kategorie);
        // Unlike reason and type, the first known sub-reason is kept here, not the lowest.
        if (c.fine == 0)
            c.fine = fineReasonIndex(ctx, e.Feingrund.view());
        // The level comes from the first entry that says something; a later entry replaces it just
        // when the cell was still blank. Step 3 uses it to split cancelled lessons by level 0 and
        // other levels.
        if (wasEmpty || c.level < 0)
            c.level = plan.schoolClass(e.Klasse)->Jahrgangsstufe;
    }

    // 2. Lessons whose classes are away (taught at a distance), and every lesson of the selection.
    for (std::size_t p = 1; p <= plan.StundenProTag && p <= kCellPeriods; ++p) {
        // This pass goes by the timetable, not by the entries, so Stunden also includes lessons
        // that were held as planned and lessons that were cancelled. A teacher adds at most one
        // lesson per period.
        const std::size_t slot = plan.slotAt(day.Wochentag, p);
        if (!inSlots(slot))
            continue;
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            if (!selectedUnit(plan, t, slot, acc.Stufen))
                continue;
            ++acc.Stunden;
            bool all = false;
            if (GetLessonClassAbsenceState(ctx, day, t, slot, all))
                cells[t][p].away = all ? kAllClassesAway : kSomeClassesAway;
        }
    }

    // 3. Every cell counts once.
    for (const auto& row : cells)
        for (const Cell& c : row) {
            if (c.reason >= 1 && c.reason <= kMaxFehlgruende)
                ++acc.Fehlgruende[c.reason];
            if (c.type >= 1 && c.type <= 7)
                ++acc.Arten[c.type];
            if (c.category >= 1 && c.category <= 3)
                ++acc.Kategorien[c.category];
            if (c.fine >= 1 && c.fine <= kMaxFeingruende)
                ++acc.Feingruende[c.fine];
            // Type 1, a relocation, belongs to neither group: it is counted in Arten[1] and, if
            // the classes were away, among the distance lessons.
            const bool substitution = c.type == 3 || c.type == 4;
            const bool together = c.type == 2 || c.type == 5 || c.type == 6;
            if (c.type == 2)
                ++acc.Zusammenlegung;
            if (c.type == 6)
                ++acc.Mitfuehrung;
            if (c.type == 5)
                ++acc.MobileReserve;
            // A substitution with category 0 is in neither of these two counts, so together they
            // can be less than types 3 and 4.
            if (substitution && c.category == 1)
                ++acc.DurchKlassenlehrkraft;
            if (substitution && c.category > 1)
                ++acc.DurchKlassenfremde;
            // A cell goes into one of three branches: cancelled, at a distance, or present. A type
            // 3 lesson with all classes away raises DistanzGanzFein and DistanzGanz but not
            // PraesenzVertretung; a cancelled one raises no distance count even if the classes
            // were away.
            if (c.type == 7) {
                ++acc.Entfall;
                ++(c.level == 0 ? acc.EntfallSonstig : acc.EntfallPflicht);
                if (c.reason == 4)
                    ++acc.EntfallHoehereGewalt;
            } else if (c.away != 0) {
                // Every lesson not cancelled whose classes were away, held or substituted.
                ++(c.away == kAllClassesAway ? acc.DistanzGanzFein : acc.DistanzTeilFein);
                if (c.type != 0)
                    ++(c.away == kAllClassesAway ? acc.DistanzGanz : acc.DistanzTeil);
            } else {
                if (substitution)
                    ++acc.PraesenzVertretung;
                if (together)
                    ++acc.PraesenzZusammen;
            }
        }

    // 4. A reason's count includes those of its sub-reasons; the last ones pass theirs on first,
    // so a chain of sub-reasons adds up when each stands after its parent.
    const tfeingruende& f = ctx.Listen.Feingruende;
    // Example: sub-reason 3 belongs to 2 and 2 to 1, with counts 1, 2 and 5. Going down, 2 becomes
    // 3 and then 1 becomes 8; going up, 1 would miss the count of 3.
    for (std::int32_t i = std::min<std::int32_t>(f.Zahl, kMaxFeingruende); i >= 1; --i) {
        const std::uint16_t parent = fineReasonIndex(ctx, f.Eintraege[static_cast<std::size_t>(i)].Obercode.view());
        // A sub-reason naming itself as parent would otherwise double its own count.
        if (parent != 0 && parent != i)
            acc.Feingruende[parent] += acc.Feingruende[static_cast<std::size_t>(i)];
    }
    return true;
}

// The context owns the collection and the caller merely borrows the pointer. Without allocate the
// result is null as long as nothing has been collected.
TKMStatistik* GetClassLossStatistics(SubstContext& ctx, bool allocate)
{
    if (!ctx.KMStatistik && allocate)
        ctx.KMStatistik = std::make_unique<TKMStatistik>();
    return ctx.KMStatistik.get();
}

bool CollectClassLossStatistics(SubstContext& ctx, const tnewinifile& statistics, std::size_t timetable,
                                std::int32_t first, std::int32_t last, const TSlotSet* slots,
                                const TAuswahlMenge* yearLevels, const TAuswahlMenge* days)
{
    TKMStatistik* km = GetClassLossStatistics(ctx, true);
    const tdaten2* plan = ctx.planOf(timetable);
    if (!km || !plan)
        return false;
    // The previous collection is marked empty first; the day count is set again at the end, when
    // the records are filled.
    km->TageZahl = 0;
    km->Genommen = {};

    std::vector<std::int32_t> dates;
    if (first > 0 && last > 0) {
        // A range starting on a day without school begins with the next school day, while VonDatum
        // below keeps the date that was asked for.
        std::int32_t d = first;
        if (!IsSchoolDayOfPlan(ctx, *plan, d))
            NextSchoolDay(ctx, *plan, d);
        // The list must not exceed kMaxStatisticsDays, since Tage has just one record more, for
        // the sums. The guard and the test for a date that does not advance end the loop if
        // NextSchoolDay finds no further day.
        for (int guard = 0; d <= last && dates.size() < kMaxStatisticsDays && guard < 4000; ++guard) {
            dates.push_back(d);
            const std::int32_t before = d;
            NextSchoolDay(ctx, *plan, d);
            if (d <= before)
                break;
        }
        km->VonDatum = first;
    } else if (days) {
        // Member n of a phase day set is the day phase base + n - 1.
        const std::int32_t base = ctx.Schuljahr.Phasenbeginn;
        for (std::int32_t d = base; d <= ctx.Schuljahr.Phasenende && dates.size() < kMaxStatisticsDays; ++d) {
            // With a phase base of 100, day 102 is member 3. The range is checked before the set
            // is asked, so days beyond its last member are left out.
            const std::int64_t n = static_cast<std::int64_t>(d) - base + 1;
            if (n >= 1 && n < static_cast<std::int64_t>(TAuswahlMenge::kMembers) &&
                IsSetMember(static_cast<std::size_t>(n), *days) && IsSchoolDayOfPlan(ctx, *plan, d))
                dates.push_back(d);
        }
        km->VonDatum = dates.empty() ? 0 : dates.front();
    }
    km->BisDatum = dates.empty() ? km->VonDatum : dates.back();

    km->Stufenwahl = yearLevels ? *yearLevels : configuredYearLevels(ctx);
    TTagesStatistik levels;
    // Stufenwahl holds plain year levels, whereas the records hold level + 1, hence the shift:
    // level 0 becomes member 1 and 254 becomes 255.
    for (std::size_t n = 0; n <= 254; ++n)
        if (IsSetMember(n, km->Stufenwahl))
            IncludeSetMember(n + 1, levels.Stufen);
    TTagesStatistik& sum = km->Tage[0];
    sum.Datum = 0;
    ResetSelectionStatistics(sum, levels);

    bool all = true;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        TTagesStatistik& day = km->Tage[i + 1];
        // The date is set before the reset, which keeps it, and has to be there when the day is
        // counted.
        day.Datum = dates[i];
        ResetSelectionStatistics(day, levels);
        // The timetable is looked up for each date; the one passed in decides which dates are
        // school days.
        const std::size_t planIndex = GetPlanIndexForDate(ctx, dates[i]);
        // The same name serves twice: as the section in the statistics file and, with "y" in
        // front, as the name of the day file.
        const std::string name = BuildDayFileName(ctx, planIndex, dates[i]);
        bool taken = true;
        bool stored = true;
        // A recount that fails has counted nothing, so the stored details can be read into the
        // same record without counting twice. Without year levels the stored details are the
        // normal source and the day stays marked as taken.
        if (yearLevels) {
            std::error_code ec;
            if (std::filesystem::exists(ctx.Optionen.vtpfad / ("y" + name), ec) &&
                CollectDaySelectionStatistics(ctx, day, slots))
                stored = false;
            else
                taken = false;
        }
        if (stored)
            readStoredCounts(ctx, statistics, name, day);
        // Read after either source, because a recount from the day file yields neither corrections
        // nor year-level counters. It must come before the day is added to the sums.
        readCorrectionsAndLevels(ctx, statistics, name, day);
        addCounts(sum, day);
        km->Genommen[i + 1] = taken;
        all = all && taken;
    }
    // Days fill records 1 to TageZahl. With no school day in the range this is 0 and the result is
    // true.
    km->TageZahl = dates.size();
    return all;
}

} // namespace korva
