#pragma once
// `TsetzparaForm`, "Testkriterien einstellen": edits one word of slot tests and, before or
// while a pool is used, the pool's option word and its rating settings.

#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace korva {

// Modes: 1 the tests of placing by hand, 2 before a pool is built (pool page), 3 for an open
// pool. True when closed with "Übernehmen"; then both words hold the edited values.
bool ShowPlacementTestSettings(QWidget* owner, std::uint32_t& tests, std::uint16_t& options, int mode);

// The test settings of the placing now in use: the tests of placing by hand without an open
// pool, the pool's tests and options while one is open. True when they were taken with OK; an
// open pool then has to take them over and recompute its possibilities (the caller's part).
bool EditTestsOrPoolOptions(QWidget* owner);

// The name under which `ShowPlacementTestSettings` hands the form to the dialog service.
inline constexpr const char* kSetzparaFormName = "TsetzparaForm";

// The boxes hold the working copy of the caller's words; `okBtnClick` writes them back. The
// pool page's ratings, radio groups and spin box write their settings as soon as they change.
// The manual page of the dialog, for its "Hilfe" and F1.
inline constexpr const char* kSlotTestSettingsManualPage = "k_testdialog.html";

class TsetzparaForm : public QDialog {
    Q_OBJECT
public:
    TsetzparaForm(QWidget* owner, int mode, std::uint16_t& options, std::uint32_t& tests);

    int mode() const { return m_mode; }
    // The words as the boxes show them now.
    std::uint32_t testsFromBoxes() const;
    std::uint16_t optionsFromBoxes() const;

    void okBtnClick();
    // `AlleBtn` ticks every test box, `KeineBtn` clears them, hidden and disabled ones too.
    void tickAllTests(bool ticked);

    QTabWidget* PageControl1 = nullptr;
    QWidget* SetzTestsPage = nullptr; // object name "SetzTests"
    QWidget* AutoParaPage = nullptr;  // object name "AutoPara"

    QLabel* TestsLabel = nullptr;
    QPushButton* AlleBtn = nullptr;
    QPushButton* KeineBtn = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QCheckBox* kVerfuegbarCB = nullptr;
    QCheckBox* LVerfuegbarCB = nullptr;
    QCheckBox* GesamtCB = nullptr;
    QCheckBox* ProTagCB = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QCheckBox* excludeCB = nullptr;
    QCheckBox* RichtigeZeitCB = nullptr;
    QCheckBox* RaumtestCB = nullptr;
    QCheckBox* FreiertagCB = nullptr;
    QCheckBox* folgetageCb = nullptr;
    QCheckBox* LFixraumCB = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QCheckBox* DoppelStundenCB = nullptr;
    QCheckBox* getrenntCB = nullptr;
    QCheckBox* Doppel56CB = nullptr;
    QCheckBox* ZuvieleDopCB = nullptr;
    QCheckBox* ZuwenigDopCB = nullptr;
    QCheckBox* PausenCB = nullptr;
    QCheckBox* BlockCB = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    QCheckBox* vbedingcb = nullptr;
    QCheckBox* schuelkollcb = nullptr;

    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* Ue_EinflussCB = nullptr;
    QCheckBox* Kl_einflussCB = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* stammraumCB = nullptr;
    QLabel* StammraumLabel = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* RadioGroup1Items = nullptr; // ids 0..2
    QGroupBox* RadioGroup2 = nullptr;
    QButtonGroup* RadioGroup2Items = nullptr; // ids 0..2
    QGroupBox* GroupBox6 = nullptr;
    QCheckBox* VBewertcb = nullptr;
    QCheckBox* LBewertCB = nullptr;
    QLabel* GrenzeLabel = nullptr;
    QSpinBox* vbewspin = nullptr;
    QGroupBox* GroupBox9 = nullptr;
    QCheckBox* mittagcb = nullptr;

    QWidget* Panel1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

private:
    void buildTestPage();
    void buildPoolPage();
    void showFolgetage();
    void RadioGroup1Click(int item);
    void RadioGroup2Click(int item);

    int m_mode;
    std::uint16_t& m_options;
    std::uint32_t& m_tests;
};

} // namespace korva
