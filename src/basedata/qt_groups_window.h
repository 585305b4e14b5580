#pragma once
// The window `Tlgruppenform`, "Gruppen anlegen und bearbeiten": the groups of classes, teachers
// and rooms of the plan (groups_dialog_logic), their names, members and the order of the
// members.

#include "platform/qt_form_window.h"

#include <QDialog>

#include <cstddef>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace korva {

struct tdaten2;

class Tlgruppenform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    Tlgruppenform(QWidget* owner, tdaten2& plan);

    void setKind(int kind);
    int kind() const { return m_kind; }
    std::size_t currentGroup() const { return m_group; }
    QListWidget* LGruppen_LB() const { return m_groups; }
    QListWidget* ListBox1() const { return m_order; }
    QLineEdit* nameEdit() const { return m_name; }
    QPlainTextEdit* Memo_Elemente() const { return m_members; }
    QCheckBox* orderBox() const { return m_ordered; }
    QPushButton* subjectButton() const { return m_subjectGroup; }

    void rebuildList(std::size_t chosen);
    void showGroup(std::size_t n);
    void addGroup();
    void renameGroup();
    void deleteGroup();
    void editMembers();
    void addSubjectGroup();
    // The drop of the ordered member list: the entry at `from` goes to `to` (0-based rows).
    void moveMember(int from, int to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    tdaten2& m_plan;
    int m_kind = 1;
    std::size_t m_group = 0;
    bool m_filling = false;
    bool m_closed = false;
    QButtonGroup* m_kinds;
    QGroupBox* m_listBox;
    QGroupBox* m_memberBox;
    QListWidget* m_groups;
    QListWidget* m_order;
    QLineEdit* m_name;
    QPlainTextEdit* m_members;
    QCheckBox* m_ordered;
    QPushButton* m_subjectGroup;
};

// Kind 1 classes, 2 teachers, 3 rooms.
void ShowGroupsDialog(QWidget* owner, tdaten2& plan, int kind);

} // namespace korva
