/*
 * Turns a chosen mode or the class wishes into a series of teacher moves and fixing marks. For the
 * modes, CollectFixModeUnits picks the units, FixModeQuestion lists them for the user, and
 * ApplyFixMode works through the same list. The wish functions read the wish list in
 * distributionServices(), which counts from 1, and either report rival wishes or carry wishes out.
 * Moves go through AssignUnitToTeacher and ReleaseTeacherAssignment, so each moved unit is an undo
 * step of its own and one refusal does not take back the moves before it.
 */
#include "distribution/teacher_assignment_commands.h"

#include "distribution/distribution_services.h"
#include "distribution/teacher_assignment.h"
#include "distribution/teacher_wishes.h"
#include "distribution/teaching_load_figures.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

// Gives the state a unit must be in now to be picked: the two unfixing modes look for fixed units,
// the other modes for unfixed ones. Releasing therefore passes over fixed assignments.
bool wantsFixed(int mode) { return mode == fixmode::UnfixAll || mode == fixmode::UnfixChosen; }

std::string assignmentShortName(const tdaten2& plan, TKLRArt kind, std::size_t index)
{
    return GetEntityShortName(plan, kind, index);
}

} // namespace

bool FixModeNeedsChoice(int mode)
{
    return mode == fixmode::UnfixChosen || mode == fixmode::FixChosen || mode == fixmode::FixAllByWish ||
           mode == fixmode::ReleaseChosen;
}

// The cheap tests on the unit itself come first; the matrix, the choice and the wish measure apply
// only to modes that need a choice. Units come back in ascending order, and the plan is not
// changed.
std::vector<std::size_t> CollectFixModeUnits(const tdaten2& plan, int mode, const TAuswahlMenge& inMatrix,
                                             const FixChoice& choice)
{
    std::vector<std::size_t> units;
    const bool chosen = FixModeNeedsChoice(mode);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        if (!IsUnitComplete(plan, u))
            continue;
        // Unfixing everything also takes the marks off units that went back to placeholders.
        if (IsPlaceholderTeacherUnit(plan, u) && mode != fixmode::UnfixAll)
            continue;
        if (IsTeacherAssignmentFixed(plan, u) != wantsFixed(mode))
            continue;
        if (chosen) {
            if (!IsSetMember(u, inMatrix))
                continue;
            const TEinheit& e = *plan.unit(u);
            // FixAllByWish ignores the chosen teachers, classes and subjects; the matrix and, if
            // switched on, the measure are its only limits. In the other choice modes a unit must
            // match all three sets.
            if (mode != fixmode::FixAllByWish &&
                (!IsSetMember(e.Lehrer, choice.teachers) || !IsSetMember(e.Klasse, choice.classes) ||
                 !IsSetMember(e.Fach, choice.subjects)))
                continue;
            // FindWishForUnit needs this variable as an argument; only its return value is
            // compared here.
            std::size_t wish = 0;
            if (choice.useMeasure
                && !MeetsWishMeasure({true, choice.comparison, choice.value}, FindWishForUnit(plan, u, wish)))
                continue;
        }
        units.push_back(u);
    }
    return units;
}

std::string FixModeQuestion(const tdaten2& plan, int mode, const std::vector<std::size_t>& units)
{
    std::string text;
    switch (mode) {
    case fixmode::UnfixAll:
    case fixmode::UnfixChosen:
        text = "Sollen die Fixierungen folgender Unterrichte gel\xF6scht werden?\r";
        break;
    case fixmode::FixChosen:
    case fixmode::FixAllByWish:
        text = "Sollen folgende Unterrichte fixiert werden?\r";
        break;
    case fixmode::ReleaseChosen:
        text = "Sollen die Lehrerzuteilungen folgender Unterrichte gel\xF6st werden?\r";
        break;
    // Serves ReleaseAll, and also any mode not named above.
    default:
        text = "Sollen die Lehrerzuteilungen aller Unterrichte gel\xF6st werden?\r";
        break;
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Keeps the message box short: 19 units are listed in full, while 25 give the first 19 and
        // then the dots.
        if (i == 19) {
            text += "...";
            break;
        }
        text += "\r" + FormatUnitText(plan, static_cast<int>(units[i]));
    }
    return text;
}

