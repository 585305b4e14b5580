#pragma once
// The page "Lehrerwünsche" of the teaching-load window: wishes entered for the chosen
// teachers, subjects, classes or year levels, wishes typed as lines, and the list with the
// status colour of every wish, where a line is edited or deleted. The decisions are
// distribution/teacher_wishes_page_model.

#include "distribution/teacher_wishes_page_model.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace korva {

class TeacherWishesPage : public QWidget {
public:
    TeacherWishesPage(QWidget* parent, tdaten2& plan);

    // Redraws the list from the shared wish list.
    void RedrawList();
    void EnterFromSets();
    void AddTypedLines();
    void ApplyEditedLine();
    void DeleteSelected();

    QButtonGroup* KindGroup = nullptr;
    QPushButton* TeachersButton = nullptr;
    QPushButton* SubjectsButton = nullptr;
    QPushButton* ClassesButton = nullptr;
    QCheckBox* AllSubjectsBox = nullptr;
    QComboBox* SchoolTypeBox = nullptr;
    QButtonGroup* ValueGroup = nullptr;
    QListWidget* WishList = nullptr;
    QLineEdit* WishEdit = nullptr;
    QPlainTextEdit* TypedLines = nullptr;
    WishEntryInput Input;
    int SelectedWish = -1;

private:
    void updateLabels();
    tdaten2& m_plan;
    std::vector<std::size_t> m_shown;
};

} // namespace korva
