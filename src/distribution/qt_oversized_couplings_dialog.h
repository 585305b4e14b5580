#pragma once
// The dialog `TSchKorrForm` "Schülerzahl in Kopplungen reduzieren": the teachers of couplings
// whose pupil total exceeds the maximum, and cutting them down to it on the plan it is given
// (distribution/coupling_pupil_reduction).

#include "platform/qt_form_window.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace korva {

struct tdaten2;

inline constexpr const char* kPupilReductionName = "TSchKorrForm";

class TSchKorrForm : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TSchKorrForm(QWidget* owner, tdaten2& plan);

    QSpinBox* MaximumSpin = nullptr;
    QLabel* CountLabel = nullptr;
    QListWidget* CouplingList = nullptr;
    QPushButton* ReduceButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* CloseButton = nullptr;

    void ListOversizedCouplings();
    bool reduced() const { return m_reduced; }

private:
    tdaten2& m_plan;
    bool m_reduced = false;
};

// Opens the dialog modally; true when pupil numbers were reduced.
bool ShowPupilReduction(QWidget* owner, tdaten2& plan);

} // namespace korva
