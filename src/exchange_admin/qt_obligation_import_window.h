#pragma once
// `Tldupzform`, the window "Import der UPZ aus der WinLd/ASV": reads the teachers' teaching
// obligations from two WinLD reports (mode 0) or from the ASV export (mode 1), shows them beside
// the plan's teachers, adds missing teachers and writes the values into the matched teachers.

#include "exchange_admin/upz_import.h"

#include "platform/grid_snapshot.h"
#include "platform/qt_form_window.h"

#include <QDialog>

#include <filesystem>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QWidget;

namespace korva {

struct tdaten2;

namespace exchange {

inline constexpr const char* kUpzImportWindowName = "Tldupzform";

class Tldupzform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    Tldupzform(UpzMode mode, tdaten2& plan, QWidget* owner = nullptr);
    ~Tldupzform() override;

    // The handlers, under the names of the form, so tests can drive them.
    void CheckWinLdFiles();
    void suchenbtnClick();
    void ladenbtnClick();
    void fehlendebtnClick();
    void uebernehmenbtnClick();
    void auswahleditDblClick();
    void excelbtnClick(bool asvGrid);
    void druckbtnClick(bool asvGrid);

    UpzMode mode() const { return m_mode; }
    const std::vector<UpzImportRow>& rows() const { return m_rows; }
    const std::filesystem::path& reportFolder() const { return m_folder; }
    const TAuswahlMenge& transferSelection() const { return m_selection; }
    // The grid shown on the evaluation tab (mode 0 and the detail grid of mode 1) and the ASV grid.
    const platform::GridSnapshot& evaluationGrid() const { return m_evaluation; }
    const platform::GridSnapshot& asvGrid() const { return m_asv; }

    QWidget* ldpanel = nullptr;
    QWidget* asvpanel = nullptr;
    QLabel* pfadlabel = nullptr;
    QListWidget* berichtliste = nullptr;
    QPlainTextEdit* meldungmemo = nullptr;
    QPushButton* fehlendebtn = nullptr;
    QPushButton* uebernehmenbtn = nullptr;
    QCheckBox* reduzcheck = nullptr;
    QCheckBox* sollcheck = nullptr;
    QWidget* uebernahmepanel = nullptr;
    QLineEdit* auswahledit = nullptr;
    QTabWidget* tabs = nullptr;
    QWidget* erlLdTab = nullptr;
    QWidget* erlAsvTab = nullptr;
    QWidget* auswertungTab = nullptr;
    QWidget* asvTab = nullptr;
    QTableWidget* upzgrid = nullptr;
    QTableWidget* asvgrid = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    QWidget* buildLdPanel();
    QWidget* buildAsvPanel();
    void buildTabs();
    void setMemo(const std::vector<std::string>& lines);
    void showEvaluationTab(QWidget* tab, bool visible);
    void showGrid(QTableWidget& table, const platform::GridSnapshot& grid, bool hints);
    void showWinLdGrid();
    void showAsvGrids(bool detail);
    int rowHeight() const;
    void saveSettings();

    UpzMode m_mode;
    tdaten2& m_plan;
    std::filesystem::path m_folder;
    std::vector<UpzImportRow> m_rows;
    TAuswahlMenge m_selection{};
    platform::GridSnapshot m_evaluation;
    platform::GridSnapshot m_asv;
    QSplitter* m_split = nullptr;
    bool m_closed = false;
};

// Open the window modally on the plan, in the one mode or the other.
void ShowWinLdUpzImport(tdaten2& plan, QWidget* owner = nullptr);
void ShowAsvUpzImport(tdaten2& plan, QWidget* owner = nullptr);

} // namespace exchange
} // namespace korva
