/*
 * Resets the search state before a run and turns the found chains into the German texts, colours
 * and rows that a dialog displays. PrepareSwapSearch fills the selection and start slots and
 * empties the chain table; after a search, the list functions read that table and the detail
 * functions work on one chain's steps, units and teachers. Mode and room switches are shared
 * through swapChainSearch(), so the wording depends on their values at call time. Records, steps,
 * units and teachers count from 1, and index 0 means no entry. Strings use single-byte Latin-1
 * codes with a carriage return between lines.
 */
#include "placement/swap_chain_texts.h"

#include "placement/placement_services.h"
#include "placement/problem_texts.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_settings.h"
#include "plandata/slot_access.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace korva {

namespace {

// This is bit 33, so the constant is widened to TSetzProbleme before the shift; shifting a plain
// 32-bit int by 32 would be undefined.
constexpr TSetzProbleme kTextAfterLongAfternoon = TSetzProbleme{2} << 32;

std::string textTeacherShort(const tdaten2& plan, std::size_t t) { return GetEntityShortName(plan, 2, t); }

// Builds one link of a class-mode line. The subject comes from what the teacher has in the source
// slot of the current plan, so the text changes once the plan does.
std::string stepText(const tdaten2& plan, const TTauscheintrag& chain, std::size_t k)
{
    const TTauschSchritt& st = chain.step[k];
    // A negative unit number would wrap to a huge index when converted, so it is raised to 0
    // first. If no unit is found, the text ends after the slot label.
    const TEinheit* e = plan.unit(static_cast<std::size_t>(std::max<std::int16_t>(st.unit, 0)));
    std::string out = FormatSlotLabel(plan, st.source) + " :  ";
    if (!e)
        return out;
    if (st.teacherCount >= 2)
        out += "*";
    out += PadToWidth(textTeacherShort(plan, e->Lehrer), -3);
    // Only a positive entry is used as a unit number; for zero or a negative value the subject is
    // left out.
    const int entry = slots::teacherEntryValue(plan, e->Lehrer, st.source);
    if (entry > 0)
        out += " (" + GetUnitSubjectPrintName(plan, static_cast<std::size_t>(entry)) + ")";
    // A step's target is the next step's source, so only the last step has to name its own target.
    if (k == chain.steps)
        out += "->" + FormatSlotLabel(plan, st.target);
    return out;
}

std::size_t textUnitTeacher(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e ? e->Lehrer : 0;
}

} // namespace

void ApplySwapRoomSwitches()
{
    // Packs the three switches into a copy: 1 for unit fixed rooms, 2 for subject rooms, 4 for
    // teacher rooms. All on gives 7, without teacher rooms 3. After a switch changes, this must
    // run again or the copy keeps the old value.
    placementServices().TauschTests = (swapChainSearch().TauschFachraeume ? 2u : 0u) + (swapChainSearch().TauschFixraeume ? 1u : 0u) + (swapChainSearch().TauschLehrerraeume ? 4u : 0u);
}

// An entity of 0 selects everything, and a slot that is 0 or invalid opens all start slots. The
// entity is a teacher or a class depending on the mode.
void PrepareSwapSearch(const tdaten2& plan, int mode, std::size_t slot, std::size_t entity, TAuswahlMenge& selection)
{
    swapChainSearch().TauschUndoStart = 0;
    // Every mode other than the teacher dialog, the pool included, runs as a class search.
    swapChainSearch().TauschModus = mode == kSwapDialogTeachers ? kSwapTeacherMode : kSwapClassMode;
    swapChainSearch().TauschLueckenErlaubt = false;
    swapChainSearch().TauschTestFlags = kSwapRoomTests + kSwapTimeSetting;
    swapChainSearch().TauschFixraeume = swapChainSearch().TauschFachraeume = swapChainSearch().TauschLehrerraeume = true;
    // Must follow the assignments above, because it copies the switches as they stand now.
    ApplySwapRoomSwitches();
    ClearSet(selection);
    if (entity != 0)
        IncludeSetMember(entity, selection);
    else
        FillSet(selection);
    ClearSet(swapChainSearch().TauschStartslots);
    if (slot != 0 && plan.isValidSlot(slot))
        IncludeSetMember(slot, swapChainSearch().TauschStartslots);
    else
        FillSet(swapChainSearch().TauschStartslots);
    // A missing undo ring is created in any mode. An existing one is emptied, except in pool mode,
    // where its earlier steps are kept.
    if (!programState().UndoRing)
        CreateUndoRing();
    else if (mode != kSwapDialogPool)
        ClearUndoRing();
    ResetSwapChainTable();
}

