/*
 * Fills and updates a matrix of teachers against weekly hours, a fixed block of cells of which
 * m_cols columns and m_rows rows are in use. LoadTeachers has to come first: it keeps a pointer to
 * the plan, picks and orders the teachers, sizes the grid and writes their figures. RefreshRow
 * then gathers a teacher's units and lays them out as blocks, widening the grid where one does not
 * fit. The plan must stay alive as long as the model works with it.
 */
#include "distribution/teaching_load_grid_model.h"

#include "distribution/teaching_load_figures.h"
#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <cstdlib>

namespace korva {

namespace {

bool loadGridIsPlaceholder(const TLehrer& t) { return !t.Kuerzel.empty() && t.Kuerzel[0] == '?'; }

constexpr int kFixedWidths[kDepuFirstHourColumn] = {30, 40, 25, 25, 35};

} // namespace

// The 51 x 302 cells are allocated once here, so widening the grid later only raises m_cols.
// m_rowTeachers starts with its unused slot 0, which makes Zeilenzahl 0 before the first load.
TDepuGridModel::TDepuGridModel()
    : m_cells(kDepuLastColumn + 1, std::vector<TDepuZelle>(kDepuLastRow + 1)), m_rowTeachers(1), m_rowUnits(1),
      m_widths(kDepuLastColumn + 1, 20)
{
    ClearSet(Einheitenmenge);
    ClearSet(m_teachers);
    std::copy(std::begin(kFixedWidths), std::end(kFixedWidths), m_widths.begin());
}

// Null outside the matrix. Most callers use the result without a test, so they must keep to
// columns 0..50 and rows 0..301.
TDepuZelle* TDepuGridModel::at(int col, int row)
{
    if (col < 0 || row < 0 || col > kDepuLastColumn || row > kDepuLastRow)
        return nullptr;
    return &m_cells[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
}

const TDepuZelle& TDepuGridModel::cell(int col, int row) const
{
    if (col < 0 || row < 0 || col > kDepuLastColumn || row > kDepuLastRow)
        return m_empty;
    return m_cells[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
}

int TDepuGridModel::ColWidth(int col) const
{
    return col >= 0 && col <= kDepuLastColumn ? m_widths[static_cast<std::size_t>(col)] : 0;
}

// Assigning a fresh cell also puts Einheit back to 0, the sign by which layOutUnit knows a free
// cell.
void TDepuGridModel::resetCell(TDepuZelle& c, Color background)
{
    c = TDepuZelle{};
    c.Farbe = background;
}

// 0 means "no teacher" (header row or a row outside the list); the methods that fill a row return
// early on it.
std::size_t TDepuGridModel::TeacherOfRow(int row) const
{
    return row >= 1 && row < static_cast<int>(m_rowTeachers.size()) ? m_rowTeachers[static_cast<std::size_t>(row)] : 0;
}

const std::vector<std::uint16_t>& TDepuGridModel::RowUnits(int row) const
{
    static const std::vector<std::uint16_t> none;
    return row >= 1 && row < static_cast<int>(m_rowUnits.size()) ? m_rowUnits[static_cast<std::size_t>(row)] : none;
}

void TDepuGridModel::LoadTeachers(const tdaten2& plan, const TAuswahlMenge& teachers, int hourWidth)
{
    m_plan = &plan;
    Stundenbreite = hourWidth > 0 ? hourWidth : 20;
    m_columnsNeeded = 0;
    m_rowTeachers.assign(1, 0);
    m_teachers = teachers;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer& l = *plan.teacher(t);
        if (!IsSetMember(t, m_teachers))
            continue;
        if (loadGridIsPlaceholder(l)) {
            // Taken out of the stored set as well, so Lehrermenge reports the teachers without
            // placeholders.
            ExcludeSetMember(t, m_teachers);
            continue;
        }
        // The size includes slot 0, so above 300 means that 300 rows are taken. The loop runs on
        // because later placeholders must still leave the set; real teachers without a row stay in
        // it.
        if (static_cast<int>(m_rowTeachers.size()) > kDepuTeacherRows)
            continue;
        m_rowTeachers.push_back(static_cast<std::uint16_t>(t));
        // With SollStunden 24, Wochenstunden 26 and Deputatstunden 24 the need is 2 + 24 + 1 = 27.
        // The widest need sets m_cols below, here 27 + 6 = 33, which gives columns 5 to 32 for
        // hours 1 to 28.
        const int need = std::abs(static_cast<int>(l.Wochenstunden) - static_cast<int>(l.Deputatstunden)) +
                         static_cast<int>(l.SollStunden) + 1;
        m_columnsNeeded = std::max(m_columnsNeeded, need);
    }
    if (Sortierung == 2) {
        auto open = [&](std::uint16_t t) {
            const TLehrer& l = *plan.teacher(t);
            return static_cast<int>(l.SollStunden) - static_cast<int>(l.Deputatstunden);
        };
        // Largest open load first; equal loads keep the table order.
        std::stable_sort(m_rowTeachers.begin() + 1, m_rowTeachers.end(),
                         [&](std::uint16_t a, std::uint16_t b) { return open(a) > open(b); });
    }
    m_rowUnits.assign(m_rowTeachers.size(), {});
    m_cols = std::max(4, std::min(m_columnsNeeded + 6, kDepuLastColumn));
    m_rows = std::max(2, std::min(Zeilenzahl() + 1, kDepuLastRow));
    // Runs over the whole matrix and not just the part in use, so that no block or text of an
    // earlier load is left behind.
    for (int c = 0; c <= kDepuLastColumn; ++c)
        for (int r = 0; r <= kDepuLastRow; ++r) {
            Color back = colors::WindowBackground;
            if (r == 0 || c == 0 || c == 4)
                back = colors::ButtonFace;
            if (c == 1)
                back = kDepuSollColour;
            if (c == 2 || c == 3)
                back = colors::Silver;
            resetCell(*at(c, r), back);
        }
    std::copy(std::begin(kFixedWidths), std::end(kFixedWidths), m_widths.begin());
    at(1, 0)->Text = "Soll";
    at(2, 0)->Text = "Zu";
    at(3, 0)->Text = "Ab";
    for (int c = kDepuFirstHourColumn; c <= kDepuLastColumn; ++c) {
        m_widths[static_cast<std::size_t>(c)] = Stundenbreite;
        at(c, 0)->Text = std::to_string(c - 4);
        at(c, 0)->Farbe = colors::ButtonFace;
    }
    for (int r = 1; r <= Zeilenzahl(); ++r)
        fillFigures(r);
    AktiveZeile = Zeilenzahl() >= 1 ? 1 : 0;
}

void TDepuGridModel::fillFigures(int row)
{
    const std::size_t t = TeacherOfRow(row);
    if (!m_plan || t == 0)
        return;
    const tdaten2& plan = *m_plan;
    const TLehrer& l = *plan.teacher(t);
    TDepuZelle* name = at(0, row);
    name->Text = l.Kuerzel.str();
    name->Farbe = colors::ButtonFace;
    TDepuZelle* soll = at(1, row);
    const int target = TeacherTargetHours(plan, t);
    soll->Text = std::to_string(l.SollStunden);
    soll->Farbe = kDepuSollColour;
    // A stored target of 24 with a computed one of 22 reads "24/22" in the mismatch colour. With
    // UPZ 0 the stored value stands alone.
    if (l.UPZ > 0 && target != static_cast<int>(l.SollStunden)) {
        soll->Text += "/" + std::to_string(target);
        soll->Farbe = kDepuMismatchColour;
    }
    TDepuZelle* zu = at(2, row);
    zu->Text = std::to_string(l.Wochenstunden);
    zu->Farbe = TeacherLoadColour(plan, t);
    const int ab = static_cast<int>(l.Wochenstunden) - static_cast<int>(l.Deputatstunden);
    at(3, row)->Text = ab == 0 ? std::string() : std::to_string(ab);
    std::string leads, seconds;
    // A teacher may lead several classes, so the texts are strung together: leader of 5a and
    // second leader of 6b reads "5a(6b)".
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2& kl = *plan.schoolClass(k);
        if (kl.Klassenleiter == t)
            leads += kl.Kuerzel.str();
        if (kl.Klassenleiter2 == t)
            seconds += "(" + kl.Kuerzel.str() + ")";
    }
    at(4, row)->Text = leads + seconds;
}

// The number of hour cells before the "XX" cells begin: the target plus Wochenstunden minus
// Deputatstunden, for example 24 + 26 - 24 = 26. With UPZ 0 the stored target counts even when
// Zeilenbreitenbasis is 2.
int TDepuGridModel::rowWidth(std::size_t teacher) const
{
    const TLehrer& l = *m_plan->teacher(teacher);
    const int base = (Zeilenbreitenbasis == 1 || l.UPZ == 0) ? static_cast<int>(l.SollStunden)
                                                             : TeacherTargetHours(*m_plan, teacher);
    return base + static_cast<int>(l.Wochenstunden) - static_cast<int>(l.Deputatstunden);
}

void TDepuGridModel::CollectRowUnits(int row)
{
    const std::size_t t = TeacherOfRow(row);
    if (!m_plan || t == 0)
        return;
    const tdaten2& plan = *m_plan;
    std::vector<std::uint16_t>& units = m_rowUnits[static_cast<std::size_t>(row)];
    units.clear();
    // Only units in Einheitenmenge are taken. The constructor clears that set, so the owner must
    // fill it before any block can appear. The limit of 50 applies before sorting, so units with
    // the highest numbers are the ones dropped.
    for (std::size_t u = 1; u <= plan.EinheitenZahl && units.size() < kDepuRowUnits; ++u)
        if (IsSetMember(u, Einheitenmenge) && plan.unit(u)->Lehrer == t)
            units.push_back(static_cast<std::uint16_t>(u));
    // A unit without a class counts as year 0 and so comes first within its subject.
    auto year = [&](std::uint16_t u) {
        const tkla2* k = plan.schoolClass(plan.unit(u)->Klasse);
        return k ? static_cast<int>(k->Jahrgangsstufe) : 0;
    };
    std::stable_sort(units.begin(), units.end(), [&](std::uint16_t a, std::uint16_t b) {
        const int fa = plan.unit(a)->Fach, fb = plan.unit(b)->Fach;
        return fa != fb ? fa < fb : year(a) < year(b);
    });
}

void TDepuGridModel::CollectAllRowUnits()
{
    for (int r = 1; r <= Zeilenzahl(); ++r)
        CollectRowUnits(r);
}

// The order of steps matters: the hour cells are emptied so that old blocks do not count as
// occupied, then "XX" is written, and the blocks come last so that they can cover "XX" cells when
// the teacher is over his width.
void TDepuGridModel::RefreshRow(int row)
{
    const std::size_t t = TeacherOfRow(row);
    if (!m_plan || t == 0 || row > kDepuLastRow)
        return;
    for (int c = kDepuFirstHourColumn; c <= kDepuLastColumn; ++c)
        resetCell(*at(c, row), colors::WindowBackground);
    CollectRowUnits(row);
    fillFigures(row);
    const int w = rowWidth(t);
    // Hour h sits in column h + 4, so a width of 26 blocks from column 31 onwards. A width of zero
    // or less blocks from the first hour column.
    for (int c = std::max(kDepuFirstHourColumn, w + 5); c < m_cols; ++c) {
        at(c, row)->Text = "XX";
        at(c, row)->Farbe = kDepuBlockedColour;
    }
    for (std::uint16_t u : m_rowUnits[static_cast<std::size_t>(row)])
        layOutUnit(row, u);
}

void TDepuGridModel::RefreshAllRows()
{
    for (int r = 1; r <= Zeilenzahl(); ++r)
        RefreshRow(r);
}

void TDepuGridModel::layOutUnit(int row, std::size_t unit)
{
    const TEinheit& e = *m_plan->unit(unit);
    const int hours = e.Wochenstunden;
    if (hours <= 0)
        return;
    int c = kDepuFirstHourColumn;
    // Blocks are packed from the left without gaps, so the first cell without a unit is where the
    // next block starts. "XX" cells have no unit and count as free.
    while (c < m_cols && at(c, row)->Einheit != 0)
        ++c;
    // Keeps one spare column behind the block: 4 hours starting at column 30 end at 33, so the
    // grid must have at least 35 columns.
    if (c + hours > m_cols - 1)
        AddHourColumns(c + hours + 1);
    // A block that would reach the last column is left out.
    if (c + hours - 1 >= kDepuLastColumn)
        return;
    const TFach* f = m_plan->subject(e.Fach);
    // A subject colour of 0 is read as "none set" and shown as button face.
    const Color back = f && f->Farbe != 0 ? f->Farbe : colors::ButtonFace;
    // Each cell knows its whole block: 3 hours from column 5 store first column 5 and last column
    // 7 in all three cells, with positions 1, 2 and 3.
    for (int i = 0; i < hours; ++i) {
        TDepuZelle& z = *at(c + i, row);
        z.Farbe = back;
        z.Text.clear();
        z.Einheit = static_cast<std::uint16_t>(unit);
        z.ErsteSpalte = c;
        z.LetzteSpalte = c + hours - 1;
        z.Position = static_cast<std::uint8_t>(i + 1);
        z.IstLetzte = i == hours - 1 ? 1 : 0;
        z.RandLinks = i == 0 ? 1 : -1;
        z.RandRechts = i == hours - 1 ? -1 : 1;
    }
}

// Only ever widens. A request beyond column 50 is refused as a whole and not cut down to the
// limit.
void TDepuGridModel::AddHourColumns(int n)
{
    if (n <= m_cols || n > kDepuLastColumn)
        return;
    const int former = m_cols;
    m_cols = std::min(n, kDepuLastColumn);
    for (int c = former - 1; c < m_cols; ++c) {
        if (c < kDepuFirstHourColumn)
            continue;
        TDepuZelle& h = *at(c, 0);
        resetCell(h, colors::ButtonFace);
        h.Schriftfarbe = colors::WindowText;
        h.Text = std::to_string(c - 4);
        m_widths[static_cast<std::size_t>(c)] = m_widths[kDepuFirstHourColumn];
    }
    // The new columns read "XX" in the other rows too, since widening for one teacher gives nobody
    // else more hours. layOutUnit then writes its block over them in its own row.
    for (int c = former; c < m_cols; ++c)
        for (int r = 1; r < m_rows; ++r) {
            TDepuZelle& z = *at(c, r);
            resetCell(z, colors::WindowBackground);
            z.Text = "XX";
        }
}

// A column outside the hour columns in use, such as 0, simply clears the highlight.
void TDepuGridModel::HighlightHourHeader(int col)
{
    for (int c = kDepuFirstHourColumn; c < m_cols; ++c) {
        TDepuZelle* h = at(c, 0);
        if (!h)
            continue;
        h->Farbe = c == col ? colors::Aqua : colors::ButtonFace;
        h->Text = std::to_string(c - 4);
    }
}

void TDepuGridModel::SetNameCellColour(int row, Color colour)
{
    if (row < 1 || row > Zeilenzahl())
        return;
    at(0, row)->Farbe = colour;
}

// Returns 0, the header row, when the teacher has no row.
int TDepuGridModel::FindTeacherRow(std::size_t teacher) const
{
    for (int r = 1; r <= Zeilenzahl(); ++r)
        if (m_rowTeachers[static_cast<std::size_t>(r)] == teacher)
            return r;
    return 0;
}

std::size_t TDepuGridModel::UnitAtCell(int col, int row) const { return cell(col, row).Einheit; }

// Adds up only what is still open. Teachers above their target do not offset the others: 3, -2 and
// 4 open hours give 7.
int TDepuGridModel::FreeTeacherHours() const
{
    if (!m_plan)
        return 0;
    int sum = 0;
    for (int r = 1; r <= Zeilenzahl(); ++r) {
        const std::size_t t = m_rowTeachers[static_cast<std::size_t>(r)];
        const int open = TeacherTargetHours(*m_plan, t) - static_cast<int>(m_plan->teacher(t)->Deputatstunden);
        if (open > 0)
            sum += open;
    }
    return sum;
}

std::string TDepuGridModel::BlockLabel(int col, int row) const
{
    const std::size_t u = UnitAtCell(col, row);
    if (!m_plan || u == 0 || !m_plan->unit(u))
        return {};
    const TFach* f = m_plan->subject(m_plan->unit(u)->Fach);
    std::string text = GetUnitClassPrintName(*m_plan, u) + " " + (f ? f->Kuerzel.str() : std::string());
    return IsTeacherAssignmentFixed(*m_plan, u) ? "!" + text : text;
}

} // namespace korva
