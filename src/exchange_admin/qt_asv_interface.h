#pragma once
// `Tasvles`, the window "ASV-Unterrichtsdaten-Schnittstelle": reads the lesson distribution and
// the other exports of the school-administration software, converts them into a new plan built
// on a copy of the base plan, compares that plan with the base plan, and writes the ASV import
// file from the base plan. The open plan changes only at a take-over command.

#include "exchange_admin/asv_interface_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QKeyEvent;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabBar;
class QVBoxLayout;
class QWidget;

namespace korva {

struct tdaten2;

namespace exchange {

inline constexpr const char* kAsvWindowName = "Tasvles";

class Tasvles : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    // `planFile` is the open plan's file, empty when it has none.
    Tasvles(tdaten2& plan, const std::string& planFile, QWidget* owner = nullptr);
    ~Tasvles() override;

    // Opens the window modally on the open plan; true when the open plan was replaced or
    // changed by a take-over. `replaced` tells whether the converted plan took its place (the
    // transfers of pupil numbers and course members only change it).
    static bool execute(tdaten2& plan, const std::string& planFile, QWidget* owner, bool* replaced = nullptr);
    bool planChanged() const { return m_planChanged; }
    bool planReplaced() const { return m_planReplaced; }

    // The handlers, under the names of the form, so tests can drive them.
    void importbtClick();
    void speichernbtClick();
    void Beendenmitbernahme1Click();
    void uebernahme2Click();
    void uebernahme3Click();
    void aendernbClick();
    void AendernClick();
    void AendernLClick();
    void aendernFClick();
    void aendernKClick();
    void jgseditDblClick();
    void modustabChange(int tab);
    void ASVExportClick();
    void showComparison(AsvComparison list);
    void btprotClick();
    void btdruckClick();
    void Anzeigen1Click();
    void Drucken1Click();
    void Lschen1Click();
    void Speichern1Click();

    void RefreshStatus();
    void EnableResultCommands(bool on);
    void UpdateExportCommand();

    tasvdaten& data() { return *m_data; }
    const AsvFiles& files() const { return m_files; }
    const std::string& baseFile() const { return m_baseFile; }
    const std::vector<std::string>& protocol() const { return m_protocol; }

    QTabBar* modustab = nullptr;
    QWidget* basispanel = nullptr;
    QLineEdit* basisdateiedit = nullptr;
    QCheckBox* rcheckbox = nullptr;
    QCheckBox* fcheckbox = nullptr;
    QCheckBox* lcheckbox = nullptr;
    QCheckBox* kcheckbox = nullptr;
    QCheckBox* ucheckbox = nullptr;
    QCheckBox* lecheckBox = nullptr;
    QCheckBox* scheckbox = nullptr;
    QCheckBox* acheckbox = nullptr;
    QWidget* importscb = nullptr;
    QWidget* stdplanpanel = nullptr;
    QLabel* stdplanlabel = nullptr;
    QLineEdit* dateiedit = nullptr;
    QLineEdit* jgsedit = nullptr;
    QCheckBox* cb_seminar = nullptr;
    QCheckBox* cb_int = nullptr;
    QCheckBox* cb_wku = nullptr;
    QCheckBox* cb_ober = nullptr;
    QCheckBox* cb_foerder = nullptr;
    QCheckBox* cb_sonst = nullptr;
    QWidget* lehrerpanel = nullptr;
    QLineEdit* dateieditl = nullptr;
    QCheckBox* verwcheckl = nullptr;
    QCheckBox* alleLcheck = nullptr;
    QWidget* klassenpanel = nullptr;
    QLineEdit* dateieditk = nullptr;
    QCheckBox* verwcheckk = nullptr;
    QCheckBox* alleKcheck = nullptr;
    QCheckBox* kzuscheck = nullptr;
    QWidget* faecherpanel = nullptr;
    QLineEdit* dateieditf = nullptr;
    QCheckBox* verwcheckf = nullptr;
    QCheckBox* alleFcheck = nullptr;
    QWidget* schuelerpanel = nullptr;
    QLineEdit* dateieditsch = nullptr;
    QLineEdit* dateieditkurs = nullptr;
    QCheckBox* verwchecksch = nullptr;
    QWidget* schienenpanel = nullptr;
    QLineEdit* dateieditschie = nullptr;
    QLineEdit* dateieditkursschie = nullptr;
    QCheckBox* verwcheckschie = nullptr;
    QWidget* notenpanel = nullptr;
    QLineEdit* dateieditn = nullptr;
    QCheckBox* verwcheckn = nullptr;
    QWidget* Zustandpanel = nullptr;
    QPlainTextEdit* zustand1 = nullptr;
    QWidget* Vergleichpanel = nullptr;
    QPlainTextEdit* vergleichMemo = nullptr;
    QPushButton* btdruck = nullptr;
    QPushButton* btprot = nullptr;
    QWidget* kzuspanel = nullptr;
    QListWidget* lbkzus = nullptr;
    QPushButton* importbt = nullptr;
    QPushButton* speichernbt = nullptr;
    QPushButton* abbruchbt = nullptr;
    QPushButton* okbt = nullptr;
    QMenu* Datei1 = nullptr;
    QMenu* Datei2 = nullptr;
    QMenu* Vergleich1 = nullptr;
    QMenu* Protokoll1 = nullptr;
    QMenu* Export1 = nullptr;
    QAction* uebernahme1 = nullptr;
    QAction* uebernahme2 = nullptr;
    QAction* uebernahme3 = nullptr;
    QAction* ASVExport = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void buildLayout();
    void buildBasePanel();
    void buildFilePanels();
    void buildStatusPanel();
    void buildButtons(QVBoxLayout* outer);
    void saveSettings();
    void buildMenus(QMenuBar* bar);
    void ApplyMode();
    void FillClassGroupList();
    void setTakeOverCommands(bool on);
    void setResultCommands(bool on);
    void updateConvertButton();
    void keptBoxClicked(KeptBox box, bool checked);
    void showKept();
    void readChoicesFromBoxes();
    void showFileNames();
    void setComparisonLines(const std::vector<std::string>& lines);
    std::vector<std::string> comparisonLines() const;
    void printLines(const std::vector<std::string>& lines);
    void chooseAsvFile(std::string& name, const char* startPattern, const char* filters);
    void closeWithTakeOver();
    void adoptOwnBase();
    void takeOverBase();
    int tab() const;

    tdaten2& m_open;
    std::unique_ptr<tdaten2> m_ownBase; // a base file chosen in the window, read into a plan of its own
    std::string m_ownBaseFile;
    std::unique_ptr<tasvdaten> m_data;
    std::string m_baseFile;
    AsvFiles m_files;
    AsvReadChoices m_choices;
    KeptElements m_kept;
    std::vector<ClassGroupEntry> m_groups;
    std::vector<std::string> m_protocol;
    QSplitter* m_split = nullptr;
    bool m_creating = true;
    bool m_mainFileRead = false; // the last read took the lesson distribution (grade export)
    bool m_gradeExport = false;
    bool m_planChanged = false;
    bool m_planReplaced = false;
    bool m_settingsSaved = false;
};

} // namespace exchange
} // namespace korva
