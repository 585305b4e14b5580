#pragma once
// The layout wizard `Tdassi` ("Druckformat-Assistent"): a standard layout built in two steps
// (its kind, then its axes) and adjusted on five pages while an overview shows the page as it
// will be printed and a detail view the part being edited. The layout lives in the wizard;
// what survives is what is saved to a file, or handed over to the layout it was opened from.

#include "printing/layout_wizard_logic.h"
#include "platform/qt_form_window.h"

#include <QDialog>
#include <QFontDialog>
#include <QImage>
#include <QLabel>

#include <array>

class QAction;
class QCheckBox;
class QGroupBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QToolButton;
class QWidget;

namespace korva {

struct tdaten2;
class Tdassi;
class TColorComboBox;
class TLTypComboBox;
class TSpinrEdit;

inline constexpr const char* kWizardFormName = "Tdassi";

// The overview: hands the mouse to the wizard.
class WizardOverview : public QLabel {
    Q_OBJECT
public:
    explicit WizardOverview(Tdassi& wizard);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Tdassi& m_wizard;
};

// The detail view of the area being edited.
class WizardDetail : public QLabel {
    Q_OBJECT
public:
    explicit WizardDetail(Tdassi& wizard);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Tdassi& m_wizard;
};

enum class WizardPage { Sizes = 0, Lines = 1, Contents = 2, Filters = 3, Backgrounds = 4 };

class Tdassi : public platform::FormWindow<QDialog> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tdassi)
public:
    // `caller` and `target` name the layout and page the ending entries change; without a
    // target (-1) those entries are not offered.
    Tdassi(QWidget* owner, tdaten2& plan, tdruckformat2* caller = nullptr, int target = -1);
    ~Tdassi() override;

    LayoutWizardLogic& logic() { return m_logic; }

    // Steps.
    std::array<QToolButton*, 4> KindButtons{}; // "Pläne", "Liste", "Sammelplan", "Tabelle"
    QPushButton* Button1 = nullptr;              // "Weiter"
    QPushButton* Button2 = nullptr;              // "Abbruch"
    QListWidget* planartbox = nullptr;
    QListWidget* spaltenartbox = nullptr;
    QLabel* axisLabel = nullptr;
    // "nach unten" / "nach rechts": the two axes of a table, the only kind with a second one.
    QLabel* downLabel = nullptr;
    QLabel* rightLabel = nullptr;
    WizardOverview* Image1 = nullptr;
    WizardDetail* Detail = nullptr;
    QTabWidget* Seite3 = nullptr;
    // "Maße".
    QTabBar* masseauswahl = nullptr;
    QLabel* masseTitle = nullptr;
    TSpinrEdit* hoeheedit = nullptr;
    TSpinrEdit* breiteedit = nullptr;
    TSpinrEdit* linksedit = nullptr;
    TSpinrEdit* obenedit = nullptr;
    std::array<QPushButton*, 3> PlansButtons{};
    QCheckBox* Ausblenden = nullptr;
    QPushButton* zezspzbutton = nullptr;
    QWidget* zezspzpanel = nullptr;
    std::array<QSpinBox*, 4> CellCounts{}; // rows min, max, columns min, max
    // "Rahmen".
    QTabBar* rahmenauswahl = nullptr;
    QCheckBox* keineLinie = nullptr;
    TLTypComboBox* linienart = nullptr;
    TColorComboBox* linienfarbe = nullptr;
    QDoubleSpinBox* linienstaerke = nullptr;
    QPushButton* zusatz = nullptr;
    QPushButton* zurueck = nullptr;
    QWidget* separatorPanel = nullptr;
    QDoubleSpinBox* abstandedit = nullptr;
    QLineEdit* linfilt = nullptr;
    QGroupBox* specialGroup = nullptr; // "Spezialfilter"
    std::array<QCheckBox*, 4> SpecialFilters{};
    QCheckBox* hintercbl = nullptr;
    TColorComboBox* hintercomboxl = nullptr;
    // "Inhalte".
    QTabBar* Inhalteauswahl = nullptr;
    QLabel* Label14 = nullptr;
    QLineEdit* inhaltedit = nullptr;
    QWidget* editpanel = nullptr;
    QPushButton* nextbutton1 = nullptr;
    QPushButton* vorbutton1 = nullptr;
    QPushButton* neubutton1 = nullptr;
    QPushButton* loeschbutton1 = nullptr;
    QPushButton* neuespalte = nullptr;
    QPushButton* spalteloeschen = nullptr;
    // The button that shows the panel of the field's position and size; its OK hides it.
    QPushButton* posibutton1 = nullptr;
    QWidget* posipanel = nullptr;
    QLabel* Label15 = nullptr; // "Textposition ..."
    QLabel* Label22 = nullptr; // "Gesamt " + the area's width
    QLabel* Label23 = nullptr; // "Gesamt " + the area's height
    QPushButton* posiokbutton = nullptr;
    std::array<QDoubleSpinBox*, 4> Position{}; // x, y, width, height (cm)
    QComboBox* xauscombo = nullptr;
    QComboBox* yauscombo = nullptr;
    QCheckBox* grenzcb = nullptr;
    QCheckBox* hintercb2 = nullptr;
    TColorComboBox* hintercombox2 = nullptr;
    // "Filter".
    QTabBar* filterauswahl = nullptr;
    QComboBox* fartbox = nullptr;
    QLineEdit* filtedit = nullptr;
    QPushButton* filterloeschen = nullptr;
    // "Hintergrund".
    QTabBar* hinterauswahl = nullptr;
    QLabel* hintertitel = nullptr;
    QCheckBox* hintercb = nullptr;
    TColorComboBox* hintercombox = nullptr;
    // Menus.
    QAction* Druckformatspeichern1 = nullptr;
    QAction* Druckformatffnen1 = nullptr;
    QAction* NeuesDruckformat1 = nullptr;
    std::array<QAction*, 4> Ende{};
    QAction* Vorschau1 = nullptr;
    QAction* Druckereinrichten1 = nullptr;
    QAction* Einrichten1 = nullptr;
    QMenu* Ansicht = nullptr;
    QMenu* Spalte = nullptr;
    QMenu* Standardfelder = nullptr;

    // The two steps and closing.
    void Weiter();
    void Abbruch();
    void Save();
    void Open();
    void NewLayout();
    // The ending entries; the window stays open (and says why) when nothing could be inserted.
    void End(WizardHandover how);
    void Preview();
    void PrinterSetup();
    void PageSetup();
    void Zoom(int step);
    void ShowPage(WizardPage page);
    WizardPage page() const;
    int currentTextField() const { return m_field; }
    // The content tab and text field the page "Inhalte" shows.
    void ChooseContentTab(int tab);
    void StepTextField(int by);
    void NewTextField();
    void DeleteTextField();
    void InsertField(bool condition);
    void ChangeFont();
    void Arrange(int mode);
    void Align(int horizontal, int vertical);
    void NewColumn(bool atEnd);
    void DeleteColumn();
    void NewFilter();
    void DeleteFilter();
    void EditFilter();
    void NextSeparator();
    void BackToNormalLine();
    void EditSeparatorRows();
    void RedrawPreview();
    const QImage& overviewImage() const { return m_overview; }
    const std::vector<WizardPreviewBox>& previewBoxes() const { return m_boxes; }
    int hoverElement() const { return m_hover; }
    double detailScale() const { return m_detailScale; }
    bool modified() const { return m_logic.modified(); }

    void reject() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class WizardOverview;
    friend class WizardDetail;
    void buildMenus(QWidget* host);
    QWidget* buildSizePage();
    QWidget* buildLinePage();
    QWidget* buildContentPage();
    QWidget* buildFilterPage();
    QWidget* buildBackgroundPage();
    void enterState2();
    void updateTitle();
    void updateMenus();
    void updateTabLists();
    void fillPage();
    void fillSizes();
    void fillLines();
    void fillContents();
    void fillFilters();
    void fillBackground();
    void commitText();
    // The panel's edits narrowed to the area unless the field may leave it; the field follows.
    void narrowPosition();
    void applyLine();
    void drawDetail(int area);
    void overviewMove(int x, int y);
    void overviewDoubleClick();
    void detailMove(int x, int y, bool dragging);
    void detailPress(int x, int y);
    bool askToSave();
    Rahmenlinie currentLine() const;

    LayoutWizardLogic m_logic;
    tdaten2& m_plan;
    tdruckformat2* m_caller = nullptr;
    int m_target = -1;
    std::string m_helpPage = "k_druckformatassistent_ueberblick.html#art";
    int m_scale = 8;
    bool m_filling = false;
    bool m_finished = false;
    bool m_detailMax = false;
    int m_field = 0;       // the current text field
    int m_fieldNo = 1;     // its place among its area's text fields
    int m_area = 0;        // the element the detail view shows
    int m_filterNo = 1;
    int m_hover = 0;
    int m_grab = 0, m_grabMode = 0;
    bool m_dragging = false;
    int m_lineTab = 0;
    int m_lastPage = 0;
    double m_detailScale = 1.0;
    QImage m_overview;
    QImage m_detail;
    std::vector<WizardPreviewBox> m_boxes;
    QWidget* m_step0 = nullptr;
    QWidget* m_step1 = nullptr;
    QAction* m_detail11 = nullptr;
    QAction* m_detailMaxAction = nullptr;
};

// The font dialog of a layout element ("FontDialog1"): name, size and style as the font
// dialog offers them, and the element's text colour from the named colours (any other colour
// the element has stays chosen until the user picks another).
class ElementFontDialog : public QFontDialog {
    Q_OBJECT
public:
    ElementFontDialog(const tvformatelement2& element, QWidget* owner);
    TColorComboBox* colourBox() const { return m_colour; }
    std::uint32_t chosenColour() const;

private:
    TColorComboBox* m_colour = nullptr;
};

// Pieces the print-format assistants share: a length field in centimetres (two decimals, steps
// of 0.1, typed values counting when the field is left), and the font dialog on an element's
// font, which stores name, size, style and colour on OK.
QDoubleSpinBox* WizardLengthEdit(QWidget* parent, const char* name);
bool ChooseElementFont(QWidget* owner, tvformatelement2& element);

// "Druckformatassistent": the wizard on a layout of its own, modal through the dialog service.
void ShowLayoutWizard(QWidget* owner, tdaten2& plan);

} // namespace korva
