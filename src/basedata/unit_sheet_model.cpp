/*
 * Backs the editable list of lesson units: it renders a unit's record as cell texts, turns typed
 * text back into plan changes, and keeps the shown rows in step with adding, deleting, coupling
 * and filtering. m_rows holds unit numbers, normally ending in an incomplete unit that serves as
 * the entry row; completing it may bring in curriculum hours and appends the next one. Edits
 * shared within a coupling change one record first, are then copied round the ring, and are
 * followed by recounts where hour totals depend on them. Deleting moves the highest unit into the
 * freed number, so stored numbers have to be adjusted or dropped afterwards. The filters live in
 * the sets behind unitFilterSets(), which must be set before rebuild() derives the rows from them.
 */
#include "basedata/unit_sheet_model.h"

#include "basedata/alert_beep.h"
#include "basedata/base_data_operations.h"
#include "basedata/couplings.h"
#include "basedata/renumbering.h"
#include "basedata/replace_units.h"
#include "basedata/unit_settings.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/hour_counts.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/time_setting_texts.h"
#include "plandata/unit_counts.h"

#include <algorithm>

namespace korva {

namespace {

// Column keys that accept typing. The keys z, R and B have a text in entryText but are missing
// here, so their cells are display only.
constexpr std::string_view kEditableKeys = "klfKLFsSbmMtgproPdDhTixaA";

// Changes the letters a to z only, whatever the locale; umlauts and other bytes pass through as
// they are. That is enough for the flag and week letters compared here.
std::string unitSheetUpper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

// Strips blanks only, not tabs. A text made of blanks alone becomes empty, which callers treat as
// nothing typed.
std::string unitSheetTrimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A number typed into a cell; `otherwise` when the text is no number.
int numberOr(const std::string& text, int otherwise)
{
    const std::string t = unitSheetTrimmed(text);
    // Nine characters at most, sign included, keep the value at 999999999 or below, so the
    // multiplication further down cannot overflow a 32-bit int.
    if (t.empty() || t.size() > 9)
        return otherwise;
    int value = 0;
    // A leading minus is skipped for the digit loop and applied at the end: "-12" starts at index
    // 1, builds 1 and then 12, and returns -12. A lone "-" has no digits and counts as no number.
    std::size_t i = t[0] == '-' ? 1 : 0;
    if (i == t.size())
        return otherwise;
    // One foreign character rejects the whole text, so "12a" gives the fallback and not 12.
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return otherwise;
        value = value * 10 + (t[i] - '0');
    }
    return t[0] == '-' ? -value : value;
}

bool isCoupled(const tdaten2& plan, std::size_t unit)
{
    return CouplingOfUnit(plan, unit) != 0;
}

} // namespace

bool AppendEmptyLessonUnit(tdaten2& plan)
{
    if (plan.EinheitenZahl >= kMaxEinheiten)
        return false;
    const std::size_t n = plan.EinheitenZahl + 1u;
    // Storage is grown before the count is raised, so a failed allocation leaves the plan with its
    // old number of units.
    if (!plan.Einheiten.alloc(n))
        return false;
    plan.EinheitenZahl = static_cast<std::uint16_t>(n);
    InitLessonUnit(plan, n);
    return true;
}

UnitSheet::UnitSheet(tdaten2& plan, ColumnSettings& columns, SheetServices services)
    : BaseDataSheet(plan, SheetKind::Units, columns, std::move(services))
{
}

TKLRArt UnitSheet::entityKind() const
{
    return EntityKind::Units;
}

int UnitSheet::rowCount() const
{
    // Row 0 is the header and carries no unit, hence one row more than there are entries.
    return static_cast<int>(m_rows.size()) + 1;
}

// Row 1 is m_rows[0]. The header and rows outside the list give 0, the number callers read as no
// unit.
std::size_t UnitSheet::entryOfRow(int row) const
{
    return row >= 1 && static_cast<std::size_t>(row) <= m_rows.size() ? m_rows[static_cast<std::size_t>(row) - 1] : 0;
}

// The inverse of entryOfRow by linear search; 0 means that the unit is not among the shown rows.
int UnitSheet::rowOfEntry(std::size_t unit) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), unit);
    return it == m_rows.end() ? 0 : static_cast<int>(it - m_rows.begin()) + 1;
}

std::string UnitSheet::rowLabel(std::size_t unit) const
{
    const TEinheit* e = m_plan.unit(unit);
    if (!e || unit > m_plan.EinheitenZahl)
        return {};
    // The teacher mark wins over the ordinary mark: a unit carrying both shows the teacher's short
    // name and not the arrow.
    if (IsSetMember(unit, m_teacherMarks))
        return EntityShortName(m_plan, EntityKind::Teachers, e->Lehrer);
    return IsSetMember(unit, m_marks) ? "->" : "";
}

// A unit has no short name of its own, so being complete stands in for having one.
bool UnitSheet::hasShortName(std::size_t unit) const
{
    return IsUnitComplete(m_plan, unit);
}

std::string UnitSheet::entryText(std::size_t unit, char key) const
{
    const TEinheit* e = m_plan.unit(unit);
    if (!e || unit == 0 || unit > m_plan.EinheitenZahl)
        return {};
    const auto name = [&](TKLRArt kind, std::size_t n) { return n ? EntityShortName(m_plan, kind, n) : std::string(); };
    // Minimum and maximum double periods leave the cell blank at zero, while hours, pupils and
    // block size print the 0.
    const auto emptyZero = [](int v) { return v ? std::to_string(v) : std::string(); };
    switch (key) {
    case 'k': return name(EntityKind::Classes, e->Klasse);
    case 'l': return name(EntityKind::Teachers, e->Lehrer);
    case 'f': return name(EntityKind::Subjects, e->Fach);
    case 'K': return GetUnitClassPrintName(m_plan, unit);
    case 'L': return GetUnitTeacherPrintName(m_plan, unit);
    case 'F': return GetUnitSubjectPrintName(m_plan, unit);
    case 's': return std::to_string(e->Wochenstunden);
    case 'S': return std::to_string(e->Schuelerzahl);
    case 'b': return std::to_string(e->Blockgroesse);
    case 'm': return emptyZero(e->MinDoppelstunden);
    case 'M': return emptyZero(e->MaxDoppelstunden);
    case 't': return std::to_string(e->MaxProTag);
    // The bits of Setzflags are those of unit_settings.h: 0x08 is kDoubleSeparatedAllowed and
    // 0x02, one line on, is kDoubleNotAcrossBreaks. The cases o and P test Flags, a different
    // field with its own bits.
    case 'g': return (e->Setzflags & 0x08) ? "G" : "";
    case 'p': return (e->Setzflags & 0x02) ? "P" : "";
    case 'z': return FormatTimeSettingShort(m_plan, e->Zeitvorgabe, e->ZeitvorgabeWert);
    case 'r': return name(EntityKind::Rooms, e->Raum);
    case 'R': return FormatSubjectRoomGroup(m_plan, e->Fachraumgruppe);
    case 'o': return (e->Flags & 0x01) ? "K" : "";
    case 'B':
        // The condition number is checked against the count before the lookup, so a number outside
        // the list shows an empty cell.
        if (e->Bedingung >= 1 && e->Bedingung <= m_plan.BedingungenZahl)
            if (const TBedingung* b = m_plan.condition(e->Bedingung))
                return b->Name;
        return {};
    case 'P': return (e->Flags & 0x80) ? "P" : "";
    case 'd': return std::to_string(e->KlassenDeputat);
    case 'D': return std::to_string(e->LehrerDeputat);
    case 'h': return FormatWeekLetters(e->Perioden);
    case 'T': return std::to_string(e->Folgetage);
    case 'i': return std::string(e->PoolIgnorieren ? "i" : "") + (e->BewertungIgnorieren ? "b" : "");
    case 'x': return GetCouplingName(m_plan, CouplingOfUnit(m_plan, unit));
    // Zero means no entry; turning it into a string directly would give a text holding one null
    // character instead of an empty one.
    case 'a': return e->ASVUntart ? std::string(1, e->ASVUntart) : std::string();
    case 'A': return e->ASVBereich;
    default: return {};
    }
}

