#pragma once
// The lesson-unit index card `TVParameter`, "Unterrichtseinheit": every setting of one lesson
// unit on six pages, or (mode 2) only the time setting of a unit or of a subject. It edits a
// trial copy of the plan and gives it back on "OK, Änderungen übernehmen"; the decisions are
// distribution/index_card_logic.

#include "distribution/index_card_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace korva {

struct tdaten2;

inline constexpr const char* kIndexCardName = "TVParameter";

class TVParameter : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TVParameter(QWidget* owner, tdaten2& plan, std::size_t number, int mode, bool subject);

    IndexCardLogic& logic() { return m_logic; }

    QTabWidget* Pages = nullptr;
    QWidget* CouplingPanel = nullptr;
    QListWidget* CouplingList = nullptr;
    QPlainTextEdit* Memo = nullptr;
    // "Einheit definieren"
    QLineEdit* ClassEdit = nullptr;
    QLineEdit* TeacherEdit = nullptr;
    QLineEdit* SubjectEdit = nullptr;
    QCheckBox* CoupledBox = nullptr;
    QLabel* CouplingLabel = nullptr;
    QLabel* SupervisionLabel = nullptr;
    QSpinBox* HoursSpin = nullptr;
    QLabel* PlacedLabel = nullptr;
    QSpinBox* TeacherLoadSpin = nullptr;
    QSpinBox* ClassLoadSpin = nullptr;
    QCheckBox* OneBlockBox = nullptr;
    QSpinBox* PupilSpin = nullptr;
    QLabel* PupilSumLabel = nullptr;
    QCheckBox* PseudoBox = nullptr;
    // "Blockverplanung"
    QSpinBox* HoursSpin2 = nullptr;
    QSpinBox* MinDoubleSpin = nullptr;
    QSpinBox* MaxDoubleSpin = nullptr;
    QSpinBox* MaxPerDaySpin = nullptr;
    QCheckBox* ProtectBox = nullptr;
    QSpinBox* BlockSizeSpin = nullptr;
    QCheckBox* OneBlockBox2 = nullptr;
    QCheckBox* OnlyBlocksBox = nullptr;
    QCheckBox* SeparatedBox = nullptr;
    QCheckBox* NoBreaksBox = nullptr;
    // "Raumvorgaben"
    QCheckBox* FixedRoomBox = nullptr;
    QLabel* FixedRoomLabel = nullptr;
    QCheckBox* RoomGroupBox = nullptr;
    QLabel* RoomGroupLabel = nullptr;
    QCheckBox* RoomGroupProtectBox = nullptr;
    QListWidget* RoomGroupList = nullptr;
    QCheckBox* NoRoomBox = nullptr;
    // "Zeitvorgaben"
    QCheckBox* MorningBox = nullptr;
    QCheckBox* LunchBox = nullptr;
    QCheckBox* AfternoonBox = nullptr;
    QCheckBox* SameDayBox = nullptr;
    QRadioButton* EdgeRadio = nullptr;
    QRadioButton* EdgeNoonRadio = nullptr;
    QRadioButton* DaysRadio = nullptr;
    QRadioButton* PeriodsRadio = nullptr;
    QRadioButton* FilterRadio = nullptr;
    QLabel* DetailLabel = nullptr;
    QCheckBox* NoTimeBox = nullptr;
    QPushButton* TimeWishButton = nullptr;
    QLabel* TimeTextLabel = nullptr;
    // "Druckerausgaben"
    QLineEdit* PrintClassEdit = nullptr;
    QLineEdit* PrintTeacherEdit = nullptr;
    QLineEdit* PrintSubjectEdit = nullptr;
    // "Sonstiges"
    QCheckBox* PoolBox = nullptr;
    QCheckBox* RatingBox = nullptr;
    QLineEdit* WeeksEdit = nullptr;
    QLineEdit* AsvKindEdit = nullptr;
    QLineEdit* AsvAreaEdit = nullptr;
    QSpinBox* FollowingSpin = nullptr;

    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

    // Shows the unit of the coupling list's line (0-based) without rebuilding the list.
    void showListedUnit(int row);

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildUnitPage();
    QWidget* buildBlockPage();
    QWidget* buildRoomPage();
    QWidget* buildTimePage();
    QWidget* buildPrintPage();
    QWidget* buildOtherPage();
    void rebuildList();
    void refill();
    void showMessage(const std::string& text);
    // Runs a change of the copy unless the card is filling its controls, then refills.
    template <class F>
    void change(F&& f);
    void chooseFixedRoom(bool ask);
    void chooseDays();
    void choosePeriods();
    void chooseFilter();

    IndexCardLogic m_logic;
    std::vector<std::size_t> m_listUnits;
    bool m_filling = false;
    bool m_saved = false;
};

// Opens the card modally; true when it was closed with OK (the plan then holds the changes).
bool ShowLessonUnitCard(QWidget* owner, tdaten2& plan, std::size_t number, int mode, bool subject);

// Gives the base-data editor the index card and the windows on many units (splitting, bulk
// changes, combining a teacher's units). Called once at program start.
void InstallLessonUnitWindows();

} // namespace korva
