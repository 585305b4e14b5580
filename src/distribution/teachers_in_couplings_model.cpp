/*
 * Turns the plan into two tables about coupled lessons: one with couplings as rows and teachers as
 * columns, and a week table for a single coupling. The first settles its teacher columns before
 * any row, because each row sizes its cells from the finished teacher list and finds its column
 * through columnOf. One unit picked from the ring stands for the whole row, and the coupling info,
 * the hours and the possible slots all start from it. The plan is only read here. The drop
 * decision looks at the built table alone, where unit 0 means an empty cell.
 */
#include "distribution/teachers_in_couplings_model.h"

#include "basedata/couplings.h"
#include "placement/plannability.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/selection_sets.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace korva {

namespace {

// The bounds are tested before the lookup, so number 0 and numbers beyond the set's range count as
// not chosen.
bool inSet(std::size_t n, const TAuswahlMenge& set) { return n >= 1 && n < TAuswahlMenge::kMembers && IsSetMember(n, set); }

std::string couplingTeachersShortOf(const ShortStr<5>& s) { return std::string(s.view()); }

// A coupling is listed when its ring has a unit of a chosen subject and one of a chosen class;
// its representative is the first ring unit with both, else the unit walked from.
bool listed(const tdaten2& plan, std::size_t first, const TAuswahlMenge& subjects, const TAuswahlMenge& classes,
            std::size_t& representative)
{
    // The flags are gathered over the whole ring, so subject and class may come from different
    // units. If unit 3 has a chosen subject but another class, and unit 8 a chosen class but
    // another subject, the coupling is listed although neither unit has both.
    bool subject = false, klasse = false;
    representative = 0;
    ForEachRingUnit(plan, first, [&](std::size_t u) {
        const TEinheit& e = *plan.unit(u);
        subject = subject || inSet(e.Fach, subjects);
        klasse = klasse || inSet(e.Klasse, classes);
        if (representative == 0 && inSet(e.Fach, subjects) && inSet(e.Klasse, classes))
            representative = u;
    });
    if (representative == 0)
        representative = first;
    return subject && klasse;
}

std::string placedOfHours(const TEinheit& e)
{
    // A unit with 2 of its 4 weekly hours placed gives "(2/4)".
    return "(" + std::to_string(e.Verplant) + "/" + std::to_string(e.Wochenstunden) + ")";
}

std::string subjectCell(const tdaten2& plan, std::size_t unit)
{
    // An unknown subject gives an empty text, but the cell still counts as occupied, since
    // DecideCellDrop judges by cellUnits and not by the text.
    const TFach* f = plan.subject(plan.unit(unit)->Fach);
    return f ? std::string(f->Kuerzel.view()).substr(0, 5) : std::string();
}

void fillSlots(const tdaten2& plan, TeacherCouplingRow& row, bool morningOnly)
{
    // Needs row.unit to be set already, as the possible slots are those of the representative.
    row.possible = PossibleSlotsOfUnit(plan, row.unit, morningOnly);
    std::size_t count = 0;
    // One flag per day number, so several slots on a day count as one day: two slots on day 1 and
    // one on day 3 give "ges:3 Tg: 2".
    std::vector<bool> days(kMaxTage + 1, false);
    for (std::size_t s = 1; s <= plan.SlotZahl && s < TSlotSet::kMembers; ++s)
        if (IsSetMember(s, row.possible)) {
            ++count;
            // The test guards the vector index; a slot with a larger day number still adds to the
            // slot count.
            if (plan.SlotTag[s] <= kMaxTage)
                days[plan.SlotTag[s]] = true;
        }
    row.countText = "ges:" + std::to_string(count) + " Tg: " + std::to_string(std::count(days.begin(), days.end(), true));
    row.slotsText = FormatSlotSet(plan, row.possible);
}

} // namespace

int TeacherCouplingTable::columnOf(std::size_t teacher) const
{
    // The index found here is also the index into cellUnits and cellTexts of each row, so the
    // teacher order must not change once rows exist.
    const auto it = std::find(teachers.begin(), teachers.end(), teacher);
    return it == teachers.end() ? -1 : static_cast<int>(it - teachers.begin());
}

std::optional<std::string> SubjectChoiceError(const TAuswahlMenge& subjects)
{
    // Six chosen subjects pass, seven give the text. The literal is split after \xE4 because a hex
    // escape runs on over following hex digits and would swallow the "c" of "cher".
    if (CountSetMembers(subjects, 1, TAuswahlMenge::kMembers - 1) > kMaxCouplingTableSubjects)
        return "Es d\xFCrfen maximal " + std::to_string(kMaxCouplingTableSubjects) + " F\xE4" "cher ausgew\xE4hlt werden.";
    return std::nullopt;
}