bool UnitSheet::keyEditable(std::size_t unit, char key) const
{
    if (unit == 0 || unit > m_plan.EinheitenZahl || kEditableKeys.find(key) == std::string_view::npos)
        return false;
    // A coupling name belongs to the ring, so a unit outside a coupling has nothing to rename.
    if (key == 'x' && !isCoupled(m_plan, unit))
        return false;
    // An incomplete unit takes only class, teacher and subject; the other cells open once
    // IsUnitComplete holds.
    return IsUnitComplete(m_plan, unit) || key == 'k' || key == 'l' || key == 'f';
}

bool UnitSheet::keyClearable(std::size_t unit, char key) const
{
    // Class, teacher and subject can be replaced but not emptied, and commit ignores an empty
    // coupling name, so clearing those four cells is not offered.
    return keyEditable(unit, key) && key != 'k' && key != 'l' && key != 'f' && key != 'x';
}

// Sets the teacher of a unit and first asks, where the same teacher occurs more than once in the
// coupling, whether all those units should change. Teacher 0 and the present teacher count as
// accepted without a change.
bool UnitSheet::replaceTeacherFromSheet(std::size_t unit, std::size_t teacher)
{
    const TEinheit* e = m_plan.unit(unit);
    if (!e || teacher == 0 || teacher == e->Lehrer)
        return true;
    bool whole = false;
    // An incomplete unit is changed without a question, which lets addAdditionalTeacher and
    // commitMatrixCell fill a new unit silently.
    if (IsUnitComplete(m_plan, unit)) {
        std::vector<std::size_t> same;
        // Follows Ringnachfolger from unit to unit until it is back at the start. The step count
        // ends the walk even if the ring never returns to its first unit, and a missing record
        // ends it too.
        std::size_t u = unit, steps = 0;
        do {
            if (m_plan.unit(u)->Lehrer == e->Lehrer)
                same.push_back(u);
            u = m_plan.unit(u)->Ringnachfolger;
        } while (u != unit && m_plan.unit(u) && ++steps <= m_plan.EinheitenZahl);
        // The unit itself is always in the list, so a question makes sense only from two entries
        // on. The answer becomes the flag that widens the replacement to the whole coupling.
        if (same.size() >= 2) {
            const std::string oldName = GetEntityName(m_plan, e->Lehrer, EntityKind::Teachers);
            std::string classes;
            for (std::size_t s : same)
                classes += "  " + EntityShortName(m_plan, EntityKind::Classes, m_plan.unit(s)->Klasse);
            whole = ConfirmYesNo("Die Lehrkraft " + oldName + " unterrichtet innerhalb dieser Kopplung\r\nin den Klassen" +
                                 classes + "\r\n\r\nSoll die Lehrkraft " + oldName +
                                 " in dieser Kopplung\r\nin all diesen Klassen komplett durch " +
                                 GetEntityName(m_plan, teacher, EntityKind::Teachers) + " ersetzt werden?");
        }
    }
    return ReplaceUnitTeacherKeepingSpecialHours(m_plan, unit, teacher, whole);
}

bool UnitSheet::commitEntity(std::size_t unit, char key, const std::string& text)
{
    // Any key other than k and l is taken as the subject; commit passes only k, l and f, and has
    // already checked that the unit exists.
    const TKLRArt kind = key == 'k' ? EntityKind::Classes : key == 'l' ? EntityKind::Teachers : EntityKind::Subjects;
    const TEinheit* e = m_plan.unit(unit);
    const std::uint16_t present = key == 'k' ? e->Klasse : key == 'l' ? e->Lehrer : e->Fach;
    const std::string name = unitSheetTrimmed(text);
    // An empty text and an unknown name both leave 0. When the unit already has an entity, either
    // one therefore opens the selection; on a unit without one the 0 is passed on directly.
    std::uint16_t chosen = name.empty() ? 0 : FindEntityByShortName(m_plan, kind, name);
    if (chosen == 0 && present != 0 && m_services.selectOne) {
        // An unknown name on a unit that has one: the user picks; cancelling gives 0, which the
        // replace operations refuse with a beep.
        if (!m_services.selectOne(kind, chosen))
            chosen = 0;
    }
    switch (key) {
    case 'k': return ReplaceUnitClass(m_plan, unit, unit, chosen);
    case 'l': return replaceTeacherFromSheet(unit, chosen);
    default: return ReplaceUnitSubject(m_plan, unit, chosen);
    }
}

