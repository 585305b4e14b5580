/*
 * Builds, edits, splits and dissolves couplings, which are rings of lesson units, on a trial copy
 * of the plan held in m_work. Grid and group entries are first kept in member fields;
 * createCouplingFromGrid, applyCouplingChanges and splitUnitIntoGroups turn them into units of the
 * copy, and takeOver puts the copy in place of the plan. Reordering can change unit numbers, so a
 * unit is looked up again by teacher, class and subject after it. The steps that change units end
 * as a rule in start(), which reloads the fields from the copy. Grid and tab positions count from
 * 1, the vectors behind them from 0.
 */
#include "distribution/coupling_assistant_logic.h"

#include "basedata/couplings.h"
#include "basedata/renumbering.h"
#include "basedata/unit_settings.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/program_state.h"
#include "plandata/hour_counts.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"

#include <algorithm>
#include <charconv>

namespace korva {

namespace {

// Returns true only for the Yes button; every other result of the dialog counts as a refusal, so
// callers can put deletions behind it.
bool askYesNo(const std::string& text)
{
    platform::Message question;
    question.text = text;
    question.icon = platform::MessageIcon::Question;
    question.buttons = {platform::Button::Yes, platform::Button::No};
    return platform::dialogs().message(question) == platform::Button::Yes;
}

// A number at the start of the text (blanks around it allowed); false when there is none.
bool readNumber(const std::string& text, int& value)
{
    // std::from_chars does not skip leading blanks, so they are skipped here. Text after the
    // digits is ignored: " 12 x" gives 12. A number too large for int sets ec and is refused like
    // a text without digits.
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return false;
    const char* first = text.data() + b;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    return ec == std::errc() && end != first;
}

// Empty text is blank too; a tab is not, since only the space character is looked for.
bool isBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

std::string firstFive(const std::string& text) { return text.substr(0, 5); }

std::string unitText(const tdaten2& p, std::size_t u) { return FormatUnitText(p, static_cast<int>(u)); }

// Clamps before narrowing, so that 300 becomes 255 instead of wrapping round to 44.
std::uint8_t hoursByte(int h) { return static_cast<std::uint8_t>(std::clamp(h, 0, 255)); }

} // namespace

// Sizes follow from the cell size at the given scale and are then limited by screen and window. At
// scale 1.0, 10 rows need 10 * 24 + 15 = 255 pixels of grid; with panels of 100 the window wants
// 435, unless the screen height less 50 is smaller. Five columns need 5 * 30 + 20 = 170 pixels, at
// most two thirds of the window width.
CouplingGridLayout LayOutCouplingGrid(std::size_t gridRows, std::size_t gridColumns, double dpiScale,
                                      int screenHeight, int panels, int windowWidth)
{
    CouplingGridLayout l;
    // A scale of zero or below would give cells without size, so it counts as 1.0.
    const double scale = dpiScale > 0 ? dpiScale : 1.0;
    // Adding 0.5 before the cut to int rounds to the nearest pixel: at scale 1.25, 27.5 becomes
    // 28.
    l.rowHeight = static_cast<int>(22 * scale + 0.5);
    l.columnWidth = static_cast<int>(28 * scale + 0.5);
    // The cap is applied while the value is still a size_t, so the narrowing to int loses nothing
    // and the products below stay small.
    const int rows = static_cast<int>(std::min<std::size_t>(gridRows, 1000));
    const int columns = static_cast<int>(std::min<std::size_t>(gridColumns, 1000));
    // Five rows at scale 1.0 come to 135 and are raised to the minimum of 140; from six rows on
    // (159) the content decides.
    const int gridHeight = std::max(rows * (l.rowHeight + 2) + 15, 140);
    l.windowHeight = std::min(screenHeight - 50, gridHeight + panels + 80);
    l.gridWidth = std::min(windowWidth * 2 / 3, columns * (l.columnWidth + 2) + 20);
    return l;
}

namespace {

// A unit still being typed in (without teacher, subject or class) at the end of the table would
// be coupled like a finished one; it goes before the copy is made.
tdaten2& withoutTrailingIncompleteUnits(tdaten2& plan)
{
    // The last unit is tested again after each deletion, so several incomplete units in a row all
    // go. The loop stops at the first complete one; incomplete units further up stay. The deletion
    // happens in the caller's plan itself, not in the copy.
    while (plan.EinheitenZahl > 0 && !IsUnitComplete(plan, plan.EinheitenZahl))
        DeleteLessonUnit(plan, plan.EinheitenZahl, true);
    return plan;
}

} // namespace

// The trailing units are removed while m_work is being initialised, so plan and copy start out
// with the same units. If the copy cannot be made, m_work stays empty and start() does not run;
// most methods dereference m_work and must not be called then.
CouplingAssistant::CouplingAssistant(tdaten2& plan, AssistantMode mode, std::size_t startUnit)
    : m_plan(plan), m_work(MakeTrialCopy(withoutTrailingIncompleteUnits(plan)))
{
    if (!m_work) {
        ShowPlainMessage("Zu wenig Arbeitsspeicher!");
        return;
    }
    // Runs on the copy and before start(), so that the grid is loaded from the units as they are
    // after this step. An uncoupled or nonexistent start unit has no coupling to look at and is
    // passed over.
    if (mode == AssistantMode::EditCoupling && m_work->unit(startUnit) && m_work->unit(startUnit)->Kopplung != 0)
        CheckCouplingSettings(*m_work, m_work->unit(startUnit)->Kopplung, true, programState().Settings);
    start(mode, startUnit);
}

CouplingAssistant::~CouplingAssistant() = default;

// Each caller picks the value that stands for "no number": 2 as the usual hour count, 0 to leave
// the hours of existing units alone, -1 to match no unit at all.
int CouplingAssistant::hoursBox(int none) const
{
    int v = 0;
    return readNumber(m_hoursText, v) ? v : none;
}

// Notes the start unit by number and also by teacher, class, subject and coupling, because the
// number can change when units are reordered. m_initialMembers keeps the ring as it was at the
// start; applyCouplingChanges compares the grid with it to see who joined and who left. A unit
// that does not exist leaves all of this at zero.
void CouplingAssistant::rememberStart(std::size_t unit)
{
    m_start = m_work->unit(unit) ? unit : 0;
    m_startTeacher = m_startClass = m_startSubject = m_startCoupling = 0;
    ClearSet(m_initialMembers);
    if (!m_start)
        return;
    const TEinheit& e = *m_work->unit(m_start);
    m_startTeacher = e.Lehrer;
    m_startClass = e.Klasse;
    m_startSubject = e.Fach;
    m_startCoupling = e.Kopplung;
    ForEachRingUnit(*m_work, m_start, [&](std::size_t r) { IncludeSetMember(r, m_initialMembers); });
}

// Looks for the start unit by its content instead of its number, for use after a reordering. The
// result is 0 if no such unit exists any more.
std::size_t CouplingAssistant::findRemembered() const
{
    return FindNextLessonUnit(*m_work, m_startTeacher, m_startClass, m_startSubject, 1);
}

// Common entry point for opening a mode and for reloading after a change. rememberStart comes
// first because the branches below rely on m_start. Split mode uses the tabs and leaves the grid
// alone; edit mode without a valid start unit gets an empty grid just like new mode.
void CouplingAssistant::start(AssistantMode mode, std::size_t unit)
{
    m_mode = mode;
    rememberStart(unit);
    m_edited = false;
    if (mode == AssistantMode::Split) {
        setUpSplit(m_start);
        return;
    }
    clearGrid();
    if (mode == AssistantMode::EditCoupling && m_start) {
        loadCouplingIntoGrid();
    } else {
        // The grid is rebuilt only if it was already on show; otherwise it waits until
        // setSelections has both classes and teachers.
        m_hoursText = "2";
        if (m_gridShown)
            rebuildGrid();
    }
}

// --- the grid -------------------------------------------------------------------------------

void CouplingAssistant::clearGrid()
{
    // Only the contents are zeroed. The vectors keep their size, and the column and row lists
    // m_teachers and m_classes stay as they are.
    std::fill(m_subject.begin(), m_subject.end(), 0);
    std::fill(m_pupils.begin(), m_pupils.end(), 0);
    std::fill(m_totals.begin(), m_totals.end(), 0);
}

// Fills the grid from the ring of m_start in two walks: the first collects teachers and classes,
// which fix columns and rows, the second puts each unit into its cell. m_start must be a valid
// unit.
void CouplingAssistant::loadCouplingIntoGrid()
{
    const tdaten2& p = *m_work;
    clearGrid();
    // The ring's teachers and classes are added to the selections, not put in their place.
    // Teachers or classes the user chose in addition therefore stay and get empty columns or rows,
    // while members of the ring cannot be deselected.
    ForEachRingUnit(p, m_start, [&](std::size_t r) {
        IncludeSetMember(p.unit(r)->Klasse, m_classSel);
        IncludeSetMember(p.unit(r)->Lehrer, m_teacherSel);
    });
    m_hoursText = std::to_string(p.unit(m_start)->Wochenstunden);
    m_teachers.clear();
    m_classes.clear();
    // Columns follow ascending teacher numbers and end at kMaxGridColumns; the rows below are
    // built the same way, with the same limit.
    for (std::size_t t = 1; t <= p.LehrerZahl && m_teachers.size() < kMaxGridColumns; ++t)
        if (IsSetMember(t, m_teacherSel))
            m_teachers.push_back(static_cast<std::uint16_t>(t));
    for (std::size_t k = 1; k <= p.KlassenZahl && m_classes.size() < kMaxGridColumns; ++k)
        if (IsSetMember(k, m_classSel))
            m_classes.push_back(static_cast<std::uint16_t>(k));
    m_gridShown = true;
    ForEachRingUnit(p, m_start, [&](std::size_t r) {
        const TEinheit& e = *p.unit(r);
        const auto t = std::find(m_teachers.begin(), m_teachers.end(), e.Lehrer);
        const auto k = std::find(m_classes.begin(), m_classes.end(), e.Klasse);
        // With more teachers or classes than the grid can hold, a unit may have no column or row;
        // it is then left out of the grid.
        if (t == m_teachers.end() || k == m_classes.end())
            return;
        // Turns iterator offsets into grid positions counted from 1. The first teacher has ti = 1,
        // while the total belonging to it stands in m_totals[0].
        const std::size_t ti = static_cast<std::size_t>(t - m_teachers.begin()) + 1;
        const std::size_t ki = static_cast<std::size_t>(k - m_classes.begin()) + 1;
        m_subject[index(ti, ki)] = e.Fach;
        m_pupils[index(ti, ki)] = e.Schuelerzahl;
        m_totals[ti - 1] = std::min<int>(e.Schuelersumme, 255);
    });
}

// Stores the new selections and lays the grid out again around the entries already made. While one
// of the two selections is empty, the grid on show stays as it is and no message appears, since
// the user may still be choosing.
void CouplingAssistant::setSelections(const TAuswahlMenge& classes, const TAuswahlMenge& teachers)
{
    m_classSel = classes;
    m_teacherSel = teachers;
    if (CountSetMembers(classes, 1, kMaxEinheiten) == 0 || CountSetMembers(teachers, 1, kMaxEinheiten) == 0)
        return;
    if (!m_gridShown) {
        rebuildGrid();
        return;
    }
    // Keep what the user entered for the pairs that stay selected.
    const std::vector<std::uint16_t> oldT = m_teachers, oldK = m_classes;
    const std::vector<std::uint16_t> oldS = m_subject;
    const std::vector<int> oldP = m_pupils, oldTotals = m_totals;
    // rebuildGrid empties or reloads the cells, which is why the copies above are taken first.
    // Entries move with their teacher and class: if the columns change from teachers 3, 7 to 3, 5,
    // 7, the entries of teacher 7 go from column 2 to column 3. The old positions are worked out
    // after the rebuild, so index() must not depend on the current number of columns or rows.
    rebuildGrid();
    for (std::size_t t = 1; t <= m_teachers.size(); ++t)
        for (std::size_t k = 1; k <= m_classes.size(); ++k) {
            const auto ot = std::find(oldT.begin(), oldT.end(), m_teachers[t - 1]);
            const auto ok = std::find(oldK.begin(), oldK.end(), m_classes[k - 1]);
            if (ot == oldT.end() || ok == oldK.end())
                continue;
            const std::size_t i = index(static_cast<std::size_t>(ot - oldT.begin()) + 1,
                                        static_cast<std::size_t>(ok - oldK.begin()) + 1);
            m_subject[index(t, k)] = oldS[i];
            m_pupils[index(t, k)] = oldP[i];
        }
}

// Lays out columns and rows from the selections. With a coupling being edited the contents come
// from its ring; otherwise the cells are emptied and hours and totals get their defaults. Returns
// false, after a message, when no teacher or no class is selected.
bool CouplingAssistant::rebuildGrid()
{
    if (CountSetMembers(m_classSel, 1, kMaxEinheiten) == 0 || CountSetMembers(m_teacherSel, 1, kMaxEinheiten) == 0) {
        ShowPlainMessage("Zuerst Lehrer und Klassen ausw\xE4hlen");
        return false;
    }
    if (m_mode == AssistantMode::EditCoupling && m_start) {
        loadCouplingIntoGrid();
        return true;
    }
    const tdaten2& p = *m_work;
    m_teachers.clear();
    m_classes.clear();
    for (std::size_t t = 1; t <= p.LehrerZahl && m_teachers.size() < kMaxGridColumns; ++t)
        if (IsSetMember(t, m_teacherSel))
            m_teachers.push_back(static_cast<std::uint16_t>(t));
    for (std::size_t k = 1; k <= p.KlassenZahl && m_classes.size() < kMaxGridColumns; ++k)
        if (IsSetMember(k, m_classSel))
            m_classes.push_back(static_cast<std::uint16_t>(k));
    clearGrid();
    m_hoursText = "2";
    // The preset stays until pupils are entered in the column, because columnPupilTotal does not
    // replace a total by a sum of zero.
    std::fill(m_totals.begin(), m_totals.end(), programState().Def_KlStaerke);
    m_gridShown = true;
    return true;
}

// A cell stores only its subject; the unit is looked up from teacher, class and subject at each
// call. The grid thus needs no correction when unit numbers change. The result is 0 for an empty
// cell and also for a subject for which no unit exists yet.
std::size_t CouplingAssistant::cellUnit(std::size_t t, std::size_t k) const
{
    const std::uint16_t s = cellSubject(t, k);
    return s ? FindNextLessonUnit(*m_work, columnTeacher(t), rowClass(k), s, 1) : 0;
}

// Missing marks a cell with a subject but no unit; such units are created when the coupling is
// created or changed. EditedCoupling is tested before Existing because a member of the edited ring
// would satisfy both.
GridCellKind CouplingAssistant::cellKind(std::size_t t, std::size_t k) const
{
    if (cellSubject(t, k) == 0)
        return GridCellKind::Empty;
    const std::size_t u = cellUnit(t, k);
    if (u == 0)
        return GridCellKind::Missing;
    if (m_mode == AssistantMode::EditCoupling && m_start && AreInSameCoupling(*m_work, u, m_start))
        return GridCellKind::EditedCoupling;
    return GridCellKind::Existing;
}

// Enters subject s for the teacher and class of the cell. Without a matching unit the subject is
// simply noted. An existing unit must first pass the checks for the current mode; if it does, its
// pupils, and its hours when it is uncoupled, are shown in the grid.
void CouplingAssistant::enterGridSubject(std::size_t t, std::size_t k, const std::string& text, std::uint16_t s)
{
    const tdaten2& p = *m_work;
    if (s == 0) {
        if (!text.empty())
            ShowPlainMessage("Ung\xFCltige Fachbezeichnung");
        m_subject[index(t, k)] = 0;
        return;
    }
    // Searched directly and not through cellUnit, because the cell does not hold the new subject
    // yet.
    const std::size_t u = FindNextLessonUnit(p, columnTeacher(t), rowClass(k), s, 1);
    if (u == 0) {
        m_subject[index(t, k)] = s;
        m_edited = true;
        return;
    }
    const TEinheit& e = *p.unit(u);
    std::string refusal;
    // An hours box without a number gives -1, which equals no hour count, so in edit mode every
    // existing unit is refused until the box is filled.
    if (m_mode == AssistantMode::EditCoupling && e.Wochenstunden != hoursBox(-1)) {
        refusal = "Die schon existierende Einheit " + unitText(p, u) + " hat die falsche Stundenzahl!";
    } else if (e.Kopplung != 0 && m_mode == AssistantMode::NewCoupling) {
        refusal = "Beim Anlegen einer neuen Kopplung kann imKopplungsassistenten keine Unterrichtseinheit einer "
                  "existierendenKopplung eingef\xFCgt werden\r\rSie sollten \r  - den Kopplungsassistenten zum "
                  "Bearbeiten der existierenden Kopplung aufrufen oder\r  - die gew\xFCnschte Einheit in den "
                  "Grunddaten aus der Kopplung abkoppeln oder\r  - die Kopplung in der Liste der "
                  "Unterrrichtseinheiten der Grunddaten bearbeiten!";
    } else if (e.Kopplung != 0 && !m_start) {
        // From here on the unit is coupled and the mode is not new coupling. A missing start unit
        // has to be caught before the next branch, which compares rings with m_start.
        refusal = "Programmfehler:Facheintrag";
    } else if (e.Kopplung != 0 && !AreInSameCoupling(p, u, m_start)) {
        refusal = "Die eingetragene Einheit " + unitText(p, u) + " geh\xF6rt zu einer anderen Kopplung!" + "\r\r" +
                  "Mit dem Kopplungsassistenten kann man verschiedene Kopplungen nicht verkn\xFCpfen!" + "\r\r" +
                  "Sie solten " + "\r" + "  - die Liste der Unterrichtseinheiten in den Grunddaten verwenden oder" +
                  "\r" + "  - ein anderes Fach verwenden, so dass die eingegebene Einheit noch nicht existiert!";
    }
    if (!refusal.empty()) {
        ShowPlainMessage(refusal);
        // Must run before the subject is zeroed: it finds the unit, and in new mode the whole
        // ring, through the subject still in the cell.
        removeGridEntry(t, k);
        m_subject[index(t, k)] = 0;
        return;
    }
    // In new mode the box takes over the hours of the uncoupled unit entered last. In edit mode
    // this changes nothing, as a unit with other hours was refused above.
    if (e.Kopplung == 0)
        m_hoursText = std::to_string(e.Wochenstunden);
    m_subject[index(t, k)] = s;
    m_pupils[index(t, k)] = e.Schuelerzahl;
    columnPupilTotal(t);
}

// Empties a cell together with the other cells that belong to it. An empty cell returns at once
// and does not count as an edit; a cell without a unit is cleared alone, since no ring hangs on
// it.
void CouplingAssistant::removeGridEntry(std::size_t t, std::size_t k)
{
    if (m_subject[index(t, k)] == 0)
        return;
    const std::size_t u = cellUnit(t, k);
    m_edited = true;
    if (u == 0) {
        m_subject[index(t, k)] = 0;
        m_pupils[index(t, k)] = 0;
        return;
    }
    const tdaten2& p = *m_work;
    // In new mode a coupled unit stands for its whole ring: every cell of the ring goes.
    std::vector<std::size_t> ring;
    if (m_mode == AssistantMode::NewCoupling)
        ForEachRingUnit(p, u, [&](std::size_t r) { ring.push_back(r); });
    else
        ring.push_back(u);
    // The whole grid is searched, because the members of a ring may stand under other teachers and
    // classes. The chosen cell is named explicitly and is cleared in any case.
    for (std::size_t ti = 1; ti <= columns(); ++ti)
        for (std::size_t ki = 1; ki <= rows(); ++ki) {
            const std::size_t cu = cellUnit(ti, ki);
            if ((ti == t && ki == k) || (cu != 0 && std::find(ring.begin(), ring.end(), cu) != ring.end())) {
                m_subject[index(ti, ki)] = 0;
                m_pupils[index(ti, ki)] = 0;
            }
        }
}

// Takes what was typed into a cell. Only the first five characters count, so "Mathe1" is looked up
// as "Mathe". Typing the subject already in the cell changes nothing.
void CouplingAssistant::takeCellSubjectText(std::size_t t, std::size_t k, const std::string& text)
{
    const std::string name = firstFive(text);
    const std::uint16_t s = isBlank(name) ? 0 : FindEntityByShortName(*m_work, EntityKind::Subjects, name);
    const std::uint16_t old = cellSubject(t, k);
    // The old subject goes first, while the cell still leads to its unit; in new mode this also
    // clears the rest of its ring.
    if (old != 0 && old != s)
        removeGridEntry(t, k);
    if (isBlank(name)) {
        removeGridEntry(t, k);
        return;
    }
    // A name that is no subject is said and leaves the cell empty.
    if (s != old || s == 0)
        enterGridSubject(t, k, name, s);
}

// Changes a single cell and brings the column total into line with it. Zero, negative numbers and
// text without a number are refused and leave the cell unchanged; 300 is stored as 255.
bool CouplingAssistant::takeCellPupilsText(std::size_t t, std::size_t k, const std::string& text)
{
    int v = 0;
    if (!readNumber(text, v) || v <= 0)
        return false;
    m_pupils[index(t, k)] = std::min(v, 255);
    columnPupilTotal(t);
    m_edited = true;
    return true;
}

// Works the opposite way to takeCellPupilsText: the total is given and spread over the cells.
// Without a positive number the total becomes 0 and the cells keep their pupils.
void CouplingAssistant::takeTeacherTotalText(std::size_t t, const std::string& text)
{
    int v = 0;
    if (!readNumber(text, v) || v <= 0) {
        m_totals[t - 1] = 0;
        return;
    }
    m_totals[t - 1] = std::min(v, 255);
    m_edited = true;
    spreadColumnPupilTotal(t);
}

// Sums the pupils of a column and stores the result, at most 255: cells of 20 and 15 give 35.
int CouplingAssistant::columnPupilTotal(std::size_t t)
{
    int sum = 0;
    for (std::size_t k = 1; k <= rows(); ++k)
        sum += std::max(0, m_pupils[index(t, k)]);
    // While no cell has pupils, a total that is already set, such as the default from rebuildGrid,
    // is kept and not overwritten by 0.
    if (sum != 0 || m_totals[t - 1] == 0)
        m_totals[t - 1] = std::min(sum, 255);
    return m_totals[t - 1];
}

// Shares the column total among the cells that have a subject, the first ones getting one pupil
// more. For 50 pupils and 3 cells q is 16 and r is 2, which gives 17, 17 and 16, so the sum is
// always the total again.
void CouplingAssistant::spreadColumnPupilTotal(std::size_t t)
{
    std::size_t cells = 0;
    for (std::size_t k = 1; k <= rows(); ++k)
        cells += m_subject[index(t, k)] != 0 ? 1 : 0;
    // Leaving here also keeps the division below from dividing by zero.
    if (cells == 0) {
        m_totals[t - 1] = 0;
        return;
    }
    const int q = m_totals[t - 1] / static_cast<int>(cells);
    int r = m_totals[t - 1] % static_cast<int>(cells);
    for (std::size_t k = 1; k <= rows(); ++k)
        if (m_subject[index(t, k)] != 0)
            m_pupils[index(t, k)] = q + (r-- > 0 ? 1 : 0);
}

// Examines the grid without changing any unit: collects the units that exist, counts those still
// to be created and notes the reasons against coupling. createCouplingFromGrid and
// applyCouplingChanges run it first and go on only if reasons is 0.
GridCheck CouplingAssistant::checkGridUnits() const
{
    const tdaten2& p = *m_work;
    GridCheck check;
    const int hours = hoursBox(2);
    std::size_t existing = 0;
    for (std::size_t t = 1; t <= columns(); ++t)
        for (std::size_t k = 1; k <= rows(); ++k) {
            if (cellSubject(t, k) == 0)
                continue;
            const std::size_t u = cellUnit(t, k);
            if (u == 0) {
                ++check.missing;
                continue;
            }
            const TEinheit& e = *p.unit(u);
            // The hours must cover the lessons already placed: 2 hours for a unit placed 3 times
            // sets the reason.
            if (hours < e.Verplant)
                check.reasons |= kGridOverPlaced;
            // In new mode one coupled cell brings its whole ring into the set, and further cells
            // of that ring then skip this block. The first coupled unit met fixes couplingHours;
            // another one with different hours ends the check at once, with missing not fully
            // counted, which does no harm because the caller stops on any reason.
            if (e.Kopplung != 0 && !IsSetMember(u, check.units)) {
                if (m_mode == AssistantMode::NewCoupling)
                    ForEachRingUnit(p, u, [&](std::size_t r) { IncludeSetMember(r, check.units); });
                if (check.couplingHours == 0) {
                    check.couplingHours = e.Wochenstunden;
                } else if (check.couplingHours != e.Wochenstunden) {
                    check.reasons |= kGridHoursDiffer;
                    return check;
                }
            }
            if (!IsSetMember(u, check.units))
                ++existing;
            IncludeSetMember(u, check.units);
        }
    (void)existing;
    // Units still to be created count as well: one existing and one missing unit make 2 and are
    // enough, a single unit is not. Ring members brought in above are in the set and count too.
    if (CountSetMembers(check.units, 1, kMaxEinheiten) + check.missing <= 1)
        check.reasons |= kGridTooFewUnits;
    return check;
}

namespace {

// Returns true when coupling is refused. All reasons found are joined into a single message.
bool reportCheck(const GridCheck& check)
{
    if (check.reasons == 0)
        return false;
    std::string text = "Das Koppeln ist nicht m\xF6glich, weil ...\r\r";
    if (check.reasons & kGridHoursDiffer)
        text += "sich die Stundenzahl unterscheiden\r";
    if (check.reasons & kGridTooFewUnits)
        text += "zuwenig Einheiten eingetragen sind.\r";
    if (check.reasons & kGridOverPlaced)
        text += "verplante Stunden> Stundenzahl\r";
    ShowPlainMessage(text);
    return true;
}

} // namespace

// Carries over the scheduling settings but not teacher, class, subject, hours or pupils, which
// belong to the cell. Without a start unit nothing is copied and the target keeps its defaults.
void CouplingAssistant::copyStartUnitSettings(std::size_t target, std::size_t startUnit)
{
    tdaten2& p = *m_work;
    if (target == 0 || startUnit == 0 || !p.unit(target) || !p.unit(startUnit))
        return;
    const TEinheit& s = *p.unit(startUnit);
    TEinheit& e = *p.unit(target);
    e.MinDoppelstunden = s.MinDoppelstunden;
    e.MaxDoppelstunden = s.MaxDoppelstunden;
    e.MaxProTag = s.MaxProTag;
    e.Setzflags = s.Setzflags;
    e.Blockgroesse = s.Blockgroesse;
    e.Zeitvorgabe = s.Zeitvorgabe;
    e.ZeitvorgabeWert = s.ZeitvorgabeWert;
    e.Bedingung = s.Bedingung;
}

// Creates the unit for one cell in the working copy and returns its number, or 0 when the table is
// full. The cell must have a subject, because the subject's record is read for the room group.
std::size_t CouplingAssistant::createGridUnit(std::size_t t, std::size_t k, int hours)
{
    tdaten2& p = *m_work;
    const std::uint16_t u = p.EinheitenZahl >= kMaxEinheiten ? 0 : AppendLessonUnit(p);
    if (u == 0)
        return 0;
    InitLessonUnit(p, u);
    TEinheit& e = *p.unit(u);
    e.Klasse = rowClass(k);
    e.Fach = cellSubject(t, k);
    e.Lehrer = columnTeacher(t);
    e.Wochenstunden = hoursByte(hours);
    e.KlassenDeputat = e.LehrerDeputat = e.Wochenstunden;
    SetDefaultDoublePeriodParameters(p, u, CurrentDoublePeriodModel());
    // Comes after the defaults so that the start unit's double period limits replace them.
    copyStartUnitSettings(u, m_start);
    e.Fachraumgruppe = p.subject(e.Fach)->Fachraumgruppe;
    // Zero means that no pupils were entered; the value from InitLessonUnit then stays.
    if (cellPupils(t, k) != 0)
        e.Schuelerzahl = static_cast<std::uint8_t>(std::clamp(cellPupils(t, k), 0, 255));
    return u;
}

// Turns the grid into a coupling: check, create the missing units, set equal hours, couple,
// reorder, then go on in edit mode with the result. Returns false when the check refuses, when no
// unit is left to couple or when coupling fails.
bool CouplingAssistant::createCouplingFromGrid()
{
    tdaten2& p = *m_work;
    m_edited = false;
    GridCheck check = checkGridUnits();
    if (reportCheck(check))
        return false;
    // An entry above 30 is cut to 30; a box without a number counts as 2.
    const int hours = std::min(30, hoursBox(2));
    if (check.missing > 0) {
        const int h = check.couplingHours != 0 ? check.couplingHours : hours;
        for (std::size_t t = 1; t <= columns(); ++t)
            for (std::size_t k = 1; k <= rows(); ++k) {
                if (cellSubject(t, k) == 0 || cellUnit(t, k) != 0)
                    continue;
                const std::size_t u = createGridUnit(t, k, h);
                if (u == 0) {
                    ShowPlainMessage("Zu viele Einheiten");
                    continue;
                }
                IncludeSetMember(u, check.units);
            }
    }
    std::size_t lowest = 0;
    for (std::size_t u = 1; u <= p.EinheitenZahl; ++u)
        if (IsSetMember(u, check.units)) {
            TEinheit& e = *p.unit(u);
            // Every member gets the same hours, whether it existed before or was just created, so
            // the hours given at creation are replaced here.
            e.Wochenstunden = hoursByte(hours);
            if (lowest == 0)
                lowest = u;
        }
    if (lowest == 0)
        return false;
    // Copied by value, because after the reordering this number may belong to a different unit.
    // Teacher, class and subject of the copy are what the unit is found by.
    const TEinheit remembered = *p.unit(lowest);
    const bool coupled = CoupleUnits(p, check.units, false, false, lowest);
    RemoveUnusedCouplings(p);
    ReorderUnitsByCoupling(p);
    ClearUndoRing();
    const std::size_t found = FindNextLessonUnit(p, remembered.Lehrer, remembered.Klasse, remembered.Fach, 1);
    // Tested only after the clean-up, so the working copy is reordered and free of unused
    // couplings even when coupling failed.
    if (!coupled || found == 0)
        return false;
    if (p.unit(found)->Kopplung != 0)
        ShowPlainMessage("Die Kopplung " + GetCouplingName(p, p.unit(found)->Kopplung) + " wurde erstellt");
    // Has to come before start(), which reloads the grid and overwrites m_totals with the sums
    // stored in the units.
    distributePupilTotals(found);
    start(AssistantMode::EditCoupling, found);
    return true;
}

// Writes the column totals of the grid into the coupling that contains the given unit. For each
// teacher with a total, the total goes into all units this teacher has in the ring, and
// DistributeStudentCount then works from the first of them.
void CouplingAssistant::distributePupilTotals(std::size_t unit)
{
    tdaten2& p = *m_work;
    for (std::size_t t = 1; t <= columns(); ++t) {
        const int c = m_totals[t - 1];
        if (c == 0)
            continue;
        std::size_t d = 0;
        // Returning false ends the walk at the teacher's first unit; d stays 0 if the teacher has
        // none in this ring, and the column is skipped.
        ForEachRingUnit(p, unit, [&](std::size_t r) {
            if (p.unit(r)->Lehrer != columnTeacher(t))
                return true;
            d = r;
            return false;
        });
        if (d == 0)
            continue;
        ForEachRingUnit(p, d, [&](std::size_t r) {
            if (p.unit(r)->Lehrer == columnTeacher(t))
                p.unit(r)->Schuelersumme = static_cast<std::uint16_t>(std::min(c, 255));
        });
        DistributeStudentCount(p, d);
    }
}

// Brings the edited coupling into line with the grid. In order: check, save a copy, create missing
// units, decouple those no longer in the grid, couple the new set, set the hours, offer to delete
// the decoupled units, reorder and restart. Needs a valid m_start. Returns true also when the
// members stayed the same and only hours or pupils were written.
bool CouplingAssistant::applyCouplingChanges()
{
    tdaten2& p = *m_work;
    // The count before anything is created: numbers above n0 are the units added in this call,
    // which the manual way back deletes.
    const std::size_t n0 = p.EinheitenZahl;
    GridCheck check = checkGridUnits();
    if (reportCheck(check))
        return false;
    // 0 stands for a box without a number: existing units then keep their hours, and new units
    // take those of the start unit.
    const int b = hoursBox(0);
    // Taking members out of the coupling takes their lessons out of the plan; should the new
    // coupling fail, coupling the old members again could not put those lessons back. The
    // copy made here can.
    std::unique_ptr<tdaten2> before = MakeTrialCopy(p);
    TAuswahlMenge set{};
    std::vector<std::size_t> created;
    for (std::size_t t = 1; t <= columns(); ++t)
        for (std::size_t k = 1; k <= rows(); ++k) {
            if (cellSubject(t, k) == 0)
                continue;
            std::size_t u = cellUnit(t, k);
            if (u != 0) {
                if (cellPupils(t, k) != 0)
                    p.unit(u)->Schuelerzahl = static_cast<std::uint8_t>(std::clamp(cellPupils(t, k), 0, 255));
            } else {
                u = createGridUnit(t, k, b != 0 ? b : p.unit(m_start)->Wochenstunden);
                if (u == 0)
                    continue;
                created.push_back(u);
            }
            IncludeSetMember(u, set);
        }
    if (!created.empty()) {
        std::string text = std::to_string(created.size()) + " Einheit(en) wurde(n) neu angelegt!" + "\r";
        for (std::size_t u : created)
            text += unitText(p, u) + "\r";
        ShowPlainMessage(text);
    }
    std::vector<std::size_t> decoupled;
    // Decouples the members of the original ring that no longer appear in the grid. Units above n0
    // were created just now and cannot have been members, so the loop ends there.
    for (std::size_t u = 1; u <= n0; ++u)
        if (IsSetMember(u, m_initialMembers) && !IsSetMember(u, set)) {
            std::size_t remaining = 0;
            DecoupleUnit(p, u, remaining, 0);
            decoupled.push_back(u);
        }
    // Only a newcomer makes a new coupling necessary. If units merely left, the decoupling above
    // has already done the work and CoupleUnits is not called.
    bool added = false;
    for (std::size_t u = 1; u <= p.EinheitenZahl; ++u)
        added = added || (IsSetMember(u, set) && !IsSetMember(u, m_initialMembers));
    if (added && !CoupleUnits(p, set, false, false, m_start)) {
        if (before) {
            // This destroys the data that p refers to, so p must not be used after this line.
            // m_start is still right, because the saved copy has the numbering from before the
            // changes.
            m_work = std::move(before);
            start(AssistantMode::EditCoupling, m_start);
            ClearUndoRing();
            return false;
        }
        // Reached only if no copy could be made at the beginning, so the changes are taken back by
        // hand. The new units are the last ones in the table and go from the highest number down,
        // which leaves the numbers up to n0 alone.
        for (std::size_t u = p.EinheitenZahl; u > n0; --u)
            DeleteLessonUnit(p, u, false);
        if (!decoupled.empty() && CouplingOfUnit(p, m_start) == 0)
            ShowPlainMessage("Hinweise:\rVor dem Abbrechen der Kopplungs\xE4nderungen wurden bereits Einheiten "
                             "abgekoppelt\rDiese werden nun wieder angekoppelt\rSie m\xFCssen deshalb anschlie\xDF"
                             "end den Kopplungsbezeichner nochmals eingeben!");
        TAuswahlMenge initial = m_initialMembers;
        if (CouplingOfUnit(p, m_start) == 0 || !decoupled.empty())
            CoupleUnits(p, initial, false, false, m_start);
        ReorderUnitsByCoupling(p);
        std::size_t again = findRemembered();
        start(AssistantMode::EditCoupling, again != 0 ? again : 1);
        ClearUndoRing();
        return false;
    }
    // The hours are changed for all members or for none: with 3 in the box and one member placed 4
    // times, every unit keeps its old hours and the user is told.
    if (b > 0) {
        bool overPlaced = false;
        for (std::size_t u = 1; u <= p.EinheitenZahl; ++u)
            overPlaced = overPlaced || (IsSetMember(u, set) && p.unit(u)->Verplant > b);
        if (overPlaced) {
            ShowPlainMessage("Die Stundenzahl konnte nicht angepasst werden\rweil Einheiten schon zu oft verplant sind");
        } else {
            for (std::size_t u = 1; u <= p.EinheitenZahl; ++u)
                if (IsSetMember(u, set))
                    p.unit(u)->Wochenstunden = hoursByte(b);
        }
    }
    // The lowest member serves as the anchor by which the coupling is found again after deleting
    // and reordering.
    std::size_t lowest = 0;
    for (std::size_t u = 1; u <= p.EinheitenZahl && lowest == 0; ++u)
        if (IsSetMember(u, set))
            lowest = u;
    if (decoupled.empty() && !added) {
        ShowPlainMessage("Die Kopplungszusammensetzung musste nicht ge\xE4ndert werden.\r\rEs wurden eventuell die "
                         "Stundenzahl und die Sch\xFClerzahlen ge\xE4ndert!");
        if (lowest)
            UpdateCouplingPupilSums(p, lowest);
        m_edited = false;
        return true;
    }
    ShowPlainMessage("Die \xC4nderungen wurden durchgef\xFChrt");
    if (!decoupled.empty()) {
        std::string text = "Die folgenden Einheiten wurden abgekoppelt:\r";
        for (std::size_t u : decoupled)
            text += "\r" + FormatUnitShortText(p, static_cast<int>(u));
        text += std::string("\r") + "Sollen die Einheiten auch aus der Unterrichtsverteilung" + "\r" + "gel\xF6scht werden?";
        if (askYesNo(text)) {
            // From the highest number down, so that the numbers still waiting stay valid. With 12
            // units and 4 and 9 to delete, removing 9 turns unit 12 into 9, and 4 is not affected.
            for (auto it = decoupled.rbegin(); it != decoupled.rend(); ++it) {
                const TEinheit& e = *p.unit(*it);
                // The lessons leave the timetable before the unit is deleted, since a remaining
                // entry would afterwards name whichever unit takes over the number. The teacher's
                // entry may hold the number of another member of the same coupling, hence the
                // second test.
                if (const TLehrer* teacher = p.teacher(e.Lehrer))
                    for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
                        const int entry = teacher->Plan[s];
                        if (entry > 0 && (static_cast<std::size_t>(entry) == *it || AreInSameCoupling(p, *it, entry)))
                            RemoveUnitFromSlot(p, *it, s);
                    }
                // Deleting a unit gives its number to the last unit.
                const std::size_t last = p.EinheitenZahl;
                DeleteLessonUnit(p, *it, false);
                // If the anchor was the last unit, it now has the number of the deleted one.
                if (lowest == last)
                    lowest = *it;
            }
        }
    }
    RemoveUnusedCouplings(p);
    // Copied for the same reason as in createCouplingFromGrid: after the reordering the number
    // alone no longer identifies the unit.
    const TEinheit remembered = *p.unit(lowest);
    ReorderUnitsByCoupling(p);
    ClearUndoRing();
    const std::size_t again = FindNextLessonUnit(p, remembered.Lehrer, remembered.Klasse, remembered.Fach, 1);
    start(AssistantMode::EditCoupling, again);
    return true;
}

