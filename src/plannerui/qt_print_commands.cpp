/*
 * Takes an entry of the print menus from its caption to the finished output. PrintByFormat finds
 * the layout behind the entry or lets the user pick one, loads it, fills in free text and chosen
 * records, sets the paper orientation and hands it to preview, printer or file. The questions
 * write their answers into the loaded layout, so they have to come before the output. The layout's
 * name is kept in the shared printing services, and a cancelled file, text or record question ends
 * the command.
 */
#include "plannerui/qt_print_commands.h"

#include "plannerui/planner_state.h"
#include "plannerui/plannerui_services.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"
#include "plandata/dialog_folders.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"
#include "printing/day_data_source.h"
#include "printing/layout_file.h"
#include "printing/layout_text_file.h"
#include "printing/page_metrics.h"
#include "printing/print_layout.h"
#include "printing/print_menu.h"
#include "printing/printing_services.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_free_text_prompt.h"
#include "printing/qt_print.h"
#include "printing/text_expansion.h"

#include <QDialog>
#include <QFileDialog>

#include <memory>

namespace korva {

namespace {

// The name goes both ways: a given one is preselected, and the chosen one replaces it. On a cancel
// it keeps its value and the result is false.
bool AskLayoutFile(QWidget* owner, std::string& name)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dfopendialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Druckformate (*.ft)"));
    dialog.setDirectory(platform::toQString(SettingsTextFromPath(plannerServices().Programmordner)));
    if (!name.empty())
        dialog.selectFile(platform::toQString(name));
    const int result = platform::dialogs().modal({"dfopendialog", &dialog, [&dialog] { return dialog.exec(); }});
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    name = platform::fromQString(dialog.selectedFiles().first());
    return true;
}

// Suggests the layout's own name in the last used folder and returns the chosen path. The folder
// is remembered after the dialog is accepted, so a cancel changes neither it nor the path.
bool AskOutputFile(QWidget* owner, const std::string& layoutName, std::string& chosen)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("DruckinDateiDialog"));
    dialog.setWindowTitle(QStringLiteral("Drucken in Datei"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Textdatei (*.txt)"), QStringLiteral("HTML-Datei (*.html)")});
    dialog.selectNameFilter(QStringLiteral("HTML-Datei (*.html)"));
    // Added to a name typed without an ending: "plan" becomes "plan.html".
    dialog.setDefaultSuffix(QStringLiteral("html"));
    // Beside the open plan, or where the last printed file went.
    dialog.setDirectory(platform::toQString(SettingsTextFromPath(DialogStartFolder("html", OpenPlanFile()))));
    // A layout "klassen.ft" suggests "klassen"; without a usable name the suggestion is
    // "korva.html".
    const std::string stem = ResolveLayoutPath(layoutName, plannerServices().Programmordner).stem().string();
    dialog.selectFile(platform::toQString(stem.empty() ? std::string("korva.html") : stem));
    const int result = platform::dialogs().modal({"DruckinDateiDialog", &dialog, [&dialog] { return dialog.exec(); }});
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = platform::fromQString(dialog.selectedFiles().first());
    RememberDialogFolder("html", PathFromSettingsText(chosen));
    return true;
}

// The whole layout as one text or HTML file; telling the user is better than leaving them to
// look for a file that never came.
void WriteLayoutToFile(const tdaten2& plan, tdruckformat2& layout, const std::string& layoutName, const std::string& file,
                       bool dayData)
{
    std::string error;
    if (!WriteLayoutTextFile(plan, layout, layoutName, PathFromSettingsText(file), dayData, error))
        platform::dialogs().message({error, {}, platform::MessageIcon::Warning});
}

} // namespace

void PrintByFormat(QWidget* owner, tdaten2& plan, const std::vector<PrintMenuItem>& items, const QString& caption,
                   PrintMode mode)
{
    auto layout = std::make_unique<tdruckformat2>();
    // A menu entry brings its own selection letter; a layout picked in the file dialog keeps this
    // one.
    char letter = '-';
    bool noLayout = false;
    // The caption may carry an "&" for its access key, which has to go before the comparison with
    // the fixed caption.
    const std::string entry = StripFirstAccelerator(platform::fromQString(caption));
    if (entry != kMoreLayoutsCaption) {
        const std::string value = PrintMenuValue(items, platform::fromQString(caption));
        const PrintMenuEntry parsed = ParsePrintMenuValue(value);
        printingServices().CurrentLayoutFileName = parsed.layoutName;
        letter = parsed.letter;
    } else if (mode == PrintMode::Preview) {
        noLayout = true;
    } else {
        // The dialog works on a copy, so a cancel leaves the current layout name as it was.
        std::string chosen = printingServices().CurrentLayoutFileName;
        if (!AskLayoutFile(owner, chosen))
            return;
        printingServices().CurrentLayoutFileName = chosen;
    }

    if (noLayout) {
        // The preview's own browser chooses and loads the layout.
        auto* preview = new Tdvor(owner, plan);
        preview->setWindowModality(Qt::ApplicationModal);
        preview->show();
        return;
    }

    const std::filesystem::path file = ResolveLayoutPath(printingServices().CurrentLayoutFileName, plannerServices().Programmordner);
    if (!LoadPrintLayout(plan, *layout, file)) {
        platform::dialogs().message({LayoutNotFoundMessage(file), {}, platform::MessageIcon::Warning});
        return;
    }
    std::string prompt;
    // The prompt holds the layout's present text as the suggestion and comes back from AskFreeText
    // as the user's answer.
    if (GetFreeTextPrompt(*layout, prompt)) {
        if (!AskFreeText(owner, prompt))
            return;
        SetFreeTextFields(*layout, prompt);
        // The next output offers the same text again.
        SavePrintLayout(plan, *layout, file);
    }
    // The chosen records are written directly into the filter of the layout element that belongs
    // to the letter, where the output finds them.
    if (SelectionLetterAsks(letter)) {
        const int element = FindSelectionElement(*layout, letter);
        if (!SelectByLetterCode(owner, plan, layout->element(element)->Filter, letter))
            return;
    }
    // Element 0 of the layout decides the orientation, which has to be set before a preview or
    // print begins.
    SetPrinterOrientationForLayout(*layout->element(0));
    // A layout of substitution lists reads the substitution planner's days.
    std::shared_ptr<DayDataOutput> dayData = OpenDayDataFor(*layout);

    switch (mode) {
    case PrintMode::Preview: {
        // The preview outlives this command; the layout and its day data go with the window.
        tdruckformat2* owned = layout.release();
        auto* preview = new Tdvor(owner, *owned, plan);
        // The copy of the shared pointer in this handler keeps the day data alive until the window
        // is destroyed. Without it the data would be released when this function returns, while
        // the preview is still open.
        QObject::connect(preview, &QObject::destroyed, [owned, dayData] { delete owned; });
        preview->setWindowModality(Qt::ApplicationModal);
        preview->show();
        break;
    }
    case PrintMode::Printer:
        PrintLayoutWithDialog(owner, *layout, printingServices().CurrentLayoutFileName, plan);
        break;
    case PrintMode::File: {
        std::string chosen;
        // Day data exists just for layouts that asked for it, and its presence tells the writer
        // which kind of output to make.
        if (AskOutputFile(owner, printingServices().CurrentLayoutFileName, chosen))
            WriteLayoutToFile(plan, *layout, printingServices().CurrentLayoutFileName, chosen, dayData != nullptr);
        break;
    }
    }
}

} // namespace korva