// Writes one typed cell into the plan. Only class, teacher and subject can return false; the other
// keys return true even for a refused value, since the refusal has already been signalled by then.
bool UnitSheet::commit(std::size_t unit, char key, const std::string& given)
{
    TEinheit* e = m_plan.unit(unit);
    if (!e || unit == 0 || unit > m_plan.EinheitenZahl)
        return true;
    // Five leading blanks make the whole text count as empty, whatever follows them. Shorter texts
    // never match, because compare then sees fewer than five characters.
    const std::string text = given.compare(0, 5, "     ") == 0 ? std::string() : given;
    switch (key) {
    case 'k':
    case 'l':
    case 'f': return commitEntity(unit, key, text);
    case 'K': SetUnitPrintClassName(m_plan, unit, unitSheetTrimmed(text)); return true;
    case 'L': SetUnitPrintTeacherName(m_plan, unit, unitSheetTrimmed(text)); return true;
    case 'F': SetUnitPrintSubjectName(m_plan, unit, unitSheetTrimmed(text)); return true;
    case 's': {
        // Text that is no number becomes -1 and so falls into the refusal with the permitted
        // range. The result of SetUnitHours is not needed, as it reports its own refusals.
        const int hours = numberOr(text, -1);
        if (hours >= 1 && hours <= 255)
            SetUnitHours(m_plan, unit, hours);
        else
            RefuseNumber(1, MaxUnitHours(m_plan));
        return true;
    }
    case 'S': {
        const int pupils = numberOr(text, -1);
        if (pupils >= 1 && pupils <= 255)
            e->Schuelerzahl = static_cast<std::uint8_t>(pupils);
        else
            RefuseNumber(1, 255);
        // The pupil total of a coupling depends on the counts of its units, so it is summed again
        // after the change.
        SumCouplingPupilCounts(m_plan, unit);
        return true;
    }
    case 'b':
        // Text that is no number is passed on as 1 here and for the hours per day, but as 0 for
        // the double periods; the setter decides whether the unit can take that value.
        if (!SetUnitBlockSize(m_plan, unit, 0, numberOr(text, 1)))
            Beep();
        return true;
    case 'm':
        if (!SetUnitMinDoublePeriods(m_plan, unit, 0, numberOr(text, 0)))
            Beep();
        return true;
    case 'M':
        if (!SetUnitMaxDoublePeriods(m_plan, unit, 0, numberOr(text, 0)))
            Beep();
        return true;
    case 't':
        if (!SetUnitMaxHoursPerDay(m_plan, unit, 0, numberOr(text, 1)))
            Beep();
        return true;
    case 'g':
        // Separated double periods need at least two hours a day. With MaxProTag at 1 a typed G
        // clears the bit instead of setting it, and so does any other text.
        if (unitSheetUpper(unitSheetTrimmed(text)) == "G" && e->MaxProTag >= 2)
            e->Setzflags |= 0x08;
        else
            e->Setzflags &= static_cast<std::uint8_t>(~0x08);
        // Separated periods rule out blocks, so the size drops to 1. Otherwise, when the minimum
        // double periods use up all hours, blocks of two fit: 4 hours with a minimum of 2 give 2 *
        // 2 = 4 and size 2, while 5 hours leave a single one and keep the size.
        if (e->Setzflags & 0x08)
            e->Blockgroesse = 1;
        else if (2 * e->MinDoppelstunden == e->Wochenstunden && e->Blockgroesse < 2)
            e->Blockgroesse = 2;
        // Comes last because the ring takes over the values of this unit, and the block size has
        // only just been settled.
        CopyHoursAndBlocksToCoupling(m_plan, unit);
        return true;
    case 'p':
        if (unitSheetUpper(unitSheetTrimmed(text)) == "P" && e->MaxProTag >= 2)
            e->Setzflags |= 0x02;
        else
            e->Setzflags &= static_cast<std::uint8_t>(~0x02);
        CopyHoursAndBlocksToCoupling(m_plan, unit);
        return true;
    case 'r': {
        const std::string name = unitSheetTrimmed(text);
        // An empty text clears the room without asking; the selection opens only for a typed name
        // that is not found.
        std::uint16_t room = name.empty() ? 0 : FindEntityByShortName(m_plan, EntityKind::Rooms, name);
        if (room == 0 && !name.empty() && m_services.selectOne && !m_services.selectOne(EntityKind::Rooms, room))
            room = 0;
        e->Raum = room;
        CopyRoomSettingsToCoupledUnits(m_plan, unit);
        return true;
    }
    case 'o':
        if (unitSheetUpper(unitSheetTrimmed(text)) == "K")
            e->Flags |= 0x01;
        else
            e->Flags &= static_cast<std::uint16_t>(~0x01);
        // Mode 1 restricts the copy to ring units of the same teacher, and the mask to this one
        // bit, so their other flags stay as they are.
        CopyUnitFlagsToCoupling(m_plan, unit, 1, 0x01);
        return true;
    case 'P': SetUnitPseudoFlag(m_plan, unit, unitSheetUpper(unitSheetTrimmed(text)) == "P"); return true;
    case 'd':
    case 'D': {
        // Text that is no number falls back to the weekly hours. The clamp keeps the value within
        // the byte it is stored in: 300 becomes 255 and -5 becomes 0.
        const int value = std::clamp(numberOr(text, e->Wochenstunden), 0, 255);
        const std::uint16_t flag = key == 'd' ? 0x20 : 0x40;
        (key == 'd' ? e->KlassenDeputat : e->LehrerDeputat) = static_cast<std::uint8_t>(value);
        // A count of 0 and the flag go together: typing 0 sets it and any other value clears it. A
        // double click flips the same flag without touching the number.
        if (value == 0)
            e->Flags |= flag;
        else
            e->Flags &= static_cast<std::uint16_t>(~flag);
        // The class flag spreads to ring units of the same class, the teacher flag to those of the
        // same teacher. Only the flag travels, not the typed number. The copy precedes the
        // recounts so that they see the ring units as changed.
        CopyUnitFlagsToCoupling(m_plan, unit, key == 'd' ? 2 : 1, flag);
        if (key == 'd') {
            RecountClassPlacedHours(m_plan, e->Klasse);
            RecountClassPlannedHours(m_plan, e->Klasse);
        } else {
            RecountTeacherPlacedHours(m_plan, e->Lehrer);
            RecountTeacherPlannedHours(m_plan, e->Lehrer);
        }
        return true;
    }
    case 'h': e->Perioden = ParseWeekLetters(unitSheetUpper(text)); return true;
    case 'T': {
        // The fallback -1 lies outside 0 to 3, so an empty or unreadable text is refused and not
        // stored as 0.
        const int weight = numberOr(text, -1);
        if (weight >= 0 && weight <= 3)
            e->Folgetage = static_cast<std::uint8_t>(weight);
        else
            RefuseNumber(0, 3);
        return true;
    }
    case 'i': {
        const std::string u = unitSheetUpper(text);
        // Order and other characters do not matter, and a missing letter clears its flag: "bi"
        // sets both, "b" sets the rating flag and clears the pool flag.
        e->PoolIgnorieren = u.find('I') != std::string::npos ? 1 : 0;
        e->BewertungIgnorieren = u.find('B') != std::string::npos ? 1 : 0;
        CopyIgnoreFlagsToCoupling(m_plan, unit);
        return true;
    }
    case 'x': {
        const std::uint16_t coupling = CouplingOfUnit(m_plan, unit);
        // Cut to seven characters before the comparisons, so that names are compared in the form
        // in which they are stored: "Religion1" is checked as "Religio".
        const std::string name = unitSheetTrimmed(text).substr(0, 7);
        if (coupling == 0 || name.empty() || name == GetCouplingName(m_plan, coupling))
            return true;
        // An identifier another coupling carries is left alone: two couplings of one name
        // could no longer be told apart in the plan file.
        for (std::size_t k = 1; k <= m_plan.KopplungenZahl; ++k)
            if (k != coupling && GetCouplingName(m_plan, k) == name)
                return true;
        SetCouplingName(m_plan, coupling, name);
        return true;
    }
    case 'a': e->ASVUntart = text.empty() ? 0 : text[0]; return true;
    case 'A': e->ASVBereich = text.substr(0, 2); return true;
    default: return true;
    }
}

