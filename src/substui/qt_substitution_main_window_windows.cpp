// The windows the main window's menus open over the open day: statistics, the teacher
// statistics export, plan organisation and backups, options, wish list, exam planner,
// absence-day statistics, HTML export and mail.
#include "substui/qt_substitution_main_window.h"

#include "platform/dialog_service.h"
#include "substdata/day_files.h"
#include "substdata/day_records.h"
#include "substdata/entry_tests.h"
#include "substdata/extra_work.h"
#include "substdata/statistics.h"
#include "substui/qt_backup_import.h"
#include "substui/qt_day_grids.h"
#include "substui/qt_teacher_statistics_export.h"
#include "substui/qt_extra_work_statistics_window.h"
#include "substui/qt_options_dialog.h"
#include "substui/qt_plan_organisation.h"
#include "substui/qt_timetable_change.h"
#include "substui/qt_wish_list.h"
#include "substui/qt_absence_statistics_window.h"
#include "substui/qt_exam_planner.h"
#include "substpublish/html_export_logic.h"
#include "substpublish/qt_day_mail.h"
#include "substpublish/qt_html_export.h"

namespace korva {

// Shared frame for the windows over the open day: it commits the page being edited, tidies the day
// if asked, calls run, and finally redraws the grids. Both callbacks run synchronously inside this
// call, so callers may capture locals by reference. With no day open, neither callback is called.
void TDremola2Haupt::runDayWindow(bool tidy, const std::function<void(TTagesplan&)>& run,
                                  const std::function<void(TTagesplan&)>& afterwards)
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    SubstContext& ctx = m_session->context();
    commitPage(m_pages->currentIndex());
    if (tidy)
        TidyDay(ctx, *day);
    // The date is copied out before run, because the day pointer is fetched anew afterwards and
    // only this copy still tells which day was open.
    const std::int32_t date = day->Datum;
    run(*day);
    // The window may have gone through the day cache: the day that was open is taken up again.
    day = m_session->openDay();
    // afterwards gets the newly fetched day, not the one run worked on, so it must not rely on
    // pointers or references taken inside run. Callers that pass no such function skip this step.
    if (day && afterwards)
        afterwards(*day);
    // If the session comes back with no day or with another date, the current day is opened again
    // before the grids are drawn. For example, with day 45000 open before and 45001 after the
    // window, OpenCurrentDay is called; with 45000 both times it is not.
    if (!day || day->Datum != date)
        m_session->OpenCurrentDay();
    showGrids();
}

void TDremola2Haupt::openStatistics()
{
    SubstContext& ctx = m_session->context();
    runDayWindow(
        true,
        [&](TTagesplan& day) {
            // The statistics window reads the detail sections: the changed days go there first.
            SaveChangedDaysStatistics(ctx);
            Tmehr_edit window(this, ctx, m_session->statistics(), m_session->statisticsFile(),
                              m_session->settingsFile(), day);
            platform::dialogs().modal({"Tmehr_edit", &window, [&window] { return window.exec(); }});
        },
        [&](TTagesplan& day) {
            // For a permanent plan the end of the statistics and its extra work stay as the window
            // left them.
            if (IsPermanentPlan(ctx, day))
                return;
            TMehrarbeitsstatistik& stat = m_session->statistics();
            // The end of the statistics has to lie beyond the working date. With Arbeitsdatum
            // 45000, a BisDatum of 45000 or less becomes 45001 and the extra work of the day is
            // rebuilt; a BisDatum of 45001 is left alone and nothing is rebuilt.
            if (stat.BisDatum <= ctx.Arbeitsdatum) {
                stat.BisDatum = ctx.Arbeitsdatum + 1;
                RebuildDayExtraWork(ctx, day, true);
            }
        });
}

void TDremola2Haupt::exportTeacherStatistics()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    // The commit has to come before SaveAll, otherwise a value still being typed would be absent
    // from the saved data and so from the exported files.
    commitPage(m_pages->currentIndex());
    // The files come from the detail sections, which the save of all data brings up to date.
    m_session->SaveAll();
    {
        // The working date presets the range. The inner block ends the dialog's life, and with it
        // the saving of its placement, before the grids are redrawn.
        TFormLStatExport dialog(this, m_session->context(), m_session->statisticsFile(), m_session->settingsFile(),
                                m_session->context().Arbeitsdatum);
        platform::dialogs().modal({"TFormLStatExport", &dialog, [&dialog] { return dialog.exec(); }});
    }
    showGrids();
}

