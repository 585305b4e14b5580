#pragma once
// The page "Unterrichte anlegen" of the teaching-load window: the class by subject matrix of
// weekly hours, filled from the curriculum tables or by hand, saved and loaded as a text file,
// and the units made from it. The decisions are distribution/lesson_creation_page_model.

#include "distribution/lesson_creation_page_model.h"

#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace korva {

inline constexpr const char* kLessonCreationFileDialogName = "TDeputatform.Einheitengitter";
inline constexpr const char* kCurriculumFileDialogName = "TDeputatform.Stundentafeln";

class LessonCreationPage : public QWidget {
public:
    // `afterCreating` refreshes the window's lists and matrix once units were made.
    LessonCreationPage(QWidget* parent, tdaten2& plan, std::function<void()> afterCreating);

    LessonCreationPageModel& model() { return m_model; }

    // Rewrites the headers and cells of the matrix from the model.
    void RebuildMatrix();
    void RefillSchoolTypes();
    void ImportCurriculumTables();
    void FillHours();
    void CreateUnits();
    void SaveMatrix();
    void LoadMatrix();
    // Whether the cell last clicked may be left (its text is empty or a whole number).
    bool CanLeaveCell() const;
    // Enter and Tab: the next column, from the last column the first of the next row.
    void MoveToNextCell();

    QLabel* SubjectFilterLabel = nullptr;
    QLabel* ClassFilterLabel = nullptr;
    QSpinBox* WidthSpin = nullptr;
    QListWidget* SchoolTypes = nullptr;
    QPushButton* ImportButton = nullptr;
    QPushButton* FillButton = nullptr;
    QPushButton* CreateButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* CouplingButton = nullptr;
    QPushButton* StatisticsButton = nullptr;
    QLabel* PatienceLabel = nullptr;
    QTableWidget* Matrix = nullptr;

private:
    void chooseFilter(bool subjects);
    void writeCells();
    bool chooseFile(bool save, std::string& file);

    tdaten2& m_plan;
    LessonCreationPageModel m_model;
    std::function<void()> m_afterCreating;
    int m_lastRow = -1;
    int m_lastCol = -1;
    bool m_writing = false;
};

} // namespace korva
