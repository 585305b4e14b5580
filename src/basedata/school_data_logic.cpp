/*
 * Edits the week layout, names and times, headings, schools and time grids of a plan on a trial
 * copy, which apply carries into the plan. Edits raise flags for structure, schools, grids, pauses
 * or texts, and apply uses these to choose between copying the whole plan and copying single
 * fields. In the week layout, selectLayoutCell turns a cell into a mode with a day and a period,
 * layoutBoxes describes the actions for that mode, and the press methods carry them out. Once a
 * layout operation has failed, the press methods change nothing more and apply refuses.
 */
#include "basedata/school_data_logic.h"

#include "plandata/groups_schools.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_state.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

// Blue sits in the highest of the three bytes and red in the lowest, so 0xFF0000 is blue and
// 0x0000FF is red.
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kMaroon = 0x000080;
constexpr std::uint32_t kRed = 0x0000FF;

// Counts bytes, which are also characters in the single-byte encoding that the \xFC literals of
// this code use. Shorter text comes back whole.
std::string cut(const std::string& text, std::size_t width) { return text.substr(0, std::min(width, text.size())); }

// Bit n stands for the pause after period n and bit 0 for the pause before the first period: mask
// 5 (binary 101) means a pause before period 1 and one after period 2. The range test keeps the
// shift within the 32 bits, since a larger or negative shift is undefined.
bool pauseBit(std::uint32_t mask, int period) { return period >= 0 && period <= 31 && (mask >> period & 1u) != 0; }

// Symbols of schools 1..count, upper-cased, except `skip`.
bool symbolTaken(const tdaten2& plan, const std::string& symbol, std::size_t skip)
{
    // Only the stored symbols are upper-cased here, so the caller must pass `symbol` already
    // upper-cased. Schools count from 1, so a skip of 0 compares with all of them.
    for (std::size_t s = 1; s <= plan.SchulenZahl && s <= kMaxSchulen; ++s)
        if (s != skip && UpperCaseGerman(std::string(plan.Schulen[s].Zeichen)) == symbol)
            return true;
    return false;
}

// Returns a pointer into the record so that the caller can change the membership bits in place. It
// is null for other kinds and where no record is found, and must be tested.
std::uint8_t* schoolBits(tdaten2& plan, TKLRArt kind, std::size_t index)
{
    switch (kind) {
    case EntityKind::Classes: if (tkla2* c = plan.schoolClass(index)) return &c->Schulen; break;
    case EntityKind::Teachers: if (TLehrer* t = plan.teacher(index)) return &t->Schulen; break;
    case EntityKind::Rooms: if (TRaum* r = plan.room(index)) return &r->Schulen; break;
    }
    return nullptr;
}

// The membership bit of the deleted school goes, and those of the later schools move down.
void dropSchoolBit(std::uint8_t& bits, std::size_t school)
{
    // Schools count from 1 and school s owns bit s - 1. Deleting school 2 from binary 1011
    // (schools 1, 2 and 4) keeps the lower part 1, moves the upper part 10 down to 100, and yields
    // 101, schools 1 and 3.
    const unsigned below = (1u << (school - 1)) - 1;
    bits = static_cast<std::uint8_t>((bits & below) | ((static_cast<unsigned>(bits) >> school) << (school - 1)));
}

// An entry keeps its short name if that is not empty and no other entry is found with it;
// otherwise a name is built from the letter and the number. Names go straight into the plan, so
// later entries are checked against those already replaced.
void fixNames(tdaten2& plan, TKLRArt kind, char firstLetter)
{
    const std::size_t count = kind == EntityKind::Days ? std::min<std::size_t>(plan.TageZahl, kMaxTage)
                                                       : std::min<std::size_t>(plan.StundenProTag, kMaxStunden);
    for (std::size_t n = 1; n <= count; ++n) {
        auto& name = kind == EntityKind::Days ? plan.Tage[n].Kuerzel : plan.Stunden[n].Kuerzel;
        if (!std::string(name).empty() && FindEntityByShortName(plan, kind, std::string(name), n) == 0)
            continue;
        char letter = firstLetter;
        std::string candidate = letter + std::to_string(n);
        // If T3 is taken, U3, V3 and so on are tried. The letter stops at Z, which bounds the
        // loop.
        while (FindEntityByShortName(plan, kind, candidate, n) != 0 && letter < 'Z')
            candidate = ++letter + std::to_string(n);
        name = candidate;
    }
}

} // namespace

// A kind outside the four cases, such as kStundenartUnbenutzt, gets colour 0. timeGridRow
// recognises such periods by that colour, so a new kind with its own look must not use 0.
PeriodKindLook PeriodKindAppearance(std::uint8_t kind)
{
    switch (kind) {
    case kStundenartVormittag: return {" V", kBlue};
    case kStundenartNachmittag: return {" N", kGreen};
    case kStundenartNachmittagMP: return {"MN", kMaroon};
    case kStundenartMittagspause: return {" M", kRed};
    default: return {" ///", 0};
    }
}

void FixDayAndPeriodNames(tdaten2& plan)
{
    fixNames(plan, EntityKind::Days, 'T');
    fixNames(plan, EntityKind::Periods, 'S');
}