// The caller must pass a number from 1 to TauschkettenZahl; the index is not checked here.
std::string ChainListLine(const tdaten2& plan, std::size_t n)
{
    const TTauscheintrag& chain = swapChainSearch().Tauschketten[n];
    if (swapChainSearch().TauschModus == kSwapTeacherMode) {
        std::string out = PadToWidth(std::to_string(n), 2) + ": (" +
                          PadToWidth(textTeacherShort(plan, static_cast<std::size_t>(std::max<std::int16_t>(chain.owner, 0))), -3) + ") ";
        if (chain.steps >= 1)
            out += FormatSlotShortLabel(plan, chain.step[1].source) + "<->" + FormatSlotShortLabel(plan, chain.step[1].target);
        out += " getauscht in: ";
        // Each class is named once, in the order the chain first meets it: steps through classes
        // 5, 7 and 5 list 5, then 7.
        std::vector<std::size_t> classes;
        for (std::size_t k = 1; k <= chain.steps; ++k)
            if (const TEinheit* e = plan.unit(static_cast<std::size_t>(std::max<std::int16_t>(chain.step[k].unit, 0)));
                e && std::find(classes.begin(), classes.end(), e->Klasse) == classes.end())
                classes.push_back(e->Klasse);
        for (const std::size_t k : classes)
            out += "/" + GetEntityShortName(plan, 1, k);
        return out;
    }
    const auto klasse = static_cast<std::size_t>(std::max<std::int16_t>(chain.owner, 0));
    std::string out = PadToWidth(std::to_string(n), 3) + ": " + PadToWidth(GetEntityShortName(plan, 1, klasse), 3) + ": ";
    for (std::size_t k = 1; k <= chain.steps; ++k) {
        out += stepText(plan, chain, k);
        // The arrow joins two steps. After the last one, "frei" marks an open chain, recognised by
        // the class having no entry at the final target in the current plan.
        if (k < chain.steps)
            out += "->";
        else if (slots::classEntryValue(plan, klasse, chain.step[k].target) == 0)
            out += " frei";
    }
    return out + " [Bewertung:" + std::to_string(chain.rating) + "]";
}

std::vector<std::string> ChainListLines(const tdaten2& plan)
{
    // The result counts from 0 while chains count from 1, so line i describes chain i + 1.
    std::vector<std::string> lines;
    for (std::size_t n = 1; n <= swapChainSearch().TauschkettenZahl; ++n)
        lines.push_back(ChainListLine(plan, n));
    return lines;
}

std::string NoChainFoundText()
{
    std::string text = "Es wurde kein passender Tausch gefunden\r\r";
    // The advice is added only if the unit or teacher room test is on; the subject room test alone
    // does not trigger it. The literal is split after some hex escapes because a following letter
    // such as b or e would be read as another hex digit.
    if (swapChainSearch().TauschFixraeume || swapChainSearch().TauschLehrerraeume)
        text += "Deaktivieren Sie eventuell die \xDC" "berpr\xFC" "fung fixer R\xE4ume der Unterrichtseinheiten oder Lehrkr\xE4" "fte";
    return text;
}

// Reports a disabled test only if it matters for the selection, meaning at least one selected unit
// has a room, subject room group or teacher room that the test would have covered.
std::string DisabledRoomTestsText(const tdaten2& plan, const TAuswahlMenge& classes)
{
    if (swapChainSearch().TauschFixraeume && swapChainSearch().TauschFachraeume && swapChainSearch().TauschLehrerraeume)
        return {};
    bool unitRoom = false, subjectRoom = false, teacherRoom = false;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit& e = *plan.unit(u);
        // In the teacher mode the selection holds teachers.
        const std::size_t owner = swapChainSearch().TauschModus == kSwapTeacherMode ? e.Lehrer : e.Klasse;
        if (!IsSetMember(owner, classes))
            continue;
        unitRoom = unitRoom || (!swapChainSearch().TauschFixraeume && e.Raum != 0);
        subjectRoom = subjectRoom || (!swapChainSearch().TauschFachraeume && e.Fachraumgruppe != 0);
        const TLehrer* t = plan.teacher(e.Lehrer);
        teacherRoom = teacherRoom || (!swapChainSearch().TauschLehrerraeume && t && t->Lehrerraum != 0);
    }
    std::string text;
    if (unitRoom)
        text += "\rPr\xFC" "fung auf feste R\xE4ume der UE ist deaktiviert.";
    if (teacherRoom)
        text += "\rPr\xFC" "fung auf feste R\xE4ume der Lehrkr\xE4" "fte ist deaktiviert.";
    if (subjectRoom)
        text += "\rPr\xFC" "fung der Fachr\xE4ume ist deaktiviert.";
    // Each line above begins with its own carriage return, so the heading can simply be put in
    // front.
    return text.empty() ? text : "Hinweis" + text;
}