// Splits the coupling of the start unit into single units once the user agrees. Whatever the
// answer, the assistant then goes on in new mode without a start unit.
void CouplingAssistant::dissolveCoupling()
{
    tdaten2& p = *m_work;
    if (m_mode == AssistantMode::EditCoupling && m_start && CouplingOfUnit(p, m_start) != 0 &&
        askYesNo("Die Einheit \r" + unitText(p, m_start) + "\r" + "wirklich vollst\xE4ndig zerlegen?")) {
        SplitCouplingIntoSingleUnits(p, m_start);
        ClearUndoRing();
    }
    start(AssistantMode::NewCoupling, 0);
}

// Adds a class (kind 1), a teacher (kind 2) or, for any other kind, a subject. The entry goes into
// the working copy and reaches the plan only with takeOver.
bool CouplingAssistant::addBaseData(int kind, const std::string& text)
{
    tdaten2& p = *m_work;
    const std::string name = firstFive(text);
    if (isBlank(name)) {
        ShowPlainMessage("Ung\xFCltiges K\xFCrzel!");
        return false;
    }
    const TKLRArt entity = kind == 1 ? EntityKind::Classes : kind == 2 ? EntityKind::Teachers : EntityKind::Subjects;
    // The shortened name is compared: after "Mathe1" has been added as "Mathe", "Mathe2" is
    // refused as already existing.
    if (FindEntityByShortName(p, entity, name) != 0) {
        ShowPlainMessage(name + "\r" + "existiert bereits");
        return false;
    }
    const bool ok = kind == 1 ? AddClass(p, name) : kind == 2 ? AddTeacher(p, name) : AddSubject(p, name);
    if (!ok) {
        ShowPlainMessage(name + "\r" + "konnte nicht angelegt werden");
        return false;
    }
    ShowPlainMessage("       " + name + "\r" + "wurde neu angelegt!");
    m_edited = true;
    return true;
}

