/*
 * Turns coupling records and the chains found among them into grids for display.
 * DetermineCouplings fills the records, ChainsThrough and ComputeChains search them and refill the
 * chain table, fillChainGrid lays that table out, and ShowChain builds the conflict grid that
 * Highlight then only recolours. Records and chains are numbered from 1, grid rows and columns
 * from 0. In the conflict grid a cell's value is negative for a class and positive for a teacher,
 * so cells can be matched without reading their text.
 */
#include "checks/coupling_analysis_model.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"

#include <algorithm>

namespace korva {

namespace {

// Returns the numbers in ascending order, starting at 1. The second limit keeps the test inside
// the set when last is larger than the set can hold.
std::vector<std::size_t> membersOf(const TAuswahlMenge& set, std::size_t last)
{
    std::vector<std::size_t> out;
    for (std::size_t n = 1; n <= last && n < TAuswahlMenge::kMembers; ++n)
        if (IsSetMember(n, set))
            out.push_back(n);
    return out;
}

// The records live for the program run, so the plan may have lost classes or teachers since
// (another file opened, base data deleted); such a member shows an empty name.
std::string classLabel(const tdaten2& plan, std::size_t k)
{
    const tkla2* c = plan.schoolClass(k);
    return c ? std::string(c->Kuerzel.view()) : std::string();
}
std::string teacherLabel(const tdaten2& plan, std::size_t t)
{
    const TLehrer* l = plan.teacher(t);
    return l ? std::string(l->Kuerzel.view()) : std::string();
}

std::string couplingName(const tdaten2& plan, std::size_t unit)
{
    // Coupling number 0 means the unit has none, which gives an empty name.
    const std::uint16_t coupling = CouplingOfUnit(plan, unit);
    return coupling ? GetCouplingName(plan, coupling) : std::string();
}

} // namespace

std::vector<std::vector<std::string>> ChainGrid::texts() const
{
    std::vector<std::vector<std::string>> out(rows);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c)
            out[r].push_back(at(r, c).text);
    return out;
}

std::vector<std::string> CouplingChainPage::DetermineCouplings(const tdaten2& plan, const TAuswahlMenge& classes,
                                                               const TAuswahlMenge& subjects, bool includeCourseClasses)
{
    CouplingRecordFilter filter;
    filter.classes = &classes;
    filter.subjects = &subjects;
    filter.includeCourseClasses = includeCourseClasses;
    m_records = BuildCouplingRecords(plan, filter);
    // New records renumber the couplings, so chains of the old numbering would name the wrong ones.
    m_chains.assign(m_places, TKettenEintrag{});
    m_selected = 0;
    fillChainGrid();
    m_conflictGrid = ChainGrid{};
    m_conflictRows.clear();
    // The first line is a filler, so that line k of the list is record k.
    std::vector<std::string> lines{"  "};
    for (std::size_t k = 1; k <= m_records.count(); ++k) {
        const std::size_t unit = m_records.records[k].unit;
        lines.push_back(std::to_string(k) + " : " + FormatUnitText(plan, static_cast<int>(unit)) + " (" +
                        couplingName(plan, unit) + ")");
    }
    return lines;
}

std::vector<std::string> CouplingChainPage::CouplingMembers(const tdaten2& plan, std::size_t record) const
{
    std::vector<std::string> out;
    if (record < 1 || record > m_records.count())
        return out;
    const TCCRec& rec = m_records.records[record];
    // Runs over the whole set instead of the plan's class count, because the records may be older
    // than the plan; classLabel copes with numbers that are gone.
    for (std::size_t k : membersOf(rec.classes, TAuswahlMenge::kMembers - 1))
        out.push_back(classLabel(plan, k));
    for (std::size_t t : membersOf(rec.teachers, TAuswahlMenge::kMembers - 1))
        out.push_back(teacherLabel(plan, t));
    return out;
}

// Searches only among the couplings in the record's collision set, with the number of places set
// by the last ComputeChains.
void CouplingChainPage::ChainsThrough(const tdaten2& plan, std::size_t record, const ChainSearchHooks& hooks)
{
    if (record > m_records.count())
        return;
    FindLargestChains(m_records, m_records.records[record].collisionSet, m_places, m_chains, hooks);
    fillChainGrid();
    ShowChain(plan, 1, record);
}

bool CouplingChainPage::ComputeChains(const tdaten2& plan, std::size_t places, const ChainSearchHooks& hooks)
{
    if (m_records.count() == 0)
        return false;
    // Kept within 2 to 50: a request for 0 becomes 2, one for 80 becomes 50. The stored value also
    // applies to later ChainsThrough calls.
    m_places = std::clamp<std::size_t>(places, 2, kMaxChainPlaces);
    FindLargestChains(m_records, AllCouplingRecords(m_records), m_places, m_chains, hooks);
    fillChainGrid();
    ShowChain(plan, 1, 1);
    return true;
}

