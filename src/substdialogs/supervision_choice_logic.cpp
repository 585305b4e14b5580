/*
 * Offers the supervision duties that one entry of a day record can stand for and writes the picked
 * duty into that entry. The constructor gathers the duty numbers once; the other methods address
 * them by rows counted from 1, while the entry itself is read from the day record at the time of
 * each call. A choice changes the day record in place and is then handed to the journal, if there
 * is one, with the entry's former state.
 */
#include "substdialogs/supervision_choice_logic.h"

#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/subst_context.h"

namespace korva {

namespace {

// Indexed by weekday number, 1 for Montag to 6 for Samstag; the empty name at 0 keeps number and
// index equal.
constexpr const char* kWeekdays[] = {"", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};

} // namespace

SupervisionChoice::SupervisionChoice(SubstContext& ctx, TTagesplan& day, std::size_t entry)
    : m_ctx(ctx)
    , m_day(day)
    , m_entry(day.Plan && entry >= 1 && entry <= day.EintragZahl ? entry : 0)
{
    // Entry 0 stands for "no usable entry", which includes a day without a timetable. The list
    // then stays empty, so the row methods return before they reach the plan.
    if (!m_entry)
        return;
    const tdaten2& plan = *day.Plan;
    const bool permanent = IsPermanentPlan(ctx, day);
    // A permanent plan is not tied to one weekday, so there each duty passes; otherwise the duty's
    // slot must exist and fall on the record's weekday.
    auto onDay = [&](std::size_t duty) {
        const std::size_t slot = plan.Aufsichten[duty].Slot;
        return permanent || (slot <= plan.SlotZahl && plan.SlotTag[slot] == day.Wochentag);
    };
    const TVertretungseintrag& e = day.Eintraege[m_entry];
    if (const TLehrer* absent = e.Lehrer ? plan.teacher(e.Lehrer) : nullptr) {
        // The teacher's duty places run from 1 to 10; unused (0) or out-of-range numbers are
        // passed over.
        for (std::size_t k = 1; k <= 10; ++k) {
            const std::size_t duty = absent->Aufsichten[k];
            if (duty >= 1 && duty <= plan.AufsichtenZahl && onDay(duty))
                m_duties.push_back(duty);
        }
    } else {
        for (std::size_t duty = 1; duty <= plan.AufsichtenZahl; ++duty)
            if (onDay(duty))
                m_duties.push_back(duty);
    }
}

std::pair<std::string, std::string> SupervisionChoice::rowTexts(std::size_t row) const
{
    if (row < 1 || row > m_duties.size())
        return {};
    const tdaten2& plan = *m_day.Plan;
    const std::size_t duty = m_duties[row - 1];
    std::string time = FormatSupervisionTime(plan, duty);
    if (IsPermanentPlan(m_ctx, m_day)) {
        const std::size_t slot = plan.Aufsichten[duty].Slot;
        const std::size_t weekday = slot <= plan.SlotZahl ? plan.SlotTag[slot] : 0;
        std::string name = weekday >= 1 && weekday <= 6 ? kWeekdays[weekday] : "";
        // Names are cut to eight characters: "Donnerstag" becomes "Donnerst", "Mittwoch" just
        // fits.
        if (name.size() > 8)
            name.resize(8);
        time = name + " " + time;
    }
    return {time, GetSupervisionPlaceName(plan, duty)};
}

std::size_t SupervisionChoice::preselectedRow() const
{
    if (!m_entry || !m_day.Eintraege[m_entry].has(EntryFlag::Supervision))
        return 0;
    // Klasse holds a duty number only in a supervision entry, hence the flag test before it is
    // compared.
    const std::size_t named = m_day.Eintraege[m_entry].Klasse;
    for (std::size_t i = 0; i < m_duties.size(); ++i)
        if (m_duties[i] == named)
            return i + 1;
    return 0;
}

bool SupervisionChoice::choose(std::size_t row)
{
    // The entry count is tested again because the day may have lost entries since the constructor
    // ran.
    if (!m_entry || row < 1 || row > m_duties.size() || m_entry > m_day.EintragZahl)
        return false;
    const std::size_t duty = m_duties[row - 1];
    TVertretungseintrag& e = m_day.Eintraege[m_entry];
    if (e.has(EntryFlag::Supervision) && e.Klasse == duty)
        return false;
    // The journal needs the entry as it was, so the copy is taken before the first change.
    const TVertretungseintrag previous = e;
    // Clears bits 0 to 5 and 7 to 9 as well as the permanent-plan mark; the new flags must be set
    // after this, not before.
    e.Flags &= ~(0x3Fu | 0x380u | EntryFlag::SubstituteFromPermanent);
    e.Flags |= EntryFlag::Supervision | EntryFlag::Nachtrag;
    e.Vertreter = 0;
    e.Raum = 0;
    e.Vertretungsraum = 0;
    e.Slot = m_day.Plan->Aufsichten[duty].Slot;
    e.Klasse = static_cast<std::uint16_t>(duty);
    e.Kommentar = "";
    e.VerlegtVon = 0;
    e.VerlegtNach = 0;
    if (m_ctx.Journal) {
        m_ctx.Journal->JournalChangedEntry(m_day, previous, m_entry, false);
        m_ctx.Journal->CloseUndoGroup();
    }
    return true;
}

} // namespace korva