// Gives a newly completed unit its curriculum hours. It overwrites weekly and counted hours, so it
// must not run on a unit whose hours were entered by hand.
void UnitSheet::completed(std::size_t unit)
{
    TEinheit* e = m_plan.unit(unit);
    if (!e)
        return;
    const std::uint8_t hours = GetCurriculumHours(m_plan, e->Klasse, e->Fach);
    // With no curriculum entry for this class and subject the unit keeps the hours it has.
    if (hours == 0)
        return;
    e->Wochenstunden = hours;
    e->KlassenDeputat = hours;
    e->LehrerDeputat = hours;
    // Block size, double periods and hours per day are derived from the hours, so this must follow
    // the assignment of Wochenstunden.
    SetDefaultDoublePeriodParameters(m_plan, unit, CurrentDoublePeriodModel());
    RecountClassPlannedHours(m_plan, e->Klasse);
    RecountTeacherPlannedHours(m_plan, e->Lehrer);
}

bool UnitSheet::appendEmptyUnit()
{
    if (!AppendEmptyLessonUnit(m_plan))
        return false;
    // The new unit is the highest one, so its number equals the count that has just been raised. A
    // failed append leaves the rows alone.
    m_rows.push_back(m_plan.EinheitenZahl);
    return true;
}

// Meant for the moment after typing: when the last row has become complete, a new entry row
// follows it, and the completed unit may take its curriculum hours.
void UnitSheet::renewTrailingEntry()
{
    if (m_plan.EinheitenZahl >= kMaxEinheiten)
        return;
    if (m_rows.empty()) {
        appendEmptyUnit();
        return;
    }
    const std::size_t last = m_rows.back();
    // The last row is still incomplete and goes on serving as the entry row.
    if (!IsUnitComplete(m_plan, last))
        return;
    // The last row was just completed when it is the highest unit: it takes its hours from the
    // curriculum before the next empty unit follows it.
    const bool justCompleted = last == m_plan.EinheitenZahl;
    // Whether the last row was the highest unit is decided before the append, which raises the
    // count: with 40 units and last row 40, a later test would compare 40 with 41 and fail. If no
    // unit can be appended, the curriculum hours are not applied either.
    if (appendEmptyUnit() && justCompleted)
        completed(last);
}

// Brings the rows up to date. Kind 128 keeps the present rows and only drops numbers that no
// longer exist; any other kind builds and sorts them anew from the filters.
void UnitSheet::rebuild(int kind)
{
    // Leftover entry rows at the end go first, so the list is built from real units and ends in
    // one fresh empty unit. Deleting from the end leaves the numbers of the other units unchanged.
    while (m_plan.EinheitenZahl > 0 && !IsUnitComplete(m_plan, m_plan.EinheitenZahl))
        DeleteLessonUnit(m_plan, m_plan.EinheitenZahl, true);
    if (kind != 128) {
        m_rows = BuildUnitRowList(m_plan, kind, unitFilterSets());
        SortUnitRows(m_plan, m_rows, m_sortKey);
        m_grouped = false;
    } else {
        std::erase_if(m_rows, [&](std::uint16_t u) { return u == 0 || u > m_plan.EinheitenZahl; });
    }
    // Nothing was typed here: the unit that ends the list keeps its hours.
    appendTrailingUnitIfNeeded();
    // Text still being typed belonged to a row that may now show another unit, so it is dropped
    // before the refill.
    discardPendingCell();
    requestFullRefill();
}

void UnitSheet::setRows(std::vector<std::uint16_t> rows, bool grouped)
{
    // The rows are only a proposal: the rebuild removes numbers beyond the count and adds the
    // entry row.
    m_rows = std::move(rows);
    m_grouped = grouped;
    rebuild(128);
}

void UnitSheet::setSortKey(int key)
{
    // Key 2 sorts by teacher and 3 by subject, as the separator lines in cellDecoration show; with
    // 1 they follow the class. Values outside are pulled to the nearest end.
    m_sortKey = std::clamp(key, 1, 3);
    std::vector<std::uint16_t> body = m_rows;
    std::uint16_t trailing = 0;
    // The incomplete entry row is set aside during sorting and put back afterwards, since sorting
    // could otherwise move it away from the end.
    if (!body.empty() && !IsUnitComplete(m_plan, body.back())) {
        trailing = body.back();
        body.pop_back();
    }
    SortUnitRows(m_plan, body, m_sortKey);
    if (trailing)
        body.push_back(trailing);
    m_rows = std::move(body);
    m_grouped = false;
    requestFullRefill();
}

void UnitSheet::enter()
{
    m_header = 0;
    rebuild(0);
}

void UnitSheet::deleteEmptyEntries()
{
    // The tidying returns the mapping from old to new unit numbers. The saved selection and both
    // mark sets are carried over with it, while the rows are emptied and have to be built again,
    // as enter() does.
    const UnitNumberMap map = TidyLessonUnits(m_plan);
    m_rows.clear();
    m_saved.renumber(map);
    RenumberUnitSet(m_marks, map);
    RenumberUnitSet(m_teacherMarks, map);
}

bool UnitSheet::leave()
{
    return BaseDataSheet::leave();
}

bool UnitSheet::insertAt(int)
{
    // Units are never inserted between rows: a new unit is typed into the trailing empty unit,
    // which the page's "Neue Unterrichtseinheit" goes to.
    return false;
}

