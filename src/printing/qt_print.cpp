/*
 * Keeps one printer for the program, made on first use, and runs print jobs on it behind a small
 * modal dialog. A job passes from the check of the layout, through the question for a PDF file,
 * into the dialog, which posts the work to the event loop when it is first shown. The job runs on
 * the GUI thread and handles events between its steps, so the button and Escape reach it as flags.
 * The outcome stays in the dialog until a timer has closed it; then the caller reads it and shows
 * its message.
 */
#include "printing/qt_print.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "platform/qt_window_title.h"
#include "printing/page_metrics.h"
#include "printing/print_layout.h"
#include "printing/print_run.h"
#include "printing/printing_services.h"
#include "printing/qt_print_canvas.h"
#include "plandata/dialog_folders.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include <QApplication>
#include <QFileDialog>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>

namespace korva {

namespace {

// The device below keeps a reference to this printer, so the two are replaced together, in
// InstallProgramPrinter.
std::unique_ptr<QPrinter> g_programPrinter;
std::unique_ptr<QtPrinterDevice> g_programPrinterDevice;

// The new device becomes current before the old one is destroyed, so the raw pointer given to
// SetCurrentPrinter never names a dead device here. The old device then goes before the old
// printer it refers to. References from an earlier ProgramPrinter() call end with this.
void InstallProgramPrinter(std::unique_ptr<QPrinter> printer)
{
    auto device = std::make_unique<QtPrinterDevice>(*printer);
    SetCurrentPrinter(device.get());
    g_programPrinterDevice = std::move(device);
    g_programPrinter = std::move(printer);
}

} // namespace

QPrinter& ProgramPrinter()
{
    if (!g_programPrinter) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // A desktop without a printer still prints: to a PDF file, in every paper size.
        if (QPrinterInfo::availablePrinters().isEmpty())
            printer->setOutputFormat(QPrinter::PdfFormat);
        InstallProgramPrinter(std::move(printer));
    }
    return *g_programPrinter;
}

// "Stuck" means active with no painter at work. During a running job a painter is active, so that
// job's printer is left alone.
bool RenewStuckProgramPrinter()
{
    // A QPrinter whose job failed to begin can stay "active" for good and then refuses every
    // change (another file, another printer); the program's printer is made anew in its place,
    // with the choices the user made kept.
    if (!g_programPrinter || g_programPrinter->printerState() != QPrinter::Active || g_programPrinter->paintingActive())
        return false;
    // This reference dies in InstallProgramPrinter below, so everything is copied before that
    // call.
    const QPrinter& old = *g_programPrinter;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The name is carried over for native output only; a PDF printer is described by its format
    // and file name.
    if (old.outputFormat() == QPrinter::NativeFormat)
        printer->setPrinterName(old.printerName());
    printer->setOutputFormat(old.outputFormat());
    printer->setOutputFileName(old.outputFileName());
    printer->setPageLayout(old.pageLayout());
    printer->setCopyCount(old.copyCount());
    printer->setColorMode(old.colorMode());
    printer->setDuplex(old.duplex());
    printer->setFullPage(old.fullPage());
    printer->setDocName(old.docName());
    InstallProgramPrinter(std::move(printer));
    return true;
}

