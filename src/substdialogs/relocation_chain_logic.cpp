/*
 * Searches chains of lesson moves for one entry of a day, turns them into list lines and carries a
 * picked one out. Both classes work alike: search refills m_chains, chainLines and stepLines
 * format it, and execute takes a 1-based number into that same result, so a new search makes
 * earlier numbers meaningless. LessonSwap also keeps a working entry inside the day itself; class
 * and slot must pass validate before it searches, and close must follow so that an unused appended
 * entry does not stay behind. The free functions convert between chain steps, list rows and plan
 * arrows, and load and store the parameters.
 */
#include "substdialogs/relocation_chain_logic.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/ini_file.h"
#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"
#include "substdata/undo_journal.h"
#include "substdata/substitute_candidates.h"

#include <algorithm>
#include <set>

namespace korva {

namespace F = EntryFlag;

namespace {

int clampRead(const tnewinifile& ini, const char* section, const char* key, int def, int low, int high)
{
    // An out-of-range value is pulled to the nearest limit instead of being replaced by the
    // default: with limits 0 and 20, a stored 50 reads as 20 and -3 as 0.
    return std::clamp(static_cast<int>(ini.ReadInteger(section, key, def)), low, high);
}

ChainWindow windowOf(const ChainParameters& p, bool onlyEarlier, bool withinWeek)
{
    ChainWindow w;
    // A negative count must be caught before the cast, since -1 would turn into a huge std::size_t
    // and open the window almost without limit.
    w.daysBack = static_cast<std::size_t>(std::max(0, p.daysBefore));
    w.daysForward = static_cast<std::size_t>(std::max(0, p.daysAfter));
    w.onlyForward = onlyEarlier;
    w.withinWeek = withinWeek;
    return w;
}

// Line index 0 belongs to chain 1. With no chains the list holds just the text in none, which
// execute cannot mistake for a chain because chain 1 is then greater than Zahl.
std::vector<std::string> linesOf(const TTagesplan& day, std::size_t entry, const TKettenliste& chains,
                                 const char* none)
{
    std::vector<std::string> lines;
    for (std::size_t c = 1; c <= chains.Zahl; ++c)
        lines.push_back(FormatChainText(day, entry, chains, c));
    if (lines.empty())
        lines.emplace_back(none);
    return lines;
}

std::vector<std::string> stepsOf(const SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                 const TKettenliste& chains, std::size_t chain)
{
    std::vector<std::string> lines;
    if (chain < 1 || chain > chains.Zahl)
        return lines;
    for (std::size_t s = chains.Ketten[chain].Schritte; s >= 1; --s)
        lines.push_back(FormatChainStepText(ctx, day, entry, chains, chain, s));
    return lines;
}

bool validChainIndex(const TTagesplan& day, std::size_t i) { return i >= 1 && i <= day.EintragZahl; }

} // namespace

std::vector<ChainArrow> ChainClassArrows(const TKette& chain, std::size_t entrySlot)
{
    std::vector<ChainArrow> arrows;
    // Schritt is indexed from 1, so its size must exceed the step number; the second test keeps
    // the loop inside the array. Arrow s - 1 of the result belongs to step s.
    for (std::size_t s = 1; s <= chain.Schritte && s < chain.Schritt.size(); ++s)
        arrows.push_back(ChainStepArrow(chain, s, entrySlot));
    return arrows;
}

ChainArrow ChainStepArrow(const TKette& chain, std::size_t step, std::size_t entrySlot)
{
    if (step < 1 || step > chain.Schritte || step >= chain.Schritt.size())
        return {};
    // The plans show week slots, whatever day a step's lesson comes from.
    const std::size_t from = RelocationReference::slotOf(chain.Schritt[step].Slot);
    // A step fills the gap left by the step before it. With the entry in slot 12 and steps from
    // slots 15 and 20, step 1 gives 15 to 12 and step 2 gives 20 to 15.
    const std::size_t to = step == 1 ? entrySlot : RelocationReference::slotOf(chain.Schritt[step - 1].Slot);
    return {from, to};
}

std::size_t ChainStepOfLine(const TKette& chain, int row)
{
    // With three steps, row 0 gives step 3 and row 2 gives step 1. Any other row gives 0, for
    // which ChainStepArrow returns an empty arrow.
    if (row < 0 || row >= chain.Schritte)
        return 0;
    return chain.Schritte - static_cast<std::size_t>(row);
}

ChainParameters ReadChainParameters(const tnewinifile& ini, const char* section, int screenWidth, int screenHeight)
{
    ChainParameters p;
    // Compared as a std::string because comparing the two pointers would test addresses, not text.
    const bool swap = std::string(section) == kSwapSection;
    p.daysBefore = clampRead(ini, section, "Vortage", 0, 0, 20);
    p.daysAfter = clampRead(ini, section, "Nachtage", swap ? 0 : 3, 0, 20);
    // A length of 0 can be stored and read back; the searches raise it to their own minimum, 1 for
    // relocations and 2 for swaps.
    p.maxLength = clampRead(ini, section, "Kettenlaenge", 3, 0, 5);
    p.onlyEarlier = swap ? true : ini.ReadBool(section, "NurVorverl", true);
    p.withinWeek = ini.ReadBool(section, "NurinWoche", true);
    p.split1 = clampRead(ini, section, "Split1", 140, 10, 1000);
    p.split2 = clampRead(ini, section, "Split2", 280, 10, 1000);
    p.split3 = clampRead(ini, section, "Split3", 320, 10, 1000);
    // The upper limit is kept at 10 or more because std::clamp is undefined when the high bound
    // lies below the low one.
    p.width = clampRead(ini, section, "Breite", 600, 10, std::max(10, screenWidth));
    p.height = clampRead(ini, section, "H\xF6he", 460, 10, std::max(10, screenHeight));
    return p;
}

void WriteChainParameters(tnewinifile& ini, const char* section, const ChainParameters& p)
{
    ini.WriteInteger(section, "Vortage", p.daysBefore);
    ini.WriteInteger(section, "Nachtage", p.daysAfter);
    ini.WriteInteger(section, "Kettenlaenge", p.maxLength);
    // ReadChainParameters ignores this key for swaps and always sets onlyEarlier there, so it is
    // not written either.
    if (std::string(section) != kSwapSection)
        ini.WriteBool(section, "NurVorverl", p.onlyEarlier);
    ini.WriteBool(section, "NurinWoche", p.withinWeek);
    ini.WriteInteger(section, "Split1", p.split1);
    ini.WriteInteger(section, "Split2", p.split2);
    ini.WriteInteger(section, "Split3", p.split3);
    ini.WriteInteger(section, "Breite", p.width);
    ini.WriteInteger(section, "H\xF6he", p.height);
}

// --- relocation chains ---

RelocationChainSearch::RelocationChainSearch(SubstContext& ctx, TTagesplan& day, std::size_t entry)
    : m_ctx(ctx)
    , m_day(day)
    , m_entry(entry)
{
    // Leaving early keeps m_valid false, which makes caption empty, search find nothing and
    // execute refuse.
    if (!day.Plan || !validChainIndex(day, entry))
        return;
    const TVertretungseintrag& e = day.Eintraege[entry];
    m_valid = !(e.Flags & (F::Absence | F::WholeSchool | F::Supervision)) && e.Lehrer != 0 && e.Klasse != 0 &&
              e.Slot != 0;
}

std::string RelocationChainSearch::caption() const
{
    if (!m_valid)
        return {};
    const TVertretungseintrag& e = m_day.Eintraege[m_entry];
    const tdaten2& plan = *m_day.Plan;
    std::string text = FormatSlotLabel(plan, e.Slot) + " : Verlegungsketten f\xFCr " +
                       GetEntityShortName(plan, EntityKind::Teachers, e.Lehrer, true) + " ";
    // Without a lesson of the teacher in this slot the class part is left out of the caption.
    const int unit = GetTeacherUnitAt(plan, e.Lehrer, e.Slot);
    if (unit > 0)
        text += "in " + FormatUnitClasses(plan, unit) + " ";
    return text;
}

bool RelocationChainSearch::search(const ChainParameters& parameters, const ChainSearchPoll& poll)
{
    // Cleared before the validity check so that no chains of an earlier search survive. An invalid
    // entry returns true, because false is kept for a search stopped by the poll.
    m_chains = TKettenliste{};
    if (!m_valid)
        return true;
    const std::size_t length = static_cast<std::size_t>(std::clamp(parameters.maxLength, 1, 5));
    return SearchRelocationChains(m_ctx, m_day, m_entry,
                                  windowOf(parameters, parameters.onlyEarlier, parameters.withinWeek), length,
                                  m_chains, poll);
}

std::vector<std::string> RelocationChainSearch::chainLines() const
{
    return linesOf(m_day, m_entry, m_chains, kNoChainLine);
}

std::vector<std::string> RelocationChainSearch::stepLines(std::size_t chain) const
{
    return stepsOf(m_ctx, m_day, m_entry, m_chains, chain);
}

bool RelocationChainSearch::execute(std::size_t chain)
{
    if (!m_valid || chain < 1 || chain > m_chains.Zahl)
        return false;
    m_warnings = {};
    return ExecuteRelocationChain(m_ctx, m_day, m_entry, m_chains, chain, m_warnings);
}

// --- lesson swaps ---

LessonSwap::LessonSwap(SubstContext& ctx, TTagesplan& day, std::size_t entry)
    : m_ctx(ctx)
    , m_day(day)
{
    // Without a plan m_working stays 0, so valid() is false; search, execute and deleteSwap test
    // that first.
    if (!day.Plan)
        return;
    if (validChainIndex(day, entry)) {
        const TVertretungseintrag& e = day.Eintraege[entry];
        if (!(e.Flags & F::Supervision))
            m_class = e.Klasse;
        // An existing swap is edited in place: nothing is appended, m_newSwap stays false and
        // close will not delete the entry.
        if (e.Flags & F::Swap) {
            m_slot = e.Slot;
            m_working = entry;
            return;
        }
    }
    // Anything but an existing swap starts a new one on an appended entry.
    m_newSwap = true;
    // The appended entry is the last one, so the new count is its index. If appending fails,
    // m_working stays 0.
    if (AppendDayEntry(ctx, day))
        m_working = day.EintragZahl;
}

bool LessonSwap::permanent() const { return IsPermanentPlan(m_ctx, m_day); }

bool LessonSwap::setClass(const std::string& shortName)
{
    const std::uint16_t k = FindEntityByShortName(*m_day.Plan, EntityKind::Classes, shortName);
    if (!k)
        return false;
    m_class = k;
    return true;
}

TKLRArt LessonSwap::periodKind() const
{
    const tdaten2& plan = *m_day.Plan;
    // A dated day counts in periods as soon as one slot of the week grid lies on its weekday;
    // otherwise the full slot numbering applies.
    if (!permanent())
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            if (plan.SlotTag[s] == m_day.Wochentag)
                return EntityKind::Periods;
    return EntityKind::Slots;
}

bool LessonSwap::setPeriodNumber(std::size_t number)
{
    const tdaten2& plan = *m_day.Plan;
    if (number == 0)
        return false;
    if (periodKind() == EntityKind::Slots) {
        if (number > plan.SlotZahl)
            return false;
        m_slot = number;
        return true;
    }
    // Finds the week slot by weekday and period together. If the day's slots 9 to 16 hold periods
    // 1 to 8, number 3 gives slot 11. Without a match the old slot is kept.
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (plan.SlotTag[s] == m_day.Wochentag && plan.SlotStunde[s] == number) {
            m_slot = s;
            return true;
        }
    return false;
}

std::size_t LessonSwap::periodNumber() const
{
    if (!m_slot)
        return 0;
    // Inverse of setPeriodNumber: in the same example slot 11 gives 3 again.
    return periodKind() == EntityKind::Slots ? m_slot : m_day.Plan->SlotStunde[m_slot];
}

bool LessonSwap::setPeriod(const std::string& name)
{
    const TKLRArt kind = periodKind();
    const std::uint16_t number = FindEntityByShortName(*m_day.Plan, kind, name);
    // The name was looked up under the same kind that setPeriodNumber uses to read the number, so
    // the two cannot count differently.
    return number != 0 && setPeriodNumber(number);
}

std::string LessonSwap::classText() const
{
    return m_class ? GetEntityShortName(*m_day.Plan, EntityKind::Classes, m_class) : std::string{};
}

std::string LessonSwap::periodText() const
{
    if (!m_slot)
        return {};
    const tdaten2& plan = *m_day.Plan;
    if (permanent())
        return FormatSlotLabel(plan, m_slot);
    return std::string(plan.Stunden[plan.SlotStunde[m_slot]].Kuerzel);
}

std::size_t LessonSwap::classLesson() const
{
    if (!m_class || !m_slot)
        return 0;
    const int unit = FindClassLessonInSlot(m_ctx, m_day, m_class, m_slot);
    // Zero and negative results both become 0, so callers need a single test for "no lesson".
    return unit > 0 ? static_cast<std::size_t>(unit) : 0;
}

int LessonSwap::validate() const
{
    if (!m_slot)
        return 1;
    if (!m_class)
        return 2;
    const std::size_t unit = classLesson();
    if (!unit)
        return 3;
    const tdaten2& plan = *m_day.Plan;
    std::set<std::uint16_t> teachers;
    // Walks the units coupled with the lesson and collects the distinct teachers of this class.
    // Two units with teachers 5 and 9 give code 4; two units both with teacher 5 pass.
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const TEinheit& each = *plan.unit(u);
        if (each.Klasse == m_class && each.Lehrer)
            teachers.insert(each.Lehrer);
    });
    if (teachers.size() > 1)
        return 4;
    const std::uint16_t teacher = plan.unit(unit)->Lehrer;
    for (std::size_t i = 1; i <= m_day.EintragZahl; ++i) {
        // The working entry must not collide with itself: an existing swap, or a new one already
        // filled by search, carries this very slot and teacher.
        if (i == m_working)
            continue;
        const TVertretungseintrag& e = m_day.Eintraege[i];
        if (!(e.Flags & (F::Absence | F::Supervision)) && e.Slot == m_slot && e.Lehrer == teacher)
            return 5;
    }
    return 0;
}