// Drops all changes made in the working copy and starts again from the plan in the same mode. If
// no new copy can be made, the old one is released as well and m_work is empty afterwards.
bool CouplingAssistant::resetWorkingCopy()
{
    auto fresh = MakeTrialCopy(m_plan);
    if (!fresh) {
        m_work.reset();
        return false;
    }
    m_work = std::move(fresh);
    // The numbers in the plan may differ from those in the old copy, so the start unit is looked
    // up by content. A unit that existed only in the old copy is not found, and the mode then
    // starts without one.
    const std::size_t unit = m_start ? FindNextLessonUnit(*m_work, m_startTeacher, m_startClass, m_startSubject, 1) : 0;
    start(m_mode, unit);
    return true;
}

// Reorders the units and recounts the hours in the copy first, so that the plan receives a
// finished state. Returns false without touching the plan when there is no working copy.
bool CouplingAssistant::takeOver()
{
    if (!m_work)
        return false;
    ClearUndoRing();
    ReorderUnitsByCoupling(*m_work);
    RecountAllHours(*m_work);
    // The plan is replaced only by a complete new state; on failure it stays as it was.
    return ReplacePlanWithCopy(m_plan, *m_work);
}

// --- splitting into groups --------------------------------------------------------------------

void CouplingAssistant::setUpSplit(std::size_t unit)
{
    // Everything is reset before the unit is looked at, so a unit that does not exist leaves no
    // tabs, no hours and m_shownTab at 0.
    m_tabTeachers.clear();
    m_tabUnits.clear();
    m_groupSubjects.clear();
    m_shownTab = 0;
    m_groups = 2;
    m_groupHours.fill(0);
    for (auto& s : m_groupSlots)
        s.clear();
    m_totalHours = 0;
    const tdaten2& p = *m_work;
    if (!p.unit(unit))
        return;
    // One tab per teacher of the ring, the unit's own first, each with its first unit of the ring.
    ForEachRingUnit(p, unit, [&](std::size_t r) {
        const std::uint16_t t = p.unit(r)->Lehrer;
        if (std::find(m_tabTeachers.begin(), m_tabTeachers.end(), t) != m_tabTeachers.end() ||
            m_tabTeachers.size() >= kMaxGridColumns)
            return;
        m_tabTeachers.push_back(t);
        m_tabUnits.push_back(r);
        // Groups count from 1, so index 0 stays unused and the array has one extra place. Only
        // group 1 gets a subject; those of the other groups are entered by the user. Up to seven
        // characters are kept, although looking a subject up uses the first five.
        std::array<std::string, kMaxSplitGroups + 1> subjects{};
        subjects[1] = GetEntityShortName(p, EntityKind::Subjects, p.unit(r)->Fach).substr(0, 7);
        m_groupSubjects.push_back(subjects);
    });
    // Group 1 starts with all the hours; the user then shares them out among the groups.
    m_groupHours[1] = p.unit(unit)->Wochenstunden;
    // The tab has to be chosen before shownUnit() is used in the next two statements.
    m_shownTab = 1;
    m_totalHours = p.unit(shownUnit())->Wochenstunden;
    collectPlacedSlots();
}