// Returns the number of calls that changed something, which can be lower than the number of units.
// A listed unit can already be done when its turn comes, because an earlier unit of the same
// teacher and coupling took it along; it is then skipped, not counted twice.
std::size_t ApplyFixMode(tdaten2& plan, int mode, const std::vector<std::size_t>& units, bool unplace)
{
    std::size_t changed = 0;
    const bool release = mode == fixmode::ReleaseChosen || mode == fixmode::ReleaseAll;
    const bool fix = mode == fixmode::FixChosen || mode == fixmode::FixAllByWish;
    for (std::size_t u : units) {
        // Placeholder units can neither be released nor fixed, but they pass when marks are
        // removed, matching the exception for UnfixAll in CollectFixModeUnits.
        if (!plan.unit(u) || (IsPlaceholderTeacherUnit(plan, u) && (release || fix)))
            continue;
        if (release) {
            // Each release commits its own step and the undo list keeps 10, so after 12 releases
            // the first two can no longer be undone.
            if (ReleaseTeacherAssignment(plan, u, unplace))
                ++changed;
            continue;
        }
        // Setting the mark instead of inverting it: the mark covers the teacher's whole part of
        // the coupling, and a second unit of that part must not switch it back.
        if (IsTeacherAssignmentFixed(plan, u) == fix)
            continue;
        SetTeacherAssignmentFixed(plan, u, fix);
        ++changed;
    }
    return changed;
}

// Gives the other positive class wishes for the same class and subject, without the wish itself.
// The result is empty for an index outside 1 to WunschZahl(), for another kind of wish, for a
// value below 1 and for the subject "*". The teacher is not compared, so two such wishes of one
// teacher also count as rivals.
std::vector<std::size_t> FindCompetingClassWishes(std::size_t i)
{
    std::vector<std::size_t> found;
    if (i < 1 || i > WunschZahl())
        return found;
    const TWunsch& w = distributionServices().Wunschliste[i];
    if (w.Art != 1 || w.Wert < 1 || w.Fach.view() == "*")
        return found;
    for (std::size_t j = 1; j <= WunschZahl(); ++j) {
        const TWunsch& o = distributionServices().Wunschliste[j];
        if (j != i && o.Art == 1 && o.Wert > 0 && o.Klasse.view() == w.Klasse.view() && o.Fach.view() == w.Fach.view())
            found.push_back(j);
    }
    return found;
}

// Writes one line per group of rival wishes, not one per pair.
std::vector<std::string> ClassWishConflictLines(const tdaten2& plan)
{
    std::vector<std::string> lines;
    // One element more than there are wishes, because the indices start at 1.
    std::vector<bool> reported(WunschZahl() + 1, false);
    for (std::size_t i = 1; i <= WunschZahl(); ++i) {
        if (reported[i])
            continue;
        const std::vector<std::size_t> rivals = FindCompetingClassWishes(i);
        if (rivals.empty())
            continue;
        const TWunsch& w = distributionServices().Wunschliste[i];
        std::string line;
        if (FindEntityByShortName(plan, EntityKind::Subjects, w.Fach.view()) != 0)
            line = std::string(w.Klasse.view()) + "  " + std::string(w.Fach.view()) + " :" +
                   std::string(w.Lehrer.view()) + "/" + std::to_string(i);
        // If wishes 2, 5 and 7 share class and subject, wish 2 opens the line with its teacher and
        // "/2", and 5 and 7 are added to it. Both are then marked as reported, so the outer loop
        // skips them.
        for (std::size_t j : rivals) {
            if (j > i)
                line += " , " + std::string(distributionServices().Wunschliste[j].Lehrer.view()) + "/" + std::to_string(j);
            reported[j] = true;
        }
        lines.push_back(line);
    }
    return lines;
}

std::string ClassWishConflictMessage(const std::vector<std::string>& lines)
{
    if (lines.empty())
        return "Keine Klassenwunschkonflikte";
    std::string text = "Klassenwunschkonflikte:\r\n";
    for (const std::string& line : lines)
        text += "\r\n" + line;
    return text + "\r" + "Vgl. auch die Auflistung in der Infobox rechts";
}

