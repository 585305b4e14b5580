/*
 * Builds the modal dialog for the program options, runs it, and remembers its size, splitters and
 * open page in the ini file. Controls are filled from m_model, and their handlers hand changes
 * back to it; nothing is applied until accept calls m_model.apply(), so a cancel drops what the
 * model holds. The rows for the teacher wish file are the exception, as they write straight into
 * programState(). The colour lists and the subject name memo keep their edits to themselves until
 * they are collected. Callers use execute, which builds the form, restores the layout, opens it
 * and saves the layout again.
 */
#include "plannerui/qt_settings_dialog.h"

#include "distribution/distribution_services.h"
#include "distribution/teacher_wishes.h"

#include "planviews/qt_colour_controls.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/message_boxes.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"

#include "platform/dialog_service.h"
#include "platform/qt_folder_dialog.h"
#include "platform/qt_form_window.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace korva {

namespace {

// `stored` is the page's number under "Register" in the settings file, which also counts two
// pages that are never shown.
struct SettingsPageInfo {
    SettingsPage page;
    const char* title;
    int stored;
};
// The order here is the tab order: manualTopic and execute use a tab index directly as an index
// into this table. The subject name page has no entry, so it must be added after these pages or
// the indices would shift. The stored numbers jump from 5 to 8, which is why a tab index must not
// be written to the settings file as it is.
constexpr SettingsPageInfo kPages[] = {
    {SettingsPage::Operation, "Bedienungseinstellungen", 0},
    {SettingsPage::Display, "Plandarstellung", 1},
    {SettingsPage::Fonts, "Schriften", 2},
    {SettingsPage::Colours, "Farben", 3},
    {SettingsPage::Defaults, "Ersatzwerte/Bewertungsparameter", 4},
    {SettingsPage::Files, "Laden / Speichern / Dateien", 5},
    {SettingsPage::Afternoon, "Mittagspause / Nachmittag", 8},
};
// One ini section holds the window placement, the splitter sizes, the open page and the open
// colour tab. With another name here the values saved so far are no longer found, and the dialog
// opens with its defaults.
constexpr const char* kDialogSection = "Einstellungen";

// The button ids are the positions in the list, starting at 0, so the id that idClicked reports is
// the same number the caller passes as checked. Reordering the captions therefore changes the
// meaning of stored values. A checked value outside the list leaves the group with no button
// selected.
QButtonGroup* addRadioGroup(QWidget* owner, QVBoxLayout* layout, const char* title,
                            std::initializer_list<const char*> items, int checked)
{
    auto* box = new QGroupBox(platform::toQString(title), owner);
    auto* inner = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    int id = 0;
    for (const char* item : items) {
        auto* radio = new QRadioButton(platform::toQString(item), box);
        group->addButton(radio, id);
        radio->setChecked(id == checked);
        inner->addWidget(radio);
        ++id;
    }
    layout->addWidget(box);
    return group;
}

// The group boxes of the switches of a page: each begins with the switch named here.
struct CheckGroupStart {
    SettingsPage page;
    bool ProgramSettings::*first;
    const char* caption;
};
// The grouping depends on the order of SettingsCheckBoxes(): a box stays open for the switches
// that follow until the next start listed for the same page. Moving a switch in that table can
// thus move it into another box. A page without an entry here gets its switches directly on the
// page.
constexpr CheckGroupStart kCheckGroups[] = {
    {SettingsPage::Display, &ProgramSettings::Mittagmark, "Was wird angezeigt ?"},
    {SettingsPage::Display, &ProgramSettings::HabSoll2, "Verplant/Soll -  Anzeige"},
    {SettingsPage::Display, &ProgramSettings::LBew_anzeige, "Sonstige Anzeigen"},
    {SettingsPage::Display, &ProgramSettings::Durchschnitt, "Hauptplan / Klasseninfo"},
    {SettingsPage::Defaults, &ProgramSettings::LB_nachmittag, "Lehrerplanbewertung"},
    {SettingsPage::Defaults, &ProgramSettings::FGBew, "Einheitenbewertung"},
};

// Hands out a pointer into the settings table and not a copy, so the table has to outlive the use
// of the pointer. A number that the table lacks gives nullptr, and callers then leave the row out.
const SettingsSpin* settingsSpinOf(SettingsNumber id)
{
    for (const SettingsSpin& s : SettingsSpinEdits())
        if (s.id == id)
            return &s;
    return nullptr;
}

// The member pointer serves as the key, so a switch is found whatever its caption or page. The
// callers place single switches by hand with it and skip those for which it returns nullptr.
const SettingsCheck* settingsCheckOf(bool ProgramSettings::*member)
{
    for (const SettingsCheck& c : SettingsCheckBoxes())
        if (c.member == member)
            return &c;
    return nullptr;
}

} // namespace

// The pages are built first, since the hints and the size calculation work on the widgets that
// they create. The plan is kept by reference in m_plan for the selection windows and also given to
// the model, so it must outlive the dialog.
TEinstellungenForm::TEinstellungenForm(tdaten2& plan, QWidget* parent)
    : platform::FormWindow<QDialog>(parent), m_plan(plan), m_model(plan)
{
    setObjectName(QString::fromLatin1(kSettingsFormName));
    setWindowTitle(QStringLiteral("Programmoptionen einstellen"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Adding the tabs in table order is what makes tab index i belong to kPages[i].
    for (const SettingsPageInfo& p : kPages) {
        auto* scroll = new QScrollArea(PageControl1);
        scroll->setWidgetResizable(true);
        scroll->setWidget(buildPage(p.page));
        PageControl1->addTab(scroll, platform::toQString(p.title));
    }
    // A page whose tab is never shown; OK takes its subject names all the same.
    const int subjectNames = PageControl1->addTab(buildSubjectNamePage(), QStringLiteral("Fachbezeichnungen anpassen"));
    // The page is hidden but still exists, so SubjectNameGrid and SubjectNameMemo are there when
    // accept reads the memo. Its index lies behind the last entry of kPages.
    PageControl1->setTabVisible(subjectNames, false);
    layout->addWidget(PageControl1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbruch"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QStringLiteral("Hilfe"), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TEinstellungenForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TEinstellungenForm::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowManualTopic(manualTopic()); });
    layout->addWidget(buttons);
    // The controls got their start values before their signals were connected, so no handler has
    // set the hints yet. Without this call the autosave row and the note on the position bounds
    // would show whatever the table says until the first change.
    updateHints();
    // Opens wide and tall enough for its largest page; the placement keeps it on the screen.
    QSize pages;
    // expandedTo takes the larger width and the larger height separately, so the result can
    // combine two pages. The cast skips the subject name page, which sits in its tab without a
    // scroll area. The size hint is taken from the page inside the scroll area, because the area
    // itself would ask for less.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (auto* scroll = qobject_cast<QScrollArea*>(PageControl1->widget(i)))
            pages = pages.expandedTo(scroll->widget()->sizeHint());
    const int tabs = PageControl1->tabBar()->sizeHint().width();
    // The width must hold both the widest page and the whole tab bar. With pages 700 wide and tabs
    // 900 wide it becomes max(750, 930) = 930. The height adds the tab bar, the button row and 60
    // pixels for the space between them.
    resize(sizeHint().expandedTo(QSize(std::max(pages.width() + 50, tabs + 30),
                                       pages.height() + PageControl1->tabBar()->sizeHint().height() +
                                           buttons->sizeHint().height() + 60)));
}

// Shows the fixed pairs in a table and the free ones in a memo. The two differ in when they reach
// the model: a cell chosen by double click is stored at once in chooseSubjectName, the memo text
// not before OK.
QWidget* TEinstellungenForm::buildSubjectNamePage()
{
    // The labels belong to the model's cells by position, so label 0 describes cell 1. Their
    // number has to match FixedSubjectNamePairs, as the loop below reads that many entries; places
    // left over in the array would be null pointers.
    static const char* const kExternalSubjects[FixedSubjectNamePairs] = {
        "Sport m\xE4nnlich  Sm", "Sport weiblich Sw", "Katholische Religion  K", "Evangelische Religion EV", "Ethik  Et",
        "Sonstige Religion ", "Englisch E", "Latein L", "Franz\xF6sisch F", "Griechisch Gr", "Spanisch Sp",
        "Italienisch It", "Kath. Religion Rk", "Ethik2 Eth", "Sport Oberstufe SPO"};
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Fachbezeichnungen"));
    auto* layout = new QHBoxLayout(page);
    // The literal is cut after the \xE4 and \xDC because a hex escape swallows following hex
    // digits: \xE4 followed directly by the c of "cher" would be read as one longer number. The
    // same cuts appear in the other captions with umlauts before letters from a to f.
    auto* fixed = new QGroupBox(platform::toQString("F\xE4" "cher f\xFCr die \xDC" "bernahmen aus der WinSD"), page);
    auto* fixedLayout = new QVBoxLayout(fixed);
    SubjectNameGrid = new QTableWidget(FixedSubjectNamePairs, 2, fixed);
    SubjectNameGrid->setObjectName(QStringLiteral("SubjectNameGrid"));
    SubjectNameGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("In KORVA")});
    SubjectNameGrid->verticalHeader()->setVisible(false);
    SubjectNameGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < FixedSubjectNamePairs; ++row) {
        SubjectNameGrid->setItem(row, 0, new QTableWidgetItem(platform::toQString(kExternalSubjects[row])));
        // Grid rows count from 0, the model's cells from 1.
        SubjectNameGrid->setItem(row, 1, new QTableWidgetItem(platform::toQString(m_model.subjectNameCell(static_cast<std::size_t>(row + 1)))));
    }
    SubjectNameGrid->resizeColumnToContents(0);
    // The cells cannot be edited by typing, so a double click in the second column is the way to
    // change a pair. The first column holds the fixed labels and is ignored.
    connect(SubjectNameGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == 1)
            chooseSubjectName(row + 1);
    });
    fixedLayout->addWidget(SubjectNameGrid);
    layout->addWidget(fixed);
    auto* further = new QGroupBox(platform::toQString("Weitere Anpassung von F\xE4" "cherbezeichnern"), page);
    auto* furtherLayout = new QVBoxLayout(further);
    furtherLayout->addWidget(new QLabel(
        platform::toQString("Je Zeile: \"Bezeichner extern\"=\"Bezeichner in KORVA\"\nz. B.:  Chw=Cho"), further));
    SubjectNameMemo = new QPlainTextEdit(further);
    SubjectNameMemo->setObjectName(QStringLiteral("SubjectNameMemo"));
    QStringList lines;
    for (const std::string& line : m_model.subjectNameLines())
        lines << platform::toQString(line);
    SubjectNameMemo->setPlainText(lines.join(QLatin1Char('\n')));
    furtherLayout->addWidget(SubjectNameMemo);
    layout->addWidget(further, 1);
    return page;
}

