/*
 * Runs the wizard that builds a print layout in steps: state 0 picks the kind, state 1 the axes,
 * and state 2 refines the result on tab pages. m_logic holds the layout and the state, while the
 * window passes input to it and then refreshes itself through updateTabLists(), fillPage() or
 * RedrawPreview(). The current text field and area are kept as element numbers in m_field and
 * m_area, so they are reset when their elements go. Pending text goes through commitText() before
 * a command changes the selection. The result leaves through Save() as a file or through End()
 * into the caller's layout.
 */
#include "printing/qt_layout_wizard.h"
#include "printing/qt_layout_wizard_parts.h"

#include "plandata/form_placement.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_colour_controls.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "printing/field_codes.h"
#include "printing/layout_editor_logic.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/printing_services.h"
#include "printing/qt_field_dialog.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_print.h"
#include "printing/qt_page_setup_dialog.h"
#include "printing/selection_types.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace korva {

using namespace layout_wizard_ui;

namespace {

// The order is tied to WizardKind: button i stands for the kind with value i + 1, so "Liste" at
// index 1 is kind 2. Moving a caption without its enum value would start the wrong kind.
const char* const kKindCaptions[] = {"Pl\xE4ne", "Liste", "Sammelplan", "Tabelle"};

} // namespace

// ---------------------------------------------------------------- window

