#pragma once
// Random sequences of the planner's operations on the open record (a day or the permanent plan),
// made as the grids, pick lists and dialogs of the main window make them: absences of teachers,
// classes and rooms with their periods or dates; substitutes, rooms, comments of every kind and
// free texts, dates, reasons and marks on random rows; room changes and added supervisions in
// the blank row; rows deleted; extra work typed.

#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "substdata/day_records.h"
#include "substdata/plan_slots.h"
#include "substdialogs/extra_work_page_model.h"
#include "substdialogs/supervision_choice_logic.h"
#include "substui/day_grids_model.h"

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace subst_dialog_tests {

inline const char* const kCommentTexts[16] = {
    "",          "Lehrfahrt",        "Fortbildung",     "Selbstbesch\xE4" "ftigung", "verlegt auf ",
    "anstelle Klasse ", "statt ",     "Schulaufgabe",    "Hitzefrei",               "findet statt",
    "entf\xE4llt", "Raum\xE4nderung", "entf\xE4llt (Info)", "zusammen mit ",        "Bibliotheksarbeit",
    "Pr\xFC" "fung",
};

// Answers a teacher conflict with the solution whose text holds `prefer`, else with "soll die
// Vertretung dennoch halten." where offered.
struct Solve final : korva::SubstituteAsk {
    int chooseConflictSolution(const korva::TeacherConflict& c) override
    {
        for (std::size_t k = 1; k < c.items.size(); ++k)
            if (!prefer.empty() && c.items[k].find(prefer) != std::string::npos)
                return static_cast<int>(k);
        return prefer.empty() && c.items.size() > 1 ? 1 : 0;
    }
    std::string prefer;
};

// The blank last row of the substitution or absence grid (0 when the grid has no row).
inline std::size_t BlankSubstitutionRow(korva::SubstContext& ctx, korva::TTagesplan& day)
{
    const std::vector<std::size_t> rows = korva::SubstitutionRows(ctx, day);
    return rows.empty() ? 0 : rows.back();
}
inline std::size_t BlankAbsenceRow(korva::SubstContext& ctx, korva::TTagesplan& day)
{
    const std::vector<std::size_t> rows = korva::AbsenceRows(ctx, day);
    return rows.empty() ? 0 : rows.back();
}

class RandomPlannerOperations {
public:
    explicit RandomPlannerOperations(unsigned seed) : random(seed) {}

    std::size_t pick(std::size_t n)
    {
        return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(random) : std::size_t{0};
    }

    // Absences typed into the blank row of the absence grid, not yet worked in.
    void absences(korva::SubstContext& ctx, korva::TTagesplan& d)
    {
        using namespace korva;
        const tdaten2& p = *d.Plan;
        const bool permanent = IsPermanentPlan(ctx, d);
        for (int n = 0; n < 3 + static_cast<int>(pick(4)); ++n) {
            const std::size_t row = BlankAbsenceRow(ctx, d);
            switch (pick(3)) {
            case 0:
                CommitAbsenceCell(ctx, d, row, 'E', name(d, EntityKind::Teachers, 1 + pick(p.LehrerZahl)), nullptr);
                CommitAbsenceCell(ctx, d, row, 'g', pick(2) ? "k" : "d", nullptr);
                break;
            case 1:
                CommitAbsenceCell(ctx, d, row, 'A', name(d, EntityKind::Classes, 1 + pick(p.KlassenZahl)), nullptr);
                CommitAbsenceCell(ctx, d, row, 'M', std::string(1, kModes[pick(4)]), nullptr);
                break;
            default:
                CommitAbsenceCell(ctx, d, row, 'U', name(d, EntityKind::Rooms, 1 + pick(p.RaeumeZahl)), nullptr);
                break;
            }
            if (permanent) {
                CommitAbsenceCell(ctx, d, row, 'v', kDates[pick(std::size(kDates))], nullptr);
                CommitAbsenceCell(ctx, d, row, 'b', kDates[pick(std::size(kDates))], nullptr);
            } else {
                CommitAbsenceCell(ctx, d, row, 'S', kPeriodTexts[pick(std::size(kPeriodTexts))], nullptr);
            }
            if (pick(3) == 0)
                CommitAbsenceCell(ctx, d, row, 'T', kFreeTexts[pick(std::size(kFreeTexts))], nullptr);
        }
    }

    // Steps on random rows of the substitution grid.
    void substitutions(korva::SubstContext& ctx, korva::TTagesplan& d, int steps = 40)
    {
        using namespace korva;
        const tdaten2& p = *d.Plan;
        const bool permanent = IsPermanentPlan(ctx, d);
        for (int step = 0; step < steps; ++step) {
            const std::vector<std::size_t> rows = SubstitutionRows(ctx, d);
            if (rows.empty())
                break;
            const std::size_t e = rows[pick(rows.size())];
            ask.prefer = pick(2) ? "zusammen" : "";
            switch (pick(10)) {
            case 0:
            case 1:
                CommitSubstitutionCell(ctx, d, e, 'l', name(d, EntityKind::Teachers, 1 + pick(p.LehrerZahl)), ask);
                break;
            case 2:
                CommitSubstitutionCell(ctx, d, e, 'r', name(d, EntityKind::Rooms, 1 + pick(p.RaeumeZahl)), ask);
                break;
            case 3:
            case 4:
                CommitSubstitutionCell(ctx, d, e, 'T', kCommentTexts[pick(16)], ask);
                break;
            case 5:
                CommitSubstitutionCell(ctx, d, e, pick(2) ? 'T' : 'Z', kFreeTexts[pick(std::size(kFreeTexts))], ask);
                break;
            case 6:
                if (permanent)
                    CommitSubstitutionCell(ctx, d, e, pick(2) ? 'v' : 'b', kDates[pick(std::size(kDates))], ask);
                ApplyReasonChoice(ctx, d, e, "gua"[pick(3)], static_cast<int>(pick(4)));
                CommitSubstitutionCell(ctx, d, e, "nid"[pick(3)], pick(2) ? "x" : "", ask);
                break;
            case 7: {
                const std::size_t blank = BlankSubstitutionRow(ctx, d);
                if (permanent)
                    CommitSubstitutionCell(ctx, d, blank, 't', FormatSlotLabel(p, 1 + pick(p.SlotZahl)), ask);
                else
                    CommitSubstitutionCell(ctx, d, blank, 's', std::to_string(1 + pick(p.StundenProTag)), ask);
                CommitSubstitutionCell(ctx, d, blank, 'R', name(d, EntityKind::Rooms, 1 + pick(p.RaeumeZahl)), ask);
                break;
            }
            case 8: {
                const std::size_t blank = BlankSubstitutionRow(ctx, d);
                SupervisionChoice choice(ctx, d, blank);
                if (!choice.duties().empty())
                    choice.choose(1 + pick(choice.duties().size()));
                if (pick(2))
                    CommitSubstitutionCell(ctx, d, blank, 'l', name(d, EntityKind::Teachers, 1 + pick(p.LehrerZahl)),
                                           ask);
                break;
            }
            default:
                if (PrepareRowDeletion(ctx, d, e).refusal.empty())
                    DeleteDayRow(ctx, d, e);
                break;
            }
        }
        ask.prefer.clear();
    }

    // Up to two records typed into the spare row of the extra-work grid (a dated day only).
    void extraWork(korva::SubstContext& ctx, korva::TTagesplan& d)
    {
        using namespace korva;
        const tdaten2& p = *d.Plan;
        ExtraWorkAsk none{[](int, std::size_t) { return std::size_t{0}; }, [](const std::string&) {}};
        for (int n = 0; !IsPermanentPlan(ctx, d) && n < static_cast<int>(pick(3)); ++n) {
            const std::size_t spare = std::size_t{d.MehrarbeitZahl} + 1;
            CommitExtraWorkCell(ctx, d, spare, ExtraWorkColumn::Period, std::to_string(1 + pick(p.StundenProTag)), none);
            CommitExtraWorkCell(ctx, d, spare, ExtraWorkColumn::Teacher,
                                name(d, EntityKind::Teachers, 1 + pick(p.LehrerZahl)), none);
            AdoptSpareExtraWorkRecord(ctx, d);
            ToggleExtraWorkCell(ctx, d, spare, pick(2) ? ExtraWorkColumn::Minus : ExtraWorkColumn::Plus, none);
        }
    }

    std::mt19937 random;
    Solve ask;

private:
    static std::string name(const korva::TTagesplan& d, korva::TKLRArt kind, std::size_t n)
    {
        return korva::GetEntityShortName(*d.Plan, kind, n);
    }
    // A bar would come back as the broken bar: the file has no escape for its field separator.
    static constexpr const char* kFreeTexts[] = {"Aufgaben im Sekretariat", "Raum 12, Hof", "",
                                                 "bitte \"Heft\" mitbringen"};
    static constexpr const char* kPeriodTexts[] = {"1.-10.", "1.", "2.-4.", "3. 5. 7.", "5.-6.", "8.-9."};
    static constexpr const char* kDates[] = {"14.12.26", "18.12.26", "07.01.27", "29.01.27", "15.12.26"};
    static constexpr char kModes[4] = {'0', 'g', 'D', 'd'};
};

} // namespace subst_dialog_tests