// With all three tests on, the result is empty and colour is left untouched, so the caller must
// not rely on it then. A disabled subject room test outranks the other two.
std::string RoomHintText(std::uint32_t& colour)
{
    if (swapChainSearch().TauschFixraeume && swapChainSearch().TauschFachraeume && swapChainSearch().TauschLehrerraeume)
        return {};
    if (swapChainSearch().TauschFachraeume) {
        colour = 0xFF00FF; // fuchsia
        return "Lehrerraum- oder Fixraumtest ist deaktiviert";
    }
    colour = 0x0000FF; // red
    return "Die Fachraumpr\xFC" "fung ist deaktiviert!";
}

// Compares the problem bits before and after the chain. A problem that appears adds its letter
// with "-", one that disappears adds it with "+", and an unchanged one adds nothing.
SwapNote DescribeSwapNote(const tdaten2& plan, const TTauschEinheit& entry)
{
    struct Code {
        const char* letter;
        TSetzProbleme mask;
        const char* better;
        const char* worse;
    };
    // A mask with several bits counts as one problem. For D, going from 0x100 to 0x1000 leaves it
    // set before and after, so no code appears.
    static const Code codes[] = {
        {"K", 0x400000, "Doppel-/Einzelstundenw\xFCnsche werden besser eingehalten",
         "Doppel-/Einzelstundenw\xFCnsche werden schlechter eingehalten"},
        {"B", 0x200000, "Versto\xDF gegen Bedingungen zw. Unterrichten beseitigt", "Versto\xDF gegen Bedingungen zw. Unterrichten erzeugt"},
        {"D", 0x21100, "Doppelstundenfehler beseitigt", "Versto\xDF gegen Doppelstundenparameter erzeugt"},
        {"A", 0x2000, "Sich ausschlie\xDF" "ede F\xE4" "cher beseitigt", "F\xE4" "cher schlie\xDF" "en sich am gleichen Tag aus"},
        {"G", 0x100000, "Versto\xDF gegen (Geb\xE4ude)Raumlageparameter beseitigt", "Versto\xDF gegen (Geb\xE4ude)Raumlageparameter erzeugt"},
        {"S", 0x80000, "Sch\xFClerkollision beseitigt", "Sch\xFClerkollision erzeugt"},
    };
    SwapNote note;
    bool minus = false, plus = false, afternoonGone = false;
    std::vector<std::string> hints;
    auto add = [&](const std::string& code, bool better, const char* hint) {
        note.codes += code + (better ? "+" : "-");
        (better ? plus : minus) = true;
        hints.emplace_back(hint);
    };
    const TSetzProbleme b = entry.problemsBefore, a = entry.problemsAfter;
    for (const Code& c : codes) {
        const bool was = b & c.mask, is = a & c.mask;
        if (is && !was)
            add(c.letter, false, c.worse);
        else if (was && !is)
            add(c.letter, true, c.better);
    }
    // Converting to bool tests the full width, so bit 33 is not lost.
    const bool wasN = b & kTextAfterLongAfternoon, isN = a & kTextAfterLongAfternoon;
    if (isN && !wasN) {
        add(" N", false, "Vorsicht! Unterricht nach langem Nachmittag verplant");
    } else if (wasN && !isN) {
        add(" N", true, "Unterricht nach langem Nachmittag beseitigt!");
        afternoonGone = true;
    } else {
        const TEinheit* e = plan.unit(static_cast<std::size_t>(std::max(entry.lead, 0)));
        // Consecutive days are looked at only when the afternoon state did not change, and only
        // for units with two weekly lessons. If the states differ, wasF means the problem has
        // gone, so it also serves as the "better" flag.
        const bool wasF = b & kSwapConsecutiveDays, isF = a & kSwapConsecutiveDays;
        if (e && e->Wochenstunden == 2 && isF != wasF)
            add(" F", wasF, wasF ? "Folgetage beseitigt!" : "Folgetage erzeugt!");
    }
    // One new problem outweighs any number of removed ones: 255 is red, 0x8000 green in the
    // 0x00BBGGRR layout.
    if (minus)
        note.frame = 255;
    else if (plus)
        note.frame = 0x8000;
    // Runs last on purpose: a removed afternoon problem turns the frame green even if another
    // problem was created.
    if (afternoonGone)
        note.frame = 0x8000;
    for (std::size_t i = 0; i < hints.size(); ++i)
        note.hint += (i ? "\r" : "") + hints[i];
    return note;
}