// When no trial copy can be made the constructor stops early, and apply will then return false.
TSchuldatenLogic::TSchuldatenLogic(tdaten2& plan) : m_plan(plan), m_trial(MakeTrialCopy(plan))
{
    // m_layout is set up from the plan and later handed to each operation that adds, removes or
    // re-kinds days and periods, so this must come before the first of them.
    StartWeekLayout(plan, m_layout);
    if (!m_trial)
        return;
    tdaten2& t = *m_trial;
    // Cells beyond the current size are marked unused so that no leftover kind remains there. With
    // 5 days of 8 periods this covers day 6 period 1 as well as day 1 period 9.
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        for (std::size_t p = 1; p <= kMaxStunden; ++p)
            if (d > t.TageZahl || p > t.StundenProTag)
                t.Stundenart[d][p] = kStundenartUnbenutzt;
    // This limit belongs to the program state and not to the trial copy, so lowering it takes
    // effect at once, without apply.
    if (programState().Kernstundengrenze > t.StundenProTag)
        programState().Kernstundengrenze = static_cast<std::uint8_t>(t.StundenProTag);
    // Schools count from 1; 0 means that no school is selected, and the member methods test for
    // it.
    m_school = t.SchulenZahl > 0 ? 1 : 0;
}

TSchuldatenLogic::~TSchuldatenLogic() = default;

// --- the week layout ---

int TSchuldatenLogic::layoutColumns() const { return static_cast<int>(trial().StundenProTag) * 2 + 1; }
// Two heading rows, for the period number and the short name, stand above the days, so day d is in
// row d + 1.
int TSchuldatenLogic::layoutRows() const { return static_cast<int>(trial().TageZahl) + 2; }

std::string TSchuldatenLogic::layoutCellText(int row, int column) const
{
    const tdaten2& t = trial();
    if (row < 0 || column < 0 || row >= layoutRows() || column >= layoutColumns())
        return {};
    // Column 0 holds the day names, the other even columns are periods and the odd ones the pauses
    // between them. Column 6 is period 3, column 7 the pause after it ((7 - 1) / 2 = 3), and
    // column 1 gives 0, the pause before the first period.
    const bool periodColumn = column > 0 && column % 2 == 0;
    const int period = periodColumn ? column / 2 : (column - 1) / 2;
    if (row == 0)
        return periodColumn ? std::to_string(period) : std::string();
    if (row == 1)
        return periodColumn ? std::string(t.Stunden[static_cast<std::size_t>(period)].Kuerzel) : std::string();
    const auto day = static_cast<std::size_t>(row - 1);
    if (column == 0)
        return t.Tage[day].Kuerzel;
    if (periodColumn)
        return PeriodKindAppearance(t.Stundenart[day][static_cast<std::size_t>(period)]).text;
    return pauseBit(t.Tage[day].Pausen, period) ? "P" : "";
}

std::uint32_t TSchuldatenLogic::layoutCellColor(int row, int column) const
{
    // Only period cells in day rows have a colour. Headings, day names and pause columns return 0,
    // the same value as an unused period.
    if (row < 2 || column <= 0 || column % 2 != 0 || row >= layoutRows() || column >= layoutColumns())
        return 0;
    return PeriodKindAppearance(trial().Stundenart[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column / 2)])
        .color;
}

bool TSchuldatenLogic::layoutPauseShown(int row, int column) const
{
    const tdaten2& t = trial();
    if (column <= 0 || column % 2 == 0 || row < 0 || row >= layoutRows() || column >= layoutColumns())
        return false;
    const int period = (column - 1) / 2;
    if (row >= 2)
        return pauseBit(t.Tage[static_cast<std::size_t>(row - 1)].Pausen, period);
    // Without days the loop below would find no counterexample and report a pause, so this case is
    // answered first.
    if (t.TageZahl == 0)
        return false;
    // A heading cell shows the pause only if each day has it; one day without it is enough for
    // false.
    for (std::size_t d = 1; d <= std::min<std::size_t>(t.TageZahl, kMaxTage); ++d)
        if (!pauseBit(t.Tage[d].Pausen, period))
            return false;
    return true;
}

// Sets the mode that layoutBoxes and the press methods switch on: 1 a day, 2 a period, 3 one
// period of one day, 4 a pause on one day, 41 a pause column chosen in the heading. Modes 5 and 6
// come from appendDay and appendPeriod instead.
void TSchuldatenLogic::selectLayoutCell(int row, int column)
{
    // Clearing first means that a cell outside the grid, or a heading cell in column 0, ends with
    // mode 0, and that a heading cell leaves m_day at 0.
    clearLayoutSelection();
    if (row < 0 || column < 0 || row >= layoutRows() || column >= layoutColumns())
        return;
    const bool periodColumn = column > 0 && column % 2 == 0;
    const int period = periodColumn ? column / 2 : (column - 1) / 2;
    if (row >= 2) {
        m_day = row - 1;
        if (column == 0)
            m_mode = 1;
        else {
            m_period = period;
            m_mode = periodColumn ? 3 : 4;
        }
    } else if (column > 0) {
        m_period = period;
        m_mode = periodColumn ? 2 : 41;
    }
}

void TSchuldatenLogic::clearLayoutSelection()
{
    // Mode 0 matches no case in layoutBoxes, pressInsert or pressDelete, so nothing but appending
    // is then on offer.
    m_mode = 0;
    m_day = 0;
    m_period = 0;
}