// Removes one unit from plan and rows. The order matters: leave the coupling while the number is
// still valid, delete, then renumber the rows, because deletion gives the highest unit the freed
// number.
bool UnitSheet::deleteUnit(std::size_t unit, bool ask)
{
    if (unit == 0 || unit > m_plan.EinheitenZahl || !m_plan.unit(unit))
        return false;
    // An incomplete unit holds nothing worth a question and goes without one even when asking is
    // wanted.
    if (ask && IsUnitComplete(m_plan, unit) &&
        !ConfirmYesNo(FormatUnitShortText(m_plan, static_cast<int>(unit)) + " wirklich l\xF6schen?"))
        return false;
    // Incomplete units at the end go first, so that the last unit that moves is a real one.
    while (!m_rows.empty() && m_rows.back() != unit && !IsUnitComplete(m_plan, m_rows.back()) &&
           m_rows.back() == m_plan.EinheitenZahl) {
        DeleteLessonUnit(m_plan, m_rows.back(), true);
        m_rows.pop_back();
    }
    std::erase(m_rows, static_cast<std::uint16_t>(unit));
    ClearSet(m_marks);
    std::size_t remaining = 0;
    // A coupled unit leaves its ring before its record goes, so that no neighbour keeps pointing
    // at a number that will belong to another unit.
    if (isCoupled(m_plan, unit))
        DecoupleUnit(m_plan, unit, remaining, 0);
    // Read after the trailing empty units are gone and before the deletion lowers the count; this
    // is the number that moves.
    const std::size_t last = m_plan.EinheitenZahl;
    DeleteLessonUnit(m_plan, unit, true);
    // The highest unit took the deleted one's number.
    if (last != unit) {
        // With 50 units and unit 12 deleted, the former unit 50 is now unit 12, so the row that
        // showed 50 must show 12.
        std::replace(m_rows.begin(), m_rows.end(), static_cast<std::uint16_t>(last), static_cast<std::uint16_t>(unit));
        ExcludeSetMember(last, m_teacherMarks);
    }
    std::erase_if(m_rows, [&](std::uint16_t u) { return u > m_plan.EinheitenZahl; });
    // The last row may be the highest unit now; it was not just typed, so it keeps its hours.
    appendTrailingUnitIfNeeded();
    discardPendingCell();
    requestFullRefill();
    return true;
}

// Restores the entry row without applying curriculum hours, unlike renewTrailingEntry. It is used
// where the last row came to the end by deleting, coupling or rebuilding and not by typing.
void UnitSheet::appendTrailingUnitIfNeeded()
{
    if (m_plan.EinheitenZahl < kMaxEinheiten && (m_rows.empty() || IsUnitComplete(m_plan, m_rows.back())))
        appendEmptyUnit();
}

bool UnitSheet::deleteAllShownUnits()
{
    if (!ConfirmYesNo("Sollen alle angezeigten Unterrichtseinheiten wirklich gel\xF6scht werden?"))
        return false;
    // Works from the end of the rows. With rows 3 and 7 and an empty unit 7, the first round
    // deletes 7; deleting 3 then moves 6 to 3 and appends a new empty unit 6, which the third
    // round removes before the loop ends.
    while (!m_rows.empty()) {
        const std::size_t unit = m_rows.back();
        // Earlier deletions may have lowered the count below a number still listed; such a row is
        // dropped without touching the plan.
        if (unit > m_plan.EinheitenZahl || !m_plan.unit(unit)) {
            m_rows.pop_back();
            continue;
        }
        if (!IsUnitComplete(m_plan, unit) && unit == m_plan.EinheitenZahl) {
            DeleteLessonUnit(m_plan, unit, false);
            m_rows.pop_back();
            continue;
        }
        // The unit leaves the rows; the empty unit it may leave behind goes in the next round.
        if (!deleteUnit(unit, false))
            m_rows.pop_back();
    }
    RecountAllHours(m_plan);
    rebuild(0);
    requestFullRefill();
    return true;
}

bool UnitSheet::deleteAt(int row)
{
    // The header row gives unit 0, which deleteUnit refuses.
    return deleteUnit(entryOfRow(row), true);
}

void UnitSheet::toggleMark(std::size_t unit)
{
    ToggleUnitMark(m_plan, m_marks, unit);
}

void UnitSheet::clearMarks()
{
    ClearSet(m_marks);
    ClearSet(m_teacherMarks);
}

std::size_t UnitSheet::markedCount() const
{
    return CountMarkedUnits(m_plan, m_marks);
}

std::string UnitSheet::markedCaption() const
{
    const std::size_t n = markedCount();
    return n == 0 ? std::string() : std::to_string(n) + " markierte Einheit(en)";
}

std::vector<std::string> UnitSheet::markedLines() const
{
    std::vector<std::string> lines;
    // Lists marked units in number order, whether or not the current filter shows them.
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u)
        if (IsSetMember(u, m_marks))
            lines.push_back(FormatUnitText(m_plan, static_cast<int>(u)));
    return lines;
}

bool UnitSheet::coupleMarkedUnits(std::size_t currentUnit)
{
    const std::size_t units = m_plan.EinheitenZahl;
    // Collected beforehand, because the message needs the units after the coupling is made and the
    // marks are then cleared.
    std::vector<std::size_t> marked;
    for (std::size_t u = 1; u <= units; ++u)
        if (IsSetMember(u, m_marks))
            marked.push_back(u);
    // Emptied before the attempt, so a refused coupling does not leave the text of an earlier one
    // standing.
    m_couplingMade.clear();
    if (!CoupleUnits(m_plan, m_marks, false, true, currentUnit))
        return false;
    // The marks go, so the planner is told what became of them.
    if (!marked.empty() && marked.front() <= m_plan.EinheitenZahl) {
        const TEinheit* first = m_plan.unit(marked.front());
        // The marked units share one coupling afterwards, so the first of them is enough to find
        // its name.
        const TKopplung* coupling = first ? m_plan.coupling(first->Kopplung) : nullptr;
        m_couplingMade = "Kopplung " + (coupling ? coupling->Name.str() : std::string()) + " aus " +
                         std::to_string(marked.size()) + " Einheiten angelegt:";
        for (std::size_t u : marked)
            if (u <= m_plan.EinheitenZahl)
                m_couplingMade += " " + FormatUnitText(m_plan, static_cast<int>(u));
    }
    ClearSet(m_marks);
    // The coupling works on a trial copy that replaces the plan's records; the rows keep their
    // numbers, which the coupling leaves as they were.
    std::erase_if(m_rows, [&](std::uint16_t u) { return u > m_plan.EinheitenZahl; });
    // Nothing was typed: the unit that ends the list keeps its hours.
    if (m_plan.EinheitenZahl != units)
        appendTrailingUnitIfNeeded();
    requestFullRefill();
    return true;
}

bool UnitSheet::decoupleUnit(std::size_t unit)
{
    if (!IsUnitComplete(m_plan, unit) || !isCoupled(m_plan, unit))
        return false;
    std::size_t remaining = 0;
    DecoupleUnit(m_plan, unit, remaining, 0);
    ClearSet(m_marks);
    requestFullRefill();
    // Success is read from the plan itself: the unit must no longer belong to a coupling once the
    // operation has run.
    return !isCoupled(m_plan, unit);
}

