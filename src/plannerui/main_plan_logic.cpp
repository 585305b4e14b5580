#include "plannerui/main_plan_logic.h"

#include "plandata/auswahlmenge.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"

#include <algorithm>
#include <array>
#include <utility>

namespace korva::mainplan {

namespace {

constexpr std::size_t kRemark1Length = 255;
constexpr std::size_t kRemark2Length = 100;
constexpr std::size_t kOtherRemarkHintLength = 113;

// The width a widget gets; a window too narrow for its parts leaves them empty, never negative.
int nonNegative(int width) { return std::max(width, 0); }

// What a related class does at the slot: its lesson, the special hour's name, or nothing.
std::string entryText(const tdaten2& plan, int entry)
{
    if (entry >= 0)
        return FormatUnitText(plan, entry);
    const std::size_t hour = static_cast<std::size_t>(-entry);
    if (hour > std::min<std::size_t>(plan.SonderstundenMax, kMaxSonderstunden))
        return FormatUnitText(plan, entry);
    // Some special hours have no long name; their short name is better than nothing.
    const TSonderstunde& special = plan.Sonderstunden[hour];
    return special.Name.empty() ? special.Kuerzel.str() : special.Name.str();
}

// Two entries are one lesson for the hint when they are equal or lessons of one coupling.
bool sameLesson(const tdaten2& plan, int a, int b)
{
    if (a == b)
        return true;
    return a > 0 && b > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(a), static_cast<std::size_t>(b));
}

// A placeholder teacher ("?1", "?Ma") is still to be found; the hint lists who would be free.
std::string freeTeachersFor(const tdaten2& plan, int unit)
{
    const TEinheit* e = plan.unit(static_cast<std::size_t>(unit));
    const TLehrer* teacher = e ? plan.teacher(e->Lehrer) : nullptr;
    if (!teacher || teacher->Kuerzel.view().substr(0, 1) != "?")
        return {};
    TAuswahlMenge none;
    TAuswahlMenge free;
    FindTeachersFreeAtUnitSlots(plan, static_cast<std::size_t>(unit), none, 0, free);
    std::string lines;
    // The set keeps the unit's own teacher, who is never a candidate for its own lesson.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (t != e->Lehrer && IsSetMember(t, free))
            lines += "\n" + GetEntityShortName(plan, EntityKind::Teachers, t, true);
    return lines;
}

// The next number after `from` in 1..count, continuing with 1, that `fits`; 0 when the walk
// comes back to `from` (or has tried every number, for a `from` outside the table).
template <class Fits>
int nextCyclic(int from, int count, Fits&& fits)
{
    int n = from;
    for (int step = 0; step < count; ++step) {
        n = n >= count || n < 1 ? 1 : n + 1;
        if (n == from)
            return 0;
        if (fits(static_cast<std::size_t>(n)))
            return n;
    }
    return 0;
}

} // namespace

// --- layout ---

PanelWidths LayoutPanelWidths(int windowWidth, bool analysisMode)
{
    PanelWidths w;
    w.navBreite = std::clamp(windowWidth / 4, 80, 360);
    w.planBreite = nonNegative((windowWidth - w.navBreite - 8) / 2 - 1);
    w.unitListWidth = nonNegative(w.navBreite / (analysisMode ? 3 : 2) - 4);
    return w;
}

// Each row's shares are taken of what the letter (or arrow) buttons leave of the box; the last
// control of a row takes the remainder so that the row fills the box to the pixel.
CommandBoxLayout LayoutCommandBox(int navClientWidth)
{
    CommandBoxLayout l;
    l.boxWidth = nonNegative(std::min(220, navClientWidth - 1));
    l.letter = std::max(l.boxWidth / 9, 15);

    const int row1 = nonNegative(l.boxWidth - 2 * l.letter);
    l.modeBox = row1 / 2;
    l.testButton = row1 / 4;
    l.stackButton = row1 - l.modeBox - l.testButton;

    const int row2 = nonNegative(l.boxWidth - 4 * l.letter);
    l.analyse = row2 * 3 / 5;
    l.roomButton = row2 - l.analyse;

    const int row3 = nonNegative(l.boxWidth - 3 * l.letter);
    l.swapButton = row3 * 7 / 12;
    l.plannerButton = row3 - l.swapButton;

    const int row4 = nonNegative(l.boxWidth - 2 * l.letter);
    l.testCheck = row4 * 4 / 9;
    l.problemsCheck = row4 - l.testCheck;
    return l;
}

