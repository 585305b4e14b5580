#include "substui/qt_day_print.h"

#include "plandata/tdaten2.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "printing/day_data_source.h"
#include "printing/layout_file.h"
#include "printing/layout_fitting.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/print_menu.h"
#include "printing/print_run.h"
#include "printing/printing_services.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_print.h"
#include "printing/qt_print_canvas.h"
#include "substdata/day_records.h"
#include "substdata/subst_context.h"
#include "substlayouts/subst_layout_files.h"
#include "substui/day_grids_model.h"
#include "substui/day_layout_data.h"
#include "substui/dremola2_session.h"
#include "substui/qt_subst_file_choice.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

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

} // namespace

std::filesystem::path DayLayoutFile(Dremola2Session& session, const std::string& name)
{
    // The HTML export finds its layouts the same way.
    return FindSubstLayoutFile(session.context(), name).file;
}

bool PrintDayToPdf(Dremola2Session& session, const std::filesystem::path& layoutFile,
                   const std::filesystem::path& pdf, const DayPrintOptions& options, std::string& error)
{
    TTagesplan* day = session.openDay();
    if (!day || !day->Plan) {
        error = "Es ist kein Tag ge\xF6""ffnet.";
        return false;
    }
    TidyDay(session.context(), *day);
    tdruckformat2 layout;
    if (!loadLayout(*day->Plan, layoutFile, layout, error))
        return false;
    DayLayoutData data(session);
    data.source().NurNachtraege = options.onlyAdditions;
    data.source().NachtraegeHervorheben = options.highlightAdditions;
    ScopedDayDataSource installed(&data.source());
    QtPdfOutput output(pdf, printingServices().PageMetrics, 300);
    if (!output.isOpen()) {
        error = output.error();
        return false;
    }
    PrintRun run{*day->Plan};
    SetRunClockNow(run);
    run.layoutFileName = layoutFile.filename().string();
    run.switches.dayData = true;
    const SheetOutputResult result = OutputLayoutSheets(run, output.canvas(), layout, 10000);
    if (!output.finish()) {
        error = output.error();
        return false;
    }
    if (!result.finished && !result.message.empty()) {
        error = result.message;
        return false;
    }
    return true;
}

void PrintDayByLayout(QWidget* owner, Dremola2Session& session, const std::filesystem::path& layoutFile,
                      DayOutput mode, const DayPrintOptions& options)
{
    TTagesplan* day = session.openDay();
    if (!day || !day->Plan)
        return;
    std::string error;
    if (mode == DayOutput::File) {
        const QString start = QString::fromStdString((session.context().Optionen.vtpfad / "vertretungsplan.pdf").string());
        const QString chosen = ChooseSubstFile(owner, "SaveDialogPdf", QStringLiteral("Druckausgabe in Datei"),
                                               QStringLiteral("PDF-Dateien (*.pdf)"), start, true, "pdf");
        if (chosen.isEmpty())
            return;
        if (!PrintDayToPdf(session, layoutFile, std::filesystem::path(chosen.toStdString()), options, error))
            platform::dialogs().message({error, {}, platform::MessageIcon::Warning});
        return;
    }
    TidyDay(session.context(), *day);
    tdruckformat2 layout;
    if (!loadLayout(*day->Plan, layoutFile, layout, error)) {
        platform::dialogs().message({error, {}, platform::MessageIcon::Warning});
        return;
    }
    if (mode == DayOutput::Preview) {
        PreviewLayoutForDay(owner, session, layout, options);
        return;
    }
    DayLayoutData data(session);
    data.source().NurNachtraege = options.onlyAdditions;
    data.source().NachtraegeHervorheben = options.highlightAdditions;
    ScopedDayDataSource installed(&data.source());
    PrintLayoutWithDialog(owner, layout, layoutFile.filename().string(), *day->Plan);
}

void PreviewLayoutForDay(QWidget* owner, Dremola2Session& session, tdruckformat2& layout,
                         const DayPrintOptions& options)
{
    TTagesplan* day = session.openDay();
    if (!day || !day->Plan)
        return;
    TidyDay(session.context(), *day);
    DayLayoutData data(session);
    data.source().NurNachtraege = options.onlyAdditions;
    data.source().NachtraegeHervorheben = options.highlightAdditions;
    ScopedDayDataSource installed(&data.source());
    // The preview deletes itself when closed, so it lives on the heap; layout and day data stay
    // here until it is gone.
    QPointer<Tdvor> preview = new Tdvor(owner, layout, *day->Plan);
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

} // namespace korva
