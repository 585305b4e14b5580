/*
 * Opens the program's windows one after another on the form's plan, prints a line for each one
 * left visible and then triggers the quit command. RunWindowWalk installs a dialog service that
 * answers by itself first, because a question raised while windows open or close would otherwise
 * wait for a user. The opening steps share the form, its plan and the global program state, and
 * some build on earlier ones: the move search takes its class from the main plan window, and the
 * overview comes after the automatic run.
 */
#include "plannerui/qt_window_walk.h"

#include "plannerui/help_topics.h"
#include "plannerui/qt_main_plan_window.h"
#include "plannerui/qt_plan_table.h"
#include "plannerui/qt_korva_main.h"
#include "plannerui/qt_collective_plan.h"

#include "automatic/automatic_rules.h"
#include "automatic/pool_entry_points.h"
#include "automatic/qt_automatic_run_window.h"

#include "placement/qt_move_search_panel.h"

#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_single_plan_window.h"
#include "planviews/view_services.h"

#include "plandata/auswahlmenge.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace korva {

namespace {

// Answers as a planner who quits without saving would, and says what was asked.
class WalkAnswers final : public platform::DialogService {
public:
    platform::Button message(const platform::Message& m) override
    {
        // A No button marks a question about saving, and No is then the answer whatever else is
        // offered. Other messages get what closeAnswer picks from their buttons.
        const bool asksToSave = std::find(m.buttons.begin(), m.buttons.end(), platform::Button::No) != m.buttons.end();
        const platform::Button answer = asksToSave ? platform::Button::No : platform::closeAnswer(m.buttons);
        QString text = platform::toQString(m.text);
        // A carriage return in the text would break the report's rule of one line per question.
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        std::printf("Frage: %s -> %s\n", text.toUtf8().constData(),
                    std::string(platform::buttonText(answer)).c_str());
        std::fflush(stdout);
        return answer;
    }
    // Shows nothing and returns 0 for whatever dialog is requested, so the walk cannot stop at a
    // modal window.
    int modal(const platform::ModalRequest& request) override
    {
        std::printf("Dialog %s abgelehnt\n", request.name.c_str());
        std::fflush(stdout);
        return 0;
    }
};

} // namespace

QString DescribeWindow(const QWidget& window)
{
    return QString::fromLatin1(window.metaObject()->className()) + QStringLiteral(" (") + window.windowTitle()
           + QLatin1Char(')');
}

std::vector<QWidget*> OpenOneWindowOfEachKind(TForm1& form)
{
    tdaten2& plan = form.plan();
    if (THauptplan* main = form.mainPlanWindow())
        main->OpenOn(1, 1);
    for (int kind = 1; kind <= 3; ++kind) {
        TAuswahlMenge first;
        IncludeSetMember(1, first);
        OpenSinglePlanWindow(&form, plan, kind, first, false);
    }
    form.PlacementOverviewCommand();
    TAuswahlMenge classes;
    IncludeSetMember(1, classes);
    IncludeSetMember(2, classes);
    ShowPlanTable(&form, plan, 1, classes, false);
    OpenCollectivePlan(plan);
    if (THauptplan* main = form.mainPlanWindow()) {
        main->activateWindow();
        form.InputModeCommand();
        // The move-search panel on the class the main plan window shows.
        if (main->shownClass() > 0)
            ShowMoveProposalDialog(plan, 1, static_cast<std::size_t>(main->shownClass()), main->kplan1->tsakt, false,
                                   viewServices().mainPlanWindowBottom);
        main->ToggleStack();
    }
    // The automatic on a pool of every open unit; it runs to its end before the walk goes on.
    if (automaticServices().Pool && !programState().PoolAktiv &&
        BuildPoolOfUnits(*automaticServices().Pool, plan, OpenPoolUnits(plan), poolart::AlleOffenen, TAuswahlMenge{}, AutomaticRulesOf(programState())))
        ShowAutomatikDialog(*automaticServices().Pool, plan);
    // The overview on the pool the automatic left open.
    form.OpenOverviewCommand();
    // Set before the topic is shown so that the manual opens in the program's own window. The
    // setting stays on after the walk.
    programState().Settings.BrowserIntern = true;
    ShowManualTopic(kContentsPage);
    // Lets queued show and close events take effect before visibility is tested below.
    QApplication::processEvents();

    // The form itself, hidden windows, menus and korva::Thintergrund widgets are left out of the
    // result.
    std::vector<QWidget*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &form && w->isVisible() && !w->inherits("QMenu") && !w->inherits("korva::Thintergrund"))
            open.push_back(w);
    return open;
}

void RunWindowWalk(TForm1& form)
{
    // Static because the dialog service is registered by address and stays registered after this
    // function returns.
    static WalkAnswers answers;
    platform::setDialogService(&answers);
    for (QWidget* w : OpenOneWindowOfEachKind(form))
        std::printf("Fenster: %s\n", DescribeWindow(*w).toUtf8().constData());
    form.plan().PlanTitel1 = form.plan().PlanTitel1.str() + " (Rundgang)";
    std::printf("Beenden\n");
    // Flushed before quitting so that the report is out even if the command ends the program.
    std::fflush(stdout);
    form.command(QStringLiteral("Datei/Beenden"))->trigger();
}

} // namespace korva