// Finds the periods at which the shown unit's coupling is placed and puts them all into group 1,
// from where assignSlotToGroup moves them. The teacher's plan is read, and an entry counts if it
// names any unit of the same coupling.
void CouplingAssistant::collectPlacedSlots()
{
    for (auto& s : m_groupSlots)
        s.clear();
    const tdaten2& p = *m_work;
    const std::size_t u = shownUnit();
    if (!p.unit(u))
        return;
    const TLehrer* teacher = p.teacher(p.unit(u)->Lehrer);
    if (!teacher)
        return;
    for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
        const int entry = teacher->Plan[s];
        if (entry > 0 && AreInSameCoupling(p, u, static_cast<std::size_t>(entry)))
            m_groupSlots[1].push_back(s);
    }
}

// Changes only the tab and its total. Group hours and period assignments are shared by all tabs;
// just the subjects are kept per tab.
void CouplingAssistant::showTab(std::size_t tab)
{
    if (tab < 1 || tab > m_tabTeachers.size())
        return;
    m_shownTab = tab;
    m_totalHours = m_work->unit(shownUnit())->Wochenstunden;
}

// Keeps the number of groups between 2 and kMaxSplitGroups. Groups that are added start with 0
// hours even if they had some before: going from 2 to 4 clears groups 3 and 4.
void CouplingAssistant::setGroupCount(int n)
{
    const std::size_t count = static_cast<std::size_t>(std::clamp(n, 2, static_cast<int>(kMaxSplitGroups)));
    for (std::size_t g = m_groups + 1; g <= count; ++g)
        m_groupHours[g] = 0;
    m_groups = count;
}