LayoutBoxes TSchuldatenLogic::layoutBoxes() const
{
    const tdaten2& t = trial();
    LayoutBoxes b;
    // The append flags do not depend on the selection and are therefore set before the switch.
    b.appendDayVisible = t.TageZahl < kMaxTage;
    b.appendPeriodVisible = t.StundenProTag < kMaxStunden;
    const auto day = static_cast<std::size_t>(m_day);
    const auto period = static_cast<std::size_t>(m_period);
    switch (m_mode) {
    case 1:
        b.caption = "Tage bearbeiten";
        b.insertText = "Neuen Tag vor " + t.Tage[day].Name + " einf\xFCgen";
        b.deleteText = t.Tage[day].Name + " l\xF6schen";
        b.insertVisible = t.TageZahl <= 5;
        // The last remaining day cannot be deleted, so the action is offered from two days on; the
        // periods follow the same rule.
        b.deleteVisible = t.TageZahl >= 2;
        break;
    case 2:
        b.caption = "Stunden bearbeiten";
        b.insertText = "Neue Stunde vor " + t.Stunden[period].Kuerzel + " einf\xFCgen";
        b.deleteText = "Stunde " + t.Stunden[period].Kuerzel + " l\xF6schen";
        b.insertVisible = t.StundenProTag <= 23;
        b.deleteVisible = t.StundenProTag >= 2;
        break;
    case 3: {
        // slotAt returns 0 where the plan has no slot for the day and period, and then there is no
        // label to show.
        const std::size_t slot = t.slotAt(day, period);
        b.caption = slot != 0 ? FormatSlotLabel(t, slot) + " bearbeiten" : std::string("????");
        // pressKind and pressNotUsed act only in mode 3, so this is the one mode that shows their
        // buttons.
        b.kindButtons = true;
        break;
    }
    case 4: {
        b.caption = "Pausen bearbeiten";
        const std::size_t slot = t.slotAt(day, period);
        if (slot != 0) {
            b.insertText = "Neue Pause nach  " + FormatSlotLabel(t, slot) + "  einf\xFCgen";
            b.deleteText = "Pause nach  " + FormatSlotLabel(t, slot) + "  l\xF6schen";
        } else {
            b.insertText = "Pause einf\xFCgen";
            b.deleteText = "Pause l\xF6schen";
        }
        b.insertVisible = b.deleteVisible = true;
        break;
    }
    case 41:
        b.caption = "Pausen bearbeiten";
        // Period 0 is the pause column before the first period. It has no period of its own to
        // name, so the text refers to period 1.
        if (period >= 1) {
            b.insertText = "Neue Pause nach  Stunde " + t.Stunden[period].Kuerzel + "  einf\xFCgen";
            b.deleteText = "Pause nach Stunde " + t.Stunden[period].Kuerzel + "  l\xF6schen";
        } else {
            b.insertText = "Neue Pause vor  Stunde " + t.Stunden[1].Kuerzel + "  einf\xFCgen";
            b.deleteText = "Pause vor Stunde " + t.Stunden[1].Kuerzel + "  l\xF6schen";
        }
        b.insertVisible = b.deleteVisible = true;
        break;
    case 5:
        b.caption = "Tage bearbeiten";
        b.insertText = "Neuen Tag hinzuf\xFCgen";
        b.deleteText = "Letzten Tag entfernen";
        b.insertVisible = t.TageZahl < kMaxTage;
        b.deleteVisible = t.TageZahl >= 2;
        break;
    case 6:
        b.caption = "Stunden bearbeiten";
        b.insertText = "Neue Stunde hinzuf\xFCgen";
        b.deleteText = "Letzte Stunde entfernen";
        b.insertVisible = t.StundenProTag < kMaxStunden;
        b.deleteVisible = t.StundenProTag >= 2;
        break;
    default:
        break;
    }
    return b;
}

// The layout operations of the press and append methods pass their result through here. Anything
// but Unchanged marks the structure as changed, which makes apply copy the whole plan. m_failed is
// not reset afterwards, so a trial copy on which an operation failed does not reach the plan.
LayoutResult TSchuldatenLogic::done(LayoutResult result)
{
    if (result == LayoutResult::Failed)
        m_failed = true;
    if (result != LayoutResult::Unchanged)
        StrukturGeaendert = true;
    // The selection keeps its mode; a day or period that no longer exists falls back to the last.
    m_day = std::min(m_day, static_cast<int>(trial().TageZahl));
    m_period = std::min(m_period, static_cast<int>(trial().StundenProTag));
    return result;
}

LayoutResult TSchuldatenLogic::pressKind(std::uint8_t kind)
{
    // Only mode 3 guarantees that both m_day and m_period name a cell of the layout.
    if (m_mode != 3 || m_failed)
        return LayoutResult::Unchanged;
    return done(SetPeriodKind(trial(), m_layout, static_cast<std::size_t>(m_day), static_cast<std::size_t>(m_period), kind));
}

LayoutResult TSchuldatenLogic::pressNotUsed()
{
    if (m_mode != 3 || m_failed)
        return LayoutResult::Unchanged;
    return done(DropPeriod(trial(), m_layout, static_cast<std::size_t>(m_day), static_cast<std::size_t>(m_period)));
}

