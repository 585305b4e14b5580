/*
 * Splits the work between a dialog that owns the widgets and an import object that the dialog owns
 * and hands out by reference. Handlers take the user's clicks and edits, private fill methods put
 * data back into the grids and lists, and the results stay readable as a change flag and two lists
 * of text lines. The caller's plan is held by reference, while the working copy is owned, so the
 * plan must outlive the window.
 */
#pragma once
// `Tsdzahlenform`, the window "ASV Schülerimport / Geteilte Fächer": reads the ASV pupil file,
// maps its classes and subjects to the plan's, merges partial classes, writes pupil numbers into
// a working copy of the open plan and distributes the pupils of split subjects. The open plan
// changes only at "Änderungen übernehmen und Fenster schließen".

#include "exchange_admin/asv_pupil_import_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace korva {

// A forward declaration is enough here because the plan appears only as a reference and inside a
// `unique_ptr`. Code that destroys such a pointer needs the full type.
struct tdaten2;

namespace exchange {

inline constexpr const char* kPupilImportWindowName = "Tsdzahlenform";

class Tsdzahlenform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    Tsdzahlenform(tdaten2& plan, std::unique_ptr<tdaten2> work, QWidget* owner = nullptr);
    // Must be defined where `tdaten2` is complete. A destructor generated from this header would
    // try to delete an incomplete type through `m_work`.
    ~Tsdzahlenform() override;

    bool planChanged() const { return m_planChanged; }
    // Dereferences without a check, so it may only be called while `m_import` is set. The
    // reference ends with the window.
    AsvPupilImport& import() { return *m_import; }
    const std::vector<std::string>& protocol() const { return m_protocol; }
    const std::vector<std::string>& distribution() const { return m_distribution; }

    // The handlers, under the names of the form.
    void asvexp_ladenClick();
    // Takes the path as an argument, so a file can be loaded without going through a button click.
    bool loadFile(const std::string& file);
    void ZusammenBtnClick();
    void AenderungenBtnClick();
    void Button11Click();
    void SzUebernehmenBtnClick();
    void FListbox1Click(int row);
    void classGridDoubleClick(int row, int column);
    void classGridEdited(int row, int column);
    void subjectGridDoubleClick(int row);
    void gradeLabelClick();
    void classLabelDoubleClick();
    void subjectLabelDoubleClick();
    void GeteilteFaecherBtnClick();
    void FListbox2Click(int row);
    void Button12Click();
    void Button13Click();
    void saveProtocolClick();
    void Button6Click();
    void Button7Click();

    QTabWidget* PageControl1 = nullptr;
    QWidget* distributionPage = nullptr;
    QPushButton* asvexp_laden = nullptr;
    QLabel* importedLabel = nullptr;
    QLabel* instructions = nullptr;
    QWidget* mappingPanel = nullptr;
    QGroupBox* classGroup = nullptr;
    QTableWidget* asv_kgrid = nullptr;
    QPushButton* ZusammenBtn = nullptr;
    QPushButton* AenderungenBtn = nullptr;
    QWidget* partialPanel = nullptr;
    QListWidget* CLTeilklassen = nullptr;
    QTableWidget* asv_fgrid = nullptr;
    QListWidget* FListbox1 = nullptr;
    QGroupBox* transferGroup = nullptr;
    QPushButton* SzUebernehmenBtn = nullptr;
    QListWidget* ListBox1 = nullptr;
    QCheckBox* allecb = nullptr;
    QLabel* gradesLabel = nullptr;
    QLabel* classesLabel = nullptr;
    QLabel* subjectsLabel = nullptr;
    QListWidget* FListbox2 = nullptr;
    QListWidget* ListBox5 = nullptr;
    QRadioButton* textFormat = nullptr;
    QRadioButton* csvFormat = nullptr;
    QCheckBox* setzencb = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button9 = nullptr;

protected:
    // `QLabel` has no clicked signal, so mouse actions on labels have to be picked up as events.
    // Qt calls this only for objects on which the filter was installed; returning true stops the
    // event there.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // `accept()` and `reject()` both end here, and so does closing a visible `QDialog` by its
    // title bar.
    void done(int result) override;

private:
    void buildLayout();
    void buildImportPage();
    void buildMappingPanel(QWidget* page);
    void buildClassGroup(QGridLayout* mapping);
    void buildDistributionPage();
    void buildBottomRow(QVBoxLayout* outer);
    void showTables();
    void fillClassGrid();
    void fillSubjectGrid();
    void fillUnitList();
    void showSelections();
    void updateMergeButton();
    void setList(QListWidget* list, const std::vector<std::string>& lines);
    void print(const std::vector<std::string>& lines);
    std::string askSaveFile(const char* name, const char* caption, const char* filter, const char* suffix,
                            const std::string& folder);
    void writeLines(const std::string& file, const std::string& text);
    void saveSettings();

    tdaten2& m_open;
    std::unique_ptr<tdaten2> m_work;
    // Declared after `m_work` and therefore destroyed before it. Keep this order, so that the
    // import never outlasts the working copy.
    std::unique_ptr<AsvPupilImport> m_import;
    std::vector<std::string> m_protocol;
    std::vector<std::string> m_distribution;
    // `QTableWidget` reports cell changes made by code as well as those typed by the user, so
    // filling a grid has to be told apart from editing it.
    bool m_filling = false;
    bool m_planChanged = false;
    bool m_closed = false;
};

// Opens the window on the open plan; true when the working copy was taken over.
bool ShowAsvPupilImport(tdaten2& plan, QWidget* owner);

} // namespace exchange
} // namespace korva
