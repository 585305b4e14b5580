#pragma once
// The teaching-obligation dialog `Tupz_form`, "UPZ, Anrechnungen usw. bearbeiten": one
// teacher's obligation and the values that make his target weekly hours, stored at once, with
// the computed figures beside them. distribution/obligation_dialog_model decides.

#include "distribution/obligation_dialog_model.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace korva {

inline constexpr const char* kObligationWindowName = "Tupz_form";

class Tupz_form : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    Tupz_form(QWidget* owner, tdaten2& plan, std::size_t teacher);

    ObligationDialogModel& model() { return m_model; }
    QSpinBox* spin(ObligationField field) const { return m_spins[static_cast<std::size_t>(field)]; }
    // What leaving a spin edit does: stores its value and refreshes the figures.
    void TakeSpin(ObligationField field);

    QLabel* NameLabel = nullptr;
    QLabel* SubjectsLabel = nullptr;
    QCheckBox* ReducibleBox = nullptr;
    QCheckBox* PartTimeBox = nullptr;
    QPushButton* StoreTargetButton = nullptr;
    QLabel* TargetLine = nullptr;
    QLabel* UpperLevelLine = nullptr;
    QLabel* IndividualLine = nullptr;
    QLabel* SollCaption = nullptr;
    QPushButton* HintsButton = nullptr;
    QPlainTextEdit* Hints = nullptr;
    QPushButton* RemarksButton = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    void showTeacher(bool upperLevel);
    void flagsChanged();

    tdaten2& m_plan;
    ObligationDialogModel m_model;
    std::array<QSpinBox*, 7> m_spins{};
    bool m_created = false;
    bool m_warned = false;
};

// Shows the dialog modally; nothing for teacher 0.
void ShowObligationForm(QWidget* owner, tdaten2& plan, std::size_t teacher);

} // namespace korva