// Takes the row as the model counts it, from 1 to FixedSubjectNamePairs; grid row 0 arrives here
// as 1. A cancelled selection, or a number for which the plan has no subject, leaves both the
// model and the grid as they were.
void TEinstellungenForm::chooseSubjectName(int row)
{
    if (row < 1 || row > FixedSubjectNamePairs)
        return;
    std::uint16_t subject = 0;
    if (!SelectOneEntity(m_plan, EntityKind::Subjects, subject) || !m_plan.subject(subject))
        return;
    const std::string name = m_plan.subject(subject)->Kuerzel.str();
    // Model and grid are written together, because the grid is not read back on OK.
    m_model.setSubjectNameCell(static_cast<std::size_t>(row), name);
    SubjectNameGrid->item(row - 1, 1)->setText(platform::toQString(name));
}

// Looks up the topic for the open page in kPages. An index of -1, when no tab is open, or one
// behind the table, as the subject name page has, gives the general topic.
std::string TEinstellungenForm::manualTopic() const
{
    const int index = PageControl1->currentIndex();
    if (index < 0 || index >= static_cast<int>(std::size(kPages)))
        return "k_einstellungen.html";
    return SettingsManualPage(kPages[index].page);
}

// Colours, fonts and files have builders of their own. The other pages start with the switches and
// numbers that the settings tables list for them and then get their special rows below. The widget
// returned has no parent yet; the constructor gives it to a scroll area, which takes ownership.
QWidget* TEinstellungenForm::buildPage(SettingsPage page)
{
    if (page == SettingsPage::Colours)
        return buildColourPage();
    if (page == SettingsPage::Fonts)
        return buildFontPage();
    if (page == SettingsPage::Files)
        return buildFilesColumns();
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    // addAfternoonRows picks its switches and numbers one by one and places them in its own
    // groups. Running the general loops for that page as well would add a second control for an
    // entry listed under it, and in m_spins the later spin box would replace the earlier one.
    if (page != SettingsPage::Afternoon) {
        addCheckBoxes(page, widget, layout);
        addSpinEdits(page, widget, layout);
    }
    if (page == SettingsPage::Operation)
        addOperationRows(widget, layout);
    if (page == SettingsPage::Display)
        addColourModes(widget, layout);
    if (page == SettingsPage::Afternoon)
        addAfternoonRows(widget, layout);
    if (page == SettingsPage::Defaults) {
        rg_doppel = addRadioGroup(widget, layout, "Doppelstundenmodell",
                                  {"eher Einzelstunden", "leichte Doppelstundenbevorzugung", "weitgehend Doppelstunden"},
                                  m_model.doubleLessonModel());
        connect(rg_doppel, &QButtonGroup::idClicked, this, [this](int id) { m_model.setDoubleLessonModel(id); });
    }
    // Takes up the spare height, so that the rows stay together at the top when the window is
    // larger than the page.
    layout->addStretch(1);
    return widget;
}

// The page's switches of the settings table, each group of switches in a box of its own.
void TEinstellungenForm::addCheckBoxes(SettingsPage page, QWidget* widget, QVBoxLayout* layout)
{
    // Owner and target start as the page itself and move to a new box when a group start is met.
    // On the Display page, a table order of Mittagmark, a further switch, HabSoll2 puts the first
    // two into "Was wird angezeigt ?" and opens the next box at HabSoll2.
    QWidget* owner = widget;
    QVBoxLayout* target = layout;
    for (const SettingsCheck& c : SettingsCheckBoxes()) {
        if (c.page != page)
            continue;
        // The colour switch of the couplings stands with the coupling names.
        if (c.member == &ProgramSettings::Kopplungsfarbe)
            continue;
        for (const CheckGroupStart& g : kCheckGroups)
            if (g.page == page && g.first == c.member) {
                auto* box = new QGroupBox(platform::toQString(g.caption), widget);
                target = new QVBoxLayout(box);
                layout->addWidget(box);
                owner = box;
            }
        addCheckBox(c, owner, target);
    }
}

// Builds one switch and ties it to the model. The state is set before the signal is connected, so
// filling the box neither writes to the model nor brings up one of the messages below. The box is
// also entered in m_checks, where checkBox and updateHints look for it.
QCheckBox* TEinstellungenForm::addCheckBox(const SettingsCheck& c, QWidget* owner, QVBoxLayout* layout)
{
    auto* box = new QCheckBox(platform::toQString(c.caption), owner);
    box->setChecked(m_model.check(c));
    // The handler keeps a reference to the table entry and not a copy, so c has to come from a
    // table that lives at least as long as the dialog; a temporary SettingsCheck must not be
    // passed in. The model is written before updateHints, which asks the model whether the dialog
    // may close.
    connect(box, &QCheckBox::toggled, this, [this, &c](bool on) {
        m_model.setCheck(c, on);
        updateHints();
    });
    if (c.member == &ProgramSettings::Crypt || c.member == &ProgramSettings::CryptS)
        box->setToolTip(QStringLiteral("Die Texte werden mit einem festen Schl\u00FCssel verschleiert, damit sie "
                                       "nicht auf einen Blick lesbar sind. Das ist keine Verschl\u00FCsselung "
                                       "und sch\u00FCtzt die Daten nicht."));
    if (c.member == &ProgramSettings::auchklzpruefen)
        box->setToolTip(QStringLiteral("Diese Option sollte aktiviert werden, wenn der Plan komplett ist und die "
                                       "Raumvergabe durchgef\u00FChrt wurde!"));
    // A second handler on the same signal. Qt calls handlers in the order they were connected, so
    // the model already holds the new value when the message appears. It is shown for switching
    // off and not for switching on.
    if (c.member == &ProgramSettings::MitSchuelerzahl)
        connect(box, &QCheckBox::toggled, this, [](bool on) {
            if (!on)
                ShowPlainMessage("Wichtig:\rDiese Einstellung betrifft alle folgenden Stundenverplanungen");
        });
    // Uses released and not toggled, so the notice answers an action on the box and does not
    // appear when code calls setChecked.
    if (c.member == &ProgramSettings::Hintergrund)
        connect(box, &QCheckBox::released, this, [] {
            ShowPlainMessage("\xC4nderungen dieser Einstellung wirken sich erst beim n\xE4" "chsten Programmstart aus!");
        });
    layout->addWidget(box);
    m_checks.emplace_back(&c, box);
    return box;
}

