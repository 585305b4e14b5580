#pragma once
// `TUndoDlg`: the list of an undo action (or of a placement's conflicts) with the choice to go
// on or not. The lines and captions come from `UndoDialogContent`.

#include "placement/undo_dialog_logic.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QWidget;

namespace korva {

class TUndoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TUndoDlg(const UndoDialogContent& content, QWidget* parent = nullptr);

    // Shows the dialog modally through the dialog service; true when OK was chosen.
    static bool execute(const UndoDialogContent& content, QWidget* parent = nullptr);

    QListWidget* UndoListBox = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // Printing the lines waits for the print subsystem; the button is there but disabled.
    QPushButton* DruckBitBtn = nullptr;

private:
    void arrange(const UndoDialogContent& content);
};

// Makes `ShowUndoDialog` show a `TUndoDlg`; called once by the program after the application
// object exists.
void InstallUndoDialog();

} // namespace korva