TSlotSet PossibleSlotsOfUnit(const tdaten2& plan, std::size_t unit, bool morningOnly)
{
    // An unknown unit yields the empty set.
    TSlotSet possible{};
    if (!plan.unit(unit))
        return possible;
    GetUnitPlannability(plan, unit, possible);
    // Relies on the morning slots having the lowest numbers: with MorgenSlotZahl 30, slots 31 and
    // up are taken out, to the end of the set.
    if (morningOnly)
        for (std::size_t s = plan.MorgenSlotZahl + 1; s < TSlotSet::kMembers; ++s)
            ExcludeSetMember(s, possible);
    return possible;
}

TSlotSet PlacedSlotsOfCoupling(const tdaten2& plan, std::size_t unit)
{
    TSlotSet placed{};
    if (!plan.unit(unit))
        return placed;
    // Every unit of the ring is entered in its class's and its teacher's plan at the same slots.
    ForEachRingUnit(plan, unit, [&](std::size_t member) {
        // Both plans are read at each slot, and a hit in either one is enough. The entry may be
        // another unit of the ring, which is why membership in the same coupling counts as well as
        // the member itself. Entries of 0 or below are sorted out before the cast, which would
        // turn a negative number into a huge unit number.
        const TEinheit& e = *plan.unit(member);
        for (std::size_t s = 1; s <= plan.SlotZahl && s < TSlotSet::kMembers; ++s) {
            const int byClass = GetEntityEntryAtSlot(plan, s, 1, e.Klasse);
            const int byTeacher = GetEntityEntryAtSlot(plan, s, 2, e.Lehrer);
            for (const int entry : {byClass, byTeacher})
                if (entry > 0 && (static_cast<std::size_t>(entry) == member ||
                                  AreInSameCoupling(plan, static_cast<std::size_t>(entry), unit)))
                    IncludeSetMember(s, placed);
        }
    });
    return placed;
}

