// The pupil window's pages built: the pupil choice, the import page, the pupil's data and units,
// the coupling groups, the tests and the collision matrix.
#include "distribution/qt_pupil_window.h"
#include "distribution/qt_pupil_window_parts.h"

#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"

#include "printing/print_layout.h"
#include "printing/qt_string_grid_print.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"

#include "platform/files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <bitset>

namespace korva {

using namespace pupil_window;

namespace {

// Builds the widgets of the pupil window and connects them to its handlers; the widgets belong to
// their Qt parents, so nothing is deleted by hand. The builders of the five pages each add a tab
// to MainPages, which has to exist beforehand. Buttons are connected directly, while labels and
// list viewports report through the window's event filter. The labels on the import, edit, tests
// and matrix pages must all be there before updateFilterFields runs with a plan, since it writes
// to them without a test.
QPushButton* button(QWidget* parent, const char* text, QLayout* layout)
{
    auto* b = new QPushButton(pupilsQ(text), parent);
    layout->addWidget(b);
    return b;
}

} // namespace

// ---------------------------------------------------------------- building

void TSchuelerform::buildSelectionPanel(QWidget* panel)
{
    // The upper list decides who appears in the lower one: a checked entry leads to relistPupils.
    // The stretch factors 1 and 2 give the pupils twice the share of the height.
    auto* layout = new QVBoxLayout(panel);
    auto* box = new QGroupBox(QStringLiteral("Auswahl"), panel);
    auto* boxLayout = new QVBoxLayout(box);
    ClassList = new QListWidget(box);
    ClassList->setObjectName(QStringLiteral("ClassList"));
    boxLayout->addWidget(ClassList, 1);
    auto* buttons = new QGridLayout;
    auto* choose = new QPushButton(QStringLiteral("Auswahl"), box);
    auto* none = new QPushButton(QStringLiteral("Keine"), box);
    auto* all = new QPushButton(QStringLiteral("Alle Kl."), box);
    auto* without = new QPushButton(QStringLiteral("Ohne Kl."), box);
    buttons->addWidget(choose, 0, 0);
    buttons->addWidget(none, 0, 1);
    buttons->addWidget(all, 1, 0);
    buttons->addWidget(without, 1, 1);
    boxLayout->addLayout(buttons);
    layout->addWidget(box, 1);
    PupilList = new QListWidget(panel);
    PupilList->setObjectName(QStringLiteral("PupilList"));
    PupilList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy Qt makes the context menu out of the actions that addPopup adds to the
    // list.
    PupilList->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Mouse and drop events of an item view arrive at its viewport and not at the list itself, so
    // the filter has to sit there.
    PupilList->viewport()->installEventFilter(this);
    layout->addWidget(PupilList, 2);
    // The list owns the action and shows it in its menu. The slot takes no parameters, so the bulk
    // commands of the edit page can be offered here unchanged.
    auto addPopup = [this](const char* text, void (TSchuelerform::*slot)()) {
        auto* a = new QAction(pupilsQ(text), PupilList);
        connect(a, &QAction::triggered, this, slot);
        PupilList->addAction(a);
    };
    addPopup("Markierte Sch\xFCler l\xF6schen", &TSchuelerform::deleteSelectedPupils);
    addPopup("Markierte Sch\xFClern den Einheiten ihrer Klassen zuordnen", &TSchuelerform::bulkAssignToClassUnits);
    addPopup("Markierte Sch\xFCler aus den Einheiten l\xF6schen", &TSchuelerform::bulkRemoveFromAllUnits);

    // Sent for each changed entry, so code that changes many of them should block the signal, as
    // the choice dialog below does.
    connect(ClassList, &QListWidget::itemChanged, this, [this] { relistPupils(); });
    connect(none, &QPushButton::clicked, this, [this] { checkClassEntries(false); });
    connect(all, &QPushButton::clicked, this, [this] { checkClassEntries(true); });
    connect(without, &QPushButton::clicked, this, &TSchuelerform::listPupilsWithoutClass);
    // Gives the checked classes to the dialog and writes the answer back as check marks. The set
    // is a local one, so cancelling leaves the list untouched.
    connect(choose, &QPushButton::clicked, this, [this] {
        if (!m_copy)
            return;
        TAuswahlMenge set;
        // Tags from 1 to kTagGradeBase - 1 are class numbers. Rows with other tags are not classes
        // and must stay out of the set.
        for (int i = 0; i < ClassList->count(); ++i)
            if (const int tag = ClassList->item(i)->data(Qt::UserRole).toInt();
                tag > 0 && tag < kTagGradeBase && ClassList->item(i)->checkState() == Qt::Checked)
                IncludeSetMember(static_cast<std::size_t>(tag), set);
        if (!SelectEntitySetOwned(this, *m_copy, set, EntityKind::Classes))
            return;
        // Without the blocker each changed row would send itemChanged and rebuild the pupil list;
        // this way it is rebuilt once, at the end.
        const QSignalBlocker block(ClassList);
        for (int i = 0; i < ClassList->count(); ++i) {
            const int tag = ClassList->item(i)->data(Qt::UserRole).toInt();
            // False for rows that are not classes, so confirming the dialog unchecks those as
            // well.
            const bool on = tag > 0 && tag < kTagGradeBase && IsSetMember(static_cast<std::size_t>(tag), set);
            ClassList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
        relistPupils();
    });
    // Qt passes a null item when the list loses its current row, for example when it is cleared,
    // so the item is tested before its number is read.
    connect(PupilList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            choosePupil(item->data(Qt::UserRole).toULongLong());
    });
}

// The status, the commands for grades and the pupil file stand on the left, the details on the
// right. The three buttons in the grades box act on the same set, m_grades, which the label above
// them shows.
void TSchuelerform::buildImportPage()
{
    ImportPage = new QWidget(MainPages);
    MainPages->addTab(ImportPage, pupilsQ("Sch\xFClerInnen importieren/ Sammell\xF6schungen"));
    auto* layout = new QHBoxLayout(ImportPage);
    auto* left = new QVBoxLayout;
    auto* status = new QGroupBox(pupilsQ("Vorhandene Sch\xFClerdaten"), ImportPage);
    auto* statusLayout = new QVBoxLayout(status);
    StatusMemo = new QPlainTextEdit(status);
    StatusMemo->setReadOnly(true);
    statusLayout->addWidget(StatusMemo);
    // Kept as a member because refreshImportStatus switches it on or off, depending on whether the
    // plan has pupils.
    DetailsButton = button(status, "Details", statusLayout);
    left->addWidget(status);
    auto* grades = new QGroupBox(QStringLiteral("Jahrgangsstufen"), ImportPage);
    auto* gradesLayout = new QVBoxLayout(grades);
    GradesLabel = new QLabel(grades);
    GradesLabel->setWordWrap(true);
    // A QLabel has no click signal; the window's event filter gets its mouse events instead.
    GradesLabel->installEventFilter(this);
    gradesLayout->addWidget(GradesLabel);
    // This button and the next are needed again just for the connections below, so local pointers
    // do; the group box keeps the buttons alive after the method ends.
    QPushButton* del = button(grades, "Sch\xFClerInnen der ausgew\xE4hlten Jahrgangsstufen l\xF6schen", gradesLayout);
    QPushButton* clear = button(grades, "Sch. der ausgew\xE4hlten JGS aus Unt.einheiten entfernen", gradesLayout);
    ImportButton = button(grades, "Sch\xFClerInnen aus ASV-Notenexport importieren", gradesLayout);
    // Tells the user that earlier assignments are replaced. The text is fixed, so it has to be
    // changed together with the import if that ever works differently.
    auto* note = new QLabel(pupilsQ("Importiert werden die Sch\xFClerInnen der gew\xE4hlten Jahrgangsstufen und ihre "
                              "Zuordnung zu den Unterrichtseinheiten; fr\xFChere Zuordnungen der Einheiten dieser "
                              "Jahrgangsstufen werden ersetzt."),
                            grades);
    note->setWordWrap(true);
    gradesLayout->addWidget(note);
    left->addWidget(grades);
    auto* pupilFile = new QGroupBox(pupilsQ("Sch\xFClerdatei"), ImportPage);
    auto* pupilFileLayout = new QVBoxLayout(pupilFile);
    PupilFileButton = button(pupilFile, "Sch\xFClerdatei laden", pupilFileLayout);
    auto* pupilFileNote = new QLabel(pupilsQ("F\xFCgt die Sch\xFClerInnen einer Sch\xFClerdatei (Zeilen \"#S0\" einer "
                                             "Schulverwaltung oder Sch\xFClerzeilen einer Stundenplandatei) unter ihren "
                                             "Nummern hinzu; \"Sch\xFClerdatei neu laden\" im Men\xFC \"Sch\xFCler\" "
                                             "liest diese Datei sp\xE4ter erneut."),
                                     pupilFile);
    pupilFileNote->setWordWrap(true);
    pupilFileLayout->addWidget(pupilFileNote);
    left->addWidget(pupilFile);
    // Takes up the spare height, so the boxes stay together at the top.
    left->addStretch(1);
    layout->addLayout(left, 1);
    // Hidden until showDetails fills it. A hidden widget takes no room in a layout, so the left
    // side has the whole width until then.
    DetailsList = new QListWidget(ImportPage);
    DetailsList->hide();
    layout->addWidget(DetailsList, 1);
    connect(DetailsButton, &QPushButton::clicked, this, &TSchuelerform::showDetails);
    connect(del, &QPushButton::clicked, this, &TSchuelerform::deletePupilsOfGrades);
    connect(clear, &QPushButton::clicked, this, &TSchuelerform::clearListsOfGrades);
    connect(ImportButton, &QPushButton::clicked, this, &TSchuelerform::importGradeExport);
    connect(PupilFileButton, &QPushButton::clicked, this, &TSchuelerform::loadPupilFile);
}

// Builds three subpages in a fixed order: the pupil's data and units, the units with their pupils,
// and the bulk changes. shownUnits goes by the tab index, so the order must not change without it.
void TSchuelerform::buildEditPage()
{
    EditPage = new QWidget(MainPages);
    MainPages->addTab(EditPage, pupilsQ("Sch\xFClerdaten bearbeiten"));
    auto* outer = new QVBoxLayout(EditPage);
    EditPages = new QTabWidget(EditPage);
    outer->addWidget(EditPages);

    // "Schülerdaten/-pläne"
    auto* data = new QWidget(EditPages);
    EditPages->addTab(data, pupilsQ("Sch\xFClerdaten/-pl\xE4ne"));
    auto* dataLayout = new QHBoxLayout(data);
    PupilFrame = new QGroupBox(data);
    auto* form = new QGridLayout(PupilFrame);
    NameEdit = new QLineEdit(PupilFrame);
    FirstNameEdit = new QLineEdit(PupilFrame);
    ClassEdit = new QLineEdit(PupilFrame);
    K11 = new QCheckBox(QStringLiteral("K11"), PupilFrame);
    K12 = new QCheckBox(QStringLiteral("K12"), PupilFrame);
    K13 = new QCheckBox(QStringLiteral("K13"), PupilFrame);
    GradeSpin = new QSpinBox(PupilFrame);
    // Keeps the grade within what one unsigned byte can hold.
    GradeSpin->setRange(0, 254);
    SexChoice = new QComboBox(PupilFrame);
    SexChoice->addItems({pupilsQ("m\xE4nnlich"), QStringLiteral("weiblich")});
    // The row moves on with the last widget of each grid line, so row++ stands in one call per
    // line; in an earlier call it would split the line in two.
    int row = 0;
    form->addWidget(new QLabel(QStringLiteral("Familiename"), PupilFrame), row, 0);
    form->addWidget(NameEdit, row++, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Vorname(n)"), PupilFrame), row, 0);
    form->addWidget(FirstNameEdit, row++, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Klasse"), PupilFrame), row, 0);
    form->addWidget(ClassEdit, row++, 1, 1, 3);
    form->addWidget(K11, row, 1);
    form->addWidget(K12, row, 2);
    form->addWidget(K13, row++, 3);
    form->addWidget(new QLabel(QStringLiteral("Jahrgangst."), PupilFrame), row, 0);
    form->addWidget(GradeSpin, row++, 1);
    form->addWidget(new QLabel(QStringLiteral("Geschlecht"), PupilFrame), row, 0);
    form->addWidget(SexChoice, row++, 1, 1, 2);
    auto* newButton = new QPushButton(pupilsQ("Neue(n) Sch\xFClerIn anlegen"), PupilFrame);
    // The string is split because b and e are hexadecimal digits: in one piece the escape would
    // run on to \xFCbe and no longer fit a char. The captions split further down have the same
    // reason.
    auto* storeButton = new QPushButton(pupilsQ("Daten \xFC" "bernehmen"), PupilFrame);
    form->addWidget(newButton, row, 0, 1, 2);
    form->addWidget(storeButton, row++, 2, 1, 2);
    auto* printButton = new QPushButton(pupilsQ("Sch\xFClerpl\xE4ne ausgeben"), PupilFrame);
    printButton->setObjectName(QStringLiteral("PrintPupilPlans"));
    OutputChoice = new QComboBox(PupilFrame);
    // The index goes to printPupilPlans as it is: 0 for the screen, 1 for the printer, 2 for a
    // file. Changing the order here changes what the numbers mean there.
    OutputChoice->addItems({QStringLiteral("Bildschirm"), QStringLiteral("Drucker"), QStringLiteral("Datei")});
    form->addWidget(printButton, row, 0, 1, 2);
    form->addWidget(OutputChoice, row++, 2, 1, 2);
    connect(printButton, &QPushButton::clicked, this, [this] { printPupilPlans(OutputChoice->currentIndex()); });
    dataLayout->addWidget(PupilFrame);
    UnitsFrame = new QGroupBox(data);
    auto* units = new QVBoxLayout(UnitsFrame);
    auto* lists = new QHBoxLayout;
    // The lists are created under data, but when their layout becomes part of the one on
    // UnitsFrame, Qt makes the frame their parent.
    AssignedList = new QListWidget(data);
    AssignedList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PossibleList = new QListWidget(data);
    PossibleList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* assignedBox = new QVBoxLayout;
    assignedBox->addWidget(new QLabel(QStringLiteral("   zugeordnete Unterrichte"), data));
    assignedBox->addWidget(AssignedList);
    auto* arrows = new QVBoxLayout;
    auto* out = new QPushButton(QStringLiteral("  >  "), data);
    auto* in = new QPushButton(QStringLiteral("  <  "), data);
    arrows->addStretch(1);
    arrows->addWidget(out);
    arrows->addWidget(in);
    arrows->addStretch(1);
    auto* possibleBox = new QVBoxLayout;
    possibleBox->addWidget(new QLabel(pupilsQ("   weitere m\xF6gliche Unterrichte"), data));
    possibleBox->addWidget(PossibleList);
    lists->addLayout(assignedBox);
    lists->addLayout(arrows);
    lists->addLayout(possibleBox);
    units->addLayout(lists, 1);
    // Shares the frame with the two lists and starts out hidden. With the edit triggers off, its
    // cells can be read but not typed into.
    PupilPlan = new QTableWidget(data);
    PupilPlan->setObjectName(QStringLiteral("PupilPlan"));
    PupilPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PupilPlan->hide();
    units->addWidget(PupilPlan, 1);
    dataLayout->addWidget(UnitsFrame, 1);
    connect(newButton, &QPushButton::clicked, this, &TSchuelerform::newPupil);
    connect(storeButton, &QPushButton::clicked, this, &TSchuelerform::takeOverPupilData);
    // The arrows follow the layout: ">" leads away from the assigned list on the left and runs
    // removeFromAssigned, while "<" leads back to it and runs addToPossible.
    connect(out, &QPushButton::clicked, this, &TSchuelerform::removeFromAssigned);
    connect(in, &QPushButton::clicked, this, &TSchuelerform::addToPossible);
    // A click leaves at most one of the three checked. Unlike an exclusive button group they may
    // also all be off, which grades outside 11 to 13 need.
    QCheckBox* boxes[] = {K11, K12, K13};
    // The signal clicked comes from the user and not from setChecked, so clearing the other boxes
    // does not run this again. The array is captured by value, because the local one is gone when
    // the click comes.
    for (int i = 0; i < 3; ++i)
        connect(boxes[i], &QCheckBox::clicked, this, [this, i, boxes](bool on) {
            // Unchecking a box leaves the grade as it was.
            if (!on)
                return;
            for (int j = 0; j < 3; ++j)
                if (j != i)
                    boxes[j]->setChecked(false);
            // The index gives the grade: K12 is box 1 and sets 12.
            GradeSpin->setValue(11 + i);
        });
    connect(GradeSpin, &QSpinBox::editingFinished, this, [this, boxes] {
        const int g = GradeSpin->value();
        // The way back from grade to box: 13 checks box 2. The limits also keep the index inside
        // the array. setChecked does not send clicked, so the two handlers do not set each other
        // off.
        if (g >= 11 && g <= 13)
            boxes[g - 11]->setChecked(true);
    });
    connect(ClassEdit, &QLineEdit::editingFinished, this, [this] {
        if (!m_copy)
            return;
        const std::size_t k = FindEntityByShortName(*m_copy, EntityKind::Classes, platform::fromQString(ClassEdit->text()));
        // The class is tested for null before its grade is read, so a short name that leads to no
        // class changes nothing. A class below grade 12 rules out K12 and K13; K11 is left alone,
        // since the class may be of grade 11.
        if (const tkla2* c = m_copy->schoolClass(k); c && c->Jahrgangsstufe < 12) {
            K12->setChecked(false);
            K13->setChecked(false);
        }
    });

    // "Unterrichtseinheiten"
    auto* unitsPage = new QWidget(EditPages);
    EditPages->addTab(unitsPage, QStringLiteral("Unterrichtseinheiten"));
    auto* unitsLayout = new QHBoxLayout(unitsPage);
    auto* filters = new QVBoxLayout;
    // Makes a caption and a framed label for one kind and returns the label. The kind goes into
    // the filterKind property, from which updateFilterFields learns how to describe the set; a
    // click reaches the window through the event filter.
    auto filterField = [&](const char* caption, int kind) {
        filters->addWidget(new QLabel(pupilsQ(caption), unitsPage));
        auto* field = new QLabel(unitsPage);
        field->setFrameShape(QFrame::StyledPanel);
        field->setWordWrap(true);
        field->setProperty("filterKind", kind);
        field->installEventFilter(this);
        filters->addWidget(field);
        return field;
    };
    UnitClassesField = filterField("Klassen", EntityKind::Classes);
    UnitTeachersField = filterField("Lehrkr\xE4" "fte", EntityKind::Teachers);
    UnitSubjectsField = filterField("F\xE4" "cher", EntityKind::Subjects);
    UnitList = new QListWidget(unitsPage);
    UnitList->setObjectName(QStringLiteral("UnitList"));
    UnitList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    UnitList->setAcceptDrops(true);
    // The viewport is the widget under the mouse, so it has to accept drops too. Pupils dropped on
    // a unit are handled by dropPupilsOnUnit.
    UnitList->viewport()->setAcceptDrops(true);
    UnitList->viewport()->installEventFilter(this);
    filters->addWidget(UnitList, 1);
    unitsLayout->addLayout(filters, 1);
    auto* right = new QVBoxLayout;
    UnitPupilsFrame = new QGroupBox(pupilsQ("Sch\xFClerInnen der Einheit"), unitsPage);
    auto* framed = new QVBoxLayout(UnitPupilsFrame);
    UnitPupilList = new QListWidget(UnitPupilsFrame);
    UnitPupilList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    framed->addWidget(UnitPupilList);
    right->addWidget(UnitPupilsFrame, 1);
    QPushButton* assign = button(unitsPage, "Markierte Sch\xFClerInnen den Einheiten zuordnen", right);
    QPushButton* detach = button(unitsPage, "Alle Sch\xFClerInnen aus markierten Einheiten entfernen", right);
    auto* removeBox = new QGroupBox(pupilsQ("Markierte Sch\xFClerInnen aus..."), unitsPage);
    auto* removeLayout = new QVBoxLayout(removeBox);
    RemoveFromUnitButton = button(removeBox, "entfernen", removeLayout);
    // Disabled until showUnitPupils finds a unit, since without one there is nothing to remove
    // pupils from.
    RemoveFromUnitButton->setEnabled(false);
    right->addWidget(removeBox);
    unitsLayout->addLayout(right, 1);
    // Goes by the click and not by the current row, so clicking the same unit again reads its
    // pupils anew, while moving through the list by keyboard leaves the panel as it is.
    connect(UnitList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { chooseUnit(item->data(Qt::UserRole).toULongLong()); });
    // This button and the next act on the marked rows of UnitList, but the remove button acts on
    // the single unit in the panel.
    connect(assign, &QPushButton::clicked, this, &TSchuelerform::assignSelectedToSelectedUnits);
    connect(detach, &QPushButton::clicked, this, &TSchuelerform::detachSelectedUnits);
    connect(RemoveFromUnitButton, &QPushButton::clicked, this, &TSchuelerform::removeSelectedFromCurrentUnit);

    // "Sammeländerungen"
    auto* bulk = new QWidget(EditPages);
    EditPages->addTab(bulk, pupilsQ("Sammel\xE4nderungen"));
    auto* bulkLayout = new QVBoxLayout(bulk);
    // The commands in this box act on the pupils from selectedPupils, not on the one whose data
    // the first subpage shows.
    auto* marked = new QGroupBox(pupilsQ("Markierte Sch\xFClerInnen"), bulk);
    auto* markedLayout = new QVBoxLayout(marked);
    connect(button(marked, " ... allen Einheiten ihrer Klassen zuordnen", markedLayout), &QPushButton::clicked, this,
            &TSchuelerform::bulkAssignToClassUnits);
    connect(button(marked, " ... aus allen Unterrichtseinheiten l\xF6schen", markedLayout), &QPushButton::clicked,
            this, &TSchuelerform::bulkRemoveFromAllUnits);
    connect(button(marked, "... einer anderen Klasse zuordnen", markedLayout), &QPushButton::clicked, this,
            &TSchuelerform::bulkMoveToClass);
    connect(button(marked, "... einer anderen Jahrgangsstufe zuordnen", markedLayout), &QPushButton::clicked, this,
            &TSchuelerform::bulkSetGrade);
    connect(button(marked, "... Jahrgangsstufe aus Klasse ableiten", markedLayout), &QPushButton::clicked, this,
            &TSchuelerform::bulkDeriveGrades);
    bulkLayout->addWidget(marked);
    // Stands apart from the box above because it changes the whole plan, whoever is marked.
    auto* anonymous = new QGroupBox(QStringLiteral("Anonymisierung"), bulk);
    auto* anonymousLayout = new QVBoxLayout(anonymous);
    connect(button(anonymous, "Alle Sch\xFClernamen durch Sch\xFCler-Nr ersetzen", anonymousLayout),
            &QPushButton::clicked, this, &TSchuelerform::anonymise);
    bulkLayout->addWidget(anonymous);
    bulkLayout->addStretch(1);
    // Connected after the tabs are in place: Qt sends currentChanged as soon as a first tab is
    // added, and mainPageChanged would then run while members of this page are not yet set.
    connect(EditPages, &QTabWidget::currentChanged, this, [this](int) { mainPageChanged(); });
}

// Shows the units of the coupling on the left, its groups in the middle and the pupils in none of
// them on the right. The three stay empty here; showCoupling fills them once a coupling is chosen.
void TSchuelerform::buildCouplingPage()
{
    CouplingPage = new QWidget(MainPages);
    MainPages->addTab(CouplingPage, QStringLiteral("Kopplungen"));
    auto* layout = new QHBoxLayout(CouplingPage);
    CouplingFrame = new QGroupBox(QStringLiteral("Kopplung"), CouplingPage);
    auto* frame = new QVBoxLayout(CouplingFrame);
    QPushButton* choose = button(CouplingFrame, "Kopplung ausw\xE4hlen", frame);
    CouplingUnitList = new QListWidget(CouplingFrame);
    // For display alone: a disabled list takes neither clicks nor a selection.
    CouplingUnitList->setEnabled(false);
    frame->addWidget(CouplingUnitList, 1);
    layout->addWidget(CouplingFrame);
    auto* groups = new QGroupBox(QStringLiteral("Gruppen"), CouplingPage);
    auto* groupsLayout = new QVBoxLayout(groups);
    GroupGrid = new QTableWidget(groups);
    GroupGrid->setObjectName(QStringLiteral("GroupGrid"));
    GroupGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own selection is off because chooseGroupCell keeps one in m_chosen and colours it. Both
    // at once would show two markings that need not agree.
    GroupGrid->setSelectionMode(QAbstractItemView::NoSelection);
    GroupGrid->viewport()->setAcceptDrops(true);
    // Events for the cells go to the viewport, so the filter there is what sees them for
    // chooseGroupCell and dropOnGroups.
    GroupGrid->viewport()->installEventFilter(this);
    groupsLayout->addWidget(GroupGrid);
    layout->addWidget(groups, 3);
    auto* rest = new QGroupBox(QStringLiteral("nicht verteilt"), CouplingPage);
    auto* restLayout = new QVBoxLayout(rest);
    NotDistributedList = new QListWidget(rest);
    // Here Qt's selection is the one that counts: dropOnGroups reads the marked rows when pupils
    // come out of this list.
    NotDistributedList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    NotDistributedList->viewport()->setAcceptDrops(true);
    NotDistributedList->viewport()->installEventFilter(this);
    restLayout->addWidget(NotDistributedList);
    layout->addWidget(rest, 1);
    connect(choose, &QPushButton::clicked, this, &TSchuelerform::chooseCoupling);
}

// The four test buttons write to the same memo through showMemo, so the messages of one test
// replace those of another. The test for pupils without units also opens a box from which they can
// be deleted.
void TSchuelerform::buildTestsPage()
{
    TestsPage = new QWidget(MainPages);
    MainPages->addTab(TestsPage, QStringLiteral("Tests"));
    auto* layout = new QHBoxLayout(TestsPage);
    auto* buttons = new QVBoxLayout;
    connect(button(TestsPage, "Interne Sch\xFClerkollisionen in Kopplungen", buttons), &QPushButton::clicked, this,
            &TSchuelerform::testCouplingCollisions);
    connect(button(TestsPage, "Weitere Kollisionen im Sch\xFClerstundenplan", buttons), &QPushButton::clicked, this,
            &TSchuelerform::testSlotCollisions);
    connect(button(TestsPage, "Unterrichtseinheiten ohne Sch\xFClereintr\xE4ge", buttons), &QPushButton::clicked, this,
            &TSchuelerform::testUnitsWithoutPupils);
    buttons->addWidget(new QLabel(pupilsQ("Zu beachtende Klassen"), TestsPage));
    // Shows m_testClasses, which limits the test for units without pupils, the button just above.
    // The text comes from updateFilterFields.
    TestClassesLabel = new QLabel(TestsPage);
    TestClassesLabel->setFrameShape(QFrame::StyledPanel);
    TestClassesLabel->setWordWrap(true);
    TestClassesLabel->installEventFilter(this);
    buttons->addWidget(TestClassesLabel);
    connect(button(TestsPage, "Sch\xFClerInnen ohne Unterrichtseinheiten", buttons), &QPushButton::clicked, this,
            &TSchuelerform::testPupilsWithoutUnits);
    QPushButton* print = button(TestsPage, "Meldungen drucken", buttons);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    auto* memoBox = new QGroupBox(QStringLiteral("Fehler"), TestsPage);
    auto* memoLayout = new QVBoxLayout(memoBox);
    ErrorMemo = new QPlainTextEdit(memoBox);
    ErrorMemo->setReadOnly(true);
    memoLayout->addWidget(ErrorMemo);
    layout->addWidget(memoBox, 1);
    // Has no title yet, because testPupilsWithoutUnits sets one with the number of pupils found
    // when it shows the box.
    WithoutUnitsBox = new QGroupBox(TestsPage);
    auto* withoutLayout = new QVBoxLayout(WithoutUnitsBox);
    WithoutUnitsList = new QListWidget(WithoutUnitsBox);
    withoutLayout->addWidget(WithoutUnitsList, 1);
    QPushButton* all = button(WithoutUnitsBox, "Alle markieren", withoutLayout);
    QPushButton* none = button(WithoutUnitsBox, "Keine markieren", withoutLayout);
    QPushButton* del = button(WithoutUnitsBox, "Markierte l\xF6schen", withoutLayout);
    WithoutUnitsBox->hide();
    layout->addWidget(WithoutUnitsBox, 1);
    // Copied into the two handlers below, because the local variable ends with this method. It
    // holds nothing but the window pointer.
    auto checkAll = [this](bool on) {
        for (int i = 0; i < WithoutUnitsList->count(); ++i)
            WithoutUnitsList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(all, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
    connect(none, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
    connect(del, &QPushButton::clicked, this, &TSchuelerform::deleteCheckedPupilsWithoutUnits);
    // Prints what the memo shows at the moment and runs no test again. As showMemo ends its lines
    // with a newline, the lines A and B split into A, B and an empty third line; an empty memo
    // gives one empty line.
    connect(print, &QPushButton::clicked, this, [this] {
        std::vector<std::string> lines;
        for (const QString& line : ErrorMemo->toPlainText().split(QLatin1Char('\n')))
            lines.push_back(platform::fromQString(line));
        // The print service is optional; while none is set, the button does nothing.
        if (viewServices().printProtocol)
            viewServices().printProtocol(lines);
    });
}

// Choosing and drawing are separate: filters and ticks change MatrixUnitList, and the update
// button then builds the matrix from the checked rows. A click on a cell fills the pupil list on
// the right.
void TSchuelerform::buildMatrixPage()
{
    MatrixPage = new QWidget(MainPages);
    MainPages->addTab(MatrixPage, QStringLiteral("Kollisionsmatrix"));
    auto* layout = new QHBoxLayout(MatrixPage);
    auto* left = new QVBoxLayout;
    // Makes the same sort of label as on the unit page, for the same three sets. What differs is
    // the result of a change: while this page is in front, editFilter refills MatrixUnitList and
    // not UnitList.
    auto filterField = [&](const char* caption, int kind) {
        left->addWidget(new QLabel(pupilsQ(caption), MatrixPage));
        auto* field = new QLabel(MatrixPage);
        field->setFrameShape(QFrame::StyledPanel);
        field->setWordWrap(true);
        field->setProperty("filterKind", kind);
        field->installEventFilter(this);
        left->addWidget(field);
        return field;
    };
    MatrixClassesField = filterField("Klassen", EntityKind::Classes);
    MatrixTeachersField = filterField("Lehrkr\xE4" "fte", EntityKind::Teachers);
    MatrixSubjectsField = filterField("F\xE4" "cher", EntityKind::Subjects);
    MatrixUnitList = new QListWidget(MatrixPage);
    MatrixUnitList->setObjectName(QStringLiteral("MatrixUnitList"));
    left->addWidget(MatrixUnitList, 1);
    QPushButton* update = button(MatrixPage, "Matrix aktualisieren", left);
    QPushButton* print = button(MatrixPage, "Matrix drucken", left);
    QPushButton* excel = button(MatrixPage, "Matrix nach Excel", left);
    // Prints a snapshot of the grid, so the result is the matrix last built, even if the ticks
    // have changed since. If printing fails, the text from the result is shown.
    connect(print, &QPushButton::clicked, this, [this] {
        if (const platform::FileResult printed = PrintStringGrid(SnapshotOfTable(*MatrixGrid), 1); !printed)
            warn(printed.error);
    });
    // Exports the grid as it stands, from the same kind of snapshot as the printing.
    connect(excel, &QPushButton::clicked, this,
            [this] { ExportGridToExcel(this, SnapshotOfTable(*MatrixGrid), "Kollisionen", "Kollisionen"); });
    layout->addLayout(left);
    MatrixGrid = new QTableWidget(MatrixPage);
    MatrixGrid->setObjectName(QStringLiteral("MatrixGrid"));
    MatrixGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's headers would just number the rows and columns; the unit cells that updateMatrix fills
    // begin at row and column 3, after leading cells of the matrix's own.
    MatrixGrid->horizontalHeader()->hide();
    MatrixGrid->verticalHeader()->hide();
    layout->addWidget(MatrixGrid, 1);
    MatrixPupilList = new QListWidget(MatrixPage);
    layout->addWidget(MatrixPupilList);
    connect(update, &QPushButton::clicked, this, &TSchuelerform::updateMatrix);
    // Depends on updateMatrix, which stores the two unit numbers in the cells that clickMatrixCell
    // reads.
    connect(MatrixGrid, &QTableWidget::cellClicked, this, &TSchuelerform::clickMatrixCell);
}

} // namespace korva