// The page's numbers of the settings table.
void TEinstellungenForm::addSpinEdits(SettingsPage page, QWidget* widget, QVBoxLayout* layout)
{
    // The same moving owner and target as for the switches, but with a single possible group: from
    // DefKlStaerke on, the page's numbers go into the "Ersatzwerte" box. Numbers that the table
    // lists before it stand directly on the page.
    QWidget* owner = widget;
    QVBoxLayout* target = layout;
    for (const SettingsSpin& s : SettingsSpinEdits()) {
        if (s.page != page)
            continue;
        if (s.id == SettingsNumber::DefKlStaerke) {
            auto* box = new QGroupBox(QStringLiteral("Ersatzwerte"), widget);
            target = new QVBoxLayout(box);
            layout->addWidget(box);
            owner = box;
        }
        addSpinEdit(s, owner, target);
        // The note stands directly below the third bound. updateHints shows it while the model
        // refuses to close and hides it otherwise.
        if (s.id == SettingsNumber::Lagegrenze3) {
            LagegrenzenHinweis = new QLabel(QStringLiteral("Es muss gelten: Grenze1<Grenze2<Grenze3"), owner);
            target->addWidget(LagegrenzenHinweis);
        }
    }
}

// Builds a row of caption and spin box for one number, with extra text around a few of them, and
// enters the box in m_spins under its id. Building the same number twice would leave the later box
// as the one that spinEdit finds.
void TEinstellungenForm::addSpinEdit(const SettingsSpin& s, QWidget* owner, QVBoxLayout* layout)
{
    // The three position bounds are how buildings are told apart: the heading says so.
    if (s.id == SettingsNumber::Lagegrenze1) {
        auto* heading = new QLabel(QStringLiteral("Unterscheidung von Geb\u00E4uden"), owner);
        heading->setObjectName(QStringLiteral("GebaeudeUeberschrift"));
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        layout->addWidget(heading);
        auto* text = new QLabel(QStringLiteral("  Verschiedene Geb\u00E4ude werden anhand der Kennzahl f\u00FCr die Lage "
                                               "eines Raumes unterschieden.\n  Je nach Differenz der Lagewerte muss "
                                               "eine Pause zwischen den Stunden liegen oder sie d\u00FCrfen sogar nur "
                                               "an verschiedenen Tagen verplant werden."),
                                owner);
        text->setObjectName(QStringLiteral("GebaeudeHinweis"));
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    auto* row = new QWidget(owner);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(platform::toQString(s.caption), row);
    label->setWordWrap(true);
    auto* spin = new QSpinBox(row);
    const SpinBounds b = m_model.bounds(s.id);
    // The range has to be set before the value, since a spin box cuts the value to the range it
    // has at that moment, 0 to 99 by default. If the upper bound is below the lower one, as with 5
    // and 0, the range becomes 5 to 5 and the number is fixed.
    spin->setRange(b.min, std::max(b.min, b.max));
    spin->setValue(m_model.number(s.id));
    // Connected after setValue, so filling the box does not count as a change: a stored value
    // outside the range would be shown cut to it, while the model keeps its own until the user
    // changes the number. The id is copied, so this handler does not depend on the table entry.
    connect(spin, &QSpinBox::valueChanged, this, [this, id = s.id](int value) {
        m_model.setNumber(id, value);
        // The text beside the number depends on the number itself, so it is fetched again after
        // setNumber. The test for the label is needed because it is created further down, and
        // other numbers run through this handler too.
        if (id == SettingsNumber::LangerNachmittag && StundenbezLabel)
            StundenbezLabel->setText(platform::toQString(m_model.longAfternoonLabel()));
        updateHints();
    });
    if (s.id == SettingsNumber::Autosavezeit) {
        // "Alle" [minutes] "Minuten automatisch speichern" reads as one sentence.
        rowLayout->addWidget(new QLabel(QStringLiteral("Alle "), row));
        rowLayout->addWidget(spin);
        rowLayout->addWidget(label, 1);
        // The whole row is remembered, so that updateHints can hide the caption and the number
        // together when autosave is off.
        AutosaveRow = row;
    } else {
        rowLayout->addWidget(label, 1);
        rowLayout->addWidget(spin);
    }
    layout->addWidget(row);
    m_spins[s.id] = spin;
    // Added last so that the text stands to the right of the spin box, in the same row.
    if (s.id == SettingsNumber::LangerNachmittag) {
        StundenbezLabel = new QLabel(platform::toQString(m_model.longAfternoonLabel()), row);
        rowLayout->addWidget(StundenbezLabel);
    }
}

// The rooms when placing, the teacher-room principle, letter case and coupling names.
void TEinstellungenForm::addOperationRows(QWidget* widget, QVBoxLayout* layout)
{
    auto* rooms = new QGroupBox(QStringLiteral("Behandlung der R\u00E4ume bei Stundenverplanungen"), widget);
    auto* roomsLayout = new QVBoxLayout(rooms);
    fachraumauto = new QCheckBox(QStringLiteral("Automatische Fachraumvergabe"), rooms);
    fachraumauto->setChecked(m_model.roomAssignment());
    // Switching off has to be confirmed. On a "no" the tick is put back and the model is left
    // untouched. The blocker keeps setChecked from sending toggled again, which would run this
    // handler a second time from within itself.
    connect(fachraumauto, &QCheckBox::toggled, this, [this](bool on) {
        if (!on && !ConfirmYesNo("Soll die Fachraum\xFC" "berpr\xFC" "fung wirklich ausgeschaltet werden?")) {
            const QSignalBlocker block(fachraumauto);
            fachraumauto->setChecked(true);
            return;
        }
        m_model.setRoomAssignment(on);
    });
    roomsLayout->addWidget(fachraumauto);
    layout->addWidget(rooms);
    auto* principle = new QLabel(QStringLiteral("\"Lehrerraumprinzip\""), widget);
    QFont bold = principle->font();
    bold.setBold(true);
    principle->setFont(bold);
    layout->addWidget(principle);
    // Builds a read-only memo that is edited through a selection window. The double click is
    // caught on the viewport, because that is the widget which receives the mouse events of a text
    // edit; a filter on the memo itself would miss them. eventFilter tells the two memos apart by
    // the same viewport.
    auto addMemo = [&](const char* caption) {
        auto* label = new QLabel(platform::toQString(caption), widget);
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* memo = new QPlainTextEdit(widget);
        memo->setReadOnly(true);
        memo->setMaximumHeight(70);
        memo->setToolTip(QStringLiteral("Mit Doppelklick bearbeiten"));
        memo->viewport()->installEventFilter(this);
        layout->addWidget(memo);
        return memo;
    };
    memo_lehrerraum =
        addMemo("Das Lehrerraumprinzip wird auf folgende Klassen angewandt: (Bearbeitung mit Doppelklick)");
    memo_lehrerraum->setPlainText(platform::toQString(m_model.teacherRoomText()));
    Somitraummemo = addMemo("Die folgenden Lehrersonderstunden werden beim Test auf fehlende Raumbelegungen beachtet:");
    ShowSelectionInMemo(m_plan, *Somitraummemo, EntityKind::SpecialHours, m_model.specialHoursWithRoom());
    struct RoomBit { const char* caption; int bit; };
    // The number of an entry goes unchanged to teacherRoomBit and to setTeacherRoomBit, so a box
    // reads and writes the same bit. The handler copies it, because the entry is gone once the
    // loop has ended.
    for (const RoomBit& r : {RoomBit{"Fest vorgegebenen einzelnen Lehrerraum beim Setzen sofort verplanen", 1},
                             RoomBit{"Auch einen Raum der Raumgruppe beim Setzen verplanen", 2}}) {
        auto* box = new QCheckBox(platform::toQString(r.caption), widget);
        box->setChecked(m_model.teacherRoomBit(r.bit));
        connect(box, &QCheckBox::toggled, this, [this, bit = r.bit](bool on) { m_model.setTeacherRoomBit(bit, on); });
        layout->addWidget(box);
    }
    auto* letterCase = new QGroupBox(QStringLiteral("Gro\u00DF- und Kleinschreibung"), widget);
    auto* letterCaseLayout = new QVBoxLayout(letterCase);
    GrossKleinCB = new QCheckBox(QStringLiteral("Bei Klassen-, Lehrer-, F\u00E4cher- und Raumk\u00FCrzeln Gro\u00DF- und "
                                                "Kleinschreibung unterscheiden"), letterCase);
    GrossKleinCB->setChecked(m_model.caseSensitive());
    // The model decides: setCaseSensitive returns the state that holds afterwards, which may
    // differ from the one clicked, and the box is then set to it. Without that step the box could
    // show a choice that was turned down.
    connect(GrossKleinCB, &QCheckBox::clicked, this, [this](bool on) {
        const bool result = m_model.setCaseSensitive(on);
        const QSignalBlocker block(GrossKleinCB);
        GrossKleinCB->setChecked(result);
    });
    letterCaseLayout->addWidget(GrossKleinCB);
    layout->addWidget(letterCase);
    auto* couplings = new QGroupBox(QStringLiteral("Kopplungen"), widget);
    auto* couplingsLayout = new QVBoxLayout(couplings);
    RadioGroup1 = addRadioGroup(couplings, couplingsLayout, "Eingabe der Kopplungsbezeichner",
                                {"Manuell ohne Vorschlag", "Vorschlag im WinLd-Format",
                                 "Vorschlag im Format  Jgst./Fach/Nummer"},
                                m_model.couplingNames());
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this](int id) { m_model.setCouplingNames(id); });
    // This is the place of the switch that addCheckBoxes leaves out. Since it also goes through
    // addCheckBox, it is stored and found like the others.
    if (const SettingsCheck* colours = settingsCheckOf(&ProgramSettings::Kopplungsfarbe))
        addCheckBox(*colours, couplings, couplingsLayout);
    layout->addWidget(couplings);
}

