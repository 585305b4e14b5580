#pragma once
// The two supervision pickers: `Tauflform` chooses the teacher of one duty, `Tlaufform` the duty
// at one position of one teacher's duty list, each from a rated list with the teacher's week plan
// beside it. The decisions are supervision_pickers_logic.

#include "rooms/supervision_pickers_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QPushButton;
class QSplitter;

namespace korva {

struct tdaten2;
class teinfachplan3;

inline constexpr const char* kTeacherPickerName = "Tauflform";
inline constexpr const char* kDutyPickerName = "Tlaufform";

class Tauflform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    Tauflform(QWidget* owner, std::size_t duty, tdaten2& plan);
    ~Tauflform() override;

    // Shows the plan of the teacher of list line `row` (hidden for "(keine Lehrkraft)").
    void SelectLine(int row);
    // OK or double click: true when the window may close, false after "Lehrkraft passt nicht.".
    bool Commit();
    const std::vector<PickerLine>& lines() const { return m_lines; }

    QListWidget* List = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    teinfachplan3* Plan = nullptr;
    QSplitter* Splitter = nullptr;

private:
    void saveSettings();
    tdaten2& m_plan;
    std::size_t m_duty;
    std::vector<PickerLine> m_lines;
    bool m_building = true;
    bool m_saved = false;
};

class Tlaufform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    Tlaufform(QWidget* owner, std::size_t position, std::size_t teacher, tdaten2& plan);
    ~Tlaufform() override;

    void SelectLine(int row);
    bool Commit();
    void SetPlanMode(int mode);
    int PlanMode() const { return m_planMode; }
    const std::vector<PickerLine>& lines() const { return m_lines; }
    std::size_t markedDuty() const { return m_marked; }

    QListWidget* List = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    teinfachplan3* Plan = nullptr;
    QSplitter* Splitter = nullptr;

private:
    void mark(std::size_t duty, int kind);
    void saveSettings();
    tdaten2& m_plan;
    std::size_t m_position;
    std::size_t m_teacher;
    std::size_t m_marked = 0;
    int m_planMode = 2;
    std::vector<PickerLine> m_lines;
    bool m_building = true;
    bool m_saved = false;
};

// Modal through the dialog service; true when the window closed with OK.
bool ShowTeacherPicker(QWidget* owner, tdaten2& plan, std::size_t duty);
bool ShowDutyPicker(QWidget* owner, tdaten2& plan, std::size_t teacher, std::size_t position);

} // namespace korva