// Unlike the day windows, these commands also run without an open day; only the commit depends on
// one. The display is refreshed after each command without asking how it ended, so a cancelled
// command takes the same path.
void TDremola2Haupt::runOrganisationCommand(Organisation command)
{
    if (m_session->openDay())
        commitPage(m_pages->currentIndex());
    switch (command) {
    case Organisation::Change: ShowTimetableChange(this, *m_session); break;
    case Organisation::SchoolYear: ShowPlanOrganisation(this, *m_session, OrganisationMode::Organisation); break;
    case Organisation::NewYear: ShowPlanOrganisation(this, *m_session, OrganisationMode::NewSchoolYear); break;
    case Organisation::Export: RunBackupExport(this, *m_session); break;
    // Import and sandbox share one function, and the last argument alone tells them apart: true
    // for the sandbox.
    case Organisation::Import: RunBackupImport(this, *m_session, false); break;
    case Organisation::Sandbox: RunBackupImport(this, *m_session, true); break;
    case Organisation::CloseSandbox: RunCloseSandbox(*m_session); break;
    }
    // The state is read after the command because opening or closing the sandbox changes it. The
    // two actions are set to opposite values, so exactly one of them can be chosen at a time.
    const bool sandbox = m_session->sandboxOpen();
    m_closeSandbox->setEnabled(sandbox);
    m_sandboxImport->setEnabled(!sandbox);
    showDay();
    showLockState(m_session->lock().state());
}

// Pending edits are committed before the dialog opens. The browser choice and the day display are
// then renewed however the dialog was left.
void TDremola2Haupt::runOptions(bool weightsOnly)
{
    if (m_session->openDay())
        commitPage(m_pages->currentIndex());
    ShowOptionsDialog(this, *m_session, weightsOnly);
    applyBrowserChoice();
    showDay();
}

// An open day is required because the wish list falls back on that day's plan. Page 1 shows the
// planned extra work, any other number the wishes.
void TDremola2Haupt::runWishList(int page)
{
    if (!m_session->openDay())
        return;
    commitPage(m_pages->currentIndex());
    ShowWishList(this, *m_session, page);
    showDay();
}

void TDremola2Haupt::openExamPlanner()
{
    // The planner writes into the day records of the exam dates, perhaps into the open one.
    runDayWindow(false, [this](TTagesplan& day) {
        TPrauf window(this, m_session->context(), m_session->settings(), m_session->settingsFile(), day);
        platform::dialogs().modal({"TPrauf", &window, [&window] { return window.exec(); }});
    });
}

void TDremola2Haupt::openAbsenceStatistics()
{
    runDayWindow(true, [this](TTagesplan&) {
        TFehltagestatistik window(this, m_session->context(), m_session->settingsFile(), m_session->startDate());
        platform::dialogs().modal({"TFehltagestatistik", &window, [&window] { return window.exec(); }});
    });
}

// Copies the page parts out of the current settings on each call, so changed options take effect
// with the next export. The export window and both direct exports use it.
HtmlFrame TDremola2Haupt::htmlFrame()
{
    const SubstitutionSettings& settings = m_session->settings();
    HtmlFrame frame;
    frame.doctype = settings.htmlDoctype;
    frame.head = settings.htmlKopf;
    frame.body = settings.htmlBody;
    return frame;
}

void TDremola2Haupt::openHtmlExport()
{
    SubstContext& ctx = m_session->context();
    runDayWindow(true, [&](TTagesplan& day) {
        // This return leaves only the callback; runDayWindow still carries on and redraws the
        // grids.
        if (!day.Plan)
            return;
        // The month fields print the payable balances.
        BalanceAllTeacherMonths(m_session->statistics());
        Tftpclient window(this, ctx, *day.Plan, m_session->settingsFile(), htmlFrame(), &m_session->statisticsFile());
        platform::dialogs().modal({"Tftpclient", &window, [&window] { return window.exec(); }});
    });
}