std::string LessonSwap::validationText(int code)
{
    switch (code) {
    case 0:
        return {};
    case 3:
        return "Klasse hat zu dieser Stunde keinen Unterricht";
    case 4:
        // The literal is split because f is a hex digit and would otherwise be read as part of the
        // escape.
        return "Klasse hat zu dieser Stunde mehrere Lehrkr\xE4" "fte";
    case 5:
        return "Vertretung bereits eingetragen";
    default:
        return "Eingaben noch unvollst\xE4ndig";
    }
}

std::string LessonSwap::caption() const
{
    if (!m_class)
        return "Tauschkette";
    std::string name = classText();
    if (name.size() > 22)
        name.resize(22);
    return "Stundentausch in " + name;
}

bool LessonSwap::search(const ChainParameters& parameters, const ChainSearchPoll& poll)
{
    m_chains = TKettenliste{};
    if (!valid() || validate() != 0)
        return true;
    const tdaten2& plan = *m_day.Plan;
    TVertretungseintrag& e = m_day.Eintraege[m_working];
    // A new swap copies the current input into the working entry on each search, so the entry
    // follows a changed class or period. An existing swap keeps its entry as it is. A negative
    // room result is stored as 0.
    if (m_newSwap) {
        const std::size_t unit = classLesson();
        e.Klasse = static_cast<std::uint16_t>(m_class);
        e.Slot = static_cast<std::uint16_t>(m_slot);
        e.Lehrer = plan.unit(unit)->Lehrer;
        const int room = GetTeacherRoom(plan, e.Lehrer, m_slot, 1);
        e.Raum = static_cast<std::uint16_t>(std::max(0, room));
    }
    const std::size_t length = static_cast<std::size_t>(std::clamp(parameters.maxLength, 2, 5));
    // Swaps always search with onlyEarlier set, and a permanent plan stays within the week
    // whatever the parameter says.
    return SearchSwapChains(m_ctx, m_day, m_working,
                            windowOf(parameters, true, permanent() || parameters.withinWeek), length, m_chains,
                            poll);
}