void CouplingAssistant::setGroupSubject(std::size_t tab, std::size_t g, std::string text)
{
    if (g < 2 || tab < 1 || tab > m_groupSubjects.size())
        return; // group 1 keeps the subjects of the unit being split
    m_groupSubjects[tab - 1][g] = text.substr(0, 7);
    m_edited = true;
}

// Limited to the range of a byte, so that writing the hours into a unit later loses nothing.
void CouplingAssistant::setGroupHours(std::size_t g, int hours)
{
    if (g < 1 || g > kMaxSplitGroups)
        return;
    m_groupHours[g] = std::clamp(hours, 0, 255);
    m_edited = true;
}

// Searches all possible groups, not just the m_groups in use. 0 means that the shown coupling has
// no lesson at this period.
std::size_t CouplingAssistant::groupOfSlot(std::size_t slot) const
{
    for (std::size_t g = 1; g <= kMaxSplitGroups; ++g)
        if (std::find(m_groupSlots[g].begin(), m_groupSlots[g].end(), slot) != m_groupSlots[g].end())
            return g;
    return 0;
}

// Moves a placed period to another group. A period found in no group is not placed and is ignored,
// so the groups can never contain a period without a lesson.
void CouplingAssistant::assignSlotToGroup(std::size_t slot, std::size_t g)
{
    if (g < 1 || g > m_groups || groupOfSlot(slot) == 0)
        return;
    // Removing the period from all groups before adding it keeps each period in exactly one group.
    for (auto& s : m_groupSlots)
        s.erase(std::remove(s.begin(), s.end(), slot), s.end());
    m_groupSlots[g].push_back(slot);
    std::sort(m_groupSlots[g].begin(), m_groupSlots[g].end());
    m_edited = true;
}

