#pragma once
// `TStapelform`, "Stapel": the lesson stack of the main plan window's batch mode. While it is
// open every lesson taken out of the plan is listed here, and the planner puts the lessons back
// one after the other by choosing them here and placing them in the main plan window. The list
// is read back from the undo ring after every change (lessonstack::LessonStack).

#include "plannerui/lesson_stack_model.h"

#include "planviews/qt_plan_base_form.h"

class QListWidget;
class QPushButton;

namespace korva {

struct tdaten2;
class THauptplan;

class TStapelform : public TKNForm {
    Q_OBJECT
public:
    TStapelform(THauptplan& owner, tdaten2& plan);
    ~TStapelform() override;

    // Opens the stack for the class, teacher and active slot the main plan window shows.
    void StapelStarten(int klasse, int teacher, int slot);
    // Rebuilds the list from the undo ring; with "Stapelsofort" the newest lesson becomes the
    // pending placing at once.
    void Refresh();
    // Entry i becomes the pending placing of the main plan window.
    void VPanelsetzen(int i);
    // "Einheit deaktiv.": the pending placing is cancelled.
    void DeactivateUnit();
    // "Alle Stapelaktionen rückgängig machen".
    void UndoAllActions();
    // A lesson of the main plan window's input plan dropped on the list: it is taken out.
    void TakeOutPressedLesson();
    // The drag panel dropped on the list: its pending placing is cancelled.
    void DropDragPanel();
    // Closes the stack, asking first when it holds entries. False when the planner said No.
    bool CloseStack();

    const lessonstack::LessonStack& stack() const { return m_stack; }

    QListWidget* StapelListBox = nullptr;
    QPushButton* StapelCloseBtn = nullptr;
    QPushButton* deaktBtn = nullptr;
    QPushButton* ResetBtn = nullptr;
    QPushButton* helpbtn = nullptr;

signals:
    void stackClosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutControls();
    void showLines();
    void startListDrag();
    void restoreStartView();
    int inputKind() const;

    THauptplan& m_owner;
    tdaten2* m_plan;
    lessonstack::LessonStack m_stack;
    bool m_closing = false;
    bool m_mayDrag = false;
    QPoint m_pressAt;
};

} // namespace korva
