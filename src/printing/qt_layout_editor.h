#pragma once
// The layout editor `Tdedit` ("Druckformat"): the detailed editor of one print layout. On the
// left the layout as a diagram of nested boxes that are clicked, dragged and sized with the
// mouse; on the right the properties of the current element on four pages. It opens and saves
// layout files, keeps a clipboard of whole subtrees, and previews or prints what it edits.

#include "printing/layout_editor_logic.h"
#include "printing/layout_diagram_logic.h"
#include "platform/qt_form_window.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QVBoxLayout;
class QToolButton;

namespace korva {

class TSpinrEdit;

struct tdaten2;
class Tdedit;
class TColorComboBox;

inline constexpr const char* kLayoutEditorFormName = "Tdedit";
inline constexpr const char* kLayoutEditorSection = "DruckEdit";

// The diagram image: draws the boxes and hands the mouse to the editor.
class LayoutDiagramView : public QWidget {
    Q_OBJECT
public:
    explicit LayoutDiagramView(Tdedit& editor);
    int mouseMode() const { return m_mode; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawElement(QPainter& p, int index);
    Tdedit& m_editor;
    int m_mode = 0;
    DiagramBounds m_bounds; // where the mouse may go during the drag
};

class Tdedit : public platform::FormWindow<QDialog> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tdedit)
public:
    // `dayData` is on when the substitution planner opens the editor on its day's data.
    Tdedit(QWidget* owner, tdaten2& plan, bool dayData);
    ~Tdedit() override;

    LayoutEditorLogic& logic() { return m_logic; }

    // Tool bar and diagram.
    std::array<QToolButton*, 6> SpeedButtons{};
    LayoutDiagramView* Image1 = nullptr;
    QLabel* Label9 = nullptr;
    QTabWidget* Eigenschaften1 = nullptr;
    // "Maße und Position".
    TSpinrEdit* xpo1 = nullptr;
    TSpinrEdit* ypo1 = nullptr;
    TSpinrEdit* breite = nullptr;
    TSpinrEdit* hoehe = nullptr;
    TSpinrEdit* maxbreite = nullptr;
    TSpinrEdit* maxhoehe = nullptr;
    TSpinrEdit* xnach1 = nullptr;
    TSpinrEdit* ynach1 = nullptr;
    QComboBox* xpocombo = nullptr;
    QComboBox* ypocombo = nullptr;
    QComboBox* xauscombo = nullptr;
    QComboBox* yauscombo = nullptr;
    // "Text/Filter".
    QLabel* Schriftart = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton7 = nullptr;
    QToolButton* SpeedButton8 = nullptr;
    QComboBox* Sorte = nullptr;
    QLabel* SorteLabel = nullptr;
    QCheckBox* cbaufsteigend = nullptr;
    QLineEdit* Edit2 = nullptr;
    QGroupBox* Spezialfilter = nullptr;
    std::array<QCheckBox*, 4> SpecialFilterBoxes{};
    QCheckBox* ffarbecb = nullptr;
    // "Rahmen".
    std::array<QLabel*, 5> BorderSamples{}; // links, rechts, oben, unten, alle
    QGroupBox* Hintergrund = nullptr;
    TColorComboBox* hinterfarbe = nullptr;
    QComboBox* hinterart = nullptr;
    // "Parameter".
    std::vector<QCheckBox*> FlagBoxes;
    // Menu entries.
    QAction* Oeffnen1 = nullptr;
    QAction* Speichern1 = nullptr;
    QAction* SpeichernUnter1 = nullptr;
    QAction* Ausschneiden1 = nullptr;
    QAction* Kopieren1 = nullptr;
    QAction* PasteBefore1 = nullptr;
    QAction* PasteDaughter1 = nullptr;
    QAction* PasteAfter1 = nullptr;
    QAction* NewBefore1 = nullptr;
    QAction* NewDaughter1 = nullptr;
    QAction* NewAfter1 = nullptr;
    QAction* Feldeinfgen1 = nullptr;

    // Commands of the menu and the buttons.
    void SelectElement(int index);
    void ShowElement(int index);
    void CommitPendingEdits();
    void Step(EditorStep step);
    void Zoom(bool larger);
    void CutOrCopy(bool cut);
    void PasteSister(bool after);
    void PasteDaughter();
    void NewElement(NewElementPlace place);
    void Open();
    void Save();
    void SaveUnder();
    void PrinterSetup();
    void PageSetup();
    void Preview();
    void Print();
    void ChangeFont();
    // The field dialog; its text goes into the text field at the cursor.
    void InsertField(bool condition);
    void EditBorder(BorderSide side);
    void RedrawDiagram();
    void fitDiagramPanel();

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class LayoutDiagramView;
    void buildMenus(QVBoxLayout* box);
    QWidget* buildSizePage();
    QWidget* buildTextPage();
    QWidget* buildBorderPage();
    QWidget* buildParameterPage();
    void fillSizeFields();
    void fillTextPage();
    void fillBorderPage();
    void fillParameterPage();
    void showSpecialFilters();
    void sizeChanged(TSpinrEdit* field);
    bool askToSave();
    void updateTitle();
    void afterChange();

    LayoutEditorLogic m_logic;
    tdaten2& m_plan;
    bool m_filling = false;
    bool m_textEdited = false;
    bool m_finished = false;
    QSplitter* m_splitter = nullptr;
    QScrollArea* m_scroll = nullptr;
    std::vector<std::pair<TSpinrEdit*, QWidget*>> m_sizePanels;
    QWidget* m_referencePanel = nullptr;
    QWidget* m_alignmentPanel = nullptr;
    QWidget* m_sortPanel = nullptr;
    QWidget* m_filterPanel = nullptr;
};

// The "Druckformatdetails" command: the editor on the plan, modal through the dialog service.
void ShowLayoutEditor(QWidget* owner, tdaten2& plan, bool dayData);

} // namespace korva