LayoutResult TSchuldatenLogic::pressInsert()
{
    if (m_failed)
        return LayoutResult::Unchanged;
    tdaten2& t = trial();
    switch (m_mode) {
    case 1: return done(InsertDay(t, m_layout, static_cast<std::size_t>(m_day)));
    case 2: return done(InsertPeriod(t, m_layout, static_cast<std::size_t>(m_period)));
    case 4:
    case 41:
        // In mode 41 no single day is selected, so day 0 is passed. Pauses do not alter the number
        // of days or periods and bypass done: only PausenGeaendert records the edit, and the
        // result is Unchanged although a pause may have been set.
        SetLayoutPause(t, m_mode == 4 ? static_cast<std::size_t>(m_day) : 0, static_cast<std::size_t>(m_period), true);
        PausenGeaendert = true;
        return LayoutResult::Unchanged;
    case 5: return appendDay();
    case 6: return appendPeriod();
    default: return LayoutResult::Unchanged;
    }
}

LayoutResult TSchuldatenLogic::pressDelete()
{
    if (m_failed)
        return LayoutResult::Unchanged;
    tdaten2& t = trial();
    switch (m_mode) {
    case 1: return done(DeleteDay(t, m_layout, static_cast<std::size_t>(m_day)));
    case 2: return done(DeletePeriod(t, m_layout, static_cast<std::size_t>(m_period)));
    case 4:
    case 41:
        SetLayoutPause(t, m_mode == 4 ? static_cast<std::size_t>(m_day) : 0, static_cast<std::size_t>(m_period), false);
        PausenGeaendert = true;
        return LayoutResult::Unchanged;
    // The day or period just appended goes again.
    case 5: return done(DeleteDay(t, m_layout, t.TageZahl));
    // The mode stays 6 and the current count is read again on each press, so repeated presses take
    // one period after another off the end.
    case 6: return done(DeletePeriod(t, m_layout, t.StundenProTag));
    default: return LayoutResult::Unchanged;
    }
}

// Works whatever is selected. Only a Changed result moves the selection to the new last day with
// mode 5, in which pressInsert appends another day and pressDelete removes the last one.
LayoutResult TSchuldatenLogic::appendDay()
{
    if (m_failed)
        return LayoutResult::Unchanged;
    const LayoutResult r = done(AppendDay(trial(), m_layout));
    if (r == LayoutResult::Changed) {
        m_mode = 5;
        m_day = trial().TageZahl;
        m_period = 0;
    }
    return r;
}

// Counterpart of appendDay: mode 6 with the new last period selected and no day.
LayoutResult TSchuldatenLogic::appendPeriod()
{
    if (m_failed)
        return LayoutResult::Unchanged;
    const LayoutResult r = done(AppendPeriod(trial(), m_layout));
    if (r == LayoutResult::Changed) {
        m_mode = 6;
        m_day = 0;
        m_period = trial().StundenProTag;
    }
    return r;
}

// --- days and periods ---

void TSchuldatenLogic::setDayName(std::size_t day, bool shortName, const std::string& text)
{
    // The bound is the size of the table and not the current number of days, so a name can also be
    // stored for a day beyond that number.
    if (day < 1 || day > kMaxTage)
        return;
    if (shortName)
        trial().Tage[day].Kuerzel = cut(text, 7);
    else
        trial().Tage[day].Name = cut(text, 20);
    TexteGeaendert = true;
}

void TSchuldatenLogic::setPeriodName(std::size_t period, bool shortName, const std::string& text)
{
    // As with the days, the table size is the bound; short names are cut to 7 and names to 20
    // characters.
    if (period < 1 || period > kMaxStunden)
        return;
    if (shortName)
        trial().Stunden[period].Kuerzel = cut(text, 7);
    else
        trial().Stunden[period].Name = cut(text, 20);
    TexteGeaendert = true;
}

namespace {

// Grid 0 entries that showed the period's old times take the new ones; the additional grids
// keep their own.
void followInMainGrid(tdaten2& plan, std::size_t period, const TStunde& before)
{
    TZeitraster* grid = plan.timeGrid(0);
    if (!grid)
        return;
    // The new times are read from the plan, so the caller must have stored them already, and
    // `before` must be a copy taken before the edit.
    const TStunde& now = plan.Stunden[period];
    for (std::size_t d = 1; d <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++d)
        if (const std::size_t slot = plan.slotAt(d, period); slot != 0) {
            TZeitrasterSlot& entry = grid->Slots[slot];
            // Both times must match. If period 1 changes from 8:00-8:45 to 8:10-8:45, a day with
            // 8:00-8:45 follows, while a day set to 8:05-8:50 on its own keeps its times.
            if (entry.Beginn == before.Beginn && entry.Ende == before.Ende) {
                entry.Beginn = now.Beginn;
                entry.Ende = now.Ende;
            }
        }
}

} // namespace

