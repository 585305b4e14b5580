#pragma once
// The print-job dialog `Tprint` ("Druckauftrag"): sends a layout with the plan's data to the
// program's printer sheet after sheet, shows the number of the sheet going out and offers one
// button that cancels the job. The caller has loaded the layout, chosen what to print and set
// the orientation; the dialog runs the job once when it is shown and then closes itself.

#include "printing/page_renderer.h"
#include "platform/qt_form_window.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTimer;

namespace korva {

struct tdaten2;
struct tdruckformat2;

inline constexpr const char* kPrintJobFormName = "Tprint";

// The printer of the program, shared by every print command and the page metrics; made on
// first use and installed as the current printer. Without an installed printer it prints to
// a PDF file.
QPrinter& ProgramPrinter();
// After a job that could not begin: a printer left stuck in its job is replaced by a fresh one
// with the same settings (references to the old one are then void). True when it was replaced.
bool RenewStuckProgramPrinter();

inline constexpr const char* kPdfPrintFileDialogName = "PdfDruckDatei";

// Before a job on the program's printer: printing to PDF without a file chosen in "Drucker
// einrichten" asks for one ("In PDF-Datei drucken", starting in the documents folder with the
// document's name). False when the user cancels; `asked` tells the caller to forget the file
// after the job (`ForgetAskedPdfFile`), so that the next job asks again.
bool PrepareProgramPrinter(QWidget* owner, const std::string& documentName, bool& asked);
void ForgetAskedPdfFile(bool asked);

class Tprint : public platform::FormWindow<QDialog> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tprint)
public:
    // Layout and plan belong to the caller and must outlive the dialog.
    Tprint(QWidget* owner, tdruckformat2& layout, const std::string& layoutFileName, const tdaten2& plan,
           QPrinter& printer = ProgramPrinter());
    ~Tprint() override;

    // "Abbruch des Druckauftrags": the job in progress is thrown away.
    void CancelJob();

    const SheetOutputResult& result() const { return m_result; }
    bool started() const { return !m_start; }
    QLineEdit* pageEdit() const { return m_pageEdit; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Called before each sheet with its number (tests cancel the job from here).
    std::function<void(int)> onSheet;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void runJob();

    tdruckformat2& m_layout;
    const tdaten2& m_plan;
    QPrinter& m_printer;
    std::string m_fileName;
    bool m_start = true;
    bool m_printing = false;
    bool m_cancelled = false;
    bool m_abortRequested = false;
    SheetOutputResult m_result;
    QLineEdit* m_pageEdit;
    QLabel* m_fileLabel;
    QPushButton* m_cancel;
    QTimer* m_timer;
};

// "Drucker einrichten": the printer dialog on the program's printer (through the dialog
// service, as "PrinterSetupDialog1"), then the page metrics read again. True on OK.
bool SetUpProgramPrinter(QWidget* owner);

// Prints the layout through the dialog, shown modally through the dialog service; shows the
// renderer's warning when the output had to stop. What the job came to.
SheetOutputResult PrintLayoutWithDialog(QWidget* owner, tdruckformat2& layout, const std::string& layoutFileName,
                                        const tdaten2& plan);

} // namespace korva
