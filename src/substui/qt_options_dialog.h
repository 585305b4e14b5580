#pragma once
// "Optionen" (`TOptionen`): the settings dialog of the substitution planner. Every change goes
// straight into the settings in memory (options_dialog_logic, options_tables_logic); the table
// pages are compacted and stored when the dialog closes. The weights-only form (tool-bar button
// "Gewichtung der Kriterien") shows the page "Gewichte" alone.

#include "platform/qt_form_window.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QTableWidget;

namespace korva {

class Dremola2Session;
struct SelectionField;

class TOptionen : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TOptionen(QWidget* owner, Dremola2Session& session, bool weightsOnly);
    ~TOptionen() override;

    QTabWidget* pages() const { return m_pages; }
    // The spin field of a weight key, the check box or spin field of an option key.
    QSpinBox* weightField(const char* key) const;
    QCheckBox* optionBox(const char* key) const;
    QSpinBox* optionSpin(const char* key) const;
    QTableWidget* commentGrid() const { return m_comments; }
    QTableWidget* reasonGrid() const { return m_reasons; }
    QTableWidget* fineGrid() const { return m_fine; }
    QTableWidget* columnGrid() const { return m_columns; }
    QTabBar* columnTabs() const { return m_columnTabs; }
    QComboBox* statisticList(int column) const { return m_statisticLists[static_cast<std::size_t>(column - 1)]; }
    QPlainTextEdit* htmlHead() const { return m_head; }
    QPushButton* insertButton() const { return m_insert; }
    QPushButton* deleteButton() const { return m_delete; }
    // The page number (1..11) of the shown page.
    int currentPageNumber() const;
    void showPageNumber(int number);

    // The grid rebuilds, public so that tests can drive a commit like a cell change does.
    void rebuildComments();
    void rebuildReasons();
    void rebuildFine();
    void rebuildColumns();
    // "Zeichensatz ändern" on the font list's row.
    void changeFont(int row);
    QWidget* weekCountPanel() const { return m_weekCountPanel; }
    QComboBox* weekCountList() const { return m_weekCount; }
    QCheckBox* weekCountSupervisions() const { return m_weekCountSupervisions; }

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildWeights();
    QWidget* buildFonts();
    QWidget* buildColours();
    QWidget* buildOther();
    QWidget* buildComments();
    QWidget* buildColumns();
    QWidget* buildReasons();
    QWidget* buildFine();
    QWidget* buildExtraWork();
    QWidget* buildPrinting();
    QWidget* buildRules();
    // The caption over the field and, when given, the field standing beside it.
    QWidget* selectionField(QWidget* parent, const SelectionField& field, const SelectionField* beside = nullptr);
    QLineEdit* selectionEdit(QWidget* parent, const SelectionField& field);
    QCheckBox* checkBox(QWidget* parent, const char* section, const char* key);
    void pageChanged();
    void insertRow();
    void deleteRow();
    void changeColour(int row);
    void rebuildFonts();
    void rebuildColours();
    void updateHighlightControls();
    void chooseDataFolder();

    Dremola2Session& m_session;
    bool m_weightsOnly;
    bool m_closed = false;
    bool m_filling = false;
    QTabWidget* m_pages = nullptr;
    std::vector<std::pair<const char*, QSpinBox*>> m_weightFields;
    std::vector<std::pair<const char*, QCheckBox*>> m_boxes;
    std::vector<std::pair<const char*, QSpinBox*>> m_spins;
    QTableWidget* m_fonts = nullptr;
    QTableWidget* m_colours = nullptr;
    std::vector<std::uint32_t> m_colourValues;
    QTableWidget* m_comments = nullptr;
    QTableWidget* m_reasons = nullptr;
    QTableWidget* m_fine = nullptr;
    QTableWidget* m_columns = nullptr;
    QTabBar* m_columnTabs = nullptr;
    std::array<QComboBox*, 3> m_statisticLists{};
    std::array<QLabel*, 3> m_statisticLabels{};
    int m_dragRow = -1; // the column-grid row a drag started on
    QWidget* m_weekCountPanel = nullptr;
    QComboBox* m_weekCount = nullptr;
    QCheckBox* m_weekCountSupervisions = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_textColoured = nullptr;
    QCheckBox* m_backColoured = nullptr;
    QPushButton* m_highlightColour = nullptr;
    QLineEdit* m_doctype = nullptr;
    QPlainTextEdit* m_head = nullptr;
    QLineEdit* m_body = nullptr;
    QLineEdit* m_dataFolder = nullptr;
    QLineEdit* m_backupFolder = nullptr;
    QPushButton* m_fontButton = nullptr;
    QPushButton* m_insert = nullptr;
    QPushButton* m_delete = nullptr;
};

// Opens the dialog modally; afterwards the caller refreshes its grids.
void ShowOptionsDialog(QWidget* owner, Dremola2Session& session, bool weightsOnly);

} // namespace korva
