#pragma once
// What the files of the exam planner share: texts and dates for its widgets, read-only cells,
// the conflict dialog for a teacher who is not free and a teacher's week plan shown in a grid.
// The planner's own file holds its frame, pages, period and days; beside it
// qt_exam_planner_supervisions (grid, week plans, proposals, teacher list) and
// qt_exam_planner_dialogs (`TPrAufl`, `Tprloesch`, `Tprpausen`).

#include "substui/qt_exam_planner.h"

#include "plandata/tdaten2.h"
#include "planviews/qt_week_plan_grid.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "substdata/day_numbers.h"
#include "substdata/subst_context.h"
#include "substdialogs/plan_week_logic.h"
#include "substdialogs/substitution_plan_overlay.h"
#include "substui/qt_day_grids.h"

#include <QString>
#include <QTableWidgetItem>
#include <QWidget>

#include <memory>
#include <string>

namespace korva::exam_planner {

inline QString q(const std::string& text) { return platform::toQString(text); }
inline QString q(const char* text) { return platform::toQString(text); }

inline std::string dayMonth(std::int32_t date)
{
    const auto c = DecodeDayNumber(date);
    return c ? std::to_string(c->day) + "." + std::to_string(c->month) + "." : std::string();
}

inline QTableWidgetItem* item(const QString& text, bool editable = false)
{
    auto* it = new QTableWidgetItem(text);
    if (!editable)
        it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    return it;
}

// The conflict dialog of the day grids decides a teacher who is not free.
class ConflictAsk final : public SubstituteAsk {
public:
    explicit ConflictAsk(QWidget* owner)
        : m_owner(owner)
    {
    }
    int chooseConflictSolution(const TeacherConflict& conflict) override
    {
        Tvertkonflikt dialog(m_owner, conflict);
        const int result = platform::dialogs().modal({"Tvertkonflikt", &dialog, [&dialog] { return dialog.exec(); }});
        return result == QDialog::Accepted ? dialog.chosenItem() : 0;
    }

private:
    QWidget* m_owner;
};

inline void showTeacherWeek(SubstContext& ctx, teinfachplan3* grid, std::unique_ptr<tdaten2>& copy, ExamWeekPlan& week)
{
    std::unique_ptr<tdaten2> fresh = BuildPlanWeekCopy(ctx, *week.record, week.monday);
    if (!fresh) {
        grid->hide();
        return;
    }
    // The grid lets go of the old copy before it is freed.
    grid->AttachPlanData(fresh.get(), plankind::Teacher, nullptr, nullptr, 1, static_cast<int>(week.teacher));
    copy = std::move(fresh);
    grid->UpdateView(refresh::Everything);
    FillPlanGridWithSubstitutions(ctx, *week.record, week.entry, plankind::Teacher, week.monday, *grid, week.teacher);
    grid->Repaint();
    grid->show();
}

} // namespace korva::exam_planner
