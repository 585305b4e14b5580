/*
 * Collects the day's changed last rooms once, on construction, and serves rows, printout and free
 * text from that one list. Records count from 1. Sorting reorders the list itself, so what is
 * shown, printed or written afterwards starts from the last order chosen. The day is held by
 * reference and must outlive the object.
 */
#include "substdialogs/changed_rooms_logic.h"

#include "plandata/tdaten2.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"

#include <utility>

namespace korva {

ChangedLastRooms::ChangedLastRooms(const SubstContext& ctx, TTagesplan& day)
    : m_ctx(ctx)
    , m_day(day)
{
    // A day without a plan leaves the list empty with count 0, and the other methods then have no
    // records to work on.
    if (day.Plan)
        CollectChangedLastRooms(ctx, day, m_records, m_count);
}

std::vector<std::string> ChangedLastRooms::headerTexts()
{
    return {"Raum", "Stunde", "Klasse", "Lehrkraft", "Kommentar"};
}

std::vector<std::string> ChangedLastRooms::rowTexts(std::size_t r) const
{
    if (r < 1 || r > m_count)
        return {};
    return DescribeChangedLastRoom(m_ctx, m_day, m_records[r]);
}

std::size_t ChangedLastRooms::classKey(const TGeaenderterRaum& record) const
{
    // The entry behind the record names the class directly. Otherwise it comes from the lesson the
    // teacher has in that slot; with no such unit the key is 0, which sorts first.
    if (record.Eintrag && record.Eintrag <= m_day.EintragZahl)
        return m_day.Eintraege[record.Eintrag].Klasse;
    if (!record.IstLehrer || !m_day.Plan)
        return 0;
    const int unit = FindTeacherLessonInSlot(m_ctx, m_day, record.IstLehrer, record.IstSlot);
    const TEinheit* u = unit > 0 ? m_day.Plan->unit(static_cast<std::size_t>(unit)) : nullptr;
    return u ? u->Klasse : 0;
}

void ChangedLastRooms::sort(SortBy by)
{
    auto key = [&](const TGeaenderterRaum& record) -> std::size_t {
        switch (by) {
        case SortBy::Rooms:
            return record.Raum;
        case SortBy::Teachers:
            return record.IstLehrer;
        case SortBy::Classes:
            return classKey(record);
        }
        return 0;
    };
    // Equal keys may change places: keys 2a, 2b, 1 become 1, 2b, 2a, so an earlier order does not
    // survive among equals.
    for (std::size_t i = 1; i <= m_count; ++i)
        for (std::size_t j = i + 1; j <= m_count; ++j)
            if (key(m_records[j]) < key(m_records[i]))
                std::swap(m_records[i], m_records[j]);
}

std::vector<std::string> ChangedLastRooms::printLines() const
{
    std::vector<std::string> report;
    BuildChangedLastRoomsReport(m_ctx, m_day, m_records, m_count, report);
    std::vector<std::string> lines{FormatDottedDate(m_day.Datum) + " : "};
    lines.insert(lines.end(), report.begin(), report.end());
    return lines;
}

void ChangedLastRooms::writeToFreeText()
{
    AppendChangedRoomsToFreeText(m_ctx, m_day, m_records, m_count);
    // The day counts as changed so that saving writes the new free text.
    m_day.Geaendert = 1;
}

} // namespace korva