bool UnitSheet::splitCoupling(std::size_t unit)
{
    if (!IsUnitComplete(m_plan, unit) || !isCoupled(m_plan, unit))
        return false;
    SplitCouplingIntoSingleUnits(m_plan, unit);
    ClearSet(m_marks);
    requestFullRefill();
    return !isCoupled(m_plan, unit);
}

bool UnitSheet::filterByUnit(std::size_t unit, char key)
{
    if (!IsUnitComplete(m_plan, unit) || std::string_view("klfx").find(key) == std::string_view::npos)
        return false;
    const TEinheit& e = *m_plan.unit(unit);
    UnitFilterSets& filters = unitFilterSets();
    // The filters are opened fully and then narrowed, so nothing remains of an earlier filter. Key
    // l on a unit thus leaves all classes and subjects open and one teacher.
    FillSet(filters.classes);
    FillSet(filters.teachers);
    FillSet(filters.subjects);
    filters.coupling = 0;
    auto only = [](TAuswahlMenge& set, std::size_t n) {
        ClearSet(set);
        IncludeSetMember(n, set);
    };
    // Key x narrows all three sets to the unit's own values and sets the coupling below as well.
    if (key == 'k' || key == 'x')
        only(filters.classes, e.Klasse);
    if (key == 'l' || key == 'x')
        only(filters.teachers, e.Lehrer);
    if (key == 'f' || key == 'x')
        only(filters.subjects, e.Fach);
    if (key == 'x')
        filters.coupling = CouplingOfUnit(m_plan, unit);
    rebuild(0);
    return true;
}

void UnitSheet::showAllUnits()
{
    UnitFilterSets& filters = unitFilterSets();
    FillSet(filters.classes);
    FillSet(filters.teachers);
    FillSet(filters.subjects);
    filters.coupling = 0;
    rebuild(0);
}

// Applies the sets as they stand and drops only the coupling restriction.
void UnitSheet::showFilteredUnits()
{
    unitFilterSets().coupling = 0;
    rebuild(0);
}

bool UnitSheet::showSpecialSelection(int kind)
{
    if (kind < 1 || kind > 9)
        return false;
    UnitFilterSets& filters = unitFilterSets();
    // The sets are emptied here and not filled, so a later showFilteredUnits finds them empty
    // unless something has filled them in between.
    ClearSet(filters.classes);
    ClearSet(filters.teachers);
    ClearSet(filters.subjects);
    filters.coupling = 0;
    rebuild(kind);
    return true;
}

void UnitSheet::showAllCouplings()
{
    // Incomplete units at the end go first, so that no ring names a unit that is about to go.
    while (m_plan.EinheitenZahl > 0 && !IsUnitComplete(m_plan, m_plan.EinheitenZahl))
        DeleteLessonUnit(m_plan, m_plan.EinheitenZahl, true);
    TAuswahlMenge all{};
    for (std::size_t c = 1; c <= m_plan.KopplungenZahl; ++c)
        IncludeSetMember(c, all);
    unitFilterSets().coupling = 0;
    // Passing true marks the rows as grouped by coupling, which makes cellDecoration draw its
    // lines between couplings instead of at changes of the sort value.
    setRows(CouplingRowList(m_plan, all, m_sortKey), true);
    rebuild(128);
}

void UnitSheet::restoreSelection()
{
    // Forgetting the filtering column makes the next click on its header filter again and not
    // restore a second time.
    m_header = 0;
    setRows(m_saved.restore(m_plan), false);
}

// Creates a further unit for class and subject with another teacher, modelled on the unit of
// blockTeacher and coupled with it on request. Returns the new unit's number, or 0 when nothing
// was created.
std::size_t UnitSheet::addAdditionalTeacher(std::size_t klasse, std::size_t subject, std::size_t blockTeacher,
                                            std::size_t teacher, bool couple)
{
    const TFach* f = m_plan.subject(subject);
    if (!m_plan.schoolClass(klasse) || !f || !m_plan.teacher(teacher))
        return 0;
    // The first unit with this class, subject and teacher is the model. If there is none, the new
    // unit keeps its initial values and is not coupled.
    std::size_t block = 0;
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl && block == 0; ++u)
        if (const TEinheit* e = m_plan.unit(u); e && e->Klasse == klasse && e->Fach == subject && e->Lehrer == blockTeacher)
            block = u;
    // An incomplete unit at the end is reused; a new one is appended only when the highest unit is
    // already complete.
    if (m_plan.EinheitenZahl == 0 || IsUnitComplete(m_plan, m_plan.EinheitenZahl)) {
        if (!AppendEmptyLessonUnit(m_plan)) {
            Beep();
            return 0;
        }
    }
    const std::size_t made = m_plan.EinheitenZahl;
    TEinheit& e = *m_plan.unit(made);
    e.Klasse = static_cast<std::uint16_t>(klasse);
    e.Fach = static_cast<std::uint16_t>(subject);
    e.PoolIgnorieren = f->Ignorieren;
    e.Fachraumgruppe = f->Fachraumgruppe;
    // Class and subject are already in place, so entering the teacher should complete the unit. If
    // it was refused or the unit is still incomplete, the unit is removed again.
    if (!replaceTeacherFromSheet(made, teacher) || !IsUnitComplete(m_plan, made)) {
        deleteUnit(made, false);
        return 0;
    }
    if (const TEinheit* b = block ? m_plan.unit(block) : nullptr) {
        TEinheit& n = *m_plan.unit(made);
        n.Wochenstunden = b->Wochenstunden;
        // The counted hours follow the hours, as for a unit typed into the list.
        n.KlassenDeputat = n.LehrerDeputat = b->Wochenstunden;
        n.MinDoppelstunden = b->MinDoppelstunden;
        n.MaxDoppelstunden = b->MaxDoppelstunden;
        n.Setzflags = b->Setzflags;
        n.Blockgroesse = b->Blockgroesse;
        n.Zeitvorgabe = b->Zeitvorgabe;
        n.ZeitvorgabeWert = b->ZeitvorgabeWert;
        // Takes only bit 0x20 from the model and keeps the other bits of the new unit: 0x41 here
        // and 0x20 there give 0x61. The recounts follow, because this bit bears on the class
        // hours.
        n.Flags = static_cast<std::uint16_t>((n.Flags & ~0x20u) | (b->Flags & 0x20u));
        RecountClassPlannedHours(m_plan, klasse);
        RecountTeacherPlannedHours(m_plan, teacher);
        if (couple) {
            // Coupling joins whatever is marked, so older marks must go first, or their units
            // would end up in the same coupling.
            ClearSet(m_marks);
            toggleMark(block);
            toggleMark(made);
            coupleMarkedUnits(block);
            ClearSet(m_marks);
        }
    }
    requestFullRefill();
    return made;
}