void TSchuldatenLogic::setPeriodStart(std::size_t period, const std::string& text)
{
    if (period < 1 || period > kMaxStunden)
        return;
    tdaten2& t = trial();
    // This has to be a copy, because `stunde` below refers to the same entry and overwrites it.
    const TStunde before = t.Stunden[period];
    TStunde& stunde = t.Stunden[period];
    int value = std::max(0, static_cast<int>(ParseClockTime(text)));
    // Times are minutes since midnight, and a period may not start before the previous one ends.
    // If period 1 ends at 525 (8:45), entering 8:30 (510) for period 2 gives 525.
    if (period >= 2)
        value = std::max(value, static_cast<int>(t.Stunden[period - 1].Ende));
    stunde.Beginn = static_cast<std::uint16_t>(std::min(value, 24 * 60));
    // An end that is no longer after the start becomes start plus 45: start 525 with an old end of
    // 500 gives 570, which is 9:30.
    if (stunde.Ende <= stunde.Beginn)
        stunde.Ende = static_cast<std::uint16_t>(stunde.Beginn + 45);
    TexteGeaendert = true;
    if (stunde.Beginn != before.Beginn || stunde.Ende != before.Ende) {
        followInMainGrid(t, period, before);
        // Grid 0 changed with the period, and only a whole copy takes a grid back.
        RasterGeaendert = true;
    }
}

void TSchuldatenLogic::setPeriodEnd(std::size_t period, const std::string& text)
{
    if (period < 1 || period > kMaxStunden)
        return;
    tdaten2& t = trial();
    const TStunde before = t.Stunden[period];
    TStunde& stunde = t.Stunden[period];
    const int value = std::max(0, static_cast<int>(ParseClockTime(text)));
    // The limit lies 45 minutes past midnight because a start may be as late as 24:00 and still
    // needs an end after it.
    stunde.Ende = static_cast<std::uint16_t>(std::min(value, 24 * 60 + 45));
    // An end at or before the start is not refused but replaced: start 480 (8:00) with an entered
    // end of 470 gives 525 (8:45).
    if (stunde.Ende <= stunde.Beginn)
        stunde.Ende = static_cast<std::uint16_t>(stunde.Beginn + 45);
    TexteGeaendert = true;
    if (stunde.Beginn != before.Beginn || stunde.Ende != before.Ende) {
        followInMainGrid(t, period, before);
        RasterGeaendert = true;
    }
}

// --- headings ---

void TSchuldatenLogic::setTitle(int which, const std::string& text)
{
    (which == 2 ? trial().PlanTitel2 : trial().PlanTitel1) = cut(text, 80);
    TexteGeaendert = true;
}

void TSchuldatenLogic::setSchoolNumber(const std::string& text)
{
    trial().PlanText = text;
    TexteGeaendert = true;
}

void TSchuldatenLogic::setDescription(const std::string& text)
{
    trial().PlanInfo = cut(text, 255);
    TexteGeaendert = true;
}

// --- schools ---

void TSchuldatenLogic::selectSchool(std::size_t school)
{
    // A number outside the existing schools is ignored and the previous selection stays.
    if (school >= 1 && school <= trial().SchulenZahl)
        m_school = school;
}

bool TSchuldatenLogic::canAddSchool() const
{
    if (trial().SchulenZahl >= kMaxSchulen) {
        ShowPlainMessage("Es k\xF6nnen maximal " + std::to_string(kMaxSchulen) + " angelegt werden!");
        return false;
    }
    return true;
}

// The limit is tested again here without a message; canAddSchool is the check that tells the user.
bool TSchuldatenLogic::addSchool(const std::string& answer)
{
    tdaten2& t = trial();
    if (t.SchulenZahl >= kMaxSchulen)
        return false;
    // The symbol is one character, so the first one decides whether it is taken.
    const std::string symbol = cut(UpperCaseGerman(answer), 1);
    // The answer is not trimmed, so one that begins with a blank is turned down, whereas
    // setSchoolSymbol trims first.
    if (symbol.empty() || symbol == " " || symbolTaken(t, symbol, 0)) {
        ShowPlainMessage("Das Symbol " + answer + " ist bereits vergeben oder ung\xFCltig.\r\r"
                         "Die neue Schule kann nicht angelegt werden");
        return false;
    }
    const std::size_t n = ++t.SchulenZahl;
    ClearSchoolEntry(t, n);
    // The symbol is stored after ClearSchoolEntry so that resetting the entry cannot remove it
    // again.
    t.Schulen[n].Zeichen = symbol;
    m_school = n;
    SchulenGeaendert = true;
    return true;
}

bool TSchuldatenLogic::setSchoolSymbol(std::size_t school, const std::string& text)
{
    tdaten2& t = trial();
    if (school < 1 || school > t.SchulenZahl)
        return false;
    const std::string symbol = cut(UpperCaseGerman(TrimBlanks(text)), 1);
    if (symbol.empty()) {
        ShowPlainMessage("Ung\xFCltige Eingabe!");
        return false;
    }
    // The school itself is skipped, so entering its present symbol again is accepted.
    if (symbolTaken(t, symbol, school)) {
        ShowPlainMessage("Das Symbol " + symbol + " wird schon f\xFCr eine andere Schule verwendet!");
        return false;
    }
    t.Schulen[school].Zeichen = symbol;
    SchulenGeaendert = true;
    return true;
}

void TSchuldatenLogic::setSchoolText(std::size_t school, int column, const std::string& text)
{
    tdaten2& t = trial();
    if (school < 1 || school > t.SchulenZahl)
        return;
    TSchule& s = t.Schulen[school];
    switch (column) {
    case 1: s.Kuerzel = cut(text, 7); break;
    case 2: s.Name = cut(text, 40); break;
    case 3: s.Nummer = cut(text, 6); break;
    // An unknown column leaves before the flag below is set, so it does not cause a whole copy in
    // apply.
    default: return;
    }
    SchulenGeaendert = true;
}

