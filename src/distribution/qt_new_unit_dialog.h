#pragma once
// The new-unit dialog `TDepuform`: "Neue Unterrichtseinheit" makes lesson units from a class, a
// teacher, a subject and hours in the plan it is given (at once, no copy), and "Unterrichtseinheit
// auswählen" picks an existing unit, each list offering only what fits the other choices. The
// decisions are distribution/new_unit_logic.

#include "platform/qt_form_window.h"

#include <QDialog>

#include <cstddef>
#include <cstdint>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace korva {

struct tdaten2;

inline constexpr const char* kNewUnitDialogName = "TDepuform";

class TDepuform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    // mode 0 creates, 1 chooses.
    TDepuform(QWidget* owner, tdaten2& plan, int mode, std::size_t klasse, std::size_t teacher, std::size_t subject);

    std::uint16_t unitResult() const { return m_result; }

    QComboBox* ClassBox = nullptr;
    QComboBox* TeacherBox = nullptr;
    QComboBox* SubjectBox = nullptr;
    QSpinBox* HoursSpin = nullptr;
    QPushButton* ActionButton = nullptr;
    QPushButton* CloseButton = nullptr;

    void createCommand();
    void chooseCommand();

protected:
    void done(int result) override;

private:
    void refillLists();
    // The choosing mode: a combo box's text becomes its entity, and the others narrow.
    void takeChoice(QComboBox* box);

    tdaten2& m_plan;
    int m_mode;
    std::size_t m_class = 0, m_teacher = 0, m_subject = 0;
    std::uint16_t m_result = 0;
    bool m_filling = false;
    bool m_saved = false;
};

// The creating mode with the preselected class, teacher and subject (0 none); true and the unit
// made last when one was made. The caller empties the undo ring and refreshes the views.
bool ShowNewLessonUnit(QWidget* owner, tdaten2& plan, std::size_t klasse, std::size_t teacher, std::uint16_t& unit,
                       std::size_t subject);
// The choosing mode; true and the chosen unit, else false and 0.
bool ChooseExistingLessonUnit(QWidget* owner, tdaten2& plan, std::uint16_t& unit);

} // namespace korva