Tdassi::Tdassi(QWidget* owner, tdaten2& plan, tdruckformat2* caller, int target)
    : FormWindow<QDialog>(owner), m_logic(plan), m_plan(plan), m_caller(caller), m_target(target)
{
    setObjectName(QString::fromLatin1(kWizardFormName));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    // buildMenus() has to run first, because the bar is then looked up by the object name it gets
    // there. Renaming "MainMenu1" in one place only would leave the layout without a menu bar.
    buildMenus(this);
    box->setMenuBar(findChild<QMenuBar*>(QStringLiteral("MainMenu1")));

    Detail = new WizardDetail(*this);
    auto* detailScroll = new QScrollArea(this);
    detailScroll->setObjectName(QStringLiteral("DetailBox"));
    detailScroll->setWidget(Detail);
    detailScroll->setMinimumHeight(110);
    detailScroll->setMaximumHeight(220);
    box->addWidget(detailScroll);
    Detail->hide();

    auto* row = new QHBoxLayout;
    box->addLayout(row, 1);
    Image1 = new WizardOverview(*this);
    auto* overviewScroll = new QScrollArea(this);
    overviewScroll->setWidget(Image1);
    overviewScroll->setMinimumWidth(280);
    row->addWidget(overviewScroll, 2);
    // There is nothing to draw before a kind is chosen. Weiter() and enterState2() show the image,
    // and NewLayout() hides it again.
    Image1->hide();

    auto* right = new QWidget(this);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    row->addWidget(right, 3);

    // Step 1: the kind.
    m_step0 = new QWidget(right);
    auto* s0 = new QGridLayout(m_step0);
    auto* intro = new QLabel(QStringLiteral("W\u00E4hlen Sie eines der folgenden Standardformate aus oder \u00F6ffnen Sie ein "
                                            "vorhandenes Druckformat."),
                             m_step0);
    intro->setWordWrap(true);
    s0->addWidget(intro, 0, 0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(m_step0);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setText(q(kKindCaptions[i]));
        b->setCheckable(true);
        // Auto-exclusive buttons exclude each other through their common parent m_step0, so no
        // button group is needed. Weiter() relies on this when it looks for the checked one.
        b->setAutoExclusive(true);
        b->setMinimumSize(120, 60);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Two buttons per row below the intro: i = 3 gives row 1 + 3 / 2 = 2 and column 3 % 2 = 1.
        s0->addWidget(b, 1 + i / 2, i % 2);
        KindButtons[static_cast<std::size_t>(i)] = b;
    }
    KindButtons[0]->setChecked(true);
    rightBox->addWidget(m_step0, 1);

    // Step 2: the axes.
    m_step1 = new QWidget(right);
    auto* s1 = new QGridLayout(m_step1);
    axisLabel = new QLabel(m_step1);
    s1->addWidget(axisLabel, 0, 0, 1, 2);
    planartbox = new QListWidget(m_step1);
    planartbox->setObjectName(QStringLiteral("planartbox"));
    spaltenartbox = new QListWidget(m_step1);
    spaltenartbox->setObjectName(QStringLiteral("spaltenartbox"));
    s1->addWidget(planartbox, 2, 0);
    s1->addWidget(spaltenartbox, 2, 1);
    downLabel = new QLabel(QStringLiteral("nach unten"), m_step1);
    rightLabel = new QLabel(QStringLiteral("nach rechts"), m_step1);
    s1->addWidget(downLabel, 1, 0);
    s1->addWidget(rightLabel, 1, 1);
    rightBox->addWidget(m_step1, 1);
    m_step1->hide();

    Seite3 = new QTabWidget(right);
    Seite3->setObjectName(QStringLiteral("Seite3"));
    // The tabs must be added in the order of WizardPage, since page(), ShowPage() and the handler
    // below convert between tab index and enum value by a plain cast.
    Seite3->addTab(buildSizePage(), QStringLiteral("Ma\u00DFe"));
    Seite3->addTab(buildLinePage(), QStringLiteral("Rahmen"));
    Seite3->addTab(buildContentPage(), QStringLiteral("Inhalte"));
    Seite3->addTab(buildFilterPage(), QStringLiteral("Filter"));
    Seite3->addTab(buildBackgroundPage(), QStringLiteral("Hintergrund"));
    rightBox->addWidget(Seite3, 1);
    Seite3->hide();
    // Connected only after the pages are built: adding the first tab already emits currentChanged,
    // and the handler reads controls from several pages. Text is committed first, while m_field
    // still names the field it was typed for.
    connect(Seite3, &QTabWidget::currentChanged, this, [this](int now) {
        commitText();
        // The pages "Maße" and "Inhalte" keep to the same part of the plan.
        if (m_lastPage == static_cast<int>(WizardPage::Sizes) && now == static_cast<int>(WizardPage::Contents)) {
            // Translates the part chosen under "Maße" into an index of "Inhalte". Entries 1 to 3
            // map to 0 to 2; from 4 on each part has two content entries and the second is taken,
            // so 4 gives 5 and 5 gives 7. Entry 0 has no counterpart and leaves "Inhalte" as it
            // was.
            const int t = masseauswahl->currentIndex();
            if (t >= 1) {
                // The blocker keeps the selector's own change handling from running in the middle
                // of the page change; fillPage() at the end refreshes once for the final state.
                const QSignalBlocker block(Inhalteauswahl);
                Inhalteauswahl->setCurrentIndex(std::min(t > 3 ? 2 * t - 3 : t - 1, Inhalteauswahl->count() - 1));
            }
        } else if (m_lastPage == static_cast<int>(WizardPage::Contents) && now == static_cast<int>(WizardPage::Sizes)) {
            const int t = Inhalteauswahl->currentIndex();
            // The way back: 0 to 2 become 1 to 3, and above that two neighbouring entries share
            // one part through the integer division. Both 4 and 5 give 4, both 6 and 7 give 5, so
            // a round trip from "Maße" ends at the same part.
            const int m = t <= 2 ? t + 1 : (t - 2) / 2 + 3;
            const QSignalBlocker block(masseauswahl);
            masseauswahl->setCurrentIndex(std::min(m, masseauswahl->count() - 1));
        }
        if (zezspzpanel->isVisible() && now != static_cast<int>(WizardPage::Sizes)) {
            // Leaving the page confirms the open panel.
            m_logic.setCellCounts(CellCounts[0]->value(), CellCounts[1]->value(), CellCounts[2]->value(), CellCounts[3]->value());
            zezspzpanel->hide();
            masseauswahl->setEnabled(true);
        }
        // Updated only now, because the branches above need to know which page was left.
        m_lastPage = now;
        fillPage();
    });

    auto* buttons = new QHBoxLayout;
    Button1 = Button(right, "Button1", QStringLiteral("Weiter"));
    Button2 = Button(right, "Button2", QStringLiteral("Abbruch"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    rightBox->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tdassi::Weiter);
    connect(Button2, &QPushButton::clicked, this, &Tdassi::Abbruch);

    // Large enough for the lists of the second step; a placement kept from before wins.
    resize(980, 680);
    // Has to follow resize(), otherwise the fixed size would overwrite the restored one.
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kWizardSection);
    // The ending entries only when there is a layout to hand over to.
    for (QAction* a : Ende)
        a->setVisible(m_caller != nullptr && m_target >= 0);
    // The new layout starts with a copy of the caller's root element, so it works with the same
    // page settings as the layout it may later be handed to.
    if (m_caller != nullptr && m_target >= 0 && m_caller->element(0) != nullptr)
        *m_logic.layout().element(0) = *m_caller->element(0);
    // The root itself is no page to replace or insert beside, so a caller standing on element 0 is
    // moved to element 1 if there is one.
    if (m_target == 0 && m_caller != nullptr && m_caller->Count >= 1)
        m_target = 1;
    // The target climbs to the nearest page, sorting or the root.
    while (m_caller != nullptr && m_target >= 1 && m_target <= m_caller->Count
           && m_caller->element(m_target)->Art >= kArtListe)
        m_target = m_caller->element(m_target)->Mutter;
    for (const std::string& name : OfferedSelectionTypes(false))
        fartbox->addItem(q(name));
    hintercombox->SetMitFachFarbe(true);
    updateTitle();
    updateMenus();
    // Filling the controls and copying the root are not the user's work. Without this reset,
    // closing an untouched wizard could ask whether to save.
    m_logic.setModified(false);
}