bool TSchuldatenLogic::deleteCurrentSchool()
{
    tdaten2& t = trial();
    const std::size_t s = m_school;
    if (s < 1 || s > t.SchulenZahl)
        return false;
    if (!ConfirmYesNo("Die Schule " + t.Schulen[s].Name + " wirklich l\xF6schen?"))
        return false;
    // The membership bits follow the school numbers, so they must move down together with the
    // school entries; otherwise members of later schools would end up in the wrong school.
    for (TKLRArt kind : {EntityKind::Classes, EntityKind::Teachers, EntityKind::Rooms})
        for (std::size_t n = 1; n <= CountEntitiesOfKind(t, kind); ++n)
            if (std::uint8_t* bits = schoolBits(t, kind, n))
                dropSchoolBit(*bits, s);
    for (std::size_t k = s; k < t.SchulenZahl; ++k)
        t.Schulen[k] = t.Schulen[k + 1];
    // The last entry is now a duplicate of the one before it, or the deleted school itself. It is
    // cleared while SchulenZahl still points to it, hence before the decrement.
    ClearSchoolEntry(t, t.SchulenZahl);
    --t.SchulenZahl;
    SchulenGeaendert = true;
    m_school = t.SchulenZahl > 0 ? 1 : 0;
    return true;
}

// Member n of the set stands for entity n, counted from 1. Without a selected school the set is
// empty.
TAuswahlMenge TSchuldatenLogic::schoolMembers(TKLRArt kind) const
{
    TAuswahlMenge set;
    if (m_school == 0)
        return set;
    for (std::size_t n = 1; n <= CountEntitiesOfKind(trial(), kind); ++n)
        if (IsEntityInSchool(trial(), kind, n, m_school))
            IncludeSetMember(n, set);
    return set;
}

std::string TSchuldatenLogic::schoolMemberText(TKLRArt kind) const
{
    return m_school == 0 ? std::string() : DescribeSelectionSet(trial(), kind, schoolMembers(kind));
}

void TSchuldatenLogic::setSchoolMembers(TKLRArt kind, const TAuswahlMenge& members)
{
    if (m_school == 0)
        return;
    // The set is taken as the complete membership: entities missing from it lose the selected
    // school, and their other schools are not addressed.
    for (std::size_t n = 1; n <= CountEntitiesOfKind(trial(), kind); ++n)
        SetEntitySchool(trial(), kind, n, IsSetMember(n, members), m_school);
    SchulenGeaendert = true;
}

// --- time grids ---

void TSchuldatenLogic::selectGrid(int grid)
{
    // Grids are numbered from 0 up to and including ZeitrasterMax; grid 0 is the main grid.
    if (grid < 0 || grid > trial().ZeitrasterMax)
        return;
    m_grid = grid;
    // The shown day may have been deleted in the week layout since the last visit, so an invalid
    // day falls back to the first.
    if (m_shownDay == 0 || m_shownDay > trial().TageZahl)
        m_shownDay = 1;
}

void TSchuldatenLogic::showDay(std::size_t day)
{
    if (day >= 1 && day <= trial().TageZahl)
        m_shownDay = day;
}

// Item 0 stands for all days and items from 1 for single days; editedDays and editTimeGridCell
// rely on this.
void TSchuldatenLogic::setDayTicked(std::size_t item, bool ticked)
{
    if (item <= kMaxTage)
        m_ticked[item] = ticked;
}

bool TSchuldatenLogic::dayTicked(std::size_t item) const { return item <= kMaxTage && m_ticked[item]; }

std::vector<std::size_t> TSchuldatenLogic::editedDays() const
{
    std::vector<std::size_t> days;
    // The shown day is included even when it is not ticked. With day 2 shown and day 4 ticked the
    // result is 2 and 4; with item 0 ticked it is each existing day.
    for (std::size_t d = 1; d <= std::min<std::size_t>(trial().TageZahl, kMaxTage); ++d)
        if (d == m_shownDay || m_ticked[0] || m_ticked[d])
            days.push_back(d);
    return days;
}

int TSchuldatenLogic::timeGridRows() const { return static_cast<int>(trial().StundenProTag) * 2 + 1; }

TimeGridRow TSchuldatenLogic::timeGridRow(int row) const
{
    const tdaten2& t = trial();
    TimeGridRow r;
    if (row <= 0 || row >= timeGridRows())
        return r;
    // Row 0 is the heading, even rows are periods and odd rows the pauses before them. Row 6 is
    // period 3, row 7 the pause after it, and row 1 gives 0, the pause before period 1. There is
    // no row for a pause after the last period.
    const int period = row / 2;
    const TZeitraster* grid = t.timeGrid(m_grid);
    if (row % 2 == 1) {
        r.pauseRow = true;
        r.pause = grid && pauseBit(grid->Pausen[m_shownDay], period);
        r.from = r.pause ? "P" : "";
        return r;
    }
    const auto p = static_cast<std::size_t>(period);
    r.number = std::to_string(period);
    r.name = t.Stunden[p].Kuerzel;
    const PeriodKindLook look = PeriodKindAppearance(t.Stundenart[m_shownDay][p]);
    r.kind = look.color == 0 ? "///" : look.text;
    r.kindColor = look.color;
    // A period without a slot on the shown day keeps empty times, and editTimeGridCell refuses to
    // edit it.
    if (const std::size_t slot = t.slotAt(m_shownDay, p); slot != 0 && grid) {
        r.from = FormatClockTime(grid->Slots[slot].Beginn);
        r.to = FormatClockTime(grid->Slots[slot].Ende);
    }
    return r;
}