// Removes one lesson of the shown unit from the timetable of the working copy after asking. The
// period must belong to one of the groups.
bool CouplingAssistant::deletePlacedLesson(std::size_t slot)
{
    tdaten2& p = *m_work;
    const std::size_t u = shownUnit();
    if (!p.unit(u) || groupOfSlot(slot) == 0)
        return false;
    if (!askYesNo("Soll die Stunde " + FormatSlotLabel(p, slot) + "\r" + "derEinheit " + unitText(p, u) + "\r" +
                  " wirklich gel\xF6scht werden?"))
        return false;
    RemoveUnitFromSlot(p, u, slot);
    RecountUnitPlacedHours(p, u);
    // The lists are read anew from the plan, so all remaining periods stand in group 1 again and
    // have to be assigned to the groups once more.
    collectPlacedSlots();
    return true;
}

// Deletes a unit with its whole ring, including the placed lessons. The members are collected
// first, because deleting while walking would change the ring being followed.
void CouplingAssistant::deleteUnitRing(std::size_t unit)
{
    tdaten2& p = *m_work;
    std::vector<std::size_t> ring;
    ForEachRingUnit(p, unit, [&](std::size_t r) { ring.push_back(r); });
    // Sorting through reverse iterators gives descending order. As a deleted number passes to the
    // last unit, going from the top keeps the lower numbers valid: for ring 3, 8 and 10 units,
    // deleting 8 turns 10 into 8 and leaves 3 alone.
    std::sort(ring.rbegin(), ring.rend());
    for (std::size_t r : ring) {
        for (std::size_t s = 1; s <= p.SlotZahl; ++s)
            if (IsUnitPlacedAt(p, r, s))
                RemoveUnitFromSlot(p, r, s);
        DeleteLessonUnit(p, r, false);
    }
}

