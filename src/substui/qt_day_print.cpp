#include "substui/qt_day_print.h"

#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "printing/day_data_source.h"
#include "printing/layout_file.h"
#include "printing/layout_fitting.h"
#include "printing/layout_text_file.h"
#include "printing/page_metrics.h"
#include "printing/print_layout.h"
#include "printing/print_menu.h"
#include "printing/qt_free_text_prompt.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_print.h"
#include "printing/text_expansion.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/plan_slots.h"
#include "substdata/selection_statistics.h"
#include "substdata/subst_context.h"
#include "substdata/substituted_timetable.h"
#include "substdata/timetables.h"
#include "substlayouts/subst_layout_files.h"
#include "substlayouts/subst_selection_data.h"
#include "substui/day_grids_model.h"
#include "substui/day_layout_data.h"
#include "substui/dremola2_session.h"
#include "substui/qt_subst_file_choice.h"

#include <QEventLoop>
#include <QPointer>

#include <cstdio>
#include <memory>
#include <optional>

namespace korva {

namespace {

// The layout of the file with the printer turned to it, or a German reason why there is none. A missing file is named with
// its folder at once; the layout reader would only offer to try again.
bool loadLayout(const tdaten2& plan, const std::filesystem::path& file, tdruckformat2& layout, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = LayoutNotFoundMessage(file);
        return false;
    }
    if (!LoadPrintLayout(plan, layout, file) || !layout.element(0)) {
        error = "Das Druckformat " + platform::fromQString(QString::fromStdString(file.string())) +
                " konnte nicht gelesen werden.";
        return false;
    }
    ResetElementRunState(layout, 0);
    // The page follows the layout, whatever the job before it printed.
    SetPrinterOrientationForLayout(*layout.element(0));
    return true;
}

void warn(const std::string& text) { platform::dialogs().message({text, {}, platform::MessageIcon::Warning}); }

// The layout's free text, edited by the planner and written back into its file so that the next
// output offers it again; false when the planner cancelled.
bool askFreeText(QWidget* owner, const tdaten2& plan, tdruckformat2& layout, const std::filesystem::path& file)
{
    std::string text;
    if (!GetFreeTextPrompt(layout, text))
        return true;
    if (!AskFreeText(owner, text))
        return false;
    SetFreeTextFields(layout, text);
    SavePrintLayout(plan, layout, file);
    return true;
}

// The days of the output range as the selection window lists them, for as long as one output runs.
class ScopedDayRange {
public:
    explicit ScopedDayRange(const SubstSelectionData& data) : m_previous(viewServices().dayRange)
    {
        constexpr std::int32_t kUnixEpoch = 25569;
        if (data.EntityCount('V') > 0)
            viewServices().dayRange = DayRange{std::chrono::sys_days{std::chrono::days{data.FirstDay - kUnixEpoch}},
                                               std::chrono::sys_days{std::chrono::days{data.LastDay - kUnixEpoch}}};
    }
    ~ScopedDayRange() { viewServices().dayRange = m_previous; }
    ScopedDayRange(const ScopedDayRange&) = delete;
    ScopedDayRange& operator=(const ScopedDayRange&) = delete;

private:
    std::optional<DayRange> m_previous;
};

// Runs a preview window until it is closed; it deletes itself then, so it lives on the heap.
void runPreview(Tdvor* window)
{
    QPointer<Tdvor> preview = window;
    preview->setWindowModality(Qt::ApplicationModal);
    platform::dialogs().modal({"Tdvor", preview.data(), [preview] {
        QEventLoop loop;
        QObject::connect(preview.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        preview->show();
        loop.exec();
        return 0;
    }});
    delete preview.data();
}

// Whether some sorting or grid head runs over absence reasons or kinds of substitution, which
// count the class losses.
bool ReadsClassLosses(const tdruckformat2& layout)
{
    for (int i = 1; i <= layout.Count; ++i)
        if (const tvformatelement2* e = layout.element(i);
            e && (e->Art == kArtSortierung || e->Art == kArtSpaltenkopf || e->Art == kArtZeilenkopf) &&
            (e->Sort == 'A' || e->Sort == 'E' || e->Sort == 'e'))
            return true;
    return false;
}

void installOptions(DayLayoutData& data, const DayPrintOptions& options)
{
    data.source().NurNachtraege = options.onlyAdditions;
    data.source().NachtraegeHervorheben = options.highlightAdditions;
}

} // namespace

std::filesystem::path DayLayoutFile(Dremola2Session& session, const std::string& name)
{
    // The HTML export finds its layouts the same way.
    return FindSubstLayoutFile(session.context(), name).file;
}

std::string DayOutputFileName(const std::string& layoutFile, std::int32_t date)
{
    std::string name = PathFromSettingsText(layoutFile).stem().string();
    if (const auto d = DecodeDayNumber(date)) {
        char yymmdd[16];
        std::snprintf(yymmdd, sizeof yymmdd, "%02d%02d%02d", d->year % 100, d->month, d->day);
        name += "_" + std::string(yymmdd);
    }
    return name;
}

void PrintByLayout(QWidget* owner, Dremola2Session& session, DayOutput mode, const std::string& value,
                   const DayPrintOptions& options, std::string& lastLayout)
{
    TTagesplan* day = session.openDay();
    if (!day || !day->Plan)
        return;
    SubstContext& ctx = session.context();
    TidyDay(ctx, *day);
    const std::int32_t date = day->Datum;
    SaveChangedDaysStatistics(ctx);
    // The other days a layout reads may move the open one out of the cache.
    struct Reopen {
        Dremola2Session& session;
        std::int32_t date;
        ~Reopen()
        {
            if (const TTagesplan* open = session.openDay(); open && open->Datum != date)
                session.GoToDay(DayStep::Given, date);
        }
    } reopen{session, date};

    DayLayoutData data(session);
    installOptions(data, options);
    SubstSelectionData selection(ctx);
    selection.Day = day;
    selection.Exams = data.exams();
    ScopedDayDataSource installed(&data.source());
    ScopedSelectionData selectionInstalled(&selection);
    ScopedDayRange days(selection);

    PrintMenuEntry entry;
    if (!value.empty()) {
        entry = ParsePrintMenuValue(value);
    } else if (mode == DayOutput::Preview) {
        // The preview's own browser chooses and loads the layout.
        runPreview(new Tdvor(owner, *day->Plan));
        return;
    } else {
        const QString start = QString::fromStdString(DayLayoutFile(session, lastLayout).string());
        const QString chosen = ChooseSubstFile(owner, "OpenDialogLayout", QString::fromUtf8("Druckformat öffnen"),
                                               QStringLiteral("Druckformate (*.ft)"), start, false, "ft", true);
        if (chosen.isEmpty())
            return;
        entry.layoutName = platform::fromQString(chosen);
    }
    lastLayout = entry.layoutName;
    const std::filesystem::path file = DayLayoutFile(session, entry.layoutName);
    tdruckformat2 layout;
    std::string error;
    if (!loadLayout(*day->Plan, file, layout, error)) {
        warn(error);
        return;
    }
    if (!askFreeText(owner, *day->Plan, layout, file))
        return;
    if (SubstitutionSelectionLetterAsks(entry.letter)) {
        tvformatelement2& root = *layout.element(0);
        root.Sort = entry.letter;
        FillSet(root.Filter);
        if (!SelectByLetterCode(owner, *day->Plan, root.Filter, entry.letter))
            return;
    }
    // Class losses count over the chosen days, else over the current school week.
    if (ReadsClassLosses(layout)) {
        std::int32_t first = 0, last = 0;
        const TAuswahlMenge* chosen = nullptr;
        if (entry.letter == 'V')
            chosen = &layout.element(0)->Filter;
        else
            GetCurrentSchoolWeek(ctx, *day->Plan, first, last);
        CollectClassLossStatistics(ctx, session.statisticsFile(), day->PlanIndex, first, last, nullptr, nullptr,
                                   chosen);
    }
    // A week plan shows the week as it really is from the open day on.
    std::unique_ptr<tdaten2> week;
    if (!LayoutUsesDayData(layout))
        week = BuildSubstitutedTimetable(ctx, GetPlanIndexForDate(ctx, date), date, options.highlightAdditions,
                                         date + 6);
    const tdaten2& plan = week ? *week : *day->Plan;
    const std::string layoutName = file.filename().string();

    switch (mode) {
    case DayOutput::Preview:
        runPreview(new Tdvor(owner, layout, plan));
        break;
    case DayOutput::Printer:
        PrintLayoutWithDialog(owner, layout, layoutName, plan);
        break;
    case DayOutput::File: {
        const std::filesystem::path proposed = ctx.Optionen.vtpfad / DayOutputFileName(layoutName, date);
        const QString chosen = ChooseSubstFile(owner, "DruckinDateiDialog", QStringLiteral("Drucken in Datei"),
                                               QStringLiteral("Textdatei (*.txt);;HTML-Datei (*.html)"),
                                               QString::fromStdString(proposed.string()), true, "html");
        if (chosen.isEmpty())
            break;
        if (!WriteLayoutTextFile(plan, layout, layoutName, PathFromSettingsText(platform::fromQString(chosen)),
                                 !week, error))
            warn(error);
        break;
    }
    }
}

void PreviewLayoutForDay(QWidget* owner, Dremola2Session& session, tdruckformat2& layout,
                         const DayPrintOptions& options)
{
    TTagesplan* day = session.openDay();
    if (!day || !day->Plan)
        return;
    TidyDay(session.context(), *day);
    DayLayoutData data(session);
    installOptions(data, options);
    SubstSelectionData selection(session.context());
    selection.Day = day;
    selection.Exams = data.exams();
    ScopedDayDataSource installed(&data.source());
    ScopedSelectionData selectionInstalled(&selection);
    // Layout and day data stay here until the preview is gone.
    runPreview(new Tdvor(owner, layout, *day->Plan));
}

} // namespace korva