void TSchuldatenLogic::setGridPause(std::size_t day, bool on, int period)
{
    tdaten2& t = trial();
    TZeitraster* grid = t.timeGrid(m_grid);
    if (!grid || day < 1 || day > kMaxTage || period < 0 || period > static_cast<int>(kMaxStunden))
        return;
    const std::uint32_t bit = 1u << period;
    const std::uint32_t before = grid->Pausen[day];
    grid->Pausen[day] = on ? before | bit : before & ~bit;
    // The week layout reads its pauses from the days, so those of grid 0 are kept equal to them
    // here. The other grids have pauses of their own.
    if (m_grid == 0)
        t.Tage[day].Pausen = grid->Pausen[day];
    if (grid->Pausen[day] != before)
        PausenGeaendert = true;
}

// Column 3 holds the start and column 4 the end. A pause row accepts input only in column 3, where
// timeGridRow shows its P. The result is true if at least one day took the value.
bool TSchuldatenLogic::editTimeGridCell(int row, int column, const std::string& text)
{
    tdaten2& t = trial();
    TZeitraster* grid = t.timeGrid(m_grid);
    if (!grid || row <= 0 || row >= timeGridRows() || (column != 3 && column != 4))
        return false;
    const int period = row / 2;
    if (row % 2 == 1) {
        if (column != 3)
            return false;
        // Any other text, including an empty one, removes the pause on the edited days.
        const bool on = UpperCaseGerman(TrimBlanks(text)) == "P";
        for (std::size_t d : editedDays())
            setGridPause(d, on, period);
        return true;
    }
    const auto p = static_cast<std::size_t>(period);
    if (t.slotAt(m_shownDay, p) == 0)
        return false;
    if (!IsValidClockTime(TrimBlanks(text))) {
        ShowPlainMessage("Kein Zeitformat Stunde:Minuten");
        return false;
    }
    int value = static_cast<int>(ParseClockTime(TrimBlanks(text)));
    const bool allDays = m_ticked[0];
    bool taken = false;
    for (std::size_t d : editedDays()) {
        const std::size_t slot = t.slotAt(d, p);
        // An edited day may lack this period even though the shown day has it; such a day is
        // passed over.
        if (slot == 0)
            continue;
        TZeitrasterSlot& entry = grid->Slots[slot];
        if (column == 3) {
            if (p > 1)
                if (const std::size_t before = t.slotAt(d, p - 1); before != 0)
                    value = std::max(value, static_cast<int>(grid->Slots[before].Ende));
            entry.Beginn = static_cast<std::uint16_t>(value);
            // The end moves only as far as needed, by one minute instead of the 45 in
            // setPeriodStart: start 570 (9:30) with an old end of 555 gives 571.
            if (entry.Ende <= entry.Beginn)
                entry.Ende = static_cast<std::uint16_t>(entry.Beginn + 1);
            // The period's own times describe all days together, so they follow only when grid 0
            // is edited with item 0 ticked.
            if (m_grid == 0 && allDays) {
                t.Stunden[p].Beginn = entry.Beginn;
                t.Stunden[p].Ende = entry.Ende;
            }
            taken = true;
        } else if (value > entry.Beginn) {
            // An end that is not after the day's start never gets here: the day keeps its old end
            // and does not count as taken.
            entry.Ende = static_cast<std::uint16_t>(value);
            if (m_grid == 0 && allDays)
                t.Stunden[p].Ende = entry.Ende;
            taken = true;
        }
    }
    if (taken)
        RasterGeaendert = true;
    return taken;
}

void TSchuldatenLogic::toggleTimeGridPause(int row)
{
    const TZeitraster* grid = trial().timeGrid(m_grid);
    if (!grid || row <= 0 || row >= timeGridRows() || row % 2 == 0)
        return;
    const int period = row / 2;
    // Each day is flipped from its own state, so with mixed days those with the pause lose it and
    // the others gain it.
    for (std::size_t d : editedDays())
        setGridPause(d, !pauseBit(grid->Pausen[d], period), period);
}

void TSchuldatenLogic::addTimeGrid()
{
    tdaten2& t = trial();
    const int next = t.ZeitrasterMax + 1;
    if (next > static_cast<int>(kMaxZeitraster) || !CreateTimeGrid(t, next)) {
        ShowPlainMessage("Die Maximalzahl an Zeitrastern ist erreicht");
        return;
    }
    // The overlaps between grids were worked out without the new grid and have to be computed
    // again.
    ComputeTimeGridOverlaps(t);
    RasterGeaendert = true;
}

void TSchuldatenLogic::deleteCurrentTimeGrid()
{
    // Answering No to the question leaves every grid as it was.
    if (!DeleteTimeGrid(trial(), m_grid))
        return;
    RasterGeaendert = true;
    // The old number may now be out of range or belong to another grid, so the selection returns
    // to the main grid.
    m_grid = 0;
}