std::vector<std::string> LessonSwap::chainLines() const
{
    return linesOf(m_day, m_working, m_chains, kNoSwapChainLine);
}

std::vector<std::string> LessonSwap::stepLines(std::size_t chain) const
{
    return stepsOf(m_ctx, m_day, m_working, m_chains, chain);
}

bool LessonSwap::execute(std::size_t chain)
{
    if (!valid() || chain < 1 || chain > m_chains.Zahl)
        return false;
    m_warnings = {};
    const bool existing = !m_newSwap;
    if (existing)
        RemoveSubstituteTeacher(m_ctx, m_day, m_working, true);
    // Checked again because taking out the old swap may have changed the day's entries.
    if (validChainIndex(m_day, m_working)) {
        // The appended entry becomes part of the undo step, so that undoing the swap takes it
        // away again instead of leaving a bare lesson row behind.
        if (!existing && m_ctx.Journal)
            m_ctx.Journal->JournalAddedOrRemovedEntry(m_day, m_day.Eintraege[m_working], UndoKind::Inserted);
        if (!ExecuteSwapChain(m_ctx, m_day, m_working, m_chains, chain, m_warnings))
            return false;
    } else if (existing && m_ctx.Journal) {
        // No entry is left to carry the chain, so the undo group is closed here with the removal
        // as its content.
        m_ctx.Journal->CloseUndoGroup();
    }
    // From here the entry counts as recorded: close keeps it even when called with false. A failed
    // chain returns earlier and leaves the flag alone.
    m_newSwap = false;
    return true;
}

void LessonSwap::deleteSwap()
{
    if (!valid() || m_newSwap)
        return;
    RemoveSubstituteTeacher(m_ctx, m_day, m_working, true);
    // Enables the input again and lets close(false) delete the working entry if its index is still
    // in range.
    m_newSwap = true;
    if (m_ctx.Journal)
        m_ctx.Journal->CloseUndoGroup();
}

void LessonSwap::close(bool recorded)
{
    // A second call must do nothing, since m_working is tested against the range alone and could
    // by then name another entry.
    if (m_closed)
        return;
    m_closed = true;
    if (!recorded && m_newSwap && validChainIndex(m_day, m_working))
        DeleteDayEntry(m_ctx, m_day, m_working);
}

} // namespace korva