bool PrepareProgramPrinter(QWidget* owner, const std::string& documentName, bool& asked)
{
    asked = false;
    RenewStuckProgramPrinter();
    // Taken after the renewal, which would leave an earlier reference dangling.
    QPrinter& printer = ProgramPrinter();
    // A real printer, or a PDF file already chosen, needs no question. `asked` stays false, so
    // that file name is kept after the job.
    if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
        return true;
    QFileDialog dialog(owner, QStringLiteral("In PDF-Datei drucken"));
    dialog.setObjectName(QString::fromLatin1(kPdfPrintFileDialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF-Datei (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    const std::string stem = std::filesystem::path(documentName).stem().string();
    // Only the last extension is replaced: "Liste.v2.fmt" gives "Liste.v2.pdf", and an empty
    // document name gives "Korva.pdf".
    const std::string fileName = (stem.empty() ? std::string("Korva") : stem) + ".pdf";
    // Where the last PDF file went, else in the program's document folder, else beside the open plan.
    const auto& documents = printingServices().documentFolder;
    const std::filesystem::path documentFolder = documents ? documents() : std::filesystem::path();
    const std::filesystem::path beside = documentFolder.empty() ? OpenPlanFile() : documentFolder / fileName;
    dialog.setDirectory(platform::toQString(SettingsTextFromPath(DialogStartFolder("pdf", beside))));
    dialog.selectFile(platform::toQString(fileName));
    // Cancelling leaves before the printer is touched: no file name is set, no folder remembered,
    // and `asked` is still false.
    if (platform::dialogs().modal({kPdfPrintFileDialogName, &dialog, [&dialog] { return dialog.exec(); }}) !=
            QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return false;
    printer.setOutputFileName(dialog.selectedFiles().first());
    RememberDialogFolder("pdf", PathFromSettingsText(platform::fromQString(dialog.selectedFiles().first())));
    asked = true;
    return true;
}

// Takes back only a name that PrepareProgramPrinter asked for. The printer is fetched anew instead
// of through a kept reference, which a renewal would have ended.
void ForgetAskedPdfFile(bool asked)
{
    if (asked)
        ProgramPrinter().setOutputFileName(QString());
}

bool SetUpProgramPrinter(QWidget* owner)
{
    RenewStuckProgramPrinter();
    QPrinter& printer = ProgramPrinter();
    QPrintDialog dialog(&printer, owner);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    dialog.setWindowTitle(QStringLiteral("Drucker einrichten"));
    const int result = platform::dialogs().modal({"PrinterSetupDialog1", &dialog, [&dialog] { return dialog.exec(); }});
    // The metrics are read again after a cancelled dialog too; only the return value tells the two
    // cases apart.
    ReadPrinterMetrics();
    return result == QDialog::Accepted;
}

// The widgets and the timer are children of the dialog and are deleted with it. Layout, plan and
// printer are held by reference, so the printer must not be renewed while the dialog lives.
Tprint::Tprint(QWidget* owner, tdruckformat2& layout, const std::string& layoutFileName, const tdaten2& plan,
               QPrinter& printer)
    : FormWindow<QDialog>(owner), m_layout(layout), m_plan(plan), m_printer(printer), m_fileName(layoutFileName),
      m_pageEdit(new QLineEdit(this)), m_fileLabel(new QLabel(this)), m_cancel(new QPushButton(this)),
      m_timer(new QTimer(this))
{
    setObjectName(QString::fromLatin1(kPrintJobFormName));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    const QString printerName = printer.printerName();
    setWindowTitle(printerName.isEmpty() ? QStringLiteral("Korva-Druckauftrag an Standarddrucker")
                                         : QStringLiteral("Korva-Druckauftrag an ") + printerName);
    auto* label = new QLabel(QStringLiteral("Ausgegeben wird gerade Seite"), this);
    m_pageEdit->setObjectName(QStringLiteral("Edit1"));
    m_pageEdit->setReadOnly(true);
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(16);
    bold.setBold(true);
    m_pageEdit->setFont(bold);
    m_pageEdit->setAlignment(Qt::AlignCenter);
    m_fileLabel->setObjectName(QStringLiteral("Label2"));
    m_fileLabel->setText(QStringLiteral("Druckformat: ") + platform::toQString(layoutFileName));
    m_cancel->setObjectName(QStringLiteral("BitBtn1"));
    m_cancel->setText(QStringLiteral("Abbruch des Druckauftrags"));
    connect(m_cancel, &QPushButton::clicked, this, &Tprint::CancelJob);
    auto* box = new QVBoxLayout(this);
    box->addWidget(label);
    box->addWidget(m_pageEdit);
    box->addWidget(m_fileLabel);
    box->addWidget(m_cancel);
    box->setSizeConstraint(QLayout::SetFixedSize);
    // The fixed size follows the contents; the title asks for more than the short texts.
    const QMargins margins = box->contentsMargins();
    // In a vertical box the strut sets a minimum width inside the margins, so these are taken off:
    // a title of 400 pixels with margins of 9 and 9 gives a strut of 382.
    box->addStrut(platform::TitleWidth(*this) - margins.left() - margins.right());
    printer.setDocName(QStringLiteral("Korva ") + platform::toQString(layoutFileName));
    m_timer->setSingleShot(true);
    m_timer->setInterval(10);
    // runJob starts this timer as its last act, so accept() comes from the event loop after runJob
    // has returned, not from within it.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_start)
            accept();
    });
    platform::centreBelowStrip(*this);
}

Tprint::~Tprint() = default;

// Two flags with different jobs: m_abortRequested stops the drawing of further sheets, m_cancelled
// makes runJob discard those already drawn. Clicks before or after the job change nothing.
void Tprint::CancelJob()
{
    if (!m_printing)
        return;
    m_cancelled = true;
    m_abortRequested = true;
}

void Tprint::keyPressEvent(QKeyEvent* event)
{
    // Escape stops the job but keeps the sheets already drawn; it never closes the dialog
    // in the middle of a job.
    if (event->key() == Qt::Key_Escape) {
        // Without m_cancelled the job ends through the normal finish. Outside a job the key is
        // swallowed as well, since the base class would close the dialog.
        if (m_printing)
            m_abortRequested = true;
        return;
    }
    FormWindow<QDialog>::keyPressEvent(event);
}

void Tprint::showEvent(QShowEvent* event)
{
    FormWindow<QDialog>::showEvent(event);
    if (!m_start)
        return;
    // Cleared before the job is posted, so showing the dialog again does not print a second time.
    m_start = false;
    // The window is painted first, then the job runs inside the showing.
    QTimer::singleShot(0, this, &Tprint::runJob);
}

void Tprint::runJob()
{
    QtPrinterOutput output(m_printer);
    if (!output.isOpen()) {
        // The literal is split after \xF6 because a hex escape takes in all hex digits that follow
        // and would swallow the "ff".
        m_result.message = "Der Drucker konnte nicht ge\xF6""ffnet werden.";
        // A PDF file that cannot be written is named, so that the user can pick another.
        if (m_printer.outputFormat() == QPrinter::PdfFormat && !m_printer.outputFileName().isEmpty())
            m_result.message += "\r\nDie PDF-Datei " + platform::fromQString(m_printer.outputFileName()) +
                                " kann nicht geschrieben werden.";
        m_timer->start();
        return;
    }
    PrintRun run{m_plan};
    SetRunClockNow(run);
    run.layoutFileName = m_fileName;
    // Handling events here lets a click or key set the flag while the job occupies the GUI thread.
    run.abortRequested = [this] {
        QApplication::processEvents();
        return m_abortRequested;
    };
    // Set before the output starts, since CancelJob and Escape are ignored without it.
    m_printing = true;
    m_result = OutputLayoutSheets(run, output.canvas(), m_layout, 10000, [&](int sheet) {
        // The new number is painted by processEvents below. The flag is tested after both onSheet
        // and the events, so a cancel from either sets run.abort within this same call.
        m_pageEdit->setText(QString::number(sheet));
        if (onSheet)
            onSheet(sheet);
        QApplication::processEvents();
        if (m_abortRequested)
            run.abort = true;
    });
    m_printing = false;
    // abort() must come before finish(), which ends the painter and with it hands the job over.
    // After Escape the other branch runs, and the sheets drawn so far are printed.
    if (m_cancelled) {
        // The printer discards what it was given.
        m_printer.abort();
        output.finish();
        m_result.aborted = true;
    } else {
        output.finish();
    }
    m_timer->start();
}

SheetOutputResult PrintLayoutWithDialog(QWidget* owner, tdruckformat2& layout, const std::string& layoutFileName,
                                        const tdaten2& plan)
{
    // Refused before the printer is asked for anything: no file to name, no empty sheet.
    if (std::string refused = CheckLayoutRoomForOutput(plan, layout); !refused.empty()) {
        platform::dialogs().message({refused, {}, platform::MessageIcon::Warning});
        SheetOutputResult result;
        result.message = std::move(refused);
        // The message has already been shown; it is returned so that the caller can tell a refusal
        // from a cancel, which sets `aborted` and has no message.
        return result;
    }
    bool asked = false;
    if (!PrepareProgramPrinter(owner, layoutFileName, asked)) {
        SheetOutputResult cancelled;
        cancelled.aborted = true;
        return cancelled;
    }
    // The printer is the default argument, ProgramPrinter(), evaluated after PrepareProgramPrinter
    // may have replaced it.
    Tprint dialog(owner, layout, layoutFileName, plan);
    platform::dialogs().modal({kPrintJobFormName, &dialog, [&dialog] { return dialog.exec(); }});
    // Not before the modal call returns: runJob needs the file name when it opens the output.
    ForgetAskedPdfFile(asked);
    // This is Tprint::result(), which hides QDialog's integer result(). It is copied because the
    // dialog ends with this function.
    const SheetOutputResult result = dialog.result();
    if (!result.message.empty())
        platform::dialogs().message({result.message, {}, platform::MessageIcon::Warning});
    return result;
}

} // namespace korva