// Hands one placed period from the start unit's coupling to the coupling of a group by overwriting
// the entries in the teachers' and classes' plans. It works with unit numbers, so it must run
// before the units are reordered. Counts of placed hours are not adjusted here; splitGroups
// recounts them afterwards.
void CouplingAssistant::movePlanEntriesToGroup(std::size_t slot, std::size_t groupUnit, std::size_t startUnit)
{
    tdaten2& p = *m_work;
    std::vector<std::size_t> ring;
    ForEachRingUnit(p, groupUnit, [&](std::size_t r) { ring.push_back(r); });
    for (std::size_t e : ring) {
        const TEinheit& unit = *p.unit(e);
        TLehrer* teacher = p.teacher(unit.Lehrer);
        const int entry = teacher ? teacher->Plan[slot] : 0;
        // The teacher's entry may be replaced only if it already names this unit or still belongs
        // to the start coupling; anything else at this period stops the move with a message.
        if (!teacher || !(entry == static_cast<int>(e) ||
                          (entry > 0 && AreInSameCoupling(p, static_cast<std::size_t>(entry), startUnit)))) {
            ShowPlainMessage("Programmfehler Spli 1\r" + std::to_string(unit.Lehrer) + "  " + std::to_string(slot));
            return;
        }
        teacher->Plan[slot] = static_cast<std::int16_t>(e);
        if (tkla2* klasse = p.schoolClass(unit.Klasse)) {
            const int classEntry = klasse->Plan[slot];
            // A class entry that belongs to some other coupling is left as it is.
            if (classEntry > 0 && AreInSameCoupling(p, static_cast<std::size_t>(classEntry), startUnit))
                klasse->Plan[slot] = static_cast<std::int16_t>(e);
        }
    }
}

// Wraps splitGroups so that it takes effect completely or not at all. splitGroups changes m_work
// directly; the copy made here is the state to go back to.
bool CouplingAssistant::splitUnitIntoGroups()
{
    if (!m_work || shownUnit() == 0)
        return false;
    // The split runs on a copy of the working copy, so that a step failing half way leaves the
    // working copy exactly as it was before.
    auto before = MakeTrialCopy(*m_work);
    if (!before)
        return false;
    const auto savedSlots = m_groupSlots;
    std::string messages;
    const bool done = splitGroups(messages);
    if (!done && before) {
        // Done only after splitGroups has returned, since that method holds a reference into the
        // old m_work.
        m_work = std::move(before);
        m_groupSlots = savedSlots;
    }
    return done;
}

