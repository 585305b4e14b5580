#pragma once
// The window `TUebearbeitenForm`, "Unterrichseinheiten teilen": chosen lesson units give some
// of their hours to new units of a second subject, in three steps, on a trial copy that goes
// back on "Übernehmen". The decisions are distribution/unit_split_logic.

#include "distribution/unit_split_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace korva {

struct tdaten2;

inline constexpr const char* kSplitUnitsWindowName = "TUebearbeitenForm";

class TUebearbeitenForm : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TUebearbeitenForm(QWidget* owner, tdaten2& plan);

    UnitSplitLogic& logic() { return m_logic; }

    QPushButton* ChooseButton = nullptr;
    QListWidget* UnitList = nullptr;
    QTableWidget* SubjectGrid = nullptr;
    QPushButton* SplitButton = nullptr;
    QCheckBox* TransferBox = nullptr;
    QPushButton* TakeOverButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The chosen units join the list (the unit picker in the window).
    void chooseUnits();
    void addUnits(const TAuswahlMenge& units);
    void splitCommand();

protected:
    void done(int result) override;

private:
    void rebuild();
    void takeCell(int row, int column);

    UnitSplitLogic m_logic;
    bool m_filling = false;
    bool m_saved = false;
};

// Opens the window on the plan, modally; true when the changes were taken over.
bool ShowSplitUnitsDialog(QWidget* owner, tdaten2& plan);

} // namespace korva
