#pragma once
// The window `TUEZusammenfassenform`, "Unterrichte einer Lehrkraft in einer Klasse
// zusammenfassen": plain units of one teacher in one class become one replacement unit, on a
// trial copy that goes back on "Übernehmen". The decisions are distribution/combine_units_logic.

#include "distribution/combine_units_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace korva {

struct tdaten2;

inline constexpr const char* kCombineUnitsWindowName = "TUEZusammenfassenform";

class TUEZusammenfassenform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TUEZusammenfassenform(QWidget* owner, tdaten2& plan, std::size_t klasse, std::size_t teacher);

    CombineUnitsLogic& logic() { return m_logic; }

    QLabel* TeacherLabel = nullptr;
    QLabel* ClassLabel = nullptr;
    QListWidget* UnitList = nullptr;
    QLabel* SubjectLabel = nullptr;
    QLabel* HoursLabel = nullptr;
    QSpinBox* MaxDaysSpin = nullptr;
    QSpinBox* MaxPerDaySpin = nullptr;
    QCheckBox* DeleteOldBox = nullptr;
    QPushButton* CombineButton = nullptr;
    QPushButton* TakeOverButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Double-clicking a name chooses the teacher (2), class (1) or subject (4).
    void chooseEntity(int kind);
    void combineCommand();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    void showSum();
    std::vector<bool> ticked() const;

    CombineUnitsLogic m_logic;
    bool m_saved = false;
};

// Opens the window (class and teacher 0: not chosen); true when the changes were taken over.
bool ShowCombineTeacherUnits(QWidget* owner, tdaten2& plan, std::size_t klasse, std::size_t teacher);

} // namespace korva
