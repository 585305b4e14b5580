/*
 * Keeps the rows of a coupling list and carries out the edits made on it. The rows are a snapshot
 * that fill builds from the plan and the display set; apart from a rename, which updates its own
 * row, the edits change the plan or the sets alone, so fill must run again before the rows show
 * them. A coupling's number is both its place in the plan and the link its units hold, so moving
 * and sorting renumber records and units together.
 */
#include "basedata/coupling_list_model.h"

#include "basedata/alert_beep.h"
#include "basedata/couplings.h"
#include "basedata/replace_units.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <utility>

namespace korva {

namespace {

constexpr std::size_t kNameLength = 7;
constexpr std::size_t kMaxTeacherCells = 40;

std::string firstChars(const std::string& text)
{
    return text.substr(0, std::min(text.size(), kNameLength));
}

// A coupling record and the units that carry its number move to another number together.
void renumberCoupling(tdaten2& plan, std::size_t from, std::size_t to)
{
    // The record at the new number is overwritten, so the caller must have saved it or moved it on
    // first; the one at the old number stays behind as a leftover copy.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (TEinheit* e = plan.unit(u); e && e->Kopplung == from)
            e->Kopplung = static_cast<std::uint16_t>(to);
    *plan.coupling(to) = *plan.coupling(from);
}

} // namespace

CouplingListModel::CouplingListModel(tdaten2& plan, TAuswahlMenge& marks) : m_plan(plan), m_marks(marks)
{
    FillSet(m_display);
}

std::uint16_t CouplingListModel::couplingOfRow(std::size_t row) const
{
    return row < m_rows.size() ? m_rows[row].coupling : 0;
}

std::uint16_t CouplingListModel::unitAt(std::size_t row, std::size_t cell) const
{
    if (row >= m_rows.size() || cell < 1 || cell > m_rows[row].units.size())
        return 0;
    return m_rows[row].units[cell - 1];
}

bool CouplingListModel::fill()
{
    m_rows.clear();
    for (std::size_t c = 1; c <= m_plan.KopplungenZahl; ++c) {
        if (!IsSetMember(c, m_display))
            continue;
        CouplingListRow row;
        row.coupling = static_cast<std::uint16_t>(c);
        row.name = GetCouplingName(m_plan, c);
        row.colour = m_plan.coupling(c)->Farbe;
        const std::size_t first = FindFirstUnitOfCoupling(m_plan, c);
        if (first == 0) {
            ShowWarning("Datenfehler");
            return false;
        }
        TKopplungsInfo info;
        info.Einheit = static_cast<std::uint16_t>(first);
        BuildCouplingInfo(m_plan, info);
        // The info arrays count from 1. Teachers past the fortieth get no cell, and a number
        // without a unit is skipped in both lists, which keeps units and texts parallel.
        for (std::size_t k = 1; k <= std::min<std::size_t>(info.Lehrerzahl, kMaxTeacherCells); ++k) {
            const std::uint16_t unit = info.LehrerEinheit[k];
            if (!m_plan.unit(unit))
                continue;
            std::string text = FormatUnitText(m_plan, unit);
            if (showPupilCounts)
                text += " (" + std::to_string(m_plan.unit(unit)->Schuelerzahl) + ")";
            row.units.push_back(unit);
            row.texts.push_back(std::move(text));
        }
        m_rows.push_back(std::move(row));
    }
    return true;
}

CouplingRename CouplingListModel::rename(std::size_t row, const std::string& text)
{
    const std::uint16_t c = couplingOfRow(row);
    // An emptied name cell keeps the old name: a coupling is found by its name everywhere.
    if (c == 0 || text.empty() || text == GetCouplingName(m_plan, c))
        return CouplingRename::Unchanged;
    const std::string name = firstChars(text);
    // The cut name is compared, since two long texts may differ only after the seventh character:
    // ABCDEFGH and ABCDEFGI both become ABCDEFG.
    for (std::size_t other = 1; other <= m_plan.KopplungenZahl; ++other)
        if (other != c && GetCouplingName(m_plan, other) == name) {
            ShowWarning("Die eingegebene Bezeichnung existiert bereits!");
            Beep();
            return CouplingRename::Duplicate;
        }
    SetCouplingName(m_plan, c, name);
    m_rows[row].name = GetCouplingName(m_plan, c);
    return CouplingRename::Renamed;
}

void CouplingListModel::moveCoupling(std::size_t source, std::size_t target)
{
    const std::size_t n = m_plan.KopplungenZahl;
    if (target == 0 || target == source || source == 0 || source > n || target > n)
        return;
    // Record and units are set aside first: the shift overwrites the record at source and gives
    // the source number to a neighbour's units, after which the moved coupling's own could no
    // longer be told apart.
    const TKopplung record = *m_plan.coupling(source);
    std::vector<std::size_t> units;
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u)
        if (m_plan.unit(u) && m_plan.unit(u)->Kopplung == source)
            units.push_back(u);
    // The shift starts next to source and works towards target, so each step writes to a number
    // already vacated. With source 5 and target 2 it moves 4 to 5, 3 to 4, 2 to 3; with source 2
    // and target 5 it moves 3 to 2, 4 to 3, 5 to 4.
    if (target < source)
        for (std::size_t k = source - 1; k >= target; --k)
            renumberCoupling(m_plan, k, k + 1);
    else
        for (std::size_t k = source + 1; k <= target; ++k)
            renumberCoupling(m_plan, k, k - 1);
    for (std::size_t u : units)
        m_plan.unit(u)->Kopplung = static_cast<std::uint16_t>(target);
    *m_plan.coupling(target) = record;
}

