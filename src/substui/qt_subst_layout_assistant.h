#pragma once
// The print-format assistant of the substitution planner (`Tv_dassi`, "Druckformat-Assistent"):
// a substitution-plan layout composed of sections, one tab per section, with the pages of the
// current section beside an overview of the page. Every change goes into the layout at once;
// what survives is what is saved to a file. The logic is substlayouts/subst_layout_assistant_logic;
// fonts, lines, fields, the page setup and the preview are the dialogs the korva2 wizard uses.

#include "platform/qt_form_window.h"
#include "substlayouts/subst_layout_assistant_logic.h"

#include <QDialog>
#include <QLabel>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace korva {

class Dremola2Session;
class Tv_dassi;
class tnewinifile;
struct tdaten2;

inline constexpr const char* kSubstAssistantFormName = "Tv_dassi";

// The overview picture: its hint follows the mouse, a double click chooses a section.
class SubstAssistantOverview : public QLabel {
    Q_OBJECT
public:
    explicit SubstAssistantOverview(Tv_dassi& assistant);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Tv_dassi& m_assistant;
};

// The controls of one text of a section: the text with its field codes as words, the buttons
// that insert an info field or a condition, the nine alignments and the font.
struct AssistantTextControls {
    AssistantText which = AssistantText::Heading;
    QLineEdit* edit = nullptr;
    QPushButton* info = nullptr;
    QPushButton* condition = nullptr;
    QPushButton* font = nullptr;
    std::array<QToolButton*, 9> align{};
};

enum class AssistantPage { General = 0, Heading = 1, List = 2, Footer = 3, Lines = 4 };

class Tv_dassi : public platform::FormWindow<QDialog> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tv_dassi)
public:
    // A copy of `layout` is edited; the preview shows the session's open day (without a
    // session, the plan alone). `ini` keeps the window's geometry.
    Tv_dassi(QWidget* owner, const tdruckformat2& layout, tdaten2& plan, Dremola2Session* session, tnewinifile* ini);
    ~Tv_dassi() override;

    SubstLayoutAssistantLogic& logic() { return m_logic; }

    // Rebuilds the section list and the tabs from the layout.
    void AnalyseSections();
    // After or before section `position` (0 = none); false when nothing was added.
    bool AddSection(int position, bool after, int type);
    // Fills the pages from the layout for section n (0 = none); the fields write nothing meanwhile.
    void ShowSection(int n);
    void DrawOverview();
    static std::string SectionCaption(int type) { return SubstSectionCaption(type); }

    // Menu commands.
    void NewLayout();
    void OpenLayout();
    void SaveLayoutAs();
    void PageSetup();
    void Preview();
    void DeleteSection();
    void Zoom(int step);
    void EditLine(AssistantLine which);
    void InsertField(AssistantTextControls& text, bool condition);
    void ChangeFont(AssistantTextControls& text);
    void Align(AssistantTextControls& text, int button);
    // Stores every text edited but not yet taken over.
    void CommitTexts();
    void OverviewMove(int x, int y);
    void OverviewDoubleClick(int x, int y);

    // Where the open and save dialogs start while the assistant has no file of its own.
    void suggestFile(const std::string& name) { m_suggested = name; }

    const QImage& overviewImage() const { return m_image; }
    const AssistantOverview& overviewPicture() const { return m_picture; }
    void reject() override;

    // Sections and pages.
    QTabBar* sectionTabs = nullptr;
    QTabWidget* pages = nullptr;
    SubstAssistantOverview* overview = nullptr;
    QSplitter* splitter = nullptr;
    // "Allgemeine Parameter".
    QCheckBox* headingBox = nullptr;
    QCheckBox* footerBox = nullptr;
    QCheckBox* notEmptyBox = nullptr;
    QCheckBox* multiColumnBox = nullptr;
    QDoubleSpinBox* sectionTop = nullptr;
    QDoubleSpinBox* sectionBottom = nullptr;
    QDoubleSpinBox* sectionIndent = nullptr;
    // "Sektionsüberschrift" and "Sektionsfuß".
    QDoubleSpinBox* headingTop = nullptr;
    QDoubleSpinBox* headingLeft = nullptr;
    QDoubleSpinBox* headingHeight = nullptr;
    AssistantTextControls headingText;
    QDoubleSpinBox* footerTop = nullptr;
    QDoubleSpinBox* footerLeft = nullptr;
    QDoubleSpinBox* footerHeight = nullptr;
    AssistantTextControls footerText;
    // "Liste".
    QDoubleSpinBox* listTop = nullptr;
    QDoubleSpinBox* listLeft = nullptr;
    QDoubleSpinBox* headHeight = nullptr;
    QDoubleSpinBox* entryHeight = nullptr;
    QDoubleSpinBox* columnWidth = nullptr;
    QLabel* widthLabel = nullptr;
    QLabel* columnHeadLabel = nullptr;
    QLabel* columnCellLabel = nullptr;
    AssistantTextControls columnHeadText;
    AssistantTextControls columnCellText;
    QPushButton* previousColumn = nullptr;
    QPushButton* nextColumn = nullptr;
    QPushButton* insertColumn = nullptr;
    QPushButton* deleteColumn = nullptr;
    QLabel* sortLabel = nullptr;
    QComboBox* sortBox = nullptr;
    // "Rahmen": the five line samples; a double click edits one.
    QListWidget* lineList = nullptr;
    // Menus.
    QAction* newAction = nullptr;
    QAction* openAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* pageAction = nullptr;
    QAction* endAction = nullptr;
    QAction* deleteAction = nullptr;
    QMenu* appendMenu = nullptr;
    QMenu* insertMenu = nullptr;
    QAction* largerAction = nullptr;
    QAction* smallerAction = nullptr;
    QAction* previewAction = nullptr;
    QAction* helpAction = nullptr;

private:
    QWidget* buildGeneralPage();
    QWidget* buildTextPage(bool heading);
    QWidget* buildListPage();
    QWidget* buildLinePage();
    void buildMenus();
    void buildText(QWidget* page, AssistantTextControls& text, AssistantText which, QGridLayout* grid, int row,
                   QLabel* label);
    QDoubleSpinBox* lengthField(QWidget* parent, const char* name, AssistantLength which);
    void fillLength(QDoubleSpinBox* field, AssistantLength which);
    void fillText(AssistantTextControls& text);
    void fillLines();
    void sectionChanged(int index);
    void updateCaption();
    bool askToSave(const char* question);
    void afterChange();

    SubstLayoutAssistantLogic m_logic;
    tdaten2& m_plan;
    Dremola2Session* m_session = nullptr;
    tnewinifile* m_ini = nullptr;
    bool m_filling = false;
    bool m_closed = false;
    QImage m_image;
    AssistantOverview m_picture;
    std::vector<std::pair<QDoubleSpinBox*, AssistantLength>> m_lengths;
    std::string m_suggested;
};

// "Druckformatassistent" of the main window: the assistant on a new empty layout sized to the
// printer page, for the open day; modal through the dialog service. The main window's layout
// file is shared: its dialogs start there, and the file the assistant last opened or saved
// becomes the one the print commands use.
void ShowSubstLayoutAssistant(QWidget* owner, Dremola2Session& session, std::string* layoutFile = nullptr);

} // namespace korva
