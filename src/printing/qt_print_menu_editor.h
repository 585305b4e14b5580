#pragma once
// The print-menu editor `Tdmenu` ("Anpassung des Druckmenüs"): one row per entry of section
// "Druckmenu" with its caption, layout file and selection type. Every edit goes to the working
// list of PrintMenuEditorLogic; the settings change only with "Änderungen übernehmen".

#include "printing/print_menu_editor_logic.h"
#include "platform/qt_form_window.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

class QListWidget;
class QPushButton;
class QTableWidget;

namespace korva {

class tnewinifile;

inline constexpr const char* kPrintMenuEditorFormName = "Tdmenu";
inline constexpr const char* kPrintMenuEditorPlacementSection = "DruckmenuEinstell";
inline constexpr const char* kPrintMenuEditorFileDialogName = "OpenDialog1";

class Tdmenu : public platform::FormWindow<QDialog> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tdmenu)
public:
    // `ini` is the running program's main settings file, `mode` 0 for the timetable planner and
    // 1 for the substitution planner; `showHelp` opens the manual page of the editor.
    Tdmenu(QWidget* owner, tnewinifile& ini, int mode, std::filesystem::path programFolder,
           std::function<void()> showHelp = {});
    ~Tdmenu() override;

    QTableWidget* dmenugrid = nullptr;
    QListWidget* sortlistbox = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    const PrintMenuEditorLogic& logic() const { return m_logic; }
    bool saved() const { return m_saved; }

    // The row commands act on the grid's current row.
    void Lschen1Click();
    void Einfgen1Click();
    void Anhngen1Click();
    // Writes the working list into the section and closes.
    void nderungenbernehmen1Click();
    void Abbrechen1Click();
    // Double click on a cell: the file dialog in "Druckformatdatei", the type list in "Auswahlart".
    void dmenugridDblClick(int row, int column);
    void sortlistboxChoose();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void fillGrid();
    void fillRow(int entry);
    void cellEdited(int row, int column);
    void sizeColumns();
    void warn(const std::string& text);

    tnewinifile& m_ini;
    PrintMenuEditorLogic m_logic;
    std::filesystem::path m_folder;
    std::function<void()> m_showHelp;
    bool m_filling = false;
    bool m_saved = false;
    int m_listRow = 0;
};

// Runs the editor modally through the dialog service; true when the section was saved.
bool EditPrintMenu(QWidget* owner, tnewinifile& ini, int mode, const std::filesystem::path& programFolder,
                   std::function<void()> showHelp = {});

} // namespace korva