std::string FitCaption(const std::string& caption, int width, int pixelsPerChar)
{
    if (pixelsPerChar <= 0)
        return caption;
    const int chars = nonNegative(width / pixelsPerChar);
    return caption.substr(0, static_cast<std::size_t>(chars));
}

int RemarkStripHeight(int tabHeight) { return tabHeight + 36; }

int MinimumClientHeight(int current, int rows, int rowHeight, int lineWidth, int stripHeight, int bevel)
{
    return std::max(current, rows * (rowHeight + lineWidth) + stripHeight + 2 * bevel + 2);
}

int OpeningWindowHeight(int current, int periods, int rowHeight, int stripHeight)
{
    return std::max(current, (periods + 1) * (rowHeight + 2) + stripHeight + 60);
}

// --- remark fields ---

std::string CutRemark(const std::string& text, int remarkNumber)
{
    return text.substr(0, remarkNumber == 2 ? kRemark2Length : kRemark1Length);
}

std::string RemarkFieldHint(RemarkOwner owner, int shown, const std::string& remark1, const std::string& remark2,
                            const std::string& ownHint)
{
    if (shown != 2 && !remark2.empty())
        return ("Bemerkung 2:\n" + remark2).substr(0, kOtherRemarkHintLength);
    if (shown == 2 && !remark1.empty())
        return "Bemerkung 1:\n" + remark1;
    if (remark1.empty() && remark2.empty())
        return owner == RemarkOwner::Teacher
                   ? "Bemerkung(en) zur Lehrkraft eingeben und anzeigen; Doppelklick \xF6"
                     "ffnet Eingabedialog"
                   : "Bemerkung(en) zur Klasse eingeben und anzeigen";
    return ownHint;
}

// --- hints over plan cells ---

std::string ClassCellHint(const tdaten2& plan, int klasse, int slot)
{
    if (klasse < 1 || slot < 1 || !plan.schoolClass(static_cast<std::size_t>(klasse)))
        return {};
    const auto shownClass = static_cast<std::size_t>(klasse);
    const auto s = static_cast<std::size_t>(slot);
    if (!plan.isValidSlot(s))
        return {};
    const int shown = GetEntityEntryAtSlot(plan, s, 1, shownClass);
    if (shown == -1)
        return {};
    std::string hint;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2* other = plan.schoolClass(k);
        if (!other || k == shownClass || !AreClassesRelated(plan, shownClass, k))
            continue;
        const int entry = GetEntityEntryAtSlot(plan, s, 1, k);
        if (sameLesson(plan, entry, shown))
            continue;
        if (!hint.empty())
            hint += "\n";
        hint += other->Kuerzel.str() + ": " + entryText(plan, entry);
        if (entry > 0)
            hint += freeTeachersFor(plan, entry);
    }
    return hint;
}

std::string TeacherCellHint(const tdaten2& plan, int teacher, int slot)
{
    if (!plan.ZeitrasterAktiv || teacher < 1 || slot < 1)
        return {};
    const int entry = GetEntityEntryAtSlot(plan, static_cast<std::size_t>(slot), 2, static_cast<std::size_t>(teacher));
    if (entry <= 0)
        return {};
    return FormatUnitGridTime(plan, static_cast<std::size_t>(entry), static_cast<std::size_t>(slot));
}

// --- partial-class tabs ---