// Goes through the whole wish list once per value, so a wish of value 3 gets its unit before one
// of value 2 can take it. Among equal values the earlier line in the list wins.
ClassWishOutcome FulfilClassWishes(tdaten2& plan)
{
    ClassWishOutcome outcome;
    for (int value : {3, 2, 1}) {
        for (std::size_t i = 1; i <= WunschZahl(); ++i) {
            const TWunsch w = distributionServices().Wunschliste[i];
            // A wish whose line fails the check, or for which a unit is already found, is passed
            // over and appears in neither result list.
            if (w.Art != 1 || w.Wert != value || CheckWishLine(plan, w.Zeile) != 0 || FindUnitForWish(plan, i, 1) != 0)
                continue;
            std::size_t found = 0;
            // Only units held by placeholders are considered, so no wish takes a lesson from a
            // real teacher. The lowest matching unit number is taken. The plan is searched anew
            // for each wish because earlier moves have used up units.
            for (std::size_t u = 1; u <= plan.EinheitenZahl && found == 0; ++u) {
                if (!IsUnitComplete(plan, u) || !IsPlaceholderTeacherUnit(plan, u))
                    continue;
                const TEinheit& e = *plan.unit(u);
                if (assignmentShortName(plan, EntityKind::Classes, e.Klasse) == w.Klasse.view() &&
                    assignmentShortName(plan, EntityKind::Subjects, e.Fach) == w.Fach.view())
                    found = u;
            }
            const std::size_t teacher = FindEntityByShortName(plan, EntityKind::Teachers, w.Lehrer.view());
            // Without an open unit the wish collides, whether or not its teacher exists. If a unit
            // is found but the teacher's short name is unknown, the wish is listed nowhere.
            if (found == 0) {
                outcome.colliding.push_back(FormatWishLine(plan, i));
            } else if (teacher != 0) {
                // A refused move is a wish not met, not one carried out.
                if (AssignUnitToTeacher(plan, found, teacher))
                    outcome.done.push_back(FormatWishLine(plan, i));
                else
                    outcome.colliding.push_back(FormatWishLine(plan, i));
            }
        }
    }
    return outcome;
}

// An empty text means there was nothing to report. Otherwise both headings appear, even when one
// of the lists is empty.
std::string ClassWishOutcomeMessage(const ClassWishOutcome& outcome)
{
    if (outcome.done.empty() && outcome.colliding.empty())
        return {};
    std::string text = "Ausgef\xFChrte Klassenw\xFCnsche:\r\n";
    for (const std::string& line : outcome.done)
        text += "\r\n" + line;
    text += "\r\n\r\nFolgende Klassenw\xFCnsche kollidieren:\r\n";
    for (const std::string& line : outcome.colliding)
        text += "\r\n" + line;
    return text;
}

// Gives the open units of a subject to its teacher when the statistics name exactly one. Returns
// the texts of the units moved, in order of subject and then unit number.
std::vector<std::string> ApplyForcedAssignments(tdaten2& plan)
{
    std::vector<std::string> given;
    // The second limit keeps f inside the fixed statistics array when the plan has more subjects
    // than the array has places.
    for (std::size_t f = 1; f <= plan.FaecherZahl && f < distributionServices().OffeneFachStatistik.size(); ++f) {
        const TOffeneFachStatistik& s = distributionServices().OffeneFachStatistik[f];
        // The open units are looked up in the plan: the statistics' counts fall behind when
        // units go back to placeholders.
        if (s.LehrerZahl != 1)
            continue;
        std::size_t teacher = 0;
        // The set holds the teachers by index, so the single one is found by testing each index in
        // turn.
        for (std::size_t t = 1; t <= plan.LehrerZahl && teacher == 0; ++t)
            if (IsSetMember(t, s.Lehrer))
                teacher = t;
        // A placeholder as the only qualified teacher would only shuffle open units around.
        if (teacher == 0 || assignmentShortName(plan, EntityKind::Teachers, teacher).starts_with('?'))
            continue;
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
            if (!IsUnitComplete(plan, u) || plan.unit(u)->Fach != f || !IsPlaceholderTeacherUnit(plan, u))
                continue;
            // A refusal, for instance because the teacher already has a unit of this class and
            // subject, leaves this unit as it was, and the loop goes on to the next.
            if (AssignUnitToTeacher(plan, u, teacher)) {
                // Undo covers this update although it follows the commit: the step holds the
                // statistics from before the move.
                UpdateOpenSubjectStatistics(plan, u, false);
                given.push_back(FormatUnitText(plan, static_cast<int>(u)));
            }
        }
    }
    return given;
}

} // namespace korva