void CouplingChainPage::fillChainGrid()
{
    std::size_t widest = 0;
    for (const TKettenEintrag& c : m_chains)
        widest = std::max<std::size_t>(widest, c.count);
    // Column 0 holds the hours, and the longest chain sets the width. Chains of 3 and 2 members
    // give 4 columns, and the last cell of the second row stays empty with value 0. The count of a
    // chain has to cover its member set, since the column is not checked below.
    m_chainGrid.resize(m_chains.size(), 1 + widest);
    for (std::size_t i = 0; i < m_chains.size(); ++i) {
        const TKettenEintrag& chain = m_chains[i];
        ChainGridCell& sum = m_chainGrid.at(i, 0);
        sum.text = std::to_string(chain.hours);
        sum.value = chain.hours;
        sum.background = colors::ButtonFace;
        std::size_t col = 1;
        for (std::size_t r : membersOf(chain.members, m_records.count())) {
            ChainGridCell& cell = m_chainGrid.at(i, col++);
            cell.text = std::to_string(r);
            cell.value = static_cast<int>(r);
        }
    }
}

void CouplingChainPage::ChainCellClicked(const tdaten2& plan, std::size_t row, std::size_t col)
{
    if (row >= m_chainGrid.rows || col >= m_chainGrid.cols)
        return;
    // The whole grid is repainted first, so that only the clicked cell is yellow.
    for (std::size_t r = 0; r < m_chainGrid.rows; ++r)
        for (std::size_t c = 0; c < m_chainGrid.cols; ++c)
            m_chainGrid.at(r, c).background = c == 0 ? colors::ButtonFace : 0;
    m_chainGrid.at(row, col).background = colors::Yellow;
    const int value = m_chainGrid.at(row, col).value;
    // Rows count from 0 and chains from 1. An empty cell passes 0, which Highlight ignores, so the
    // chain appears without marks.
    ShowChain(plan, row + 1, value > 0 ? static_cast<std::size_t>(value) : 0);
}

void CouplingChainPage::ShowChain(const tdaten2& plan, std::size_t chain, std::size_t highlight)
{
    // Stored before the range check; Highlight and Improvements check it again. The grid is
    // emptied first, so a chain number out of range shows nothing.
    m_selected = chain;
    m_conflictGrid = ChainGrid{};
    m_conflictRows.clear();
    m_classColumns = 0;
    if (chain < 1 || chain > m_chains.size())
        return;
    const std::vector<std::size_t> members = membersOf(m_chains[chain - 1].members, m_records.count());
    std::size_t c = 0, d = 0;
    for (std::size_t r : members) {
        c = std::max<std::size_t>(c, m_records.records[r].classCount);
        d = std::max<std::size_t>(d, m_records.records[r].teacherCount);
    }
    m_classColumns = c;
    // Three fixed columns (number, name, hours) come before c class and d teacher columns. With c
    // = 2 and d = 3 there are 8 columns: classes in 3 and 4, teachers in 5 to 7.
    m_conflictGrid.resize(members.size(), c + d + 3);
    for (std::size_t row = 0; row < members.size(); ++row) {
        const TCCRec& rec = m_records.records[members[row]];
        // Kept parallel to the grid rows; Highlight and ConflictRowRecord use it to get from a row
        // to its record.
        m_conflictRows.push_back(members[row]);
        m_conflictGrid.at(row, 0) = {std::to_string(members[row]), static_cast<int>(members[row])};
        m_conflictGrid.at(row, 1).text = couplingName(plan, rec.unit);
        m_conflictGrid.at(row, 2) = {std::to_string(rec.hours), rec.hours};
        std::size_t col = 3;
        // The column test keeps classes out of the teacher block, whose start is the same in every
        // row.
        for (std::size_t k : membersOf(rec.classes, TAuswahlMenge::kMembers - 1))
            if (col < c + 3)
                m_conflictGrid.at(row, col++) = {classLabel(plan, k), -static_cast<int>(k)};
        col = c + 3;
        for (std::size_t t : membersOf(rec.teachers, TAuswahlMenge::kMembers - 1))
            if (col < m_conflictGrid.cols)
                m_conflictGrid.at(row, col++) = {teacherLabel(plan, t), static_cast<int>(t)};
    }
    Highlight(highlight);
}

