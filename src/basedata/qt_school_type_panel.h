#pragma once
// The panel "Schultyp bearbeiten" of the classes page: a school type and a set of classes are
// chosen, and "Zuordung ausführen" gives the classes that type. The editor shows it from its menu
// and refills the class sheet after each assignment and when the panel closes.

#include "plandata/auswahlmenge.h"

#include "platform/qt_set_label.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QPushButton;

namespace korva {

struct tdaten2;

class SchoolTypePanel : public QFrame {
    Q_OBJECT
public:
    SchoolTypePanel(tdaten2& plan, QWidget* parent);

    // Fills the choice of types, empties the chosen classes and shows the panel.
    void open();
    void chooseClasses();
    void assign();

    QComboBox* typeBox() const { return m_types; }
    platform::SetLabel* classesLabel() const { return m_classesLabel; }
    QPushButton* assignButton() const { return m_assign; }
    QPushButton* closeButton() const { return m_close; }
    const TAuswahlMenge& chosenClasses() const { return m_classes; }

signals:
    // Before a change of the plan: the editor leaves its pending cell and may refuse.
    void changing(bool& allowed);
    void assigned();
    void closed();

private:
    void describeClasses();

    tdaten2& m_plan;
    TAuswahlMenge m_classes{};
    QComboBox* m_types;
    platform::SetLabel* m_classesLabel;
    QPushButton* m_assign;
    QPushButton* m_close;
};

} // namespace korva