bool CouplingListModel::sortCouplings(bool byYearLevel, bool caseSensitive)
{
    const std::size_t n = m_plan.KopplungenZahl;
    struct Entry {
        TKopplung record;
        std::size_t formerNumber;
        int yearLevel;
        std::string key;
    };
    // The list is complete before the plan is written, so a coupling without units ends the sort
    // with nothing changed, and no record is overwritten before it was copied.
    std::vector<Entry> entries;
    for (std::size_t c = 1; c <= n; ++c) {
        const std::size_t first = FindFirstUnitOfCoupling(m_plan, c);
        if (first == 0) {
            ShowWarning("Datenfehler");
            return false;
        }
        // A coupling takes the year level of its first unit's class; without such a class it is 0,
        // which comes before the positive levels.
        const tkla2* klasse = m_plan.schoolClass(m_plan.unit(first)->Klasse);
        const std::string name = GetCouplingName(m_plan, c);
        entries.push_back({*m_plan.coupling(c), c, klasse ? klasse->Jahrgangsstufe : 0,
                           caseSensitive ? name : UpperCaseGerman(name)});
    }
    // Byte order of the names, as the lists of the school have always been sorted.
    auto after = [byYearLevel](const Entry& a, const Entry& b) {
        if (byYearLevel && a.yearLevel != b.yearLevel)
            return b.yearLevel < a.yearLevel;
        // Compared as unsigned bytes, umlauts, which lie above 0x7F here, come after the ASCII
        // letters; where char is signed they would otherwise come first.
        return std::lexicographical_compare(b.key.begin(), b.key.end(), a.key.begin(), a.key.end(),
                                            [](char x, char y) {
                                                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                            });
    };
    // after(b, a) says that a comes before b, the order the sort expects. Couplings with equal
    // keys, such as names differing only in case, keep their former sequence.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return after(b, a); });
    std::vector<std::uint16_t> newNumber(n + 1, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Maps old numbers to new: when former coupling 3 sorts first, newNumber[3] is 1. The
        // units are then translated in one pass, so none is renumbered twice.
        newNumber[entries[i].formerNumber] = static_cast<std::uint16_t>(i + 1);
        *m_plan.coupling(i + 1) = entries[i].record;
    }
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u)
        if (TEinheit* e = m_plan.unit(u); e && e->Kopplung >= 1 && e->Kopplung <= n)
            e->Kopplung = newNumber[e->Kopplung];
    // The display set holds numbers, which may now stand for other couplings, so a former
    // selection would show the wrong rows.
    FillSet(m_display);
    return true;
}

void CouplingListModel::clearColours()
{
    for (std::size_t c = 1; c <= m_plan.KopplungenZahl; ++c)
        m_plan.coupling(c)->Farbe = 0;
}

void CouplingListModel::resetColour(std::size_t coupling)
{
    if (coupling >= 1 && coupling <= m_plan.KopplungenZahl)
        m_plan.coupling(coupling)->Farbe = 0;
}

