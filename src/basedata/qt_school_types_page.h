#pragma once
// The page "Schultypen / Stundentafeln" of the base-data editor: the list of school types, the
// curriculum table of the chosen one (subjects in rows, grades in columns, edited in place),
// and the commands that make, rename, delete and copy school types and export and import the
// curriculum file. The logic is school_types_logic.

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;
class QTableWidget;

namespace korva {

struct EditorSettings;
struct tdaten2;

class SchoolTypesPage : public QWidget {
    Q_OBJECT
public:
    SchoolTypesPage(tdaten2& plan, EditorSettings& settings, QWidget* parent = nullptr);

    QListWidget* typeList() const { return m_list; }
    QTableWidget* table() const { return m_table; }
    std::size_t currentType() const { return m_current; }

    void entered();
    void selectType(std::size_t type);
    void newType();
    void deleteType();
    void renameType();
    void copyTable();
    void importFile();
    void exportFile();
    // "Stundentafel drucken": the table as shown, in portrait.
    void printTable();
    // The choice of the subjects and grades shown (their settings follow), and the subjects with
    // an entry in the current table.
    void chooseSubjects();
    void chooseGrades();
    void setEntriesOnly(bool on);
    QPushButton* subjectsLabel() const { return m_subjectsLabel; }
    QPushButton* gradesLabel() const { return m_gradesLabel; }
    QCheckBox* entriesOnlyBox() const { return m_entriesOnly; }
    const std::vector<std::size_t>& shownSubjects() const { return m_subjects; }
    const std::vector<std::size_t>& shownGrades() const { return m_grades; }
    // The popup of the list: "Schultyp einfügen" before and "Schultyp löschen" of list row `row`
    // (0-based). The menu lives until the next one is prepared.
    QMenu* prepareListPopup(int row);

private:
    void fillList();
    void buildAxes();
    void insertTypeAt(std::size_t position);
    void deleteListedType(std::size_t type);
    void fillTable();
    void commitCell(int row, int column);
    QString chooseFile(bool save);

    tdaten2& m_plan;
    EditorSettings& m_settings;
    QListWidget* m_list = nullptr;
    QTableWidget* m_table = nullptr;
    QGroupBox* m_box = nullptr;
    std::vector<std::size_t> m_subjects;
    std::vector<std::size_t> m_grades;
    std::size_t m_current = 0;
    bool m_filling = false;
    QPushButton* m_subjectsLabel = nullptr;
    QPushButton* m_gradesLabel = nullptr;
    QCheckBox* m_entriesOnly = nullptr;
    QMenu* m_popup = nullptr;
};

} // namespace korva
