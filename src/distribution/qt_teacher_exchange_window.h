#pragma once
// The teacher exchange window `TErsatzForm`, "Ersatzlehrkraft": changing the teacher of a placed
// lesson unit with the least damage to the timetable. Four modes: swapping the teachers of two
// units directly or in an exchange chain, a replacement teacher, supervised lessons for a
// trainee, lessons a teacher could take over. It changes the open plan at once; the decisions
// are distribution/teacher_exchange_window_logic.

#include "distribution/teacher_exchange_window_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QShowEvent;
class QSpinBox;
class QSplitter;
class QVBoxLayout;
class QWidget;

namespace korva {

struct tdaten2;
class teinfachplan3;

inline constexpr const char* kTeacherExchangeWindowName = "TErsatzForm";

class TErsatzForm : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    // start: a unit in modes 0 and 1, a teacher in modes 2 and 3.
    TErsatzForm(QWidget* owner, tdaten2& plan, std::size_t start, int mode);

    TeacherExchangeLogic& logic() { return m_logic; }

    // The controls a user (or a test) works with.
    QButtonGroup* RadioGroup1 = nullptr;
    QGroupBox* ModeBox = nullptr;
    QLabel* Label12 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* sonder_label = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QCheckBox* seminar_cb = nullptr;
    QGroupBox* OtherBox = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QGroupBox* HoursBox = nullptr;
    QSpinBox* Std_spinedit = nullptr;
    QCheckBox* stdzahl_cb = nullptr;
    QPushButton* Button4 = nullptr;
    QWidget* Panel17 = nullptr;
    QPushButton* Button8 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QRadioButton* rb_tausch = nullptr;
    QRadioButton* rb_kette = nullptr;
    QGroupBox* ClassesBox = nullptr;
    QLabel* Klassen_label = nullptr;
    QSpinBox* vonjgstedit = nullptr;
    QSpinBox* bisjgstedit = nullptr;
    QPushButton* Button6 = nullptr;
    QGroupBox* SubjectsBox = nullptr;
    QLabel* faecher_label = nullptr;
    QComboBox* fach_combo = nullptr;
    QCheckBox* cb_facul1 = nullptr;
    QGroupBox* TeachersBox = nullptr;
    QLabel* Lehrer_Label = nullptr;
    QCheckBox* cb_facul2 = nullptr;
    QPushButton* bt_facul1 = nullptr;
    QGroupBox* ListBox = nullptr;
    QListWidget* Listbox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QGroupBox* SecondBox = nullptr;
    QListWidget* Listbox2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* Button10 = nullptr;
    QCheckBox* cb_raumbehalten = nullptr;
    teinfachplan3* Pl0 = nullptr;
    teinfachplan3* pl2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* HelpButton = nullptr;

    // The commands, as the controls run them.
    void changeMode(int mode);
    void rebuild();
    void buildList();
    void chooseLine(int row);
    void searchChains();
    void leaveChainView();
    void chooseChain(int row);
    void chooseChainStep(int row);
    void executeCommand();
    void executeChainCommand();
    void chooseTeacher(int index);
    void chooseSubject(int index);
    void subjectsFromQualification(bool on);
    void teachersFromQualification();
    void applyYearRange();
    void toggleWishes(bool on);
    void chooseOwnUnit(int row);
    // "Neue Starteinheit wählen": a unit from the list; with one, the mode is set up for it.
    bool chooseStartUnit();
    void removeSupervisedCommand();
    void convertSupervisedCommand();

    QSplitter* MainSplit = nullptr;
    QSplitter* Panels = nullptr;
    QSplitter* ListSplit = nullptr;
    QSplitter* PlanSplit = nullptr;
    QWidget* Panel3 = nullptr;

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildLeftPanel(tdaten2& plan);
    void buildSearchOptions(tdaten2& plan, QWidget* left, QVBoxLayout* leftLayout);
    void buildFilters(tdaten2& plan, QWidget* left, QVBoxLayout* leftLayout);
    QScrollArea* buildLeftScroll(QWidget* left);
    void buildModesAndLists(QWidget* left, QVBoxLayout* right);
    void buildPlans(tdaten2& plan, QVBoxLayout* right);
    void buildCommandRows(QVBoxLayout* right);
    void connectControls();
    void setUp(std::size_t start, bool freshFilters);
    void showControls();
    void showFilterTexts();
    void showCandidate();
    void showPlans();
    void listOwnUnits();
    void changed();
    void showSecondList(bool on);

    TeacherExchangeLogic m_logic;
    bool m_busy = false;
    bool m_searching = false;
    // The panel sizes of the settings ("Auswahl", "split2", "split4", "split3"); -1: half.
    int m_leftWidth = 260;
    int m_secondWidth = -1;
    int m_planWidth = -1;
    int m_listHeight = 288;
    bool m_panelsPlaced = false;
};

// Opens the window modally (nothing for start 0), then empties the undo ring, recounts the
// placed hours and refreshes every plan view.
void ShowTeacherExchange(QWidget* owner, tdaten2& plan, std::size_t start, int mode);

} // namespace korva