ClassTabs BuildClassTabs(const tdaten2& plan, int klasse)
{
    ClassTabs tabs;
    const tkla2* shown = klasse >= 1 ? plan.schoolClass(static_cast<std::size_t>(klasse)) : nullptr;
    if (!shown)
        return tabs;
    const int parent = IsMainClass(plan, static_cast<std::size_t>(klasse)) ? klasse : shown->Stammklasse;
    const tkla2* main = plan.schoolClass(static_cast<std::size_t>(parent));
    if (parent == klasse && !plan.schoolClass(main->Teilklassen[1]))
        return tabs;
    tabs.classes.push_back(parent);
    for (std::size_t i = 1; i < main->Teilklassen.size(); ++i)
        if (plan.schoolClass(main->Teilklassen[i]))
            tabs.classes.push_back(main->Teilklassen[i]);
    // A partial class missing from its parent's list (the list not rebuilt yet) still gets its
    // tab, so that the shown class is always the selected one.
    auto it = std::find(tabs.classes.begin(), tabs.classes.end(), klasse);
    if (it == tabs.classes.end())
        it = tabs.classes.insert(tabs.classes.end(), klasse);
    tabs.selected = static_cast<int>(it - tabs.classes.begin());
    return tabs;
}

std::vector<int> AutomaticPoolClasses(const tdaten2& plan, int klasse)
{
    std::vector<int> classes;
    const tkla2* shown = klasse >= 1 ? plan.schoolClass(static_cast<std::size_t>(klasse)) : nullptr;
    if (!shown)
        return classes;
    const bool main = IsMainClass(plan, static_cast<std::size_t>(klasse));
    if (main)
        classes.push_back(klasse);
    const tkla2* parent = main ? shown : plan.schoolClass(shown->Stammklasse);
    if (parent)
        for (std::size_t i = 1; i < parent->Teilklassen.size(); ++i)
            if (plan.schoolClass(parent->Teilklassen[i]))
                classes.push_back(parent->Teilklassen[i]);
    // A partial class missing from its parent's list (the list not rebuilt yet) is placed all
    // the same.
    if (std::find(classes.begin(), classes.end(), klasse) == classes.end())
        classes.push_back(klasse);
    return classes;
}

// --- switching sides ---

int MapListKind(int kind, bool classSideActive)
{
    // {class kind, teacher kind}
    static constexpr std::array<std::pair<int, int>, 8> kPairs = {
        {{6, 7}, {11, 12}, {16, 17}, {21, 22}, {46, 47}, {56, 57}, {66, 67}, {18, 28}}};
    for (const auto& [classKind, teacherKind] : kPairs) {
        if (classSideActive && kind == teacherKind)
            return classKind;
        if (!classSideActive && kind == classKind)
            return teacherKind;
    }
    return kind;
}

std::uint32_t TestsAfterSideChange(std::uint32_t tests, bool testanpassung)
{
    const std::uint32_t sides = tests & 3u;
    if (testanpassung && (sides == 1u || sides == 2u))
        return tests ^ 3u;
    return tests;
}

int ToggleColourMode(int current, int value) { return current == value ? 0 : value; }

// --- drops ---

DropKeys MapDropKeys(bool shift, bool control, bool alt, bool altGr)
{
    return DropKeys{shift, control || altGr, alt || altGr};
}

int FindCouplingSlot(const tdaten2& plan, int kind, int entity, int unit)
{
    if ((kind != 1 && kind != 2) || entity < 1 || !plan.unit(static_cast<std::size_t>(std::max(unit, 0))))
        return 0;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        const int entry = GetEntityEntryAtSlot(plan, s, kind, static_cast<std::size_t>(entity));
        if (entry > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(entry), static_cast<std::size_t>(unit)))
            return static_cast<int>(s);
    }
    return 0;
}

// --- stepping keys ---

int NextTeacherOfClass(const tdaten2& plan, int klasse, int teacher)
{
    if (klasse < 1 || !plan.schoolClass(static_cast<std::size_t>(klasse)))
        return 0;
    return nextCyclic(teacher, plan.LehrerZahl,
                      [&](std::size_t t) { return DoesTeacherTeachClass(plan, t, static_cast<std::size_t>(klasse)); });
}

int NextClassOfTeacher(const tdaten2& plan, int teacher, int klasse)
{
    if (klasse < 1 || !plan.schoolClass(static_cast<std::size_t>(klasse)) || teacher < 1 ||
        !plan.teacher(static_cast<std::size_t>(teacher)))
        return 0;
    const auto shownTeacher = static_cast<std::size_t>(teacher);
    return nextCyclic(klasse, plan.KlassenZahl,
                      [&](std::size_t k) { return IsClassTaughtByTeacher(plan, k, shownTeacher); });
}

} // namespace korva::mainplan