TeacherCouplingTable BuildTeacherCouplingTable(const tdaten2& plan, const TAuswahlMenge& subjects,
                                               const TAuswahlMenge& classes, const TeacherCouplingOptions& options)
{
    TeacherCouplingTable table;
    // Columns: the teachers of each chosen subject in turn, the subject's qualified teachers and
    // those who teach it to a chosen class in a coupling of several teachers.
    std::size_t taken = 0;
    // The limit counts chosen subjects, not loop steps: with subjects 2, 5 and 9 chosen, taken
    // ends at 3. Subjects after the sixth add no columns.
    for (std::size_t f = 1; f <= plan.FaecherZahl && f < TAuswahlMenge::kMembers && taken < kMaxCouplingTableSubjects; ++f) {
        if (!IsSetMember(f, subjects))
            continue;
        ++taken;
        TAuswahlMenge teachers{};
        // Only a list with Art 2 is taken over. It is copied into the local set, so the teachers
        // added below do not get into the plan's own list.
        if (const TFach* subject = plan.subject(f); subject && subject->Fakultas != 0)
            if (const TPersonenliste* list = plan.personList(subject->Fakultas); list && list->Art == 2)
                teachers = list->Menge;
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
            const TEinheit& e = *plan.unit(u);
            // Units without a teacher are left out, since 0 stands for none and must not become a
            // column.
            if (e.Fach != f || !inSet(e.Klasse, classes) || e.Lehrer == 0)
                continue;
            bool others = false;
            // Looks for a different teacher number anywhere in the ring. A ring whose units all
            // have the same teacher adds him only when uncoupled lessons are wanted too.
            ForEachRingUnit(plan, u, [&](std::size_t m) { others = others || plan.unit(m)->Lehrer != e.Lehrer; });
            if (others || options.uncoupled)
                IncludeSetMember(e.Lehrer, teachers);
        }
        // Teachers of one subject come in ascending number. One who belongs to two chosen subjects
        // keeps the single column he got with the first of them.
        for (std::size_t t = 1; t <= plan.LehrerZahl && t < TAuswahlMenge::kMembers; ++t)
            if (IsSetMember(t, teachers) && table.columnOf(t) < 0)
                table.teachers.push_back(t);
    }

    // Needs the finished teacher columns and row.coupling already set, as that flag decides which
    // unit goes into a cell.
    const auto addCells = [&](TeacherCouplingRow& row, const TKopplungsInfo& info) {
        row.cellUnits.assign(table.teachers.size(), 0);
        row.cellTexts.assign(table.teachers.size(), std::string());
        // The teacher list starts at index 1 and ends at the first 0.
        for (std::size_t i = 1; i < info.Lehrer.size() && info.Lehrer[i] != 0; ++i) {
            const int column = table.columnOf(info.Lehrer[i]);
            if (column < 0)
                continue;
            // In a coupling each teacher has a unit of his own; a row of one teacher uses its
            // representative.
            const std::size_t unit = row.coupling ? info.LehrerEinheit[std::min<std::size_t>(i, 40)] : row.unit;
            // A coupled teacher whose unit has a subject that was not chosen keeps an empty cell,
            // though he may have a column because of another lesson.
            if (!plan.unit(unit) || (row.coupling && !inSet(plan.unit(unit)->Fach, subjects)))
                continue;
            row.cellUnits[static_cast<std::size_t>(column)] = unit;
            row.cellTexts[static_cast<std::size_t>(column)] = subjectCell(plan, unit);
        }
    };
    const auto classNames = [&](const TKopplungsInfo& info, const std::function<std::string(const tkla2&)>& each) {
        std::string out;
        for (std::size_t i = 1; i < info.Klassen.size() && info.Klassen[i] != 0; ++i)
            if (const tkla2* k = plan.schoolClass(info.Klassen[i]))
                out += each(*k);
        return out;
    };

    for (std::size_t c = 1; c <= plan.KopplungenZahl; ++c) {
        // A number without a first unit gives no row. The existence test stands before listed,
        // which walks the ring from that unit.
        const std::size_t first = FindFirstUnitOfCoupling(plan, c);
        std::size_t rep = 0;
        if (first == 0 || !plan.unit(first) || !listed(plan, first, subjects, classes, rep))
            continue;
        TKopplungsInfo info;
        info.Einheit = static_cast<std::uint16_t>(rep);
        BuildCouplingInfo(plan, info);
        // One-teacher couplings are left to the loop below, which takes exactly those with
        // Lehrerzahl 1, so no coupling can appear in both.
        if (info.Lehrerzahl <= 1)
            continue;
        TeacherCouplingRow row;
        row.unit = rep;
        char head[40];
        // The widths pad but do not cut: name "K1" with "(2/4)" fills 8 and 7 places, so the
        // colons of ordinary rows stand in line. The buffer cuts the head at 39 characters.
        std::snprintf(head, sizeof head, "%-8s%-7s", GetCouplingName(plan, c).c_str(), placedOfHours(*plan.unit(rep)).c_str());
        row.label = std::string(head) + " : " + classNames(info, [](const tkla2& k) { return couplingTeachersShortOf(k.Kuerzel) + " "; });
        addCells(row, info);
        fillSlots(plan, row, options.morningOnly);
        table.rows.push_back(std::move(row));
    }
    if (options.uncoupled) {
        // Capped by the unit count because listed dereferences the units it visits without a test.
        const std::size_t leads = std::min<std::size_t>(plan.LeiteinheitenZahl, plan.EinheitenZahl);
        for (std::size_t u = 1; u <= leads; ++u) {
            std::size_t rep = 0;
            if (!listed(plan, u, subjects, classes, rep))
                continue;
            TKopplungsInfo info;
            info.Einheit = static_cast<std::uint16_t>(rep);
            BuildCouplingInfo(plan, info);
            if (info.Lehrerzahl != 1)
                continue;
            TeacherCouplingRow row;
            row.unit = rep;
            // Must be set before addCells, which then uses the representative and skips the
            // subject test.
            row.coupling = false;
            const std::string hours = placedOfHours(*plan.unit(rep));
            // The hours follow each class and the subject comes last without a blank: classes 7a
            // and 7b with subject M give "7a (2/4)7b (2/4)M".
            row.label = classNames(info, [&](const tkla2& k) { return couplingTeachersShortOf(k.Kuerzel) + " " + hours; });
            if (const TFach* f = plan.subject(plan.unit(rep)->Fach))
                row.label += std::string(f->Kuerzel.view());
            addCells(row, info);
            fillSlots(plan, row, options.morningOnly);
            table.rows.push_back(std::move(row));
        }
    }
    return table;
}

unsigned TeacherPupilsInCoupling(const tdaten2& plan, std::size_t unit, std::size_t teacher)
{
    // A teacher may hold several units of the ring: 12 and 15 pupils give 27.
    unsigned pupils = 0;
    ForEachRingUnit(plan, unit, [&](std::size_t m) {
        if (plan.unit(m)->Lehrer == teacher)
            pupils += plan.unit(m)->Schuelerzahl;
    });
    return pupils;
}

std::string TeacherCellHint(const tdaten2& plan, std::size_t unit, std::size_t teacher)
{
    return FormatUnitText(plan, static_cast<int>(unit)) + " (" + std::to_string(TeacherPupilsInCoupling(plan, unit, teacher)) +
           ")";
}