// Marks what record b shares with the other rows of the chain. An invalid b returns before the old
// marks are cleared. If b is not a member of the chain, no row is its own, but the classes and
// teachers shared with it are still coloured.
void CouplingChainPage::Highlight(std::size_t b)
{
    if (m_selected < 1 || b < 1 || m_selected > m_chains.size() || b > m_records.count())
        return;
    for (ChainGridCell& cell : m_conflictGrid.cells) {
        cell.background = 0;
        cell.frame = 0;
        cell.frameWidth = 0;
    }
    const TCCRec& target = m_records.records[b];
    // Whether some row other than `self` holds the class (negative value) or teacher.
    auto heldElsewhere = [&](std::size_t self, int value) {
        // Starts at column 3 because the values before it are record numbers and hours. The sign
        // keeps class 5 (-5) apart from teacher 5 (5).
        for (std::size_t r = 0; r < m_conflictGrid.rows; ++r)
            if (r != self)
                for (std::size_t col = 3; col < m_conflictGrid.cols; ++col)
                    if (m_conflictGrid.at(r, col).value == value && !m_conflictGrid.at(r, col).text.empty())
                        return true;
        return false;
    };
    for (std::size_t r = 0; r < m_conflictGrid.rows; ++r) {
        const bool own = m_conflictRows[r] == b;
        if (own)
            m_conflictGrid.at(r, 0).background = colors::Yellow;
        for (std::size_t col = 3; col < m_conflictGrid.cols; ++col) {
            ChainGridCell& cell = m_conflictGrid.at(r, col);
            if (cell.text.empty())
                continue;
            const bool isClass = col < 3 + m_classColumns;
            // Class values are stored negative, so -7 is turned back into 7 to index the set.
            const std::size_t number = static_cast<std::size_t>(isClass ? -cell.value : cell.value);
            // In b's own row a cell counts as shared if another row holds it; in the other rows,
            // if b holds it. Both ends of a conflict are therefore coloured, and only b's own
            // cells get the frame.
            const bool shared = own ? heldElsewhere(r, cell.value)
                                    : IsSetMember(number, isClass ? target.classes : target.teachers);
            if (!shared)
                continue;
            cell.background = isClass ? colors::Fuchsia : colors::Red;
            if (own) {
                cell.frame = colors::Yellow;
                cell.frameWidth = 2;
            }
        }
    }
}

std::size_t CouplingChainPage::ConflictRowRecord(std::size_t row) const
{
    return row < m_conflictRows.size() ? m_conflictRows[row] : 0;
}

std::vector<std::string> CouplingChainPage::Improvements(const tdaten2& plan) const
{
    if (m_selected < 1 || m_selected > m_chains.size())
        return {};
    return ListChainImprovements(plan, m_records, m_chains[m_selected - 1]);
}

ChainGrid CouplingChainPage::TeacherGroupGrid(const tdaten2& plan) const
{
    const std::size_t groups = m_records.groupCount();
    std::size_t maxTeachers = 0, maxRecords = 0;
    // One extra entry, because groups count from 1. A record whose group lies outside 1 to groups
    // is listed nowhere.
    std::vector<std::vector<std::size_t>> recordsOf(groups + 1);
    for (std::size_t r = 1; r <= m_records.count(); ++r)
        if (const std::size_t g = m_records.records[r].teacherGroup; g >= 1 && g <= groups)
            recordsOf[g].push_back(r);
    for (std::size_t g = 1; g <= groups; ++g) {
        // The group table holds a record number for each group, and that record's teachers are
        // shown for the whole group.
        maxTeachers = std::max<std::size_t>(maxTeachers, m_records.records[m_records.teacherGroups[g]].teacherCount);
        maxRecords = std::max(maxRecords, recordsOf[g].size());
    }
    ChainGrid grid;
    // Row 0 is the heading. With at most 3 teachers and 2 couplings there are 7 columns: group in
    // 0, teachers in 1 to 3, a blank 4, couplings in 5 and 6.
    grid.resize(groups + 1, maxTeachers + maxRecords + 2);
    grid.at(0, 0).text = "Gr.";
    if (grid.cols > 1)
        grid.at(0, 1).text = "Lehrkr\xE4" "fte";
    // Without any grouped record the grid ends before this column, so the heading is left out.
    if (maxTeachers + 2 < grid.cols)
        grid.at(0, maxTeachers + 2).text = "Kopplungen";
    for (std::size_t g = 1; g <= groups; ++g) {
        grid.at(g, 0) = {std::to_string(g), static_cast<int>(g)};
        std::size_t col = 1;
        for (std::size_t t : membersOf(m_records.records[m_records.teacherGroups[g]].teachers, TAuswahlMenge::kMembers - 1))
            if (col < maxTeachers + 1)
                grid.at(g, col++) = {teacherLabel(plan, t), static_cast<int>(t)};
        col = maxTeachers + 2;
        // Records are stored negative here, to tell them from the positive teacher numbers in the
        // same row.
        for (std::size_t r : recordsOf[g])
            grid.at(g, col++) = {std::to_string(r), -static_cast<int>(r)};
    }
    return grid;
}

// Created at the first call and shared by all callers; Reset replaces its content, so references
// to it stay valid.
CouplingChainPage& CouplingChainPageState()
{
    static CouplingChainPage page;
    return page;
}

} // namespace korva