Tdassi::~Tdassi() = default;

// Creates the menu bar and its actions. It runs before the step pages and views exist, so nothing
// here may touch them directly; the lambdas reach them only when an entry is triggered.
void Tdassi::buildMenus(QWidget* host)
{
    auto* bar = new QMenuBar(host);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* datei = bar->addMenu(QStringLiteral("&Datei"));
    Druckformatffnen1 = datei->addAction(QStringLiteral("Druckformat \u00F6&ffnen"), this, &Tdassi::Open);
    Druckformatspeichern1 = datei->addAction(QStringLiteral("Druckformat &speichern"), this, &Tdassi::Save);
    NeuesDruckformat1 = datei->addAction(QStringLiteral("&Neues Druckformat"), this, &Tdassi::NewLayout);
    datei->addSeparator();
    // Same order as WizardHandover from value 1 on: entry 0 is handover 1, entry 3 is handover 4.
    const char* const ends[] = {"Beenden und aktuelles Druckformat ersetzen", "Beenden und aktuelle Seite ersetzen",
                                "Beenden und vor aktueller Seite einf\xFCgen", "Beenden und nach aktueller Seite einf\xFCgen"};
    for (int i = 0; i < 4; ++i) {
        // Captured by value in the lambda, because the loop variable is gone by the time the entry
        // is clicked.
        const auto how = static_cast<WizardHandover>(i + 1);
        Ende[static_cast<std::size_t>(i)] = datei->addAction(q(ends[i]), this, [this, how] { End(how); });
    }
    datei->addSeparator();
    Vorschau1 = datei->addAction(QStringLiteral("&Vorschau"), this, &Tdassi::Preview);
    Druckereinrichten1 = datei->addAction(QStringLiteral("Drucker &einrichten"), this, &Tdassi::PrinterSetup);
    Einrichten1 = datei->addAction(QStringLiteral("&Seite einrichten"), this, &Tdassi::PageSetup);
    datei->addSeparator();
    // Goes through reject(), which commits text and offers to save, unlike the button "Abbruch",
    // which drops the layout.
    datei->addAction(QStringLiteral("&Beenden des Druckformatassistenten"), this, &Tdassi::reject);
    Ansicht = bar->addMenu(QStringLiteral("&Ansicht"));
    // A larger m_scale means a smaller picture, hence +1 for "kleiner" and -1 for "größer".
    Ansicht->addAction(QStringLiteral("Gesamtbild &kleiner"), this, [this] { Zoom(1); });
    Ansicht->addAction(QStringLiteral("Gesamtbild &gr\u00F6\u00DFer"), this, [this] { Zoom(-1); });
    Ansicht->addSeparator();
    auto* group = new QActionGroup(this);
    m_detail11 = Ansicht->addAction(QStringLiteral("Detail &1:1"), this, [this] {
        m_detailMax = false;
        RedrawPreview();
    });
    m_detailMaxAction = Ansicht->addAction(QStringLiteral("Detail &maximal"), this, [this] {
        m_detailMax = true;
        RedrawPreview();
    });
    for (QAction* a : {m_detail11, m_detailMaxAction}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    // setChecked() does not emit triggered, so the lambda above stays idle and no redraw is
    // attempted while the views do not exist yet.
    m_detail11->setChecked(true);
    Spalte = bar->addMenu(QStringLiteral("S&palte"));
    Spalte->addAction(QStringLiteral("&Einf\u00FCgen"), this, [this] { NewColumn(true); });
    Spalte->addAction(QStringLiteral("&L\u00F6schen"), this, &Tdassi::DeleteColumn);
    Standardfelder = bar->addMenu(QStringLiteral("S&tandardfelder"));
    QMenu* hilfe = bar->addMenu(QStringLiteral("Hilfe"));
    // The page is read from m_helpPage at the click, so the entry follows whatever updateMenus()
    // set for the current step.
    hilfe->addAction(QStringLiteral("Hilfe"), this, [this] { ShowManualTopic(m_helpPage); });
}

// ---------------------------------------------------------------- steps

void Tdassi::Weiter()
{
    // The state is tested in one if/else chain, so a click advances by one step even though
    // chooseKind() moves the state on in between.
    if (m_logic.state() == 0) {
        WizardKind kind = WizardKind::None;
        for (int i = 0; i < 4; ++i)
            if (KindButtons[static_cast<std::size_t>(i)]->isChecked())
                kind = static_cast<WizardKind>(i + 1);
        if (kind == WizardKind::None)
            return;
        // If the layout cannot be built, the half-made one is thrown away and the window stays on
        // the first step; the early return also skips marking it as modified.
        if (!m_logic.chooseKind(kind)) {
            m_logic.newLayout();
            ShowWarning("Speichermangel");
            return;
        }
        m_step0->hide();
        axisLabel->setText(q(WizardAxisLabel(kind)));
        planartbox->clear();
        spaltenartbox->clear();
        for (const std::string& name : WizardAxisNames(kind)) {
            planartbox->addItem(q(name));
            spaltenartbox->addItem(q(name));
        }
        planartbox->setCurrentRow(0);
        spaltenartbox->setCurrentRow(0);
        // Only a table has two axes. For the other kinds the second list is hidden but still
        // filled, so its first row is passed to chooseAxes() all the same.
        spaltenartbox->setVisible(kind == WizardKind::Table);
        downLabel->setVisible(kind == WizardKind::Table);
        rightLabel->setVisible(kind == WizardKind::Table);
        m_step1->show();
        Image1->show();
        RedrawPreview();
    } else if (m_logic.state() == 1) {
        // Turns the chosen name into its selection letter. The search returns a position counted
        // from 1, so 3 means table entry 2; no current row or an unknown name gives '-', the
        // letter for no selection type.
        const auto letterOf = [](QListWidget* list) {
            const int position = list->currentItem() == nullptr
                                     ? -1
                                     : FindSelectionTypeByName(SelectionTypeTable(), platform::fromQString(list->currentItem()->text()));
            return position > 0 ? SelectionTypeTable()[position - 1].letter : '-';
        };
        m_logic.chooseAxes(letterOf(planartbox), letterOf(spaltenartbox));
        m_step1->hide();
        enterState2();
    }
    updateMenus();
    m_logic.setModified();
}

// Switches the window to the tab pages. Weiter() arrives from the axes, Open() possibly from the
// first step, so both step pages are hidden. The selectors are filled before fillPage() reads
// them. Menus are left to the callers, which run updateMenus() afterwards.
void Tdassi::enterState2()
{
    m_step0->hide();
    m_step1->hide();
    Button1->hide();
    Button2->hide();
    Image1->show();
    updateTabLists();
    Seite3->show();
    fillPage();
}

// Ends without a question. With m_finished set, a reject() that still follows neither asks about
// saving nor commits text.
void Tdassi::Abbruch()
{
    m_logic.newLayout();
    m_finished = true;
    done(QDialog::Rejected);
}

void Tdassi::updateTitle()
{
    // The layout's own name: one opened or saved here has its file's, a new one has none yet,
    // whatever layout a print command used last.
    const std::string& name = m_logic.layout().Name;
    setWindowTitle(name.empty() ? q(kWizardCaption) : q(std::string(kWizardCaption) + "    " + name));
}

// Derives help page, enabled entries and visible menus from the state, and so has to run after
// each change of it. The handover entries are only enabled or disabled here; whether they are
// visible was settled in the constructor.
void Tdassi::updateMenus()
{
    const int state = m_logic.state();
    m_helpPage = state == 0   ? "k_druckformatassistent_ueberblick.html#art"
                 : state == 1 ? "k_druckformatassistent_ueberblick.html#grob"
                              : "k_druckformatassistent_ueberblick.html#details";
    Druckformatspeichern1->setEnabled(state == 2);
    Vorschau1->setEnabled(state == 2);
    for (QAction* a : Ende)
        a->setEnabled(state == 2);
    Ansicht->menuAction()->setVisible(state >= 1);
    Spalte->menuAction()->setVisible(state >= 1 && m_logic.kind() == WizardKind::List);
    Standardfelder->menuAction()->setVisible(state == 2 && page() == WizardPage::Contents);
}

// With no current tab Qt reports -1, which is raised to 0 so that the cast yields a valid page.
WizardPage Tdassi::page() const { return static_cast<WizardPage>(std::max(0, Seite3->currentIndex())); }

void Tdassi::ShowPage(WizardPage p) { Seite3->setCurrentIndex(static_cast<int>(p)); }

// ---------------------------------------------------------------- page commands

void Tdassi::ChooseContentTab(int tab) { Inhalteauswahl->setCurrentIndex(tab); }

// Moves to the next or previous text field of the area. m_fieldNo counts from 1 and stops at both
// ends: with three fields, a step forward from 3 or back from 1 changes nothing.
void Tdassi::StepTextField(int by)
{
    commitText();
    const int count = static_cast<int>(m_logic.textFields(m_area).size());
    if ((by > 0 && m_fieldNo < count) || (by < 0 && m_fieldNo >= 2))
        m_fieldNo += by;
    fillPage();
}

void Tdassi::NewTextField()
{
    commitText();
    const int area = m_logic.contentArea(Inhalteauswahl->currentIndex());
    const bool had = m_field > 0;
    if (m_logic.newTextField(area, had ? m_field : 0) > 0) {
        // A new field placed after the current one gets the next number, so after field 2 it is 3.
        // Without a current field it is the last of the area, and its number is the new count.
        m_fieldNo = had ? m_fieldNo + 1 : static_cast<int>(m_logic.textFields(m_logic.contentArea(Inhalteauswahl->currentIndex())).size());
        updateTabLists();
    }
    fillPage();
    inhaltedit->setFocus();
}

// Does not commit pending text, as that belongs to the field being removed. m_field is cleared
// before the refresh because its number no longer stands for this element.
void Tdassi::DeleteTextField()
{
    if (m_field <= 0)
        return;
    m_logic.deleteTextField(m_field);
    m_field = 0;
    updateTabLists();
    fillPage();
}

void Tdassi::InsertField(bool condition)
{
    if (m_field <= 0)
        return;
    std::string text;
    if (AskFieldText(this, GetAllowedFieldLetters(m_logic.layout(), m_field, false), condition ? 6 : 5, text))
        InsertAtCursor(*inhaltedit, text);
    // Set by hand, because QLineEdit raises this flag for typing, while text set by the program
    // clears it.
    inhaltedit->setModified(true);
    commitText();
    RedrawPreview();
    inhaltedit->setFocus();
}

void Tdassi::ChangeFont()
{
    // Both tests below are needed: element 0 is the root and exists, but it is no text field. The
    // pointer stays in use after commitText(), which must therefore leave the element in place.
    tvformatelement2* e = m_logic.layout().element(m_field);
    if (m_field <= 0 || e == nullptr)
        return;
    commitText();
    if (!ChooseElementFont(this, *e))
        return;
    m_logic.setModified();
    fillPage();
}

void Tdassi::Arrange(int mode)
{
    commitText();
    // Mode 1 concerns the current field alone and widens it to its area; other modes are passed on
    // and arrange all fields of the area.
    if (mode == 1)
        m_logic.fillAreaWidth(m_field);
    else
        m_logic.arrangeTextFields(m_logic.contentArea(Inhalteauswahl->currentIndex()), mode);
    updateTabLists();
    fillPage();
}

void Tdassi::Align(int horizontal, int vertical)
{
    m_logic.setAlignment(m_field, horizontal, vertical);
    fillPage();
}

// Appends a column or inserts one after the current area, then selects it. A result of 0 or less
// means that none was made, and the selection stays as it is.
void Tdassi::NewColumn(bool atEnd)
{
    commitText();
    const int column = atEnd ? m_logic.appendColumn() : m_logic.insertColumnAfter(m_area);
    if (column <= 0)
        return;
    m_field = 0;
    updateTabLists();
    // The column menu is already available in the axes step, where no pages are filled yet; there
    // only the preview is redrawn.
    if (Seite3->isVisible() || m_logic.state() == 2) {
        const std::vector<int>& columns = m_logic.roles().listColumns;
        const auto at = std::find(columns.begin(), columns.end(), column);
        if (at != columns.end() && page() == WizardPage::Contents)
            Inhalteauswahl->setCurrentIndex(2 * static_cast<int>(at - columns.begin() + 1) + 2);
        // Finding the column gives its place from 0, and each column takes two entries in
        // "Inhalte" starting at 4: the first column selects 4, the third 2 * 3 + 2 = 8.
        fillPage();
    } else {
        RedrawPreview();
    }
}

void Tdassi::DeleteColumn()
{
    commitText();
    // With a text field selected, the column is found from that field, otherwise from the area.
    if (!m_logic.deleteColumn(m_field > 0 ? m_field : m_area))
        return;
    m_field = 0;
    updateTabLists();
    fillPage();
}

void Tdassi::NewFilter()
{
    if (m_logic.newFilter())
        m_filterNo = 1;
    fillPage();
}

void Tdassi::DeleteFilter()
{
    m_logic.deleteFilter(m_filterNo);
    fillPage();
}

void Tdassi::EditFilter()
{
    const std::vector<int> filters = m_logic.filters();
    // m_filterNo counts from 1 and the list from 0, so filter 2 is filters[1]. The check also
    // covers a double click while there is no filter at all.
    if (m_filterNo < 1 || static_cast<std::size_t>(m_filterNo) > filters.size())
        return;
    tvformatelement2& f = *m_logic.layout().element(filters[static_cast<std::size_t>(m_filterNo - 1)]);
    // '-' means that no selection type is set, so there is nothing to choose from and no dialog
    // opens. A cancelled dialog leaves the modified flag alone.
    if (f.Sort != '-' && SelectByLetterCode(this, m_plan, f.Filter, f.Sort)) {
        m_logic.setModified();
        fillPage();
    }
}

void Tdassi::NextSeparator()
{
    // The line settings on screen belong to the present separator and must be written before
    // another one becomes current; BackToNormalLine() keeps the same order.
    applyLine();
    m_logic.nextSeparator(static_cast<WizardLineTab>(m_lineTab));
    fillPage();
}

void Tdassi::BackToNormalLine()
{
    applyLine();
    m_logic.clearSeparator();
    fillPage();
}

void Tdassi::EditSeparatorRows()
{
    const int s = m_logic.separator();
    if (s <= 0)
        return;
    tvformatelement2& e = *m_logic.layout().element(s);
    // The low four bits of YNach hold the special filters. A value of 18 (16 + 2) leaves 2 and
    // only beeps, while 16 leaves 0 and opens the selection.
    if ((e.YNach & 15) != 0) {
        QApplication::beep(); // the special filters decide the rows
    } else if (SelectByLetterCode(this, m_plan, e.Filter, e.Sort)) {
        m_logic.setModified();
    }
    applyLine();
    fillPage();
}

// ---------------------------------------------------------------- menu

void Tdassi::Save()
{
    if (m_logic.state() != 2)
        return;
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Druckformate (*.ft)"));
    // Completes a name typed without an ending, so "plan" becomes "plan.ft".
    dialog.setDefaultSuffix(QStringLiteral("ft"));
    if (!printingServices().CurrentLayoutFileName.empty())
        dialog.selectFile(q(printingServices().CurrentLayoutFileName));
    if (platform::dialogs().modal({"SaveDialog1", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted
        || dialog.selectedFiles().isEmpty())
        return;
    // Text still in the edit field would otherwise be absent from the file.
    commitText();
    if (!m_logic.save(PathFromSettingsText(platform::fromQString(dialog.selectedFiles().first()))))
        ShowWarning("Das Druckformat konnte nicht gespeichert werden");
    updateTitle();
    fillPage();
}

void Tdassi::Open()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Druckformate (*.ft)"));
    if (!printingServices().CurrentLayoutFileName.empty())
        dialog.selectFile(q(printingServices().CurrentLayoutFileName));
    if (platform::dialogs().modal({"OpenDialog1", &dialog, [&dialog] { return dialog.exec(); }}) == QDialog::Accepted
        && !dialog.selectedFiles().isEmpty()) {
        // Both numbers refer to the layout about to be replaced and would point at unrelated
        // elements of the new one.
        m_field = 0;
        m_area = 0;
        if (m_logic.open(PathFromSettingsText(platform::fromQString(dialog.selectedFiles().first())))) {
            // The printer is turned to suit the opened page; ShowLayoutWizard() turns it back
            // after the wizard closes.
            SetPrinterOrientationForLayout(*m_logic.layout().element(0));
            enterState2();
        } else {
            // A file that cannot be edited here puts the wizard back to its first step, so no
            // partly read layout stays on screen.
            NewLayout();
            ShowWarning(kWizardCannotEdit);
        }
    }
    updateTitle();
    updateMenus();
}

// Returns data and window to the first step. Element numbers go to 0, meaning none, whereas
// m_fieldNo and m_filterNo go to 1 because they count from 1.
void Tdassi::NewLayout()
{
    m_logic.newLayout();
    m_field = m_area = m_hover = m_grab = m_grabMode = 0;
    m_fieldNo = m_filterNo = 1;
    Image1->hide();
    Detail->hide();
    m_step1->hide();
    Seite3->hide();
    m_step0->show();
    Button1->show();
    Button2->show();
    updateTitle();
    updateMenus();
}

void Tdassi::End(WizardHandover how)
{
    if (m_caller == nullptr || m_target < 0 || m_logic.state() != 2)
        return;
    commitText();
    // The layout would go in half: it stays in the wizard, which says so and stays open.
    if (!m_logic.handOver(how, *m_caller, m_target)) {
        // m_finished is still false here, so after a failed handover the wizard can be used
        // further and closing it still offers to save.
        ShowWarning(kWizardNothingInserted);
        return;
    }
    m_finished = true;
    m_logic.setModified(false); // handed over: nothing is lost by closing
    done(QDialog::Accepted);
}

void Tdassi::Preview()
{
    if (m_logic.state() != 2)
        return;
    commitText();
    auto* preview = new Tdvor(this, m_logic.layout(), m_plan);
    // show() returns at once, so the preview lives on the heap and deletes itself on closing.
    // Being application modal, it keeps the user from changing the layout while it is open.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowModality(Qt::ApplicationModal);
    preview->show();
}

void Tdassi::PrinterSetup()
{
    tvformatelement2& root = *m_logic.layout().element(0);
    // Has to be a copy: the setup below renews the shared record, and the old sizes are needed for
    // the comparison.
    const PageMetricsRecord before = printingServices().PageMetrics;
    SetUpProgramPrinter(this);
    ReadPrinterMetrics();
    // Only a change between upright and landscape counts. From 2100 x 2970 to 2970 x 2100 is
    // turned; to 2970 x 4200 is just larger paper.
    const bool turned = (before.PaperWidth > before.PaperHeight) != (printingServices().PageMetrics.PaperWidth > printingServices().PageMetrics.PaperHeight);
    AdjustRootToPrinter(root, before, printingServices().PageMetrics, turned);
    // The wizard's areas are fitted after the root has its new size, since they take their measure
    // from it.
    FitWizardSkeletonToRoot(m_logic.layout(), m_logic.roles());
    m_logic.setModified();
    m_logic.state() == 2 ? fillPage() : RedrawPreview();
}

void Tdassi::PageSetup()
{
    commitText();
    if (EditPageSetup(this, *m_logic.layout().element(0)))
        m_logic.setModified();
    FitWizardSkeletonToRoot(m_logic.layout(), m_logic.roles());
    if (m_logic.state() >= 1)
        m_logic.state() == 2 ? fillPage() : RedrawPreview();
}

void Tdassi::Zoom(int step)
{
    // The limits keep the scale positive and bounded, however often the menu entry is used.
    m_scale = std::clamp(m_scale + step, 2, 100);
    if (m_logic.state() != 0)
        RedrawPreview();
}

bool Tdassi::askToSave()
{
    if (m_logic.modified() && ConfirmYesNo(kWizardSaveQuestion))
        Save();
    return true;
}

// F1 is caught here for the whole window and opens the help of the current step; returning true
// ends its handling.
bool Tdassi::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        ShowManualTopic(m_helpPage);
        return true;
    }
    return FormWindow<QDialog>::event(event);
}