CellDrop DecideCellDrop(const TeacherCouplingTable& table, int fromRow, int fromColumn, int toRow, int toColumn)
{
    // The range tests come before any indexing; toRow needs none because it must equal fromRow. An
    // empty source cell is refused before the target is looked at, so a swap is only suggested
    // when both cells hold a unit.
    const int columns = static_cast<int>(table.teachers.size());
    if (fromRow != toRow || fromRow < 0 || fromRow >= static_cast<int>(table.rows.size()) || fromColumn == toColumn ||
        fromColumn < 0 || fromColumn >= columns || toColumn < 0 || toColumn >= columns)
        return CellDrop::Refused;
    const TeacherCouplingRow& row = table.rows[static_cast<std::size_t>(fromRow)];
    if (row.cellUnits[static_cast<std::size_t>(fromColumn)] == 0)
        return CellDrop::Refused;
    return row.cellUnits[static_cast<std::size_t>(toColumn)] != 0 ? CellDrop::AskForSwap : CellDrop::Move;
}

CouplingWeekTable BuildCouplingWeekTable(const tdaten2& plan, std::size_t unit, bool morningOnly, bool symbols)
{
    CouplingWeekTable table;
    if (!plan.unit(unit))
        return table;
    // Sets drop duplicates: a class with three units in the ring gets one row. They also bring the
    // rows into ascending number order.
    TAuswahlMenge classes{}, teachers{};
    ForEachRingUnit(plan, unit, [&](std::size_t m) {
        const TEinheit& e = *plan.unit(m);
        if (e.Klasse >= 1 && e.Klasse < TAuswahlMenge::kMembers)
            IncludeSetMember(e.Klasse, classes);
        if (e.Lehrer >= 1 && e.Lehrer < TAuswahlMenge::kMembers)
            IncludeSetMember(e.Lehrer, teachers);
    });
    // Filled in step with rowLabels, so that label i belongs to cells[i] later on.
    std::vector<std::pair<int, std::size_t>> rows; // kind 1 class, 2 teacher
    for (std::size_t k = 1; k <= plan.KlassenZahl && k < TAuswahlMenge::kMembers; ++k)
        if (IsSetMember(k, classes)) {
            rows.emplace_back(1, k);
            table.rowLabels.push_back(couplingTeachersShortOf(plan.schoolClass(k)->Kuerzel));
        }
    for (std::size_t t = 1; t <= plan.LehrerZahl && t < TAuswahlMenge::kMembers; ++t)
        if (IsSetMember(t, teachers)) {
            rows.emplace_back(2, t);
            table.rowLabels.push_back(couplingTeachersShortOf(plan.teacher(t)->Kuerzel));
        }
    const std::size_t periods = std::min<std::size_t>(morningOnly ? plan.MorgenStundenMax : plan.StundenProTag, kMaxStunden);
    for (std::size_t d = 1; d <= plan.TageZahl && d <= kMaxTage; ++d) {
        // Noted before the day's slots are added: six slots on day 1 give the starts 0 and 6. A
        // day without slots shares its start with the next.
        table.dayStarts.push_back(table.slotColumns.size());
        for (std::size_t p = 1; p <= periods; ++p)
            if (const std::size_t s = plan.slotAt(d, p))
                table.slotColumns.push_back(s);
    }
    const TSlotSet placed = PlacedSlotsOfCoupling(plan, unit);
    // Asked without the morning limit, since the columns above already settle which slots are
    // shown.
    const TSlotSet possible = PossibleSlotsOfUnit(plan, unit, false);
    for (std::size_t s : table.slotColumns) {
        table.placedColumns.push_back(IsSetMember(s, placed));
        table.possibleColumns.push_back(IsSetMember(s, possible));
    }
    for (const auto& [kind, index] : rows) {
        std::vector<std::string> line;
        for (std::size_t s : table.slotColumns) {
            // A positive entry is a unit number, a negative one the number of a special hour, and
            // 0 leaves the cell empty.
            const int entry = GetEntityEntryAtSlot(plan, s, kind, index);
            std::string text;
            if (entry > 0) {
                const TEinheit* e = plan.unit(static_cast<std::size_t>(entry));
                const TFach* f = e ? plan.subject(e->Fach) : nullptr;
                // A unit whose subject cannot be found still shows "x", so the slot does not look
                // free.
                text = symbols ? std::string("x") : f ? std::string(f->Kuerzel.view()) : std::string("x");
            } else if (entry < 0) {
                // Entry -3 reads Sonderstunden[3]. Numbers beyond the table leave the text empty
                // unless symbols are wanted.
                const auto special = static_cast<std::size_t>(-entry);
                if (symbols)
                    text = entry == -1 ? "-" : "s";
                else if (special <= kMaxSonderstunden)
                    text = std::string(plan.Sonderstunden[special].Kuerzel.view());
            }
            line.push_back(std::move(text));
        }
        table.cells.push_back(std::move(line));
    }
    return table;
}

} // namespace korva