void TEinstellungenForm::addColourModes(QWidget* widget, QVBoxLayout* layout)
{
    auto* modes = new QGroupBox(QStringLiteral("Farbmodi"), widget);
    auto* modesLayout = new QVBoxLayout(modes);
    // Pairs each group with the member that will point to its buttons, so that one loop builds the
    // three groups.
    for (auto [group, target] : {std::pair{ColorModeGroup::Class, &kfarbgroup}, std::pair{ColorModeGroup::Room, &rfarbgroup},
                                 std::pair{ColorModeGroup::Teacher, &Lfarbgroup}}) {
        auto* box = new QGroupBox(platform::toQString(ColorModeCaption(group)), modes);
        auto* inner = new QVBoxLayout(box);
        auto* buttons = new QButtonGroup(box);
        int id = 0;
        for (const ColorModeItem& item : ColorModeItems(group)) {
            auto* radio = new QRadioButton(platform::toQString(item.caption), box);
            buttons->addButton(radio, id);
            // The position of an item in ColorModeItems is both the button id and the value kept
            // in the model, so the order of those items fixes what a stored mode means.
            radio->setChecked(id == m_model.colorMode(group));
            inner->addWidget(radio);
            ++id;
        }
        // The group is copied into the handler, since the loop variable no longer exists when a
        // button is clicked.
        connect(buttons, &QButtonGroup::idClicked, this, [this, group](int item) { m_model.setColorMode(group, item); });
        modesLayout->addWidget(box);
        *target = buttons;
    }
    layout->addWidget(modes);
}

// The noon break and the "long afternoons", each in its group.
void TEinstellungenForm::addAfternoonRows(QWidget* widget, QVBoxLayout* layout)
{
    auto* noonBox = new QGroupBox(QStringLiteral("Schuldaten/Mittagspause"), widget);
    auto* noonLayout = new QVBoxLayout(noonBox);
    layout->addWidget(noonBox);
    // The entries are picked by id or member here, so they appear in this order whatever their
    // place in the settings tables. An entry that is not found just leaves its row out.
    if (const SettingsSpin* core = settingsSpinOf(SettingsNumber::Kernstundengrenze))
        addSpinEdit(*core, noonBox, noonLayout);
    if (const SettingsCheck* poolNoon = settingsCheckOf(&ProgramSettings::Mittagstest))
        addCheckBox(*poolNoon, noonBox, noonLayout);
    auto* standard = new QLabel(QStringLiteral("Standardm\u00E4\u00DFig kann die Mittagspause in der letzten "
                                               "Vormittagsstunde oder in der ersten Nachmittagsstunde des "
                                               "jeweiligen Tages beginnen."), noonBox);
    standard->setWordWrap(true);
    noonLayout->addWidget(standard);
    mittagextraCB = new QCheckBox(QStringLiteral("Andere Festlegung der Mittagspause"), noonBox);
    mittagextraCB->setChecked(m_model.ownNoon());
    noonLayout->addWidget(mittagextraCB);
    MittagRow = new QWidget(noonBox);
    auto* noon = new QHBoxLayout(MittagRow);
    noon->setContentsMargins(0, 0, 0, 0);
    Mittagab = new QSpinBox(MittagRow);
    Mittagab->setRange(1, 23);
    Mittagbis = new QSpinBox(MittagRow);
    Mittagbis->setRange(1, 24);
    noon->addWidget(new QLabel(QStringLiteral("Beginn der Mittagspause  fr\u00FChestens ab Stunde "), MittagRow));
    noon->addWidget(Mittagab);
    noon->addWidget(new QLabel(QStringLiteral("bis sp\u00E4testens ab Stunde"), MittagRow));
    noon->addWidget(Mittagbis);
    noon->addStretch(1);
    noonLayout->addWidget(MittagRow);
    // Brings the row in line with the model. The blockers keep the two setValue calls from
    // reporting a change, which would otherwise write the shown times back through setNoonFrom and
    // setNoonTo as if the user had entered them.
    const auto showNoon = [this] {
        const QSignalBlocker a(Mittagab), b(Mittagbis);
        Mittagab->setValue(m_model.noonFrom());
        Mittagbis->setValue(m_model.noonTo());
        MittagRow->setVisible(m_model.ownNoon());
    };
    showNoon();
    // The model is switched first and then read again, because showNoon takes the times and the
    // visibility of the row from it. In the other order the row would show the state before the
    // click.
    connect(mittagextraCB, &QCheckBox::toggled, this, [this, showNoon](bool on) {
        m_model.setOwnNoon(on);
        showNoon();
    });
    connect(Mittagab, &QSpinBox::valueChanged, this, [this](int v) { m_model.setNoonFrom(v); });
    connect(Mittagbis, &QSpinBox::valueChanged, this, [this](int v) { m_model.setNoonTo(v); });

    auto* afternoonBox = new QGroupBox(QStringLiteral("Beachtung des Nachmittagsunterrichts"), widget);
    auto* afternoonLayout = new QVBoxLayout(afternoonBox);
    layout->addWidget(afternoonBox);
    auto* consecutive = new QLabel(QStringLiteral("F\u00E4cher mit nur zwei oder drei Wochenstunden sollten nicht an "
                                                  "aufeinanderfolgenden Tagen mit \"langen Nachmittagen\" verplant werden."),
                                   afternoonBox);
    consecutive->setWordWrap(true);
    afternoonLayout->addWidget(consecutive);
    nachbeachtenCB = new QCheckBox(QStringLiteral("\"Lange Nachmittage\" beachten"), afternoonBox);
    nachbeachtenCB->setChecked(m_model.longAfternoonOn());
    afternoonLayout->addWidget(nachbeachtenCB);
    for (SettingsNumber id : {SettingsNumber::LangerNachmittag, SettingsNumber::LangerNachmittagKonz,
                              SettingsNumber::LangerNachmittagWS})
        if (const SettingsSpin* spin = settingsSpinOf(id))
            addSpinEdit(*spin, afternoonBox, afternoonLayout);
    // The box comes from m_spins, where addSpinEdit has just entered it, so this has to follow the
    // loop above. The state is set once by hand because toggled reports changes and not the start
    // value. The two other numbers stay enabled either way.
    if (QSpinBox* afternoon = spinEdit(SettingsNumber::LangerNachmittag)) {
        afternoon->setEnabled(nachbeachtenCB->isChecked());
        connect(nachbeachtenCB, &QCheckBox::toggled, afternoon, &QSpinBox::setEnabled);
    }
}

