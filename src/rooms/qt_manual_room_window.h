#pragma once
// `Traum1form`, the window "Raumvergabe an Unterrichtseinheiten": rooms given by hand to the
// placed hours of one lesson unit at a time. What it shows and does is ManualRoomSession; the
// window draws it and passes the user's choices on.

#include "rooms/manual_rooms_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <cstddef>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QPushButton;
class QSplitter;
class QTableWidget;
class QWidget;

namespace korva {

struct tdaten2;
class teinfachplan3;

inline constexpr const char* kManualRoomWindowName = "Traum1form";

class Traum1form : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    explicit Traum1form(QWidget* owner, tdaten2& plan);
    ~Traum1form() override;

    // Prepares the window for the unit (above 0), the set (unit 0) or the teacher's special
    // hour (below 0); false when there is nothing to show.
    bool ShowForUnits(std::int32_t unit, std::size_t teacher, std::size_t preferredSlot, const TAuswahlMenge& units,
                      bool withCoupling);

    ManualRoomSession& session() { return m_session; }
    void Refresh();
    // "Andere Einheiten ausw.": the lesson-unit filter; on OK its units are the window's.
    void ChooseOtherUnits();
    void SelectRoom(std::size_t room);
    void SelectHour(std::size_t index);

    QGroupBox* HourGroup = nullptr;
    QTableWidget* HourGrid = nullptr;
    QLabel* RoomsLabel = nullptr;
    QPushButton* CycleButton = nullptr;
    QPushButton* SearchButton = nullptr;
    QTableWidget* RoomGrid = nullptr;
    QGroupBox* UnitGroup = nullptr;
    QComboBox* UnitCombo = nullptr;
    QPushButton* NextCouplingButton = nullptr;
    QPushButton* OtherUnitsButton = nullptr;
    QGroupBox* CriteriaGroup = nullptr;
    QWidget* ResultPanel = nullptr;
    QListWidget* ResultList = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* ResultCloseButton = nullptr;
    teinfachplan3* RoomPlan = nullptr;
    QCheckBox* SameRoomBox = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* DeleteAllButton = nullptr;
    QLineEdit* RoomEdit = nullptr;
    QPushButton* BookButton = nullptr;
    QPushButton* BookAllButton = nullptr;
    QPushButton* UndoButton = nullptr;
    QPushButton* BookAdditionalButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QMenu* RoomPopup = nullptr;
    // The upper and lower part, the two halves of the upper part and of the lower part; their
    // first sizes are kept as "RF_o_h", "RF_ol_w" and "RF_uli_w".
    QSplitter* PartSplitter = nullptr;
    QSplitter* UpperSplitter = nullptr;
    QSplitter* LowerSplitter = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildHoursAndRooms(QSplitter* upper);
    void buildUnitAndCriteria(QSplitter* upper);
    QLabel* buildActions(QSplitter* vertical);
    void connectControls();
    void book(BookingMode mode, bool allHours);
    void runSearch();
    void applySearch();
    void showResultPanel(bool on);
    void fillUnitCombo();
    void fillRoomGrid();
    void colourRooms();
    void fillPopup();
    void readCriteria();
    void loadSettings();
    void saveSettings();

    tdaten2& m_plan;
    ManualRoomSession m_session;
    TRaumLoesungArr m_proposals;
    std::vector<QCheckBox*> m_criteriaBoxes;
    std::vector<std::uint16_t> m_criteriaBits;
    bool m_ctrlHeld = false;
    bool m_closed = false;
    bool m_shown = false;
    std::uint32_t m_colours[5] = {65280, 32768, 8421376, 8421376, 16711935};
    int m_columns = 12;
};

// Shows the window modally on the open plan; returns when it closes.
void ShowManualRoomWindow(QWidget* owner, tdaten2& plan, std::int32_t unit, std::size_t teacher,
                          std::size_t preferredSlot, const TAuswahlMenge& units, bool withCoupling);

} // namespace korva