void TSchuldatenLogic::checkTimeGrids()
{
    tdaten2& t = trial();
    for (int g = 0; g <= t.ZeitrasterMax; ++g) {
        std::vector<std::string> lines;
        // The first call only collects the error lines; the times are corrected by a second call,
        // and only after the user has agreed for this grid.
        CheckTimeGridTimes(t, g, false, &lines);
        if (lines.empty())
            continue;
        std::string question = "Zeitraster " + std::to_string(g) + " weist Fehler auf:\r";
        for (const std::string& line : lines)
            question += line + "\r";
        question += "Sollen sie korrigiert werden?";
        if (ConfirmYesNo(question)) {
            CheckTimeGridTimes(t, g, true, nullptr);
            RasterGeaendert = true;
        }
    }
}

TimeGridChart TSchuldatenLogic::chart() const
{
    const tdaten2& t = trial();
    TimeGridChart chart;
    const std::size_t day = m_shownDay;
    // The starting values are reversed so that the first bar replaces both. If no bar is found,
    // last stays below first and both are set to 0 further down.
    int first = 24 * 60, last = 0;
    bool pauseBeforeFirst = false;
    for (int g = 0; g <= t.ZeitrasterMax; ++g) {
        TimeGridChartColumn column;
        const TZeitraster* grid = t.timeGrid(g);
        if (grid && day >= 1 && day <= kMaxTage) {
            // -1 means that no period has been drawn yet in this column.
            int previousEnd = -1;
            for (std::size_t p = 1; p <= t.StundenProTag; ++p) {
                const std::size_t slot = t.slotAt(day, p);
                if (slot == 0)
                    continue;
                const TZeitrasterSlot& s = grid->Slots[slot];
                column.bars.push_back({static_cast<int>(p), s.Beginn, s.Ende});
                // The pause before period p is stored as the pause after period p - 1. If period 1
                // ends at 525, period 2 begins at 545 and bit 1 is set, the pause is drawn from
                // 525 to 545.
                if (pauseBit(grid->Pausen[day], static_cast<int>(p) - 1)) {
                    // A pause before the first period has no end of an earlier one to begin at, so
                    // it is drawn 15 minutes long: a start of 480 gives 465 to 480.
                    const int from = previousEnd >= 0 ? previousEnd : s.Beginn - 15;
                    column.pauses.push_back({from, s.Beginn});
                    pauseBeforeFirst = pauseBeforeFirst || previousEnd < 0;
                }
                previousEnd = s.Ende;
                first = std::min<int>(first, s.Beginn);
                last = std::max<int>(last, s.Ende);
            }
        }
        // A column is added even for a missing grid, so that the position in the chart remains the
        // grid number.
        chart.columns.push_back(std::move(column));
    }
    if (last < first)
        first = last = 0;
    // Makes room for the 15 minutes of a pause drawn before the first period.
    chart.scaleStart = pauseBeforeFirst ? first - 15 : first;
    chart.scaleEnd = last;
    return chart;
}

// --- taking the changes over ---

bool TSchuldatenLogic::apply(bool timeGridPageShowing)
{
    if (!m_trial || m_failed)
        return false;
    // This may correct times and set RasterGeaendert, so it must run before the flags are
    // evaluated.
    if (timeGridPageShowing)
        checkTimeGrids();
    tdaten2& t = trial();
    // These steps work on the trial copy, so they have to precede any copying for their results to
    // reach the plan.
    FixDayAndPeriodNames(t);
    NormalizeHourTimes(t);
    ComputeTimeGridOverlaps(t);
    // Changes of structure, schools or grids affect many records, so the whole copy is taken. It
    // includes pauses and texts, which is why the method can return straight after it.
    if (StrukturGeaendert || SchulenGeaendert || RasterGeaendert) {
        if (!CopyPlanData(t, m_plan)) {
            ShowPlainMessage("Zu wenig Arbeitsspeicher!");
            return false;
        }
        return true;
    }
    if (PausenGeaendert) {
        for (std::size_t d = 1; d <= kMaxTage; ++d)
            m_plan.Tage[d].Pausen = t.Tage[d].Pausen;
        // Pauses are stored both in the days and in each grid, so both are copied. A grid missing
        // on either side is passed over.
        for (int g = 0; g <= t.ZeitrasterMax; ++g)
            if (const TZeitraster* from = t.timeGrid(g))
                if (TZeitraster* to = m_plan.timeGrid(g))
                    for (std::size_t d = 1; d <= std::min<std::size_t>(t.TageZahl, kMaxTage); ++d)
                        to->Pausen[d] = from->Pausen[d];
    }
    if (TexteGeaendert) {
        for (std::size_t d = 1; d <= kMaxTage; ++d)
            m_plan.Tage[d] = t.Tage[d];
        for (std::size_t p = 1; p <= kMaxStunden; ++p)
            m_plan.Stunden[p] = t.Stunden[p];
        m_plan.PlanTitel1 = t.PlanTitel1;
        m_plan.PlanTitel2 = t.PlanTitel2;
        m_plan.PlanInfo = t.PlanInfo;
        m_plan.PlanText = t.PlanText;
    }
    // If no flag is set, nothing has been copied and the result is still true.
    return true;
}

} // namespace korva
