#pragma once
// The window `Tneukop`, "Neue Kopplungsbezeichnung": lays out what `TneukopLogic` holds and
// hands OK, Escape and closing to it.

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace korva {

class TneukopLogic;

class Tneukop : public QDialog {
    Q_OBJECT
public:
    explicit Tneukop(TneukopLogic& logic, QWidget* parent = nullptr);

    QLineEdit* Edit1() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QGroupBox* NamingModeGroup() const { return m_modes; }
    QListWidget* UnitList() const { return m_units; }
    QComboBox* TakenList() const { return m_taken; }

    // The menu item "Einstellungen ändern".
    void showSettings();
    // OK: the identifier is taken when no other coupling has it; the window then closes.
    void tryAccept();

public slots:
    void reject() override;

private:
    TneukopLogic& m_logic;
    QListWidget* m_units;
    QLabel* m_editLabel;
    QLineEdit* m_edit;
    QComboBox* m_taken;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QGroupBox* m_modes;
    QButtonGroup* m_modeButtons;
};

// Shows the window for the logic; installed as the window of `ShowTneukop` by the program.
int RunTneukopWindow(TneukopLogic& logic);
void InstallTneukopWindow();
// What the base-data operations need of the window system: the refusal sound and the window
// that names a coupling. Called once at program start.
void InstallBaseDataWindows();

} // namespace korva
