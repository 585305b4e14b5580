#pragma once
// The dialog `TAno_form`, "Anonymisieren": the plan is made anonymous for passing it on
// (anonymisation_logic). The items that remove personal text are always carried out and shown
// ticked and fixed.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace korva {

struct tdaten2;

class TAno_form : public QDialog {
    Q_OBJECT
public:
    TAno_form(QWidget* owner, tdaten2& plan);

    QListWidget* CheckListBox1() const { return m_items; }
    QPushButton* BitBtn1() const { return m_ok; }
    // "Anonymisieren": carries out the ticked items and closes with OK.
    void BitBtn1Click();

private:
    tdaten2& m_plan;
    QListWidget* m_items;
    QPushButton* m_ok;
};

// True when the plan was anonymised.
bool ShowAnonymisationDialog(QWidget* owner, tdaten2& plan);

} // namespace korva