// Replaces the teacher throughout the coupling without a question; replaceTeacherFromSheet is the
// way that asks.
bool UnitSheet::replaceTeacherInCoupling(std::size_t unit, std::size_t teacher)
{
    if (!IsUnitComplete(m_plan, unit) || !m_plan.teacher(teacher) || m_plan.unit(unit)->Lehrer == teacher)
        return false;
    const bool replaced = ReplaceUnitTeacherKeepingSpecialHours(m_plan, unit, teacher, true);
    const std::size_t klasse = m_plan.unit(unit)->Klasse;
    RecountClassPlacedHours(m_plan, klasse);
    RecountClassPlannedHours(m_plan, klasse);
    // The replacement may leave an incomplete unit at the end. It is deleted unless it is the last
    // row of the list, where it serves as the entry row.
    if (m_plan.EinheitenZahl > 0 && !IsUnitComplete(m_plan, m_plan.EinheitenZahl) &&
        !(!m_rows.empty() && m_rows.back() == m_plan.EinheitenZahl))
        DeleteLessonUnit(m_plan, m_plan.EinheitenZahl, true);
    requestFullRefill();
    return replaced;
}

// Commits one cell of a class and subject block: subcell 0 is the teacher, 1 the hours, 2 the
// coupling name. A missing unit is created first and stays only if it is complete at the end. An
// unknown class, subject or subcell counts as accepted.
bool UnitSheet::commitMatrixCell(std::size_t klasse, std::size_t subject, int subCell, const std::string& given)
{
    const tkla2* c = m_plan.schoolClass(klasse);
    const TFach* f = m_plan.subject(subject);
    if (!c || !f || subCell < 0 || subCell > 2)
        return true;
    const std::string text = given.compare(0, 5, "     ") == 0 ? std::string() : unitSheetTrimmed(given);
    std::size_t unit = 0;
    // Where class and subject have several units, the one with the lowest number receives the
    // entry.
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl && unit == 0; ++u)
        if (const TEinheit* e = m_plan.unit(u); e && e->Klasse == klasse && e->Fach == subject)
            unit = u;
    // Nothing typed into a block without a unit: nothing to make.
    if (unit == 0 && text.empty())
        return true;
    bool made = false;
    if (unit == 0) {
        if (m_plan.EinheitenZahl == 0 || IsUnitComplete(m_plan, m_plan.EinheitenZahl)) {
            if (!AppendEmptyLessonUnit(m_plan)) {
                Beep();
                return false;
            }
        }
        unit = m_plan.EinheitenZahl;
        made = true;
        TEinheit& e = *m_plan.unit(unit);
        e.Klasse = static_cast<std::uint16_t>(klasse);
        e.Fach = static_cast<std::uint16_t>(subject);
        e.Fachraumgruppe = f->Fachraumgruppe;
        e.PoolIgnorieren = f->Ignorieren;
        // The unit's own count is capped to fit its byte, while the sum takes the class size
        // uncapped: 300 pupils give 255 here and 300 in the sum.
        e.Schuelerzahl = static_cast<std::uint8_t>(std::min<int>(c->Schuelerzahl, 255));
        e.Schuelersumme = c->Schuelerzahl;
        // Without curriculum hours the unit keeps its initial ones. The double-period defaults on
        // the next line are derived from whichever hours result.
        if (const std::uint8_t hours = GetCurriculumHours(m_plan, klasse, subject); hours != 0)
            e.Wochenstunden = e.KlassenDeputat = e.LehrerDeputat = hours;
        SetDefaultDoublePeriodParameters(m_plan, unit, CurrentDoublePeriodModel());
    }
    bool allowed = true;
    switch (subCell) {
    case 0: {
        std::uint16_t teacher = text.empty() ? 0 : FindEntityByShortName(m_plan, EntityKind::Teachers, text);
        if (teacher == 0 && !text.empty() && m_services.selectOne && !m_services.selectOne(EntityKind::Teachers, teacher))
            teacher = 0;
        // A found teacher is entered. An emptied teacher cell on an existing unit means deleting
        // that unit, with a question first; on a unit made just now nothing is asked, as the
        // cleanup at the end removes it.
        if (teacher != 0) {
            allowed = replaceTeacherFromSheet(unit, teacher);
            RecountClassPlacedHours(m_plan, klasse);
            RecountClassPlannedHours(m_plan, klasse);
        } else if (!made && m_plan.unit(unit)->Lehrer != 0) {
            deleteUnit(unit, true);
        }
        break;
    }
    case 1: {
        const int hours = numberOr(text, -1);
        if (hours >= 1 && hours <= 255)
            SetUnitHours(m_plan, unit, hours);
        else {
            RefuseNumber(1, MaxUnitHours(m_plan));
            allowed = false;
        }
        break;
    }
    default:
        // An uncoupled unit or an empty text changes nothing. A name carried by another coupling
        // is refused with a warning, where commit leaves it alone silently.
        if (isCoupled(m_plan, unit) && !text.empty()) {
            const std::uint16_t coupling = CouplingOfUnit(m_plan, unit);
            const std::string name = text.substr(0, 7);
            if (name != GetCouplingName(m_plan, coupling)) {
                bool taken = false;
                for (std::size_t k = 1; k <= m_plan.KopplungenZahl && !taken; ++k)
                    taken = k != coupling && m_plan.coupling(k) && GetCouplingName(m_plan, k) == name;
                if (taken) {
                    Beep();
                    ShowWarning("Bezeichner wird bereits in anderer Kopplung verwendet!");
                } else {
                    SetCouplingName(m_plan, coupling, name);
                }
            }
        }
        break;
    }
    // A unit made for a refused or empty entry, or left without a teacher, does not stay.
    while (m_plan.EinheitenZahl > 0 && !IsUnitComplete(m_plan, m_plan.EinheitenZahl))
        DeleteLessonUnit(m_plan, m_plan.EinheitenZahl, true);
    // Removes rows of units that the cleanup took away. No entry row is appended here; the next
    // rebuild adds one.
    std::erase_if(m_rows, [&](std::uint16_t u) { return u == 0 || u > m_plan.EinheitenZahl; });
    requestFullRefill();
    return allowed;
}

