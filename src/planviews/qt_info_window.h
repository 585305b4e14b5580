#pragma once
// `TInfoForm`, the window in which the timetable planner shows a list of text lines (test
// results, protocols, problem lists, the undo list), with saving, copying and printing, an
// optional check box and an optional "Gespeicherte Probleme" menu whose items end a modal
// run. `ShowInfoWindow` is the one-call modal use.

#include "platform/qt_form_window.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QMenu;
class QPushButton;

namespace korva {

class TFListbox;

class TInfoForm : public platform::FormWindow<QDialog> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TInfoForm)
public:
    // How a modal run ended.
    enum Result { ResultOk = 1, ResultCancel = 2, ResultIgnore = 5 };

    explicit TInfoForm(QWidget* owner = nullptr);

    TFListbox* FListbox1() const { return m_list; }
    QCheckBox* CheckBox1() const { return m_checkBox; }
    QPushButton* BitBtn1() const { return m_closeButton; }
    // The hidden menu "Gespeicherte Probleme"; a caller shows it with ShowStoredProblemsMenu.
    void ShowStoredProblemsMenu(bool visible);
    bool StoredProblemsMenuVisible() const;

    void SetLines(const std::vector<std::string>& lines);
    std::vector<std::string> Lines() const;

    // Freed on close unless set (the window then only hides and its owner shows it again).
    bool HideOnClose = true;
    // Set while the window runs modally; the menu items of stored problems end only such a run.
    void SetModalRun(bool modal) { m_modalRun = modal; }
    // True when the last modal run ended by deleting the stored problems (its result is Cancel,
    // as that of a plain close).
    bool DeleteChosen() const { return m_deleteChosen; }

    // The menu commands.
    void SaveLines();
    void CopyLines();
    void PrintLines();
    void ShowStoredProblems();
    void DeleteStoredProblems();

    void done(int result) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
private:
    int closeResult() const;
    void finish(int result);

    TFListbox* m_list;
    QCheckBox* m_checkBox;
    QPushButton* m_closeButton;
    QMenu* m_storedProblems = nullptr;
    QAction* m_storedProblemsAction = nullptr;
    QAction* m_printAction = nullptr;
    bool m_modalRun = false;
    bool m_shownBefore = false;
    bool m_finishing = false;
    bool m_deleteChosen = false;
};

// Shows the lines modally under the caption (modal window "TInfoForm") and frees the window.
void ShowInfoWindow(const std::vector<std::string>& lines, const std::string& caption);

} // namespace korva
