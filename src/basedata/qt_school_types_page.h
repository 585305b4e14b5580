#pragma once
// The page "Schultypen / Stundentafeln" of the base-data editor: the list of school types, the
// curriculum table of the chosen one (subjects in rows, grades in columns, edited in place),
// and the commands that make, rename, delete and copy school types and export and import the
// curriculum file. The logic is school_types_logic.

#include <QWidget>

class QGroupBox;
class QListWidget;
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

private:
    void fillList();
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
};

} // namespace korva
