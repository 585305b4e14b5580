#pragma once
// The page "Lehrerwünsche" of the teaching-load window: wishes entered for the chosen
// teachers, subjects, classes or year levels, wishes typed as lines, and the list with the
// status colour of every wish, where a line is edited or deleted, under a display filter; the
// whole list is loaded from and saved to the wish file. The decisions are
// distribution/teacher_wishes_page_model.

#include "distribution/teacher_wishes_page_model.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace korva {

// The file dialogs of "Gesamte Wunschliste laden" and "... speichern".
inline constexpr const char* kWishListLoadDialogName = "TDeputatform.Wunschliste.laden";
inline constexpr const char* kWishListSaveDialogName = "TDeputatform.Wunschliste.speichern";

class TeacherWishesPage : public QWidget {
public:
    TeacherWishesPage(QWidget* parent, tdaten2& plan);

    // Entering the page: the teacher list is filled anew and the list redrawn.
    void EnterPage();
    // Redraws the list from the shared wish list under the display filter.
    void RedrawList();
    void EnterFromSets();
    void AddTypedLines();
    void ApplyEditedLine();
    void DeleteSelected();
    // The teacher list: that teacher becomes the display filter and the only input teacher.
    void ClickTeacher(int row);
    // "Art des Anzeigefilters": empties the filter and chooses anew (item 0 shows everything).
    void ChooseDisplayKind(int item);
    void ChooseDisplayFilter();
    void LoadWishList();
    void SaveWishList();
    // The popup on the list: its caption follows the selected line; the command deletes the
    // first wish with that line.
    void FillWishPopup(QMenu& menu);
    // Loads the wish file of the settings when it exists, without messages; true when loaded.
    bool LoadSettingsFileQuietly();
    QString StatusText() const;

    // The one inner tab "Lehrerwünsche eingeben" holds everything below.
    QTabWidget* InputTabs = nullptr;
    QButtonGroup* KindGroup = nullptr;
    QPushButton* TeachersButton = nullptr;
    QPushButton* SubjectsButton = nullptr;
    QPushButton* ClassesButton = nullptr;
    QGroupBox* ClassesGroup = nullptr;
    QCheckBox* AllSubjectsBox = nullptr;
    QComboBox* SchoolTypeBox = nullptr;
    QButtonGroup* ValueGroup = nullptr;
    QListWidget* TeacherList = nullptr;
    QLabel* TeacherLabel = nullptr;
    QGroupBox* DisplayKindBox = nullptr;
    QButtonGroup* DisplayKindGroup = nullptr;
    QLabel* DisplayLabel = nullptr;
    QListWidget* WishList = nullptr;
    // Teachers | list | display filter, and above the box of typed lines: their sizes are kept.
    QSplitter* Splitter = nullptr;
    QSplitter* VerticalSplitter = nullptr;
    QLineEdit* WishEdit = nullptr;
    QPlainTextEdit* TypedLines = nullptr;
    WishEntryInput Input;
    WishDisplayFilter Display;
    int SelectedWish = -1;
    // Told whenever the status text (file and number of entries) changes.
    std::function<void(const QString&)> onStatus;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildInputRow(QHBoxLayout* input);
    void buildListArea();
    QGroupBox* buildTypedBox();
    void updateLabels();
    void showDisplayFilter();
    tdaten2& m_plan;
    std::vector<std::size_t> m_shown;
};

} // namespace korva