// Left the options of loading and the additional files, right those of saving.
QWidget* TEinstellungenForm::buildFilesColumns()
{
    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    FilesSplitter = new QSplitter(Qt::Horizontal, page);
    // A widget created with the splitter as its parent becomes a part of it by itself, without
    // addWidget. The order of creation decides the side, so left has to be created before right.
    auto* left = new QWidget(FilesSplitter);
    auto* leftLayout = new QVBoxLayout(left);
    auto* right = new QWidget(FilesSplitter);
    auto* rightLayout = new QVBoxLayout(right);

    auto* loading = new QGroupBox(QStringLiteral("Optionen beim Laden der Stundenplandatei"), left);
    auto* loadingLayout = new QVBoxLayout(loading);
    if (const SettingsCheck* sort = settingsCheckOf(&ProgramSettings::Pl_sort))
        addCheckBox(*sort, loading, loadingLayout);
    // Not an entry of the settings table: it has its own pair of functions in the model, and
    // checkBox does not find it because it is not entered in m_checks.
    auto* loadTests = new QCheckBox(QStringLiteral("Test auf Doppelstundenparameter beim Laden aktiv"), loading);
    loadTests->setChecked(m_model.loadTests());
    connect(loadTests, &QCheckBox::toggled, this, [this](bool on) { m_model.setLoadTests(on); });
    loadingLayout->addWidget(loadTests);
    leftLayout->addWidget(loading);

    auto* extras = new QGroupBox(QStringLiteral("Aktuelle Zusatzdateien"), left);
    auto* extrasLayout = new QVBoxLayout(extras);
    addWishFileRows(extras, extrasLayout);
    leftLayout->addWidget(extras);
    leftLayout->addStretch(1);

    auto* saving = new QGroupBox(QStringLiteral("Optionen beim Speichern der Stundenplandatei"), right);
    auto* savingLayout = new QVBoxLayout(saving);
    if (const SettingsCheck* pupils = settingsCheckOf(&ProgramSettings::schuelerabspeichern))
        addCheckBox(*pupils, saving, savingLayout);
    addBackupRows(saving, savingLayout);
    // updateHints finds this box in m_checks and shows or hides the row with the minutes, which is
    // added just below.
    if (const SettingsCheck* autosave = settingsCheckOf(&ProgramSettings::Autosave))
        addCheckBox(*autosave, saving, savingLayout);
    for (const SettingsSpin& s : SettingsSpinEdits())
        if (s.id == SettingsNumber::Autosavezeit)
            addSpinEdit(s, saving, savingLayout);
    for (bool ProgramSettings::*member : {&ProgramSettings::Crypt, &ProgramSettings::CryptS})
        if (const SettingsCheck* c = settingsCheckOf(member))
            addCheckBox(*c, saving, savingLayout);
    rightLayout->addWidget(saving);
    rightLayout->addStretch(1);

    pageLayout->addWidget(FilesSplitter);
    return page;
}

// "Sicherungskopie" and the folder of the backups.
void TEinstellungenForm::addBackupRows(QWidget* owner, QVBoxLayout* layout)
{
    // The ids are the backup modes of the model: 0 for none, 1 for a copy with the same name, 2
    // for a name with a time stamp.
    backupRG = addRadioGroup(owner, layout, "Sicherungskopie",
                             {"Keine Sicherungskopie erstellen", "Sicherungskopie mit gleichem Namen erstellen (*.BAK)",
                              "Dateinamen der Sicherung um einen Zeitstermpel erweitern "},
                             m_model.backupMode());
    connect(backupRG, &QButtonGroup::idClicked, this, [this](int id) { m_model.setBackupMode(id); });
    layout->addWidget(new QLabel(QStringLiteral("Verzeichnis f\u00FCr die Sicherheitskopien"), owner));
    auto* backupRow = new QHBoxLayout;
    BackupFolderEdit = new QLineEdit(platform::toQString(m_model.backupFolder()), owner);
    // The field only displays the folder. It changes through the button, so no handler for typed
    // text is needed.
    BackupFolderEdit->setEnabled(false);
    BackupFolderButton = new QPushButton(QStringLiteral("\u00C4ndern"), owner);
    connect(BackupFolderButton, &QPushButton::clicked, this, [this] {
        // The dialog works on a copy, which serves as its start folder and receives the result. If
        // it is cancelled, the model is not touched. The field is then filled from the model and
        // not from the copy, so it shows what was really kept.
        std::string folder = m_model.backupFolder();
        if (!platform::SelectFolderOrProgramFolder(folder))
            return;
        m_model.setBackupFolder(folder);
        BackupFolderEdit->setText(platform::toQString(m_model.backupFolder()));
    });
    backupRow->addWidget(BackupFolderEdit, 1);
    backupRow->addWidget(BackupFolderButton);
    layout->addLayout(backupRow);
}

// The teacher wish file and where its wishes are checked: every change here takes effect at
// once, also when the dialog is cancelled afterwards.
void TEinstellungenForm::addWishFileRows(QWidget* owner, QVBoxLayout* layout)
{
    WishListGroup = new QGroupBox(QStringLiteral("Lehrerw\u00FCnsche und -verbote"), owner);
    auto* wishes = new QVBoxLayout(WishListGroup);
    WishFolderLabel = new QLabel(WishListGroup);
    WishFolderLabel->setObjectName(QStringLiteral("WunschOrdner"));
    wishes->addWidget(WishFolderLabel);
    auto* fileRow = new QHBoxLayout;
    WishFileEdit = new QLineEdit(WishListGroup);
    WishFileEdit->setObjectName(QStringLiteral("Wunschdatei"));
    WishFileEdit->setEnabled(false);
    fileRow->addWidget(WishFileEdit, 1);
    WishFileButton = new QPushButton(QStringLiteral("\u00C4ndern"), WishListGroup);
    connect(WishFileButton, &QPushButton::clicked, this, &TEinstellungenForm::chooseWishFile);
    fileRow->addWidget(WishFileButton);
    wishes->addLayout(fileRow);
    layout->addWidget(WishListGroup);

    auto* wishRow = new QHBoxLayout;
    LWuenscheAutoCB = new QCheckBox(QStringLiteral("Automatisch laden"), owner);
    LWuenscheAutoCB->setChecked(programState().Settings.LWuenscheLaden0 != 0);
    // The setting is a number and not a bool: 255 is written for on, while the line above takes
    // any value other than 0 as on.
    connect(LWuenscheAutoCB, &QCheckBox::toggled, this, [](bool on) { programState().Settings.LWuenscheLaden0 = on ? 255 : 0; });
    wishRow->addWidget(LWuenscheAutoCB);
    WishRemoveButton = new QPushButton(QStringLiteral("Entfernen"), owner);
    connect(WishRemoveButton, &QPushButton::clicked, this, &TEinstellungenForm::removeWishList);
    wishRow->addWidget(WishRemoveButton);
    wishRow->addStretch(1);
    layout->addLayout(wishRow);
    auto* checkLabel = new QLabel(QStringLiteral("Bei \u00C4nderung des Unterrichts in folgenden Programmteilen "
                                                 "W\u00FCnsche und Verbote pr\u00FCfen:"), owner);
    checkLabel->setWordWrap(true);
    layout->addWidget(checkLabel);
    // The bit moves one place to the left with each caption, so the order of the captions has to
    // follow the order of the check bits. With a start value of 1 the five boxes would stand for
    // 1, 2, 4, 8 and 16. Inserting a caption in the middle would shift the meaning of those after
    // it.
    std::uint16_t bit = kWishCheckTeachingLoad;
    for (const char* item : {"Modul zur Deputatverteilung", "Unterrichtsverteilung in den Grunddaten",
                             "\xC4ndern der Lehrerzuordnung im Sammelplan", "Ersatzlehrersuche", "Planeditor"}) {
        auto* box = new QCheckBox(platform::toQString(item), owner);
        box->setChecked((programState().Settings.LWuenschePruefen0 & bit) != 0);
        // The bit is copied, as the variable goes on changing in the loop; a reference would also
        // point to a variable that is gone once this function returns. The call does not pass
        // through m_model, so a cancel does not undo it.
        connect(box, &QCheckBox::clicked, this, [bit](bool on) { SetWishCheckEnabled(bit, on); });
        layout->addWidget(box);
        LWCb.push_back(box);
        bit = static_cast<std::uint16_t>(bit << 1);
    }
    showWishFile();
}