void CouplingListModel::determineColours(std::uint32_t windowColour, std::uint32_t supervisedColour,
                                         std::uint32_t couplingColour)
{
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u) {
        const TEinheit* e = m_plan.unit(u);
        if (!e || e->Kopplung == 0 || e->Kopplung > m_plan.KopplungenZahl)
            continue;
        TKopplung& record = *m_plan.coupling(e->Kopplung);
        switch (GetCouplingKind(m_plan, u)) {
        case 1: {
            std::size_t best = 0;
            ForEachRingUnit(m_plan, u, [&](std::size_t r) {
                const std::size_t s = m_plan.unit(r)->Fach;
                // A subject in the window colour counts as uncoloured. Of the others the lowest
                // number wins: subjects 7, 4 and 9 with 4 in the window colour give 7. If none is
                // left, best stays 0 and the record keeps its colour.
                if (const TFach* f = m_plan.subject(s); f && f->Farbe != windowColour && (best == 0 || s < best))
                    best = s;
            });
            if (best != 0)
                record.Farbe = m_plan.subject(best)->Farbe;
            break;
        }
        case 2: record.Farbe = supervisedColour; break;
        case 4: record.Farbe = couplingColour; break;
        default: break;
        }
    }
}

void CouplingListModel::showCouplingsOfSubjects(const TAuswahlMenge& subjects)
{
    ClearSet(m_display);
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u)
        if (const TEinheit* e = m_plan.unit(u); e && e->Kopplung != 0 && IsSetMember(e->Fach, subjects))
            IncludeSetMember(e->Kopplung, m_display);
}

void CouplingListModel::toggleMark(std::size_t unit)
{
    if (m_plan.unit(unit))
        ToggleSetMember(unit, m_marks);
}

std::size_t CouplingListModel::markedCount() const
{
    std::size_t count = 0;
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u)
        count += IsSetMember(u, m_marks) ? 1 : 0;
    return count;
}

std::vector<std::uint16_t> CouplingListModel::markedCouplings() const
{
    std::vector<std::uint16_t> couplings;
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u)
        if (IsSetMember(u, m_marks)) {
            const std::uint16_t c = CouplingOfUnit(m_plan, u);
            // The search keeps one entry per coupling, in the order of its first marked unit.
            if (c != 0 && std::find(couplings.begin(), couplings.end(), c) == couplings.end())
                couplings.push_back(c);
        }
    return couplings;
}

void CouplingListModel::decoupleTeacher(std::size_t unit)
{
    const TEinheit* e = m_plan.unit(unit);
    if (!e || e->Kopplung == 0)
        return;
    const TLehrer* teacher = m_plan.teacher(e->Lehrer);
    const std::string question = "Soll " + (teacher ? teacher->Name.str() : std::string()) + " aus " +
                                 GetCouplingName(m_plan, e->Kopplung) + " abgekoppelt werden?";
    if (!ConfirmYesNo(question))
        return;
    // The names must be taken before the decoupling: the clean-up afterwards can change the
    // numbers, and names are what the display set is rebuilt from.
    const auto shown = shownNames();
    std::size_t remaining = 0;
    DecoupleTeacherFromCoupling(m_plan, unit, false, 0, remaining);
    clearMarks();
    dropEmptyCouplings(shown);
}

void CouplingListModel::splitCoupling(std::size_t unit)
{
    if (!m_plan.unit(unit) || m_plan.unit(unit)->Kopplung == 0)
        return;
    const auto shown = shownNames();
    SplitCouplingIntoSingleUnits(m_plan, unit);
    clearMarks();
    dropEmptyCouplings(shown);
}

CouplingListModel::ShownNames CouplingListModel::shownNames() const
{
    ShownNames shown;
    for (std::size_t c = 1; c <= m_plan.KopplungenZahl; ++c)
        if (IsSetMember(c, m_display))
            shown.names.push_back(GetCouplingName(m_plan, c));
    shown.all = shown.names.size() == m_plan.KopplungenZahl;
    return shown;
}

void CouplingListModel::dropEmptyCouplings(const ShownNames& before)
{
    // A coupling left with fewer than two units would stop the list with "Datenfehler"; it goes
    // now, and the display set follows the renumbered couplings by their names.
    RemoveUnusedCouplings(m_plan);
    // If all were shown, the set is simply filled, so a coupling with a new name is visible too;
    // otherwise only couplings with a remembered name are shown again.
    if (before.all) {
        FillSet(m_display);
        return;
    }
    const std::vector<std::string>& shown = before.names;
    ClearSet(m_display);
    for (std::size_t c = 1; c <= m_plan.KopplungenZahl; ++c)
        if (std::find(shown.begin(), shown.end(), GetCouplingName(m_plan, c)) != shown.end())
            IncludeSetMember(c, m_display);
}

bool CouplingListModel::swapTeachers()
{
    if (!canSwapTeachers())
        return false;
    return SwapTeachersOfTwoUnits(m_plan, m_marks);
}

} // namespace korva