std::string GradeChangeText(const TTauschEinheit& entry, std::uint32_t& colour)
{
    static const std::uint32_t colours[] = {0x00B000, 0x33FF33, 0x6FFF6F, 0xB7FFB7, kSwapWindowColour,
                                            0xB7B7FF, 0x8A8AFF, 0x4646FF, 0x0000D5};
    // The clamp keeps the index within the nine colours. Grades 12 to 9 give -3, so index 1, a
    // strong green, and the text "-12->-9"; an equal grade lands on the window colour in the
    // middle.
    const int d = std::clamp(entry.gradeAfter - entry.gradeBefore, -4, 4);
    colour = colours[d + 4];
    return "-" + std::to_string(entry.gradeBefore) + "->-" + std::to_string(entry.gradeAfter);
}

std::string TeacherChangeText(const TTauschLehrer& entry, std::uint32_t& colour)
{
    const int diff = entry.after - entry.before;
    // Changes of less than 5 either way count as neutral.
    if (std::abs(diff) < 5) {
        colour = kSwapWindowColour;
    } else {
        // The tint grows with the change, by 5 per point, or by 2 if the old value is below
        // lbgrenze. A drop of 20 at factor 5 gives f = 100 and the colour 0x9BFF9B. The cap at 255
        // keeps the unsigned 255 - f from wrapping.
        const std::uint32_t f =
            static_cast<std::uint32_t>(std::min(255, std::abs(diff) * (entry.before < programState().Settings.lbgrenze ? 2 : 5)));
        // 0x00BBGGRR: better is greener, worse is redder.
        colour = diff <= 0 ? (255 - f) | (255u << 8) | ((255 - f) << 16) : 255u | ((255 - f) << 8) | ((255 - f) << 16);
    }
    return std::to_string(entry.before) + "->" + std::to_string(entry.after);
}

// Yields one row for each unit in a step's set, in ascending unit order within the step. Only the
// first row of a step carries the note, the grades and the slots.
std::vector<SwapDetailRow> BuildSwapDetailRows(const tdaten2& plan, const TTauscheintrag& chain)
{
    std::vector<SwapDetailRow> rows;
    for (std::size_t k = 1; k <= chain.steps; ++k) {
        const TTauschSchritt& st = chain.step[k];
        bool first = true;
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
            if (!IsSetMember(u, st.units))
                continue;
            SwapDetailRow row;
            row.unit = u;
            row.step = k;
            // Unit entries are stored by lead unit, so a coupled unit has to be mapped to its lead
            // before the lookup. Without a match the row's entry stays 0 and note and grades are
            // left out.
            const auto lead = static_cast<std::int32_t>(FindCouplingLeadUnit(plan, u));
            for (std::size_t i = 1; i < chain.units.size(); ++i)
                if (chain.units[i].lead == lead)
                    row.entry = i;
            const std::string labels = GetUnitTeacherPrintName(plan, u) + " " + GetUnitSubjectPrintName(plan, u);
            if (first) {
                if (row.entry != 0) {
                    const SwapNote note = DescribeSwapNote(plan, chain.units[row.entry]);
                    row.note = note.codes;
                    row.noteFrame = note.frame;
                    row.gradeText = GradeChangeText(chain.units[row.entry], row.gradeColour);
                }
                row.stepText = FormatSlotLabel(plan, st.source) + "->" + FormatSlotLabel(plan, st.target);
                row.teacherText = swapChainSearch().TauschModus == kSwapTeacherMode ? FormatUnitText(plan, static_cast<int>(u)) : labels;
                first = false;
            } else {
                // A ditto mark stands for the slots of the row above.
                row.stepText = "  \"";
                row.teacherText = labels;
            }
            const std::size_t teacher = textUnitTeacher(plan, u);
            for (std::size_t i = 1; i < chain.teachers.size(); ++i)
                if (chain.teachers[i].teacher == static_cast<std::int32_t>(teacher))
                    row.teacherChange = TeacherChangeText(chain.teachers[i], row.teacherColour);
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<std::string> DescribeNewChainProblems(const tdaten2& plan, const TTauscheintrag& chain)
{
    std::vector<std::string> lines;
    for (std::size_t i = 1; i < chain.units.size(); ++i) {
        const TTauschEinheit& e = chain.units[i];
        // A unit without problems after the chain cannot have gained one, so it is skipped.
        if (e.problemsAfter == 0)
            continue;
        std::vector<std::string> parts;
        std::string text;
        DescribeProblemBits(plan, true, &parts, text, e.problemsAfter, e.problemsBefore);
        for (const std::string& p : parts)
            lines.push_back(FormatUnitText(plan, e.lead) + " : " + p);
    }
    return lines;
}

} // namespace korva