// Splits the stored path into folder and file name for the two fields, so "plan/wunsch.txt" shows
// as "plan" and "wunsch.txt". With an empty path both fields become blank, which removeWishList
// relies on. It has to be called again after each change of the stored path.
void TEinstellungenForm::showWishFile()
{
    const std::filesystem::path file(platform::toQString(programState().Settings.Wunschdatei).toStdString());
    WishFolderLabel->setText(QString::fromStdString(file.parent_path().string()));
    WishFileEdit->setText(QString::fromStdString(file.filename().string()));
}

// Stores the chosen path, shows it, and then tries to load the file. The path is kept whatever the
// result of the loading is; that result decides only whether the message appears.
void TEinstellungenForm::chooseWishFile()
{
    QFileDialog choose(this, QStringLiteral("Wunschdatei"));
    choose.setObjectName(QStringLiteral("WunschdateiAuswahl"));
    choose.setOption(QFileDialog::DontUseNativeDialog);
    choose.setAcceptMode(QFileDialog::AcceptOpen);
    if (!programState().Settings.Wunschdatei.empty())
        choose.selectFile(platform::toQString(programState().Settings.Wunschdatei));
    // The order of the two tests matters, since the list of files is looked at only after the
    // dialog was accepted. A cancel or an empty selection leaves the stored path and the loaded
    // wishes as they are.
    if (platform::dialogs().modal({"WunschdateiAuswahl", &choose, [&choose] { return choose.exec(); }}) !=
            QDialog::Accepted ||
        choose.selectedFiles().isEmpty())
        return;
    const QString file = choose.selectedFiles().first();
    programState().Settings.Wunschdatei = platform::fromQString(file);
    showWishFile();
    // A path that ends in a separator has an empty file name. It stays stored and shown, but no
    // loading is tried.
    if (std::filesystem::path(file.toStdString()).filename().empty()) {
        // No file to load: loading it at start would only fail.
        programState().Settings.LWuenscheLaden0 = 0;
        LWuenscheAutoCB->setChecked(false);
        return;
    }
    if (LoadTeacherWishFile(m_plan, std::filesystem::path(file.toStdString()), true, true))
        platform::dialogs().message({"Die Wunschlistendatei wurde geladen"});
}

// Takes effect at once and in full: the wishes are cleared, their checking is switched off, and
// neither the automatic loading nor the path is left to bring them back. The fields are refreshed
// last, because they are filled from the stored path.
void TEinstellungenForm::removeWishList()
{
    ClearWishList();
    distributionServices().WunschpruefungAktiv = false;
    programState().Settings.LWuenscheLaden0 = 0;
    LWuenscheAutoCB->setChecked(false);
    programState().Settings.Wunschdatei.clear();
    showWishFile();
}

// Receives the events of the viewports on which addOperationRows installed it. A double click on
// one of the two memos opens its selection window, and returning true ends the event there, so the
// memo does not also select a word. Everything else goes on to the base class.
bool TEinstellungenForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (memo_lehrerraum && watched == memo_lehrerraum->viewport()) {
            editTeacherRoomClasses();
            return true;
        }
        if (Somitraummemo && watched == Somitraummemo->viewport()) {
            editSpecialHoursWithRoom();
            return true;
        }
    }
    return platform::FormWindow<QDialog>::eventFilter(watched, event);
}

void TEinstellungenForm::editTeacherRoomClasses()
{
    // The selection window changes a copy, so leaving it without a choice has no effect on the
    // model. The memo is then filled from the model, the same source as when the page was built.
    TAuswahlMenge classes = m_model.teacherRoomClasses();
    if (!SelectEntitySet(m_plan, EntityKind::Classes, classes))
        return;
    m_model.setTeacherRoomClasses(classes);
    memo_lehrerraum->setPlainText(platform::toQString(m_model.teacherRoomText()));
}

void TEinstellungenForm::editSpecialHoursWithRoom()
{
    TAuswahlMenge hours = m_model.specialHoursWithRoom();
    if (!SelectEntitySet(m_plan, EntityKind::SpecialHours, hours))
        return;
    m_model.setSpecialHoursWithRoom(hours);
    ShowSelectionInMemo(m_plan, *Somitraummemo, EntityKind::SpecialHours, m_model.specialHoursWithRoom());
}

// Builds three inner tabs: two with colour lists and one for going back to the default colours.
// The last must keep index 2, as the tab handler below and accept compare with that number.
QWidget* TEinstellungenForm::buildColourPage()
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    FarbenPages = new QTabWidget(widget);
    FarbenPages->setObjectName(QStringLiteral("FarbenPages"));
    // Each inner page is split into groups whose sizes the user can change and that are kept.
    auto colourGroup = [this](QWidget* owner, ColorGroup g) {
        auto* box = new QGroupBox(platform::toQString(ColorGroupCaption(g)), owner);
        auto* boxLayout = new QVBoxLayout(box);
        auto* list = new TFarbAUswahl(box);
        list->setMinimumHeight(120);
        // The list places its editor over the colour cell, so the editor lives on the list.
        auto* editor = new TColorComboBox(list->viewport());
        boxLayout->addWidget(list);
        m_colorLists[g] = list;
        fillColourList(g, editor);
        return box;
    };
    {
        PlanColoursSplitter = new QSplitter(Qt::Horizontal, FarbenPages);
        PlanColoursSplitter->addWidget(colourGroup(PlanColoursSplitter, ColorGroup::Plan));
        // Becomes the second part of PlanColoursSplitter simply by having it as parent. It must
        // therefore be created after the plan group is added, otherwise the parts change sides and
        // the stored width would apply to the wrong one.
        PoolColoursSplitter = new QSplitter(Qt::Vertical, PlanColoursSplitter);
        PoolColoursSplitter->addWidget(colourGroup(PoolColoursSplitter, ColorGroup::Pool));
        PoolColoursSplitter->addWidget(colourGroup(PoolColoursSplitter, ColorGroup::RoomWindow));
        PlanColoursSplitter->setStretchFactor(0, 2);
        PlanColoursSplitter->setStretchFactor(1, 1);
        FarbenPages->addTab(PlanColoursSplitter, QStringLiteral("Planfarben"));
    }
    {
        OtherColoursSplitter = new QSplitter(Qt::Horizontal, FarbenPages);
        SelectionColoursSplitter = new QSplitter(Qt::Vertical, OtherColoursSplitter);
        SelectionColoursSplitter->addWidget(colourGroup(SelectionColoursSplitter, ColorGroup::SelectionWindow));
        SelectionColoursSplitter->addWidget(colourGroup(SelectionColoursSplitter, ColorGroup::Overview));
        QualityColoursSplitter = new QSplitter(Qt::Vertical, OtherColoursSplitter);
        QualityColoursSplitter->addWidget(colourGroup(QualityColoursSplitter, ColorGroup::LessonQuality));
        QualityColoursSplitter->addWidget(colourGroup(QualityColoursSplitter, ColorGroup::MoveView));
        FarbenPages->addTab(OtherColoursSplitter, QStringLiteral("Diverse Farben"));
    }
    auto* defaults = new QWidget(FarbenPages);
    auto* defaultsLayout = new QVBoxLayout(defaults);
    defaultsLayout->addWidget(new QLabel(QStringLiteral("Zum Wiederherstellen der Standardwerte : Zuerst Bereiche "
                                                        "ausw\u00E4hlen  und dann ausf\u00FChren"), defaults));
    auto* areas = new QGroupBox(QStringLiteral("Standardfarben wieder herstellen f\u00FCr"), defaults);
    auto* areasLayout = new QVBoxLayout(areas);
    // The boxes are kept by group, so resetTickedColours can walk through them without knowing
    // their captions.
    for (const ColorResetArea& a : ColorResetAreas()) {
        auto* box = new QCheckBox(platform::toQString(a.caption), areas);
        areasLayout->addWidget(box);
        m_resetBoxes[a.group] = box;
    }
    defaultsLayout->addWidget(areas);
    StandardfarbenButton = new QPushButton(QStringLiteral("Farben auf Standardwerte zur\u00FCcksetzen"), defaults);
    connect(StandardfarbenButton, &QPushButton::clicked, this, [this] { resetTickedColours(); });
    defaultsLayout->addWidget(StandardfarbenButton, 0, Qt::AlignLeft);
    defaultsLayout->addStretch(1);
    FarbenPages->addTab(defaults, QStringLiteral("Standardfarben"));
    // Connected after the tabs are in place, since adding the first one already changes the
    // current tab and would run this handler on a half-built page. The signal reports only the new
    // tab; m_colourTab remembers the one being left and is therefore updated last.
    connect(FarbenPages, &QTabWidget::currentChanged, this, [this](int tab) {
        // Leaving a page of colour lists keeps what was chosen; leaving the defaults page
        // carries out what is ticked there, entering it starts with nothing ticked.
        if (m_colourTab == 2)
            resetTickedColours();
        else
            takeColours();
        if (tab == 2)
            for (const auto& [g, box] : m_resetBoxes)
                box->setChecked(false);
        m_colourTab = tab;
    });
    layout->addWidget(FarbenPages);
    return widget;
}

