/*
 * Splits lesson units on a private copy of the plan and hands the copy back on request. Units are
 * listed with their coupling rings, and rows give each subject a second subject and its hours. The
 * split checks all lines before it changes a unit, then works group by group and takes a failed
 * group back. It finds its groups as runs of lines with the same coupling number, so the lines of
 * a coupling must stay next to each other. The plan itself changes only when the copy is accepted.
 */
#include "distribution/unit_split_logic.h"

#include "basedata/couplings.h"
#include "basedata/renumbering.h"
#include "basedata/unit_settings.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include <algorithm>
#include <charconv>

namespace korva {

namespace {

constexpr std::uint16_t kSupervisionFlags = 0x100 | 0x200;

std::string name(const tdaten2& plan, TKLRArt kind, std::size_t n) { return GetEntityShortName(plan, kind, n); }

} // namespace

UnitSplitLogic::UnitSplitLogic(tdaten2& plan) : m_plan(plan), m_copy(MakeTrialCopy(plan)) {}

// Defined here because the `unique_ptr` needs the complete `tdaten2` to destroy the copy, and the
// header only declares that type.
UnitSplitLogic::~UnitSplitLogic() = default;

void UnitSplitLogic::listUnits(const TAuswahlMenge& chosen)
{
    if (!m_copy)
        return;
    const tdaten2& p = *m_copy;
    const auto listed = [&](std::size_t u) {
        return std::any_of(m_lines.begin(), m_lines.end(), [u](const SplitLine& l) { return l.unit == u; });
    };
    for (std::size_t u = 1; u <= p.EinheitenZahl; ++u) {
        // Completeness is asked of the chosen unit only; its ring partners come along either way,
        // since a coupling can only split whole.
        if (!IsSetMember(u, chosen) || listed(u) || !IsUnitComplete(p, u))
            continue;
        ForEachRingUnit(p, u, [&](std::size_t r) {
            if (listed(r))
                return;
            const TEinheit& e = *p.unit(r);
            SplitLine line;
            line.unit = r;
            line.klasse = e.Klasse;
            line.teacher = e.Lehrer;
            line.subject = e.Fach;
            line.coupling = CouplingOfUnit(p, r);
            line.text = FormatUnitShortText(p, static_cast<int>(r)) +
                        (line.coupling != 0 ? " (" + GetCouplingName(p, line.coupling) + ") " : std::string(" ")) +
                        std::to_string(e.Wochenstunden);
            m_lines.push_back(line);
        });
    }
    std::vector<std::uint16_t> subjects;
    for (const SplitLine& l : m_lines)
        subjects.push_back(l.subject);
    std::sort(subjects.begin(), subjects.end());
    subjects.erase(std::unique(subjects.begin(), subjects.end()), subjects.end());
    std::vector<SplitRow> rows;
    // Makes one row per distinct subject, in ascending subject number. A subject that already had
    // a row keeps what was entered there; a new one starts without a second subject and with 1
    // hour.
    for (std::uint16_t s : subjects) {
        const auto old = std::find_if(m_rows.begin(), m_rows.end(), [s](const SplitRow& r) { return r.subject == s; });
        rows.push_back(old != m_rows.end() ? *old : SplitRow{s, 0, 1});
    }
    m_rows = std::move(rows);
}

void UnitSplitLogic::setTicked(std::size_t line, bool ticked)
{
    if (line >= m_lines.size())
        return;
    // Coupling 0 means none. Without the test for it, ticking one uncoupled unit would tick every
    // uncoupled unit in the list.
    const std::uint16_t k = m_lines[line].coupling;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (i == line || (k != 0 && m_lines[i].coupling == k))
            m_lines[i].ticked = ticked;
}

void UnitSplitLogic::setRowSubject(std::size_t row, std::uint16_t subject)
{
    if (row < m_rows.size() && m_copy && m_copy->subject(subject))
        m_rows[row].secondSubject = subject;
}

std::string UnitSplitLogic::takeRowSubjectText(std::size_t row, const std::string& text)
{
    if (row >= m_rows.size() || !m_copy)
        return {};
    if (!text.empty())
        if (const std::uint16_t s = FindEntityByNamePrefix(*m_copy, EntityKind::Subjects, text))
            m_rows[row].secondSubject = s;
    return m_rows[row].secondSubject ? name(*m_copy, EntityKind::Subjects, m_rows[row].secondSubject) : std::string();
}

int UnitSplitLogic::takeRowHoursText(std::size_t row, const std::string& text)
{
    if (row >= m_rows.size())
        return 0;
    // The whole text must be a number: "3" gives 3, while "3h" or an empty text counts as 1. "12"
    // can be read but lies outside 0 to 10, so the row keeps its old hours.
    int value = 1;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        value = 1;
    if (value >= 0 && value <= 10)
        m_rows[row].hours = value;
    return m_rows[row].hours;
}

// Appends a copy of the line's unit with the second subject and its hours and returns the new
// number, or 0 when the plan is full or the append fails. The caller must have checked that the
// second subject exists, because its record is read without a test.
std::size_t UnitSplitLogic::createUnit(const SplitLine& line)
{
    tdaten2& p = *m_copy;
    // Copied by value before the append, so nothing the append does to the unit records can
    // disturb the source.
    const TEinheit source = *p.unit(line.unit);
    const std::uint16_t u = p.EinheitenZahl >= kMaxEinheiten ? 0 : AppendLessonUnit(p);
    if (u == 0)
        return 0;
    TEinheit& e = *p.unit(u);
    e = source;
    e.Fach = line.secondSubject;
    e.FachBezeichner = p.subject(line.secondSubject)->Planname;
    e.Wochenstunden = static_cast<std::uint8_t>(line.secondHours);
    e.ZeitvorgabeWert = 0;
    e.Betreut = {};
    e.Fachraumgruppe = p.subject(line.secondSubject)->Fachraumgruppe;
    e.KlassenDeputat = e.LehrerDeputat = e.Wochenstunden;
    e.Kopplung = 0;
    // The new unit is a ring of one, its own successor. With the successor copied from the source,
    // a walk along the ring would lead into the old coupling.
    e.Ringnachfolger = u;
    e.Verplant = 0;
    e.Bedingung = 0;
    e.Flags = static_cast<std::uint16_t>(source.Flags & ~kSupervisionFlags);
    SetDefaultDoublePeriodParameters(p, u, CurrentDoublePeriodModel());
    return u;
}

std::string UnitSplitLogic::split(bool transferCouplings)
{
    if (!m_copy)
        return {};
    tdaten2& p = *m_copy;
    // A row may hold 0 hours while it is being edited, but the split refuses it, even when no line
    // of that subject is ticked.
    for (const SplitRow& r : m_rows)
        if (r.secondSubject == 0 || r.hours <= 0)
            return "F\xE4" "cher bzw. Stunden erg\xE4nzen!";
    std::string report;
    const std::size_t before = p.EinheitenZahl;
    for (SplitLine& l : m_lines) {
        // `asked` keeps the user's wish, because `ticked` is narrowed below to the lines that can
        // really be split. A failure is later counted and marked only where the split was asked
        // for.
        l.asked = l.ticked;
        l.newUnit = 0;
        const auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const SplitRow& r) { return r.subject == l.subject; });
        l.secondSubject = row->secondSubject;
        l.secondHours = row->hours;
        const TEinheit* e = p.unit(l.unit);
        const bool exists = FindNextLessonUnit(p, l.teacher, l.klasse, l.secondSubject, 1) != 0;
        if (exists)
            report += "\r\nEinheit <" + name(p, EntityKind::Classes, l.klasse) + "|" + name(p, EntityKind::Teachers, l.teacher) +
                      "|" + name(p, EntityKind::Subjects, l.secondSubject) + ">  existiert schon!";
        // With 5 weekly hours and 2 given away, 3 remain: 3 placed lessons fit, 4 do not. Giving
        // away all 5 leaves 0 and is refused as well, so the old unit always keeps at least one
        // hour.
        const int remaining = e ? e->Wochenstunden - l.secondHours : 0;
        // The split unit keeps its placed lessons; it must still have room for all of them.
        const bool tooManyPlaced = e && l.ticked && remaining > 0 && e->Verplant > remaining;
        if (tooManyPlaced)
            report += "\r\n" + FormatUnitText(p, static_cast<int>(l.unit)) + ": mehr Stunden verplant als nach der Teilung bleiben";
        l.ticked = l.ticked && e && !exists && l.secondHours > 0 && remaining > 0 && !tooManyPlaced;
    }
    std::size_t couplings = 0, failures = 0;
    // Each round handles one group, either a single uncoupled line or the run of lines with the
    // same coupling number.
    for (std::size_t first = 0; first < m_lines.size();) {
        std::size_t end = first + 1;
        if (m_lines[first].coupling != 0)
            while (end < m_lines.size() && m_lines[end].coupling == m_lines[first].coupling)
                ++end;
        const bool whole = std::all_of(m_lines.begin() + first, m_lines.begin() + end, [](const SplitLine& l) { return l.ticked; });
        const bool anyTicked = std::any_of(m_lines.begin() + first, m_lines.begin() + end, [](const SplitLine& l) { return l.ticked; });
        // Counts the group as one failure, however many lines it has. The first line's wish stands
        // for all, since the ticks of a coupling change together.
        const auto fail = [&] {
            if (m_lines[first].asked)
                ++failures;
            for (std::size_t i = first; i < end; ++i) {
                m_lines[i].ticked = false;
                m_lines[i].failed = m_lines[first].asked;
            }
        };
        if (!whole) {
            // A coupling splits whole or not at all.
            if (anyTicked || m_lines[first].asked)
                fail();
            first = end;
            continue;
        }
        // New units are appended, so that taking them back from the last one down leaves every
        // other unit number as it was.
        std::vector<std::size_t> made;
        for (std::size_t i = first; i < end; ++i) {
            const std::size_t u = createUnit(m_lines[i]);
            if (u == 0)
                break;
            m_lines[i].newUnit = u;
            made.push_back(u);
        }
        const auto undo = [&] {
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                DeleteLessonUnit(p, *it, false);
            for (std::size_t i = first; i < end; ++i)
                m_lines[i].newUnit = 0;
        };
        // An append failed midway. The units made so far go again, and no old unit has lost hours
        // yet.
        if (made.size() != end - first) {
            undo();
            fail();
            first = end;
            continue;
        }
        // The old records are saved whole, because coupling the new units can still fail after the
        // hours have been lowered.
        std::vector<TEinheit> kept;
        for (std::size_t i = first; i < end; ++i)
            kept.push_back(*p.unit(m_lines[i].unit));
        for (std::size_t i = first; i < end; ++i) {
            TEinheit& e = *p.unit(m_lines[i].unit);
            e.Wochenstunden = static_cast<std::uint8_t>(e.Wochenstunden - m_lines[i].secondHours);
            e.KlassenDeputat = e.LehrerDeputat = e.Wochenstunden;
            SetDefaultDoublePeriodParameters(p, m_lines[i].unit, CurrentDoublePeriodModel());
        }
        // A new coupling needs at least two new units. Without the transfer option the new units
        // of a coupling stay uncoupled.
        if (m_lines[first].coupling != 0 && transferCouplings && made.size() > 1) {
            TAuswahlMenge set;
            for (std::size_t u : made)
                IncludeSetMember(u, set);
            if (CoupleUnits(p, set, false, true, made.front())) {
                ++couplings;
            } else {
                for (std::size_t i = first; i < end; ++i)
                    *p.unit(m_lines[i].unit) = kept[i - first];
                undo();
                fail();
            }
        }
        first = end;
    }
    // Groups taken back have already deleted their new units, so the difference counts only those
    // that stayed.
    report += "\r\n" + std::to_string(p.EinheitenZahl - before) + " Unterrichtseinheit(en) wurde(n) angelegt";
    if (couplings > 0)
        report += "\r\n" + std::to_string(couplings) + " Kopplung(en) wurde(n) angelegt";
    if (failures > 0)
        report += "\r\n" + std::to_string(failures) + " Einheit(en) konnte(n) nicht geteilt werden";
    // Reordering waits until all groups are done, because the lines and the undo step work with
    // unit numbers that must hold until then.
    ReorderUnitsByCoupling(p);
    RecountAllHours(p);
    // Reordering may renumber units; the lines follow their units by teacher, class and subject.
    for (SplitLine& l : m_lines) {
        l.unit = FindNextLessonUnit(p, l.teacher, l.klasse, l.subject, 1);
        if (l.newUnit != 0)
            l.newUnit = FindNextLessonUnit(p, l.teacher, l.klasse, l.secondSubject, 1);
    }
    return report;
}

bool UnitSplitLogic::accept()
{
    if (!m_copy || !ReplacePlanWithCopy(m_plan, *m_copy)) {
        ShowPlainMessage("Zu wenig Arbeitsspeicher!");
        return false;
    }
    // The units were reordered: what the undo ring remembers names other units now.
    ClearUndoRing();
    return true;
}

} // namespace korva