// First checks the entries without changing a unit, then adds missing subjects, creates and
// couples the units of each group, moves the placed periods and finally reorders and recounts. It
// may return false after it has already changed the working copy, so it must be called through
// splitUnitIntoGroups, which restores it.
bool CouplingAssistant::splitGroups(std::string& messages)
{
    tdaten2& p = *m_work;
    const std::size_t n = m_groups;
    int sum = 0;
    for (std::size_t g = 1; g <= n; ++g)
        sum += m_groupHours[g];
    // The groups must use up the hours exactly: a total of 5 allows 3 + 2 but not 3 + 1. This and
    // the following findings are collected and shown together, while a missing subject stops at
    // once.
    if (sum != m_totalHours)
        messages += "Die Stundensumme stimmt nicht mit der Gesamtstundenzahl \xFC"
                    "berein!\rEvenutell muss die Stundenzahl der Starteinheit ge\xE4ndert werden.\r";
    // A group needs at least as many hours as periods assigned to it: three periods in a group of
    // 2 hours are refused.
    if (p.unit(shownUnit())->Verplant > 0)
        for (std::size_t g = 1; g <= n; ++g)
            if (m_groupHours[g] < static_cast<int>(m_groupSlots[g].size()))
                messages += "Gruppe " + std::to_string(g) + ": Stundenzahl < Zuordnung verplanter Stunden" + "\r";
    std::vector<std::string> newSubjects;
    for (std::size_t tab = 1; tab <= m_tabTeachers.size(); ++tab)
        for (std::size_t g = 1; g <= n; ++g) {
            // A group without hours produces no units and therefore needs no subject.
            if (m_groupHours[g] <= 0)
                continue;
            const std::string& subject = m_groupSubjects[tab - 1][g];
            // Comparing only with later groups reports each pair once.
            for (std::size_t h = g + 1; h <= n; ++h)
                if (m_groupSubjects[tab - 1][h] == subject)
                    messages += "Gruppe " + std::to_string(g) + ": Fach " + subject + " kommt mehrfach vor." + "\r";
            if (isBlank(firstFive(subject))) {
                ShowPlainMessage(GetEntityShortName(p, EntityKind::Teachers, m_tabTeachers[tab - 1]) +
                                 ": Facheintrag oder eine Stundenzahl fehlt in Zeile " + std::to_string(g));
                return false;
            }
            // Short names hold five characters; a longer text names the subject of its first five.
            if (FindEntityByShortName(p, EntityKind::Subjects, firstFive(subject)) == 0) {
                const std::string name = firstFive(subject);
                // The same new subject may appear in several tabs or groups but must be added only
                // once.
                if (std::find(newSubjects.begin(), newSubjects.end(), name) == newSubjects.end())
                    newSubjects.push_back(name);
                if (newSubjects.size() > 20) {
                    ShowPlainMessage(messages + "Zu viele neue F\xE4" "cher");
                    return false;
                }
            }
        }
    if (!messages.empty()) {
        ShowPlainMessage(messages + "\r\n" + "Die Einheitenteilung wurde abgebrochen.");
        return false;
    }
    m_edited = false;
    if (!newSubjects.empty()) {
        std::string text = " Folgende F\xE4" "cher m\xFCssen neu angelegt werden:\r\r";
        for (const std::string& s : newSubjects)
            text += s + "  " + "\r";
        if (!askYesNo(text + "\r" + "Die Teilung der Einheit dennoch durchf\xFChren"))
            return false;
        for (const std::string& s : newSubjects)
            if (!AddSubject(p, s)) {
                ShowPlainMessage("Das Fach " + s + "  konnte nicht angelegt werden" + "\r" +
                                 "Die Einheitenteilung wurde abgebrochen.");
                return false;
            }
    }
    // subjects[tab][g] as numbers; a name that still names no subject stops.
    std::vector<std::array<std::uint16_t, kMaxSplitGroups + 1>> subjects(m_tabTeachers.size());
    for (std::size_t tab = 1; tab <= m_tabTeachers.size(); ++tab)
        for (std::size_t g = 1; g <= n; ++g) {
            if (m_groupHours[g] <= 0)
                continue;
            // Looked up only now, because subjects added just above have no number before that.
            // Groups without hours keep 0.
            subjects[tab - 1][g] = FindEntityByShortName(p, EntityKind::Subjects, firstFive(m_groupSubjects[tab - 1][g]));
            if (subjects[tab - 1][g] == 0)
                return false;
        }
    const std::size_t startUnit = shownUnit();
    // Taken by value before the loop, which may give the start unit another subject and other
    // hours, while the new units still need the original settings and the end of the method needs
    // the old teacher, class and subject.
    const TEinheit startSettings = *p.unit(startUnit);
    const TEinheit shown = startSettings;
    std::size_t ringSize = 0;
    ForEachRingUnit(p, startUnit, [&](std::size_t) { ++ringSize; });
    // A single unit of one teacher splits into single units that need no coupling. Several
    // teachers, or several units in the ring, make each new group a coupling of its own.
    const bool couple = m_tabTeachers.size() > 1 || ringSize > 1;
    std::array<std::size_t, kMaxSplitGroups + 1> firstUnits{};
    // Set in advance, because group 1 may have no hours and is then skipped by the loop, while
    // moving the periods still needs the start unit.
    firstUnits[1] = startUnit;
    // The ring of every teacher as it was, so that new units do not join the walk.
    std::vector<std::vector<std::size_t>> tabRings(m_tabTeachers.size());
    for (std::size_t tab = 1; tab <= m_tabTeachers.size(); ++tab)
        ForEachRingUnit(p, m_tabUnits[tab - 1], [&](std::size_t r) {
            if (p.unit(r)->Lehrer == m_tabTeachers[tab - 1])
                tabRings[tab - 1].push_back(r);
        });
    for (std::size_t g = 1; g <= n; ++g) {
        if (m_groupHours[g] <= 0)
            continue;
        TAuswahlMenge set{};
        for (std::size_t tab = 1; tab <= m_tabTeachers.size(); ++tab)
            for (std::size_t r : tabRings[tab - 1]) {
                const std::uint16_t klasse = p.unit(r)->Klasse;
                const std::uint16_t subject = subjects[tab - 1][g];
                // A unit that already exists for this teacher, class and subject is used for the
                // group instead of creating a second one.
                std::size_t c = FindNextLessonUnit(p, m_tabTeachers[tab - 1], klasse, subject, 1);
                if (g == 1 && c == 0) {
                    // Group 1 takes over the units being split: if none has the wanted subject,
                    // the old unit gets it, and with it keeps its place in the ring.
                    p.unit(r)->Fach = subject;
                    c = r;
                } else if (c == 0) {
                    const TEinheit source = *p.unit(r);
                    const std::uint16_t u = p.EinheitenZahl >= kMaxEinheiten ? 0 : AppendLessonUnit(p);
                    if (u == 0)
                        return false; // the table is full: the split is taken back whole
                    InitLessonUnit(p, u);
                    TEinheit& e = *p.unit(u);
                    e.Klasse = klasse;
                    e.Fach = subject;
                    e.Lehrer = m_tabTeachers[tab - 1];
                    e.Fachraumgruppe = p.subject(subject)->Fachraumgruppe;
                    e.Schuelerzahl = source.Schuelerzahl;
                    e.Schuelersumme = source.Schuelersumme;
                    e.Wochenstunden = hoursByte(m_groupHours[g]);
                    e.Setzflags = startSettings.Setzflags;
                    e.Blockgroesse = startSettings.Blockgroesse;
                    SetDefaultDoublePeriodParameters(p, u, CurrentDoublePeriodModel());
                    e.Zeitvorgabe = startSettings.Zeitvorgabe;
                    e.ZeitvorgabeWert = startSettings.ZeitvorgabeWert;
                    e.Bedingung = startSettings.Bedingung;
                    c = u;
                }
                IncludeSetMember(c, set);
                if (firstUnits[g] == 0)
                    firstUnits[g] = c;
                TEinheit& e = *p.unit(c);
                // Applies to units that were found as well as to new ones, so all units of a group
                // have the same hours.
                e.Wochenstunden = hoursByte(m_groupHours[g]);
                e.KlassenDeputat = e.LehrerDeputat = e.Wochenstunden;
            }
        // Group 1 is left out because its units are still coupled from before the split.
        if (couple && g >= 2 && !CoupleUnits(p, set, false, false, firstUnits[g])) {
            ShowPlainMessage("Das Splitten war nicht m\xF6glich\r\rKorva f\xFChrt einen Daten-RESET durch");
            return false;
        }
    }
    ShowPlainMessage("Die Einheit wurde geteilt.");
    // The periods of group 1 stay where they are; only those of the later groups get new entries.
    // This has to happen before the reordering below, because firstUnits holds numbers from before
    // it.
    if (shown.Verplant > 0)
        for (std::size_t g = 2; g <= n; ++g)
            if (firstUnits[g] != 0 && m_groupHours[g] > 0)
                for (std::size_t slot : m_groupSlots[g])
                    movePlanEntriesToGroup(slot, firstUnits[g], firstUnits[1]);
    RemoveUnusedCouplings(p);
    ReorderUnitsByCoupling(p);
    // With no hours in group 1 its subject was never looked up and is still 0, so the old subject
    // is used for the search.
    const std::uint16_t shownSubject = m_groupHours[1] > 0 ? subjects[0][1] : shown.Fach;
    std::size_t again = FindNextLessonUnit(p, shown.Lehrer, shown.Klasse, shownSubject, 1);
    // Group 1 left with no hours, or with none of the placed periods: the start unit may go.
    if (again != 0 && (m_groupHours[1] == 0 || (shown.Verplant > 0 && m_groupSlots[1].empty()))) {
        if (askYesNo("Soll die Start-Einheit (Kopplung )" + unitText(p, again) + " gel\xF6scht werden?")) {
            deleteUnitRing(again);
            ReorderUnitsByCoupling(p);
        }
    }
    // movePlanEntriesToGroup wrote plan entries directly and units may have been deleted, so the
    // counts are worked out anew from the final state.
    RecountAllHours(p);
    RecountPlacedHours(p);
    ClearUndoRing();
    // Searched a second time because the start unit may have been deleted or renumbered since. If
    // it is gone, the display goes on with the unit of group 2, provided that group got one.
    again = FindNextLessonUnit(p, shown.Lehrer, shown.Klasse, shownSubject, 1);
    if (again == 0)
        again = firstUnits[2] ? FindNextLessonUnit(p, shown.Lehrer, shown.Klasse, subjects[0][2], 1) : 0;
    start(AssistantMode::Split, again);
    return true;
}

} // namespace korva