// Returning true consumes the double click, so the edit field does not also select a word; other
// events go on to the base class.
bool Tdassi::eventFilter(QObject* watched, QEvent* event)
{
    // Double clicks on the read-only filter texts open the selection.
    if (event->type() == QEvent::MouseButtonDblClick && watched == linfilt) {
        EditSeparatorRows();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == filtedit) {
        EditFilter();
        return true;
    }
    return FormWindow<QDialog>::eventFilter(watched, event);
}

void Tdassi::reject()
{
    if (!m_finished) {
        // Set before the question is shown, so that a second close request arriving meanwhile does
        // not ask again. The text is committed before askToSave(), as it may be the only change
        // and belongs in the file.
        m_finished = true;
        commitText();
        askToSave();
        if (programState().MainIniFile)
            SaveFormPlacement(*programState().MainIniFile, *this, kWizardSection);
    }
    FormWindow<QDialog>::reject();
}

// Runs the wizard on its own, with no layout to hand over to. The page metrics are copied
// beforehand because opening a layout or setting up the printer inside can change the paper's
// orientation.
void ShowLayoutWizard(QWidget* owner, tdaten2& plan)
{
    const PageMetricsRecord saved = printingServices().PageMetrics;
    Tdassi wizard(owner, plan);
    platform::dialogs().modal({kWizardFormName, &wizard, [&wizard] { return wizard.exec(); }});
    // A printer turned inside the wizard is turned back.
    if ((saved.PaperWidth > saved.PaperHeight) != (printingServices().PageMetrics.PaperWidth > printingServices().PageMetrics.PaperHeight)) {
        // A temporary root that carries just the earlier paper size, from which the orientation is
        // set again: a saved 2100 x 2970 asks for upright.
        tvformatelement2 root;
        root.XSizeMax = saved.PaperWidth;
        root.YSizeMax = saved.PaperHeight;
        SetPrinterOrientationForLayout(root);
    }
}

} // namespace korva