CellDecoration UnitSheet::cellDecoration(int row, int column) const
{
    CellDecoration d;
    const char key = column >= 0 && column < columnCount() ? keyOfColumn(column) : 0;
    // Depends on the column alone, so the vertical line also runs through the header and
    // incomplete rows, for which the function returns early below.
    d.lineRight = key != 0 && std::string_view("BDFSfopz").find(key) != std::string_view::npos;
    const std::size_t unit = row >= 1 && row < rowCount() ? entryOfRow(row) : 0;
    if (unit == 0 || !IsUnitComplete(m_plan, unit))
        return d;
    const TEinheit& e = *m_plan.unit(unit);
    const std::size_t next = row + 1 < rowCount() ? entryOfRow(row + 1) : 0;
    if (next != 0 && IsUnitComplete(m_plan, next)) {
        const TEinheit& n = *m_plan.unit(next);
        if (!m_grouped) {
            // While sorted, a line separates runs of equal sort value: with key 2 it appears where
            // the teacher changes, with key 3 where the subject does, otherwise where the class
            // does.
            const bool differs = m_sortKey == 2 ? e.Lehrer != n.Lehrer : m_sortKey == 3 ? e.Fach != n.Fach : e.Klasse != n.Klasse;
            d.lineBelow = differs;
        } else {
            // In the grouped list the line closes a coupling below its last row. A unit that is
            // its own ring successor stands alone and gets none.
            d.lineBelow = e.Kopplung != 0 && e.Ringnachfolger != unit && n.Kopplung != e.Kopplung;
        }
    }
    const bool doubles = key != 0 && std::string_view("Mbmt").find(key) != std::string_view::npos;
    // Bit 0x01 of Setzflags is kDoubleProtected and frames the four double-period columns; column
    // R has its own bit in Flags. The protection frame takes precedence over the mark frame, while
    // the exchange frame is independent of both.
    d.protectedFrame = (doubles && (e.Setzflags & 0x01)) || (key == 'R' && (e.Flags & 0x10));
    d.markedFrame = !d.protectedFrame && IsSetMember(unit, m_marks);
    d.exchangeFrame = (key == 'l' || column == 0) && IsSetMember(unit, m_teacherMarks);
    return d;
}

// Flips the flag behind a cell and gives it to the coupling as typing does. False means that
// nothing changed, either because the key has no flag or because the unit does not permit it.
bool UnitSheet::toggleByDoubleClick(std::size_t unit, char key)
{
    if (!IsUnitComplete(m_plan, unit))
        return false;
    TEinheit& e = *m_plan.unit(unit);
    switch (key) {
    case 'D':
        e.Flags ^= 0x40;
        CopyUnitFlagsToCoupling(m_plan, unit, 1, 0x40);
        RecountTeacherPlacedHours(m_plan, e.Lehrer);
        RecountTeacherPlannedHours(m_plan, e.Lehrer);
        break;
    case 'd':
        e.Flags ^= 0x20;
        CopyUnitFlagsToCoupling(m_plan, unit, 2, 0x20);
        RecountClassPlacedHours(m_plan, e.Klasse);
        RecountClassPlannedHours(m_plan, e.Klasse);
        break;
    case 'P':
        SetUnitPseudoFlag(m_plan, unit, !(e.Flags & 0x80));
        break;
    case 'o':
        e.Flags ^= 0x01;
        CopyUnitFlagsToCoupling(m_plan, unit, 1, 0x01);
        break;
    case 'g':
        // With fewer than two hours a day double periods cannot occur, so the toggle is refused
        // before any bit changes; case p applies the same limit.
        if (e.MaxProTag < 2)
            return false;
        e.Setzflags ^= 0x08;
        if (e.Setzflags & 0x08)
            e.Blockgroesse = 1;
        else if (2 * e.MinDoppelstunden == e.Wochenstunden)
            e.Blockgroesse = 2;
        CopyHoursAndBlocksToCoupling(m_plan, unit);
        break;
    case 'p':
        if (e.MaxProTag < 2)
            return false;
        e.Setzflags ^= 0x02;
        CopyHoursAndBlocksToCoupling(m_plan, unit);
        break;
    default:
        return false;
    }
    // Ring units shown in other rows may have changed too, so the whole list is refilled and not
    // just this cell.
    requestFullRefill();
    return true;
}

// Only tells whether the column can filter; the selection is saved later, in applyHeaderFilter.
bool UnitSheet::beginHeaderFilter(char key)
{
    if (std::string_view("klfx").find(key) == std::string_view::npos || key == 0)
        return false;
    return true;
}

bool UnitSheet::applyHeaderFilter(char key, const TAuswahlMenge& chosen)
{
    // The list is saved only for a choice that changes it, so that a cancelled or empty choice
    // keeps what an earlier filter saved.
    const bool entitySet = key == 'k' || key == 'l' || key == 'f';
    if (key != 'x' && (!entitySet || IsSetEmpty(chosen)))
        return false;
    // Must precede the filtering, which replaces the rows that restoreSelection is to bring back.
    saveSelection();
    m_header = key;
    return applyChosenFilter(key, chosen);
}

bool UnitSheet::applyChosenFilter(char key, const TAuswahlMenge& chosen)
{
    UnitFilterSets& filters = unitFilterSets();
    if (key == 'x') {
        filters.coupling = 0;
        // Incomplete units at the end are removed before the coupling rows are collected, so the
        // list holds no number that the rebuild would delete.
        while (m_plan.EinheitenZahl > 0 && !IsUnitComplete(m_plan, m_plan.EinheitenZahl))
            DeleteLessonUnit(m_plan, m_plan.EinheitenZahl, true);
        setRows(CouplingRowList(m_plan, chosen, m_sortKey), true);
        rebuild(128);
        return true;
    }
    TAuswahlMenge* target = key == 'k' ? &filters.classes : key == 'l' ? &filters.teachers : key == 'f' ? &filters.subjects : nullptr;
    if (!target || IsSetEmpty(chosen))
        return false;
    // All three sets are opened first and the chosen one is then overwritten; in the reverse order
    // the filling would wipe out the choice.
    FillSet(filters.classes);
    FillSet(filters.teachers);
    FillSet(filters.subjects);
    *target = chosen;
    filters.coupling = 0;
    rebuild(0);
    return true;
}

// Decides what a click on a column header does: restore the saved list if this column filtered it
// and reset is wanted, otherwise filter by the value of the current unit. False leaves the click
// unused.
bool UnitSheet::headerClicked(char key, char currentKey, std::size_t currentUnit, bool reset)
{
    if (std::string_view("klfx").find(key) == std::string_view::npos || key == 0)
        return false;
    // The coupling name always acts; the others only when they filtered or the cursor is theirs.
    if (key != 'x' && m_header != key && currentKey != key)
        return false;
    if (m_header == key && reset) {
        restoreSelection();
        rebuild(128);
        return true;
    }
    return filterByUnit(currentUnit, key);
}

} // namespace korva