QWidget* TEinstellungenForm::buildFontPage()
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(new QLabel(QStringLiteral("Bearbeiten  :  Doppelklick auf  den Zeichensatz "), widget));
    auto* later = new QLabel(QStringLiteral("Die \u00C4nderungen werden teilweise erst nach erneutem \u00D6ffnen der "
                                            "Pl\u00E4ne oder Fenster wirksam."), widget);
    later->setWordWrap(true);
    layout->addWidget(later);
    // The grid has one row per entry of SettingsFontRows(), and the row number is also the index
    // of the font in the model. Sorting the grid would break this link.
    FontGrid = new QTableWidget(static_cast<int>(SettingsFontRows().size()), 2, widget);
    FontGrid->setObjectName(QStringLiteral("FontGrid"));
    FontGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FontGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FontGrid->horizontalHeader()->hide();
    FontGrid->verticalHeader()->hide();
    FontGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FontGrid->horizontalHeader()->setStretchLastSection(true);
    fillFontGrid();
    // A press selects the font column of the row, whichever column was pressed.
    connect(FontGrid, &QTableWidget::cellPressed, this, [this](int row, int) { FontGrid->setCurrentCell(row, 1); });
    connect(FontGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { editFont(row); });
    layout->addWidget(FontGrid, 1);
    return widget;
}

// Can be called again at any time: setItem deletes the item that was in the cell before, so a
// refresh does not pile up old ones.
void TEinstellungenForm::fillFontGrid()
{
    int row = 0;
    for (const SettingsFontRow& r : SettingsFontRows()) {
        FontGrid->setItem(row, 0, new QTableWidgetItem(platform::toQString(r.caption)));
        FontGrid->setItem(row, 1, new QTableWidgetItem(platform::toQString(FontGridText(m_model.font(row)))));
        ++row;
    }
}

