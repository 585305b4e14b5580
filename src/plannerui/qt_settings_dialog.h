#pragma once
// `TEinstellungenForm`: the program settings dialog. Its pages show the settings of
// settings_dialog_logic; the model decides ranges, what takes effect at once and what only on OK.

#include "plannerui/settings_dialog_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <map>
#include <vector>

#include <string>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QSplitter;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

namespace korva {

class TColorComboBox;
class TFarbAUswahl;

struct tdaten2;

inline constexpr const char* kSettingsFormName = "TEinstellungenForm";

class TEinstellungenForm : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TEinstellungenForm(tdaten2& plan, QWidget* parent = nullptr);

    // Shows the dialog modally through the dialog service; true when it was closed with OK.
    static bool execute(tdaten2& plan, QWidget* owner);

    QCheckBox* checkBox(const char* caption) const;
    QSpinBox* spinEdit(SettingsNumber id) const;
    // The manual page of the page shown.
    std::string manualTopic() const;
    QTabWidget* PageControl1 = nullptr;
    QButtonGroup* backupRG = nullptr;
    QButtonGroup* rg_doppel = nullptr;
    QButtonGroup* RadioGroup1 = nullptr; // Kopplungsbezeichner
    QCheckBox* GrossKleinCB = nullptr;
    QCheckBox* fachraumauto = nullptr;
    // Read-only lists, edited by a double click: the classes of the teacher-room principle and
    // the special hours the missing-room test heeds.
    QPlainTextEdit* memo_lehrerraum = nullptr;
    QPlainTextEdit* Somitraummemo = nullptr;
    void editTeacherRoomClasses();
    void editSpecialHoursWithRoom();
    // "Laden / Speichern / Dateien": the two columns, the backup folder and the wish list.
    QSplitter* FilesSplitter = nullptr;
    QLineEdit* BackupFolderEdit = nullptr;
    QPushButton* BackupFolderButton = nullptr;
    QGroupBox* WishListGroup = nullptr;
    // The teacher wish file: its folder and name, "Ändern", "Automatisch laden", "Entfernen"
    // and the check list `LWCb` of the places where teacher changes ask the wishes.
    QLabel* WishFolderLabel = nullptr;
    QLineEdit* WishFileEdit = nullptr;
    QPushButton* WishFileButton = nullptr;
    QCheckBox* LWuenscheAutoCB = nullptr;
    QPushButton* WishRemoveButton = nullptr;
    std::vector<QCheckBox*> LWCb;
    void chooseWishFile();
    void removeWishList();
    // "Farben": the groups whose sizes are kept between openings.
    QSplitter* PlanColoursSplitter = nullptr;  // "Planfarben" | pool and room window
    QSplitter* PoolColoursSplitter = nullptr;  // "Pool-Verplanung" over "Raumvergabefenster"
    QSplitter* OtherColoursSplitter = nullptr; // the two halves of "Diverse Farben"
    QSplitter* SelectionColoursSplitter = nullptr;
    QSplitter* QualityColoursSplitter = nullptr;
    QLabel* LagegrenzenHinweis = nullptr;
    QWidget* AutosaveRow = nullptr;
    // "Farbmodi"
    QButtonGroup* kfarbgroup = nullptr;
    QButtonGroup* rfarbgroup = nullptr;
    QButtonGroup* Lfarbgroup = nullptr;
    // "Farben": inner pages "Planfarben", "Diverse Farben", "Standardfarben".
    QTabWidget* FarbenPages = nullptr;
    QPushButton* StandardfarbenButton = nullptr;
    // "Schriften": caption and font of each row; a double-click edits the row's font.
    QTableWidget* FontGrid = nullptr;
    // "Mittagspause / Nachmittag"
    QCheckBox* mittagextraCB = nullptr;
    QWidget* MittagRow = nullptr;
    QSpinBox* Mittagab = nullptr;
    QSpinBox* Mittagbis = nullptr;
    QCheckBox* nachbeachtenCB = nullptr;
    QLabel* StundenbezLabel = nullptr;
    // The hidden page "Fachbezeichnungen anpassen": the fixed subjects of other programs with
    // their plan subjects (a double click in column 1 chooses one), and further pairs one a line.
    QTableWidget* SubjectNameGrid = nullptr;
    QPlainTextEdit* SubjectNameMemo = nullptr;
    void chooseSubjectName(int row);
    // Asks the font dialog ("FontDialog1") for a row's font and takes a confirmed choice.
    void editFont(int row);
    TFarbAUswahl* colorList(ColorGroup group) const;
    QCheckBox* resetBox(ColorGroup group) const;

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildPage(SettingsPage page);
    QWidget* buildSubjectNamePage();
    void addCheckBoxes(SettingsPage page, QWidget* widget, QVBoxLayout* layout);
    QCheckBox* addCheckBox(const SettingsCheck& c, QWidget* owner, QVBoxLayout* layout);
    void addSpinEdits(SettingsPage page, QWidget* widget, QVBoxLayout* layout);
    void addSpinEdit(const SettingsSpin& s, QWidget* owner, QVBoxLayout* layout);
    void addOperationRows(QWidget* widget, QVBoxLayout* layout);
    void addColourModes(QWidget* widget, QVBoxLayout* layout);
    void addAfternoonRows(QWidget* widget, QVBoxLayout* layout);
    QWidget* buildFilesColumns();
    void addWishFileRows(QWidget* owner, QVBoxLayout* layout);
    void addBackupRows(QWidget* owner, QVBoxLayout* layout);
    void showWishFile();
    // The window's size and the sizes of its groups, section "Einstellungen".
    void restoreLayout();
    void saveLayout();
    void updateHints();
    bool closeCheck();
    QWidget* buildColourPage();
    QWidget* buildFontPage();
    void fillFontGrid();
    // The colour lists' colours go into the working copies.
    void takeColours();
    void fillColourList(ColorGroup group, TColorComboBox* editor = nullptr);
    // Resets every ticked area at once and refills its list.
    void resetTickedColours();

    tdaten2& m_plan;
    SettingsDialogModel m_model;
    std::vector<std::pair<const SettingsCheck*, QCheckBox*>> m_checks;
    std::map<SettingsNumber, QSpinBox*> m_spins;
    std::map<ColorGroup, TFarbAUswahl*> m_colorLists;
    std::map<ColorGroup, QCheckBox*> m_resetBoxes;
    int m_colourTab = 0;
    bool m_closed = false;
};

} // namespace korva
