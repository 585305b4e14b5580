#pragma once
// The substitute-room choice `Tvtraum` ("Vertretungsraum"): the candidate rooms of an entry in
// a grid of cells, free rooms first and too small ones in parentheses, the highlighted room
// described in the status bar. OK (or a double click) records the room, "Kein Raum" takes the
// substitute room away. The logic is substitute_room_logic.

#include "substdialogs/qt_substitute_teacher_choice.h"
#include "substdialogs/substitute_room_logic.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStatusBar;
class QTableWidget;

namespace korva {

class Tvtraum : public QDialog {
    Q_OBJECT
public:
    Tvtraum(QWidget* owner, SubstContext& ctx, TTagesplan& day, std::size_t entry, SubstitutionSettings& settings);

    SubstituteRoomChoice& choice() { return m_choice; }
    QTableWidget* grid() const { return m_grid; }
    QPushButton* noRoomButton() const { return m_noRoom; }
    QPushButton* planButton() const { return m_plan; }
    QString statusText(int panel) const;
    // The current cell's number (1-based, row by row).
    std::size_t currentCell() const;
    bool selectCell(std::size_t cell);
    void okbuttClick();
    void keinraumClick();
    void setPlanRequester(ExtraPlanRequester requester);

protected:
    void done(int result) override;

private:
    void showStatus();

    SubstituteRoomChoice m_choice;
    SubstitutionSettings& m_settings;
    ExtraPlanRequester m_planRequested;
    QTableWidget* m_grid = nullptr;
    QLabel* m_status1 = nullptr;
    QLabel* m_status2 = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_noRoom = nullptr;
    QPushButton* m_plan = nullptr;
};

} // namespace korva