// Opens the font dialog with the current font of the row and refreshes the grid if the model
// reports that it took the new one. The row is checked first because it is used as an index into
// the model.
void TEinstellungenForm::editFont(int row)
{
    if (row < 0 || row >= static_cast<int>(SettingsFontRows().size()))
        return;
    const DisplayFont& current = m_model.font(static_cast<std::size_t>(row));
    // QFont needs a size above zero, so a stored size of 0 or less is raised to 1 for the dialog;
    // the model is not changed by this.
    QFontDialog dialog(QFont(platform::toQString(current.name), std::max(1, current.size)), this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    if (platform::dialogs().modal({"FontDialog1", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    if (m_model.setFont(static_cast<std::size_t>(row), {platform::fromQString(chosen.family()), chosen.pointSize()}))
        fillFontGrid();
}

// Passes names and colours as two lists that belong together by position, so ColorGroupEntries and
// the colours of the model must have the same order. The editor is given when the list is first
// built; later calls leave it out and go on using the one the list already has.
void TEinstellungenForm::fillColourList(ColorGroup group, TColorComboBox* editor)
{
    TFarbAUswahl* list = m_colorLists.at(group);
    std::vector<std::string> names;
    for (const ColorEntry& e : ColorGroupEntries(group))
        names.emplace_back(e.caption);
    if (!editor)
        editor = list->Editor();
    list->Init(editor, names, m_model.colors(group));
}

// Copies the colours from the lists into the model. Until then a colour chosen in a list is
// unknown to the model, so this has to run before apply.
void TEinstellungenForm::takeColours()
{
    for (const auto& [g, list] : m_colorLists) {
        // An editor that is still open is ended before the colours are read, so that the list is
        // not read in the middle of an edit.
        if (list->Editor() && !list->Editor()->isHidden())
            list->EditorExit();
        std::vector<Color> colors;
        // The second argument is the index of the last entry, so a group with 5 colours passes 4.
        // The size is turned into an int before 1 is taken off; an empty group then gives -1
        // instead of a huge unsigned number.
        list->GetColors(colors, static_cast<int>(ColorGroupEntries(g).size()) - 1);
        m_model.setColors(g, std::move(colors));
    }
}

// Sets the ticked groups back in the model and refills their lists. Both are needed: takeColours
// later copies the lists into the model, and a list with the old colours would undo the reset. The
// ticks stay, so leaving the tab or pressing OK after the button resets the same groups once more.
void TEinstellungenForm::resetTickedColours()
{
    for (const auto& [g, box] : m_resetBoxes) {
        if (!box->isChecked())
            continue;
        m_model.resetColors(g);
        fillColourList(g);
    }
}

// Looks the group up with find, since operator[] would add an empty entry for an unknown one,
// which takeColours would then follow. Such a group gives nullptr.
TFarbAUswahl* TEinstellungenForm::colorList(ColorGroup group) const
{
    const auto it = m_colorLists.find(group);
    return it == m_colorLists.end() ? nullptr : it->second;
}

QCheckBox* TEinstellungenForm::resetBox(ColorGroup group) const
{
    const auto it = m_resetBoxes.find(group);
    return it == m_resetBoxes.end() ? nullptr : it->second;
}

// Called at the end of the constructor and after changes to switches and numbers. The note on the
// bounds follows the model, the autosave row follows the tick of its box. Both widgets are tested
// first, so the function can also be called when a page has not created them.
void TEinstellungenForm::updateHints()
{
    if (LagegrenzenHinweis)
        LagegrenzenHinweis->setVisible(!m_model.canClose());
    if (AutosaveRow) {
        for (const auto& [c, box] : m_checks)
            if (c->member == &ProgramSettings::Autosave)
                AutosaveRow->setVisible(box->isChecked());
    }
}

// Compares the text of the captions and not the pointers, so the caller can use a literal of its
// own. Boxes made without addCheckBox are not found, and of two equal captions the one built first
// is returned.
QCheckBox* TEinstellungenForm::checkBox(const char* caption) const
{
    for (const auto& [c, box] : m_checks)
        if (std::string_view(c->caption) == caption)
            return box;
    return nullptr;
}

// Returns nullptr for a number that has no spin box in this dialog, so callers have to test the
// result.
QSpinBox* TEinstellungenForm::spinEdit(SettingsNumber id) const
{
    const auto it = m_spins.find(id);
    return it == m_spins.end() ? nullptr : it->second;
}

// Common gate for OK, cancel and closing the window. If the model refuses, it shows the message on
// the position bounds and returns false, and the caller must then leave the dialog open.
bool TEinstellungenForm::closeCheck()
{
    if (m_model.canClose())
        return true;
    ShowPlainMessage(PositionBoundsMessage());
    return false;
}

// Gathers what the controls still hold, then applies the model and closes. The check comes first,
// so a refused OK changes nothing.
void TEinstellungenForm::accept()
{
    if (!closeCheck())
        return;
    // Ticks on the defaults tab are normally carried out when that tab is left, which has not
    // happened if it is still open. This must come before takeColours, which then reads the lists
    // already refilled with the default colours.
    if (FarbenPages && FarbenPages->currentIndex() == 2)
        resetTickedColours();
    takeColours();
    std::vector<std::string> subjectLines;
    // Blank lines are kept by split, so an empty memo arrives as one empty string and not as an
    // empty list.
    for (const QString& line : SubjectNameMemo->toPlainText().split(QLatin1Char('\n')))
        subjectLines.push_back(platform::fromQString(line));
    m_model.setSubjectNameLines(std::move(subjectLines));
    m_model.apply();
    // Set before the base class call, so that a close event arriving while the dialog shuts does
    // not run the check, and its message, again.
    m_closed = true;
    QDialog::accept();
}

// A cancel has to pass the same check as OK, so the dialog stays open while the model refuses.
// Neither takeColours nor apply is called, and the model's changes go away with the form.
void TEinstellungenForm::reject()
{
    if (!closeCheck())
        return;
    m_closed = true;
    QDialog::reject();
}

// Handles closing through the window frame. The check is skipped once accept or reject has passed
// it; ignoring the event keeps the window open.
void TEinstellungenForm::closeEvent(QCloseEvent* event)
{
    if (!m_closed && !closeCheck()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// F1 opens the same topic as the help button. Other keys must reach QDialog, which turns Escape
// into reject and Enter into a press of the default button.
void TEinstellungenForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowManualTopic(manualTopic());
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

// The splitter's first part gets `first` pixels of what the splitter has; nothing changes
// without a stored value.
void restoreFirstPart(QSplitter* splitter, int first, int whole)
{
    if (!splitter || first <= 0)
        return;
    // A splitter that has not been laid out yet can report sizes of 0, and the sum is then
    // useless. In that case the total is taken from whole, but at least 100 more than the first
    // part. With first 300 and whole 860 the parts become 300 and 560; with first 900 they become
    // 900 and 100.
    int total = 0;
    for (int size : splitter->sizes())
        total += size;
    if (total <= first)
        total = std::max(whole, first + 100);
    // The second part gets at least 50 pixels, so a large stored value cannot squeeze it to
    // nothing: a total of 320 with first 300 gives 300 and 50. QSplitter fits the two to the space
    // it really has.
    splitter->setSizes({first, std::max(total - first, 50)});
}

// Returns 0 for a missing or empty splitter and also for a first part without size. saveLayout
// skips such values, so the size stored earlier is kept.
int firstPart(const QSplitter* splitter)
{
    return splitter && !splitter->sizes().isEmpty() ? splitter->sizes().front() : 0;
}

// Ties an ini key to the splitter it belongs to, by member pointer, so restoreLayout and
// saveLayout share one list. The direction decides whether the window's width or height stands in
// when the splitter does not know its size yet.
struct StoredSplit {
    const char* key;
    QSplitter* TEinstellungenForm::*splitter;
    bool horizontal;
};
// The keys are what the ini file is searched for. Under a changed key the lookup gives 0, and
// restoreFirstPart then leaves the splitter as it was built.
constexpr StoredSplit kStoredSplits[] = {
    {"F1_gb10_w", &TEinstellungenForm::PlanColoursSplitter, true},
    {"F1_gb11_h", &TEinstellungenForm::PoolColoursSplitter, false},
    {"F2_p2_w", &TEinstellungenForm::OtherColoursSplitter, true},
    {"F2_p17_w", &TEinstellungenForm::FilesSplitter, true},
    {"F2_gb13_h", &TEinstellungenForm::SelectionColoursSplitter, false},
    {"F2_gb14_h", &TEinstellungenForm::QualityColoursSplitter, false},
};

} // namespace

// Expects the pages to exist and runs before the dialog is shown. The window gets its size first,
// since the splitters fall back on it.
void TEinstellungenForm::restoreLayout()
{
    if (!programState().MainIniFile)
        return;
    // The placement is restored only if a width was stored; otherwise the size worked out in the
    // constructor stays.
    if (programState().MainIniFile->ReadInteger(kDialogSection, "Width", -1) > 0)
        RestoreFormPlacement(*programState().MainIniFile, *this, kDialogSection);
    // Cuts the window to the screen, with 30 pixels of the height left free: on a screen 1080 high
    // it gets at most 1050. This also catches a size stored on a larger screen.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        resize(std::min(width(), area.width()), std::min(height(), area.height() - 30));
    }
    // The fallback is the window size less the frame and rows around the splitter. A window of 900
    // by 700 gives 860 for a horizontal and 540 for a vertical one.
    for (const StoredSplit& s : kStoredSplits)
        restoreFirstPart(this->*s.splitter, programState().MainIniFile->ReadInteger(kDialogSection, s.key, 0),
                         s.horizontal ? width() - 40 : height() - 160);
    const int colours = programState().MainIniFile->ReadInteger(kDialogSection, "Reg_Farben", 0);
    // The range test guards against a stored index that no tab has. Selecting the tab runs the tab
    // handler, so m_colourTab follows along.
    if (FarbenPages && colours >= 0 && colours < FarbenPages->count())
        FarbenPages->setCurrentIndex(colours);
}

// Runs after the dialog has closed, with OK as well as with cancel, so the layout is kept even if
// the options are dropped.
void TEinstellungenForm::saveLayout()
{
    if (!programState().MainIniFile)
        return;
    SaveFormPlacement(*programState().MainIniFile, *this, kDialogSection);
    for (const StoredSplit& s : kStoredSplits)
        if (const int size = firstPart(this->*s.splitter); size > 0)
            programState().MainIniFile->WriteInteger(kDialogSection, s.key, size);
    if (FarbenPages)
        programState().MainIniFile->WriteInteger(kDialogSection, "Reg_Farben", FarbenPages->currentIndex());
}

// Returns true if the dialog was closed with OK. The form lives on the stack, so it must be read
// for its layout and its open page before this function ends.
bool TEinstellungenForm::execute(tdaten2& plan, QWidget* owner)
{
    TEinstellungenForm form(plan, owner);
    platform::centreBelowStrip(form);
    // Comes after the centring, so a stored placement wins over the default position.
    form.restoreLayout();
    if (programState().MainIniFile) {
        const int stored = programState().MainIniFile->ReadInteger(kDialogSection, "Register", 0);
        // Searches for the tab with the stored number: 8 opens the tab with index 6. A number
        // without a tab, such as 6 or 7, matches nothing and leaves the first page open.
        for (int tab = 0; tab < static_cast<int>(std::size(kPages)); ++tab)
            if (kPages[tab].stored == stored)
                form.PageControl1->setCurrentIndex(tab);
    }
    const bool ok = platform::dialogs().modal({kSettingsFormName, &form, [&form] { return form.exec(); }})
                    == QDialog::Accepted;
    form.saveLayout();
    if (programState().MainIniFile)
        programState().MainIniFile->WriteInteger(kDialogSection, "Register", kPages[std::clamp(form.PageControl1->currentIndex(), 0, static_cast<int>(std::size(kPages)) - 1)].stored);
    if (ok)
        BroadcastFormMessage(MsgSchriftenRefresh, 0, 0);
    // Sent after a cancel too, unlike the message about the fonts.
    BroadcastFormMessage(MsgPlaeneRefresh, 0, 0);
    return ok;
}

} // namespace korva
