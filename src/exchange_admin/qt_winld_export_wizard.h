/*
 * Declares a dialog that keeps its current page in `m_step` and gathers what the user picks in
 * `m_state`. The caller's plan is held by reference in `m_open`, next to an owned second plan in
 * `m_work` and the WinLD data in `m_data`. The handlers are public and grouped by the page whose
 * widgets they serve, and the widgets and read accessors are public too, so code outside the class
 * can drive the dialog and inspect the result without a mouse click.
 */
#pragma once
// `TLD_Export`, the six-step window "Export in die WinLD": files, identifier table, school
// data, units not exported and special lessons, merging several units of one teacher in one
// class, preview and file. It writes only the file the user names; the open plan is never
// changed.

#include "exchange_admin/winld_export_wizard_logic.h"
#include "exchange_admin/winld_merge_groups.h"
#include "plandata/entity_kinds.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;

namespace korva {

struct tdaten2;

namespace exchange {

class WinLdNameGrid;

inline constexpr const char* kWinLdExportWindowName = "TLD_Export";

class TLD_Export : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    // The window stores `plan` as a reference, so the plan has to outlive the window.
    TLD_Export(tdaten2& plan, QWidget* owner = nullptr);
    // `tdaten2` is forward-declared here, so the destructor belongs in a source file that sees the
    // full type. `unique_ptr` refuses to compile when it must delete a type that is still
    // incomplete.
    ~TLD_Export() override;

    static void execute(tdaten2& plan, QWidget* owner);

    void WeiterClick();
    void ZurueckClick();
    void SpeichernClick();
    void ShowStep();
    // Page 1.
    void vergcbClick();
    void aendernVergleichClick();
    void aendernWinLdClick();
    // Page 3.
    void klassenSchule1DblClick();
    // Page 4: `which` 0 teachers, 1 classes, 2 subjects.
    void alleCheckClick();
    void EditSelectionSet(int which);
    void unitTicked(int line, bool ticked);
    void besondersCheckClick();
    void chooseKind(int kind);
    void EditWorkingSet(int which);
    void workingUnitTicked(int line, bool ticked);
    void Button6Click();
    // Page 5.
    void zusammenCheckClick();
    void faecherDblClick();
    void FindMergeGroups();
    void groupClicked(int line);
    void groupTicked(int line, bool ticked);
    // Page 6.
    void ShowPreview();
    void ExportFile();

    int step() const { return m_step; }
    int currentKind() const { return m_kind; }
    const WinLdExportState& state() const { return m_state; }
    // Dereferences `m_data` unchecked, so it may be called only while that pointer is set.
    const TWinLdDaten& data() const { return *m_data; }
    const std::string& exportPath() const { return m_exportPath; }
    // Hands out the set itself, not a copy. A caller that changes it changes the window's state
    // directly, and no handler runs to refresh the lists.
    TAuswahlMenge& mergeSubjects() { return m_mergeSubjects; }

    // The widget pointers start as null and can be used only once the layout has been built.
    QLabel* schrittlabel = nullptr;
    QPlainTextEdit* hinweise = nullptr;
    QStackedWidget* pages = nullptr;
    QCheckBox* vergcb = nullptr;
    QWidget* vergleichzeile = nullptr;
    QLineEdit* vergleichedit = nullptr;
    QPlainTextEdit* vergleichmemo = nullptr;
    QCheckBox* winldcb = nullptr;
    QWidget* winldzeile = nullptr;
    QLineEdit* winldedit = nullptr;
    WinLdNameGrid* verggrid = nullptr;
    QLineEdit* schulnummer1 = nullptr;
    QLineEdit* schulart1 = nullptr;
    QLineEdit* schulnummer2 = nullptr;
    QLineEdit* schulart2 = nullptr;
    QLineEdit* klassen1edit = nullptr;
    QCheckBox* unterrichtsartcb = nullptr;
    QCheckBox* allecb = nullptr;
    QWidget* auswahlpanel = nullptr;
    QLineEdit* lehrer0edit = nullptr;
    QLineEdit* klassen0edit = nullptr;
    QLineEdit* faecher0edit = nullptr;
    QListWidget* einheiten0 = nullptr;
    QCheckBox* besonderscb = nullptr;
    QWidget* besonderspanel = nullptr;
    QTabWidget* artentabs = nullptr;
    QListWidget* wahlpflichtliste = nullptr;
    QListWidget* sonstigeliste = nullptr;
    QLineEdit* symboledit = nullptr;
    QLineEdit* klassenWedit = nullptr;
    QLineEdit* lehrerWedit = nullptr;
    QLineEdit* faecherWedit = nullptr;
    QListWidget* einheitenW = nullptr;
    QPushButton* uebernehmenbtn = nullptr;
    QCheckBox* zusammencb = nullptr;
    QWidget* faecherbox = nullptr;
    QLineEdit* faecheredit = nullptr;
    QPushButton* suchenbtn = nullptr;
    QListWidget* gruppenliste = nullptr;
    QPlainTextEdit* detailmemo = nullptr;
    QPlainTextEdit* vorschaumemo = nullptr;
    QPushButton* zurueckbtn = nullptr;
    QPushButton* weiterbtn = nullptr;
    QPushButton* speichernbtn = nullptr;
    QPushButton* abbrechenbtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void buildLayout();
    QWidget* buildFilesPage();
    QWidget* buildSchoolPage();
    QWidget* buildUnitsPage();
    QWidget* buildMergePage();
    QWidget* buildPreviewPage();
    bool freshWorkCopy();
    void LoadComparisonFile();
    void saveComparisonFile();
    void showSelection0();
    // `numbers` is passed by non-const reference next to the list, so one call can record the unit
    // number behind each line. The tick handlers get only a line index and need such a table to
    // find the unit.
    void fillUnitList(QListWidget& list, const TAuswahlMenge& units, std::vector<std::uint16_t>& numbers);
    void showWorkingSelection();
    void storeSchoolData();
    std::string describe(TKLRArt kind, const TAuswahlMenge& set) const;
    void saveSettings();

    tdaten2& m_open;
    std::unique_ptr<tdaten2> m_work;
    std::unique_ptr<TWinLdDaten> m_data;
    WinLdExportState m_state;
    WinLdSelection m_working;
    TAuswahlMenge m_mergeSubjects{};
    // One table for each of the two unit lists on page 4. An entry has 16 bits, so unit numbers
    // above 65535 do not fit.
    std::vector<std::uint16_t> m_units0, m_unitsW;
    std::string m_comparisonPath, m_subjectPath, m_exportPath;
    int m_step = 1;
    int m_kind = 10;
    bool m_changed = false;
    bool m_itemChosen = false;
    bool m_filling = false;
    QSplitter* m_split = nullptr;
    bool m_settingsSaved = false;
};

} // namespace exchange
} // namespace korva