void TDremola2Haupt::runAllHtmlExports()
{
    SubstContext& ctx = m_session->context();
    runDayWindow(true, [&](TTagesplan& day) {
        if (!day.Plan)
            return;
        // The balances are brought up to date before the export, because the pages are produced
        // from them without a window in between.
        BalanceAllTeacherMonths(m_session->statistics());
        // A bits value of 0 means that no error was found, and the message is then shown as it
        // stands. Any other value puts the error sentence in front of it.
        const HtmlExportRun run =
            RunAllHtmlExports(this, ctx, *day.Plan, m_session->settingsFile(), htmlFrame(), &m_session->statisticsFile());
        // The button always reports what was written and sent, so that the planner knows
        // whether the day is out.
        platform::dialogs().message(
            {run.bits == 0 ? run.message : "Beim Erstellen der HTML-Exporte wurde ein Fehler festgestellt.\r\n" + run.message,
             {}, platform::MessageIcon::Warning});
    });
}

// Runs without a window and stays silent on success; a message appears only if an error was found.
// It does not go through runDayWindow, so the page is not committed here and the grids are not
// redrawn: entries still being typed are the caller's concern.
void TDremola2Haupt::runAutomaticHtmlExports()
{
    TTagesplan* day = m_session->openDay();
    // Needs an open day with a plan and the AutoFtp option switched on; otherwise nothing is
    // tidied, balanced or exported.
    if (!day || !day->Plan || !m_session->settings().flag("Optionen", "AutoFtp"))
        return;
    TidyDay(m_session->context(), *day);
    BalanceAllTeacherMonths(m_session->statistics());
    const HtmlExportRun run = RunAllHtmlExports(this, m_session->context(), *day->Plan, m_session->settingsFile(),
                                                htmlFrame(), &m_session->statisticsFile());
    if (run.bits != 0)
        platform::dialogs().message({"Beim Erstellen der HTML-Exporte wurde ein Fehler festgestellt.\r\n" + run.message,
                                     {}, platform::MessageIcon::Warning});
}

void TDremola2Haupt::openDayMail()
{
    runDayWindow(false, [this](TTagesplan& day) {
        TEPost2 dialog(this, m_session->context(), day, m_session->settingsFile());
        platform::dialogs().modal({"TEPost2", &dialog, [&dialog] { return dialog.exec(); }});
    });
}

// Returns the number of the teacher the current cell stands for, or 0 if no mail can be offered:
// no day or plan, no current entry, a permanent plan, another column, or a teacher without a mail
// address.
int TDremola2Haupt::mailTeacherOfCurrentCell() const
{
    TTagesplan* day = m_session->openDay();
    const std::size_t e = currentSubstitutionEntry();
    if (!day || !e || !day->Plan || IsPermanentPlan(m_session->context(), *day))
        return 0;
    const char code = m_substitutionGrid->codeOfColumn(m_substitutionGrid->currentColumn());
    const TVertretungseintrag& entry = day->entry(e);
    // The column codes differ only in case: 'L' is the teacher of the entry, 'l' the substitute.
    // With Lehrer 7 and Vertreter 12, column 'l' yields 12, column 'L' yields 7 and any other
    // column 0.
    const int teacher = code == 'L' ? entry.Lehrer : code == 'l' ? entry.Vertreter : 0;
    if (teacher <= 0)
        return 0;
    return HasTeacherMailAddress(m_session->context(), *day->Plan, static_cast<std::size_t>(teacher)) ? teacher : 0;
}

void TDremola2Haupt::mailFromSubstitutionRow()
{
    // The teacher is determined before the commit, so that the cell the user acted on decides,
    // whatever the commit does to the grid.
    const int teacher = mailTeacherOfCurrentCell();
    TTagesplan* day = m_session->openDay();
    if (teacher <= 0 || !day)
        return;
    commitPage(m_pages->currentIndex());
    // The second call, which differs only in its last argument, is made only if the first one
    // returns false.
    if (!MailDayPlanToTeachers(this, m_session->context(), *day, m_session->settingsFile(), teacher, false))
        MailDayPlanToTeachers(this, m_session->context(), *day, m_session->settingsFile(), teacher, true);
}

} // namespace korva
