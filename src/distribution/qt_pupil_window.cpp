#include "distribution/qt_pupil_window.h"

#include "distribution/pupil_data.h"

#include "exchange_admin/pupil_grade_import.h"

#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/view_services.h"

#include "printing/html_output.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/print_layout.h"
#include "printing/print_menu.h"
#include "printing/print_run.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_free_text_prompt.h"
#include "printing/qt_print.h"
#include "printing/qt_string_grid_print.h"
#include "printing/recording_canvas.h"
#include "printing/text_expansion.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/pupils.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <bitset>

namespace korva {

namespace {

constexpr const char* kPupilsSection = "Schueler";
constexpr const char* kPupilsManualPage = "k_schuelerdaten.html";
constexpr const char* kPupilsDragFormat = "application/x-korva-pupils";

QString pupilsQ(const std::string& text) { return platform::toQString(text); }

void fillTagged(QListWidget* list, const std::vector<PupilWindowLine>& lines)
{
    list->clear();
    for (const PupilWindowLine& l : lines) {
        auto* item = new QListWidgetItem(pupilsQ(l.text), list);
        item->setData(Qt::UserRole, l.tag);
    }
}

void fillPupils(QListWidget* list, const tdaten2& plan, const std::vector<std::size_t>& pupils, int mode)
{
    list->clear();
    for (std::size_t p : pupils) {
        auto* item = new QListWidgetItem(pupilsQ(FormatPupilName(plan, p, mode)), list);
        item->setData(Qt::UserRole, static_cast<qulonglong>(p));
    }
}

std::vector<std::size_t> numbersOf(const QList<QListWidgetItem*>& items)
{
    std::vector<std::size_t> out;
    for (QListWidgetItem* item : items)
        out.push_back(item->data(Qt::UserRole).toULongLong());
    std::sort(out.begin(), out.end());
    return out;
}

bool askYesNo(const std::string& text)
{
    return platform::dialogs().message({text, {}, platform::MessageIcon::Question,
                                        {platform::Button::Yes, platform::Button::No}}) == platform::Button::Yes;
}

void warn(const std::string& text) { platform::dialogs().message({text, {}, platform::MessageIcon::Warning}); }

QPushButton* button(QWidget* parent, const char* text, QLayout* layout)
{
    auto* b = new QPushButton(pupilsQ(text), parent);
    layout->addWidget(b);
    return b;
}

} // namespace

TSchuelerform::TSchuelerform(QWidget* owner, tdaten2& plan, int mode) : FormWindow(owner), m_plan(plan), m_mode(mode)
{
    setObjectName(QString::fromLatin1(kPupilWindowName));
    setWindowTitle(pupilsQ("Sch\xFCler"));
    m_copy = MakeTrialCopy(plan);
    tdaten2 empty;
    tdaten2& p = m_copy ? *m_copy : empty;
    m_grades = PlanGrades(p);
    m_index = BuildUnitIndexTable(p);
    FillSet(m_teachers);
    FillSet(m_subjects);
    FillSet(m_testClasses);

    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    QMenu* file = menu->addMenu(QStringLiteral("Datei"));
    connect(file->addAction(pupilsQ("Schlie\xDF" "en")), &QAction::triggered, this, &QDialog::reject);
    QMenu* deletion = menu->addMenu(pupilsQ("Daten l\xF6schen"));
    m_deletionMenu = deletion;
    connect(deletion->addAction(pupilsQ("Alle Sch\xFCler und Unterrichtseintr\xE4ge l\xF6schen")), &QAction::triggered, this,
            &TSchuelerform::deletePupilsOfGrades);
    QMenu* editing = menu->addMenu(QStringLiteral("Daten bearbeiten"));
    connect(editing->addAction(pupilsQ("Jahrgangsstufen aus Klasse \xFC" "bernehmen")), &QAction::triggered, this, [this] {
        if (m_copy) {
            DeriveGradesFromClass(*m_copy, {});
            relistPupils();
        }
    });
    QMenu* recountMenu = menu->addMenu(pupilsQ("Sch\xFClerzahlen neu berechnen"));
    const char* recountItems[] = {"alle Unterrichtseinheiten", "alle angezeigten Unterrichtseinheiten",
                                  "alle markierten Unterrichtseinheiten", "in der aktuellen Kopplung"};
    m_recountMenu = recountMenu;
    for (int i = 0; i < 4; ++i) {
        m_recountItems[i] = recountMenu->addAction(pupilsQ(recountItems[i]));
        connect(m_recountItems[i], &QAction::triggered, this, [this, i] { recount(i); });
    }
    QAction* help = menu->addAction(QStringLiteral("Hilfe"));
    connect(help, &QAction::triggered, this, [] { ShowManualTopic(kPupilsManualPage); });
    auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, [] { ShowManualTopic(kPupilsManualPage); });

    auto* splitter = new QSplitter(this);
    auto* panel = new QWidget(splitter);
    buildSelectionPanel(panel);
    MainPages = new QTabWidget(splitter);
    MainPages->setObjectName(QStringLiteral("MainPages"));
    buildImportPage();
    buildEditPage();
    buildCouplingPage();
    buildTestsPage();
    buildMatrixPage();
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout;
    StatusLabel = new QLabel(this);
    bottom->addWidget(StatusLabel, 1);
    NextButton = new QPushButton(QStringLiteral("Weiter >"), this);
    bottom->addWidget(NextButton);
    auto* takeOver = new QPushButton(pupilsQ("&Schlie\xDF" "en und  \xC4nderungen \xFC" "bernehmen"), this);
    takeOver->setObjectName(QStringLiteral("TakeOverButton"));
    bottom->addWidget(takeOver);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(NextButton, &QPushButton::clicked, this, &TSchuelerform::continueToEditing);
    connect(takeOver, &QPushButton::clicked, this, &TSchuelerform::takeOverAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(MainPages, &QTabWidget::currentChanged, this, [this](int) { mainPageChanged(); });
    connect(MainPages, &QTabWidget::currentChanged, this, [this, deletion] {
        deletion->menuAction()->setVisible(m_editing);
    });

    resize(1100, 680);
    if (MainIniFile)
        RestoreFormPlacement(*MainIniFile, *this, kPupilsSection);
    if (MainIniFile) {
        MatrixPupilList->setMinimumWidth(std::clamp(MainIniFile->ReadInteger(kPupilsSection, "LB1_W", 150), 60, 600));
        MatrixUnitList->setMinimumWidth(std::clamp(MainIniFile->ReadInteger(kPupilsSection, "GB5_W", 180), 60, 600));
    }
    if (!m_copy) {
        setEnabled(true);
        MainPages->setEnabled(false);
        return;
    }
    BroadcastFormMessage(MsgSchuelerVorhanden, m_copy->SchuelerZahl > 0 ? 1 : 0, 0);
    fillTagged(ClassList, PupilClassEntries(*m_copy));
    for (int i = 0; i < ClassList->count(); ++i)
        ClassList->item(i)->setCheckState(Qt::Unchecked);
    if (m_copy->SchuelerZahl > 0)
        enterEditing(false);
    else {
        for (QWidget* page : {EditPage, CouplingPage, TestsPage, MatrixPage})
            MainPages->setTabVisible(MainPages->indexOf(page), false);
        MainPages->setCurrentWidget(ImportPage);
    }
    deletion->menuAction()->setVisible(m_editing);
    relistPupils();
    updateFilterFields();
    refreshImportStatus();
    mainPageChanged();
}

TSchuelerform::~TSchuelerform() = default;

// ---------------------------------------------------------------- building

void TSchuelerform::buildSelectionPanel(QWidget* panel)
{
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
    PupilList->setContextMenuPolicy(Qt::ActionsContextMenu);
    PupilList->viewport()->installEventFilter(this);
    layout->addWidget(PupilList, 2);
    auto addPopup = [this](const char* text, void (TSchuelerform::*slot)()) {
        auto* a = new QAction(pupilsQ(text), PupilList);
        connect(a, &QAction::triggered, this, slot);
        PupilList->addAction(a);
    };
    addPopup("Markierte Sch\xFCler l\xF6schen", &TSchuelerform::deleteSelectedPupils);
    addPopup("Markierte Sch\xFClern den Einheiten ihrer Klassen zuordnen", &TSchuelerform::bulkAssignToClassUnits);
    addPopup("Markierte Sch\xFCler aus den Einheiten l\xF6schen", &TSchuelerform::bulkRemoveFromAllUnits);

    connect(ClassList, &QListWidget::itemChanged, this, [this] { relistPupils(); });
    connect(none, &QPushButton::clicked, this, [this] { checkClassEntries(false); });
    connect(all, &QPushButton::clicked, this, [this] { checkClassEntries(true); });
    connect(without, &QPushButton::clicked, this, &TSchuelerform::listPupilsWithoutClass);
    connect(choose, &QPushButton::clicked, this, [this] {
        if (!m_copy)
            return;
        TAuswahlMenge set;
        for (int i = 0; i < ClassList->count(); ++i)
            if (const int tag = ClassList->item(i)->data(Qt::UserRole).toInt();
                tag > 0 && tag < kTagGradeBase && ClassList->item(i)->checkState() == Qt::Checked)
                IncludeSetMember(static_cast<std::size_t>(tag), set);
        if (!SelectEntitySetOwned(this, *m_copy, set, EntityKind::Classes))
            return;
        const QSignalBlocker block(ClassList);
        for (int i = 0; i < ClassList->count(); ++i) {
            const int tag = ClassList->item(i)->data(Qt::UserRole).toInt();
            const bool on = tag > 0 && tag < kTagGradeBase && IsSetMember(static_cast<std::size_t>(tag), set);
            ClassList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
        relistPupils();
    });
    connect(PupilList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            choosePupil(item->data(Qt::UserRole).toULongLong());
    });
}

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
    DetailsButton = button(status, "Details", statusLayout);
    left->addWidget(status);
    auto* grades = new QGroupBox(QStringLiteral("Jahrgangsstufen"), ImportPage);
    auto* gradesLayout = new QVBoxLayout(grades);
    GradesLabel = new QLabel(grades);
    GradesLabel->setWordWrap(true);
    GradesLabel->installEventFilter(this);
    gradesLayout->addWidget(GradesLabel);
    QPushButton* del = button(grades, "Sch\xFClerInnen der ausgew\xE4hlten Jahrgangsstufen l\xF6schen", gradesLayout);
    QPushButton* clear = button(grades, "Sch. der ausgew\xE4hlten JGS aus Unt.einheiten entfernen", gradesLayout);
    ImportButton = button(grades, "Sch\xFClerInnen aus ASV-Notenexport importieren", gradesLayout);
    auto* note = new QLabel(pupilsQ("Importiert werden die Sch\xFClerInnen der gew\xE4hlten Jahrgangsstufen und ihre "
                              "Zuordnung zu den Unterrichtseinheiten; fr\xFChere Zuordnungen der Einheiten dieser "
                              "Jahrgangsstufen werden ersetzt."),
                            grades);
    note->setWordWrap(true);
    gradesLayout->addWidget(note);
    left->addWidget(grades);
    left->addStretch(1);
    layout->addLayout(left, 1);
    DetailsList = new QListWidget(ImportPage);
    DetailsList->hide();
    layout->addWidget(DetailsList, 1);
    connect(DetailsButton, &QPushButton::clicked, this, &TSchuelerform::showDetails);
    connect(del, &QPushButton::clicked, this, &TSchuelerform::deletePupilsOfGrades);
    connect(clear, &QPushButton::clicked, this, &TSchuelerform::clearListsOfGrades);
    connect(ImportButton, &QPushButton::clicked, this, &TSchuelerform::importGradeExport);
}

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
    GradeSpin->setRange(0, 254);
    SexChoice = new QComboBox(PupilFrame);
    SexChoice->addItems({pupilsQ("m\xE4nnlich"), QStringLiteral("weiblich")});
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
    auto* storeButton = new QPushButton(pupilsQ("Daten \xFC" "bernehmen"), PupilFrame);
    form->addWidget(newButton, row, 0, 1, 2);
    form->addWidget(storeButton, row++, 2, 1, 2);
    auto* printButton = new QPushButton(pupilsQ("Sch\xFClerpl\xE4ne ausgeben"), PupilFrame);
    printButton->setObjectName(QStringLiteral("PrintPupilPlans"));
    OutputChoice = new QComboBox(PupilFrame);
    OutputChoice->addItems({QStringLiteral("Bildschirm"), QStringLiteral("Drucker"), QStringLiteral("Datei")});
    form->addWidget(printButton, row, 0, 1, 2);
    form->addWidget(OutputChoice, row++, 2, 1, 2);
    connect(printButton, &QPushButton::clicked, this, [this] { printPupilPlans(OutputChoice->currentIndex()); });
    dataLayout->addWidget(PupilFrame);
    auto* units = new QVBoxLayout;
    auto* lists = new QHBoxLayout;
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
    PupilPlan = new QTableWidget(data);
    PupilPlan->setObjectName(QStringLiteral("PupilPlan"));
    PupilPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PupilPlan->hide();
    units->addWidget(PupilPlan, 1);
    dataLayout->addLayout(units, 1);
    connect(newButton, &QPushButton::clicked, this, &TSchuelerform::newPupil);
    connect(storeButton, &QPushButton::clicked, this, &TSchuelerform::takeOverPupilData);
    connect(out, &QPushButton::clicked, this, &TSchuelerform::removeFromAssigned);
    connect(in, &QPushButton::clicked, this, &TSchuelerform::addToPossible);
    QCheckBox* boxes[] = {K11, K12, K13};
    for (int i = 0; i < 3; ++i)
        connect(boxes[i], &QCheckBox::clicked, this, [this, i, boxes](bool on) {
            if (!on)
                return;
            for (int j = 0; j < 3; ++j)
                if (j != i)
                    boxes[j]->setChecked(false);
            GradeSpin->setValue(11 + i);
        });
    connect(GradeSpin, &QSpinBox::editingFinished, this, [this, boxes] {
        const int g = GradeSpin->value();
        if (g >= 11 && g <= 13)
            boxes[g - 11]->setChecked(true);
    });
    connect(ClassEdit, &QLineEdit::editingFinished, this, [this] {
        if (!m_copy)
            return;
        const std::size_t k = FindEntityByShortName(*m_copy, EntityKind::Classes, platform::fromQString(ClassEdit->text()));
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
    RemoveFromUnitButton->setEnabled(false);
    right->addWidget(removeBox);
    unitsLayout->addLayout(right, 1);
    connect(UnitList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { chooseUnit(item->data(Qt::UserRole).toULongLong()); });
    connect(assign, &QPushButton::clicked, this, &TSchuelerform::assignSelectedToSelectedUnits);
    connect(detach, &QPushButton::clicked, this, &TSchuelerform::detachSelectedUnits);
    connect(RemoveFromUnitButton, &QPushButton::clicked, this, &TSchuelerform::removeSelectedFromCurrentUnit);

    // "Sammeländerungen"
    auto* bulk = new QWidget(EditPages);
    EditPages->addTab(bulk, pupilsQ("Sammel\xE4nderungen"));
    auto* bulkLayout = new QVBoxLayout(bulk);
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
    auto* anonymous = new QGroupBox(QStringLiteral("Anonymisierung"), bulk);
    auto* anonymousLayout = new QVBoxLayout(anonymous);
    connect(button(anonymous, "Alle Sch\xFClernamen durch Sch\xFCler-Nr ersetzen", anonymousLayout),
            &QPushButton::clicked, this, &TSchuelerform::anonymise);
    bulkLayout->addWidget(anonymous);
    bulkLayout->addStretch(1);
    connect(EditPages, &QTabWidget::currentChanged, this, [this](int) { mainPageChanged(); });
}

void TSchuelerform::buildCouplingPage()
{
    CouplingPage = new QWidget(MainPages);
    MainPages->addTab(CouplingPage, QStringLiteral("Kopplungen"));
    auto* layout = new QHBoxLayout(CouplingPage);
    CouplingFrame = new QGroupBox(QStringLiteral("Kopplung"), CouplingPage);
    auto* frame = new QVBoxLayout(CouplingFrame);
    QPushButton* choose = button(CouplingFrame, "Kopplung ausw\xE4hlen", frame);
    CouplingUnitList = new QListWidget(CouplingFrame);
    CouplingUnitList->setEnabled(false);
    frame->addWidget(CouplingUnitList, 1);
    layout->addWidget(CouplingFrame);
    auto* groups = new QGroupBox(QStringLiteral("Gruppen"), CouplingPage);
    auto* groupsLayout = new QVBoxLayout(groups);
    GroupGrid = new QTableWidget(groups);
    GroupGrid->setObjectName(QStringLiteral("GroupGrid"));
    GroupGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GroupGrid->setSelectionMode(QAbstractItemView::NoSelection);
    GroupGrid->viewport()->setAcceptDrops(true);
    GroupGrid->viewport()->installEventFilter(this);
    groupsLayout->addWidget(GroupGrid);
    layout->addWidget(groups, 3);
    auto* rest = new QGroupBox(QStringLiteral("nicht verteilt"), CouplingPage);
    auto* restLayout = new QVBoxLayout(rest);
    NotDistributedList = new QListWidget(rest);
    NotDistributedList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    NotDistributedList->viewport()->setAcceptDrops(true);
    NotDistributedList->viewport()->installEventFilter(this);
    restLayout->addWidget(NotDistributedList);
    layout->addWidget(rest, 1);
    connect(choose, &QPushButton::clicked, this, &TSchuelerform::chooseCoupling);
}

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
    WithoutUnitsBox = new QGroupBox(TestsPage);
    auto* withoutLayout = new QVBoxLayout(WithoutUnitsBox);
    WithoutUnitsList = new QListWidget(WithoutUnitsBox);
    withoutLayout->addWidget(WithoutUnitsList, 1);
    QPushButton* all = button(WithoutUnitsBox, "Alle markieren", withoutLayout);
    QPushButton* none = button(WithoutUnitsBox, "Keine markieren", withoutLayout);
    QPushButton* del = button(WithoutUnitsBox, "Markierte l\xF6schen", withoutLayout);
    WithoutUnitsBox->hide();
    layout->addWidget(WithoutUnitsBox, 1);
    auto checkAll = [this](bool on) {
        for (int i = 0; i < WithoutUnitsList->count(); ++i)
            WithoutUnitsList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(all, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
    connect(none, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
    connect(del, &QPushButton::clicked, this, &TSchuelerform::deleteCheckedPupilsWithoutUnits);
    connect(print, &QPushButton::clicked, this, [this] {
        std::vector<std::string> lines;
        for (const QString& line : ErrorMemo->toPlainText().split(QLatin1Char('\n')))
            lines.push_back(platform::fromQString(line));
        if (viewServices().printProtocol)
            viewServices().printProtocol(lines);
    });
}

void TSchuelerform::buildMatrixPage()
{
    MatrixPage = new QWidget(MainPages);
    MainPages->addTab(MatrixPage, QStringLiteral("Kollisionsmatrix"));
    auto* layout = new QHBoxLayout(MatrixPage);
    auto* left = new QVBoxLayout;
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
    connect(print, &QPushButton::clicked, this, [this] {
        if (const platform::FileResult printed = PrintStringGrid(SnapshotOfTable(*MatrixGrid), 1); !printed)
            warn(printed.error);
    });
    connect(excel, &QPushButton::clicked, this,
            [this] { ExportGridToExcel(this, SnapshotOfTable(*MatrixGrid), "Kollisionen", "Kollisionen"); });
    layout->addLayout(left);
    MatrixGrid = new QTableWidget(MatrixPage);
    MatrixGrid->setObjectName(QStringLiteral("MatrixGrid"));
    MatrixGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MatrixGrid->horizontalHeader()->hide();
    MatrixGrid->verticalHeader()->hide();
    layout->addWidget(MatrixGrid, 1);
    MatrixPupilList = new QListWidget(MatrixPage);
    layout->addWidget(MatrixPupilList);
    connect(update, &QPushButton::clicked, this, &TSchuelerform::updateMatrix);
    connect(MatrixGrid, &QTableWidget::cellClicked, this, &TSchuelerform::clickMatrixCell);
}

// ---------------------------------------------------------------- state and selection

void TSchuelerform::enterEditing(bool checkAll)
{
    m_editing = true;
    for (QWidget* page : {EditPage, CouplingPage, TestsPage, MatrixPage})
        MainPages->setTabVisible(MainPages->indexOf(page), true);
    if (checkAll)
        checkClassEntries(true);
    MainPages->setCurrentWidget(EditPage);
}

void TSchuelerform::continueToEditing()
{
    if (!m_copy)
        return;
    enterEditing(true);
    m_deletionMenu->menuAction()->setVisible(true);
}

void TSchuelerform::checkClassEntries(bool all)
{
    {
        const QSignalBlocker block(ClassList);
        for (int i = 0; i < ClassList->count(); ++i)
            ClassList->item(i)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
    }
    relistPupils();
}

void TSchuelerform::relistPupils()
{
    if (!m_copy)
        return;
    std::vector<int> tags;
    for (int i = 0; i < ClassList->count(); ++i)
        if (ClassList->item(i)->checkState() == Qt::Checked)
            tags.push_back(ClassList->item(i)->data(Qt::UserRole).toInt());
    const QSignalBlocker block(PupilList);
    PupilList->clear();
    for (std::size_t p : PupilsOfTags(*m_copy, tags)) {
        auto* item = new QListWidgetItem(pupilsQ(PupilListLine(*m_copy, p)), PupilList);
        item->setData(Qt::UserRole, static_cast<qulonglong>(p));
    }
    StatusLabel->setText(pupilsQ(std::to_string(m_copy->SchuelerZahl) + "  Sch\xFCler"));
}

void TSchuelerform::listPupilsWithoutClass()
{
    if (!m_copy)
        return;
    {
        const QSignalBlocker block(ClassList);
        for (int i = 0; i < ClassList->count(); ++i)
            ClassList->item(i)->setCheckState(Qt::Unchecked);
    }
    const QSignalBlocker block(PupilList);
    PupilList->clear();
    for (std::size_t p : PupilsOfTags(*m_copy, {kTagNoClass})) {
        auto* item = new QListWidgetItem(pupilsQ(PupilListLine(*m_copy, p)), PupilList);
        item->setData(Qt::UserRole, static_cast<qulonglong>(p));
    }
}

std::vector<std::size_t> TSchuelerform::selectedPupils() const { return numbersOf(PupilList->selectedItems()); }

void TSchuelerform::choosePupil(std::size_t pupil)
{
    if (!m_copy || !m_copy->pupil(pupil))
        return;
    m_pupil = pupil;
    const PupilFields f = ReadPupilFields(*m_copy, pupil);
    PupilFrame->setTitle(pupilsQ(FormatPupilName(*m_copy, pupil, 3)));
    NameEdit->setText(pupilsQ(f.name));
    FirstNameEdit->setText(pupilsQ(f.firstNames));
    ClassEdit->setText(pupilsQ(f.klasse));
    K11->setChecked(f.k11);
    K12->setChecked(f.k12);
    K13->setChecked(f.k13);
    GradeSpin->setValue(f.grade);
    if (f.sex >= 0)
        SexChoice->setCurrentIndex(f.sex);
    showPupilUnits();
}

void TSchuelerform::showPupilUnits()
{
    if (!m_copy)
        return;
    fillTagged(AssignedList, AssignedUnitLines(*m_copy, m_pupil));
    fillTagged(PossibleList, PossibleUnitLines(*m_copy, m_pupil));
    showPupilPlan();
}

// The pupil's week: the subject and teacher of the unit the pupil attends at each slot.
void TSchuelerform::showPupilPlan()
{
    if (!m_copy || !m_copy->pupil(m_pupil)) {
        PupilPlan->hide();
        return;
    }
    const tdaten2& p = *m_copy;
    PupilPlan->clear();
    PupilPlan->setColumnCount(p.TageZahl);
    PupilPlan->setRowCount(p.StundenProTag);
    for (int d = 1; d <= p.TageZahl; ++d)
        for (int h = 1; h <= p.StundenProTag; ++h) {
            const std::size_t slot = p.slotAt(d, h);
            const std::size_t u = slot ? FindPupilUnitAt(p, m_pupil, slot, 0) : 0;
            if (u == 0)
                continue;
            const TEinheit& e = *p.unit(u);
            PupilPlan->setItem(h - 1, d - 1,
                               new QTableWidgetItem(pupilsQ(GetUnitSubjectPrintName(p, u) + " " +
                                                      GetEntityShortName(p, EntityKind::Teachers, e.Lehrer))));
        }
    PupilPlan->show();
}

void TSchuelerform::newPupil()
{
    if (!m_copy)
        return;
    std::string refusal;
    const std::size_t n = NextPupilNumber(*m_copy, refusal);
    if (n == 0) {
        warn(refusal);
        return;
    }
    for (QLineEdit* e : {NameEdit, FirstNameEdit, ClassEdit})
        e->clear();
    for (QCheckBox* b : {K11, K12, K13})
        b->setChecked(false);
    GradeSpin->setValue(0);
    PupilFrame->setTitle(pupilsQ("Neuer Sch\xFCler"));
    AssignedList->clear();
    PossibleList->clear();
    PupilPlan->hide();
    m_pupil = n;
}

void TSchuelerform::takeOverPupilData()
{
    if (!m_copy || m_pupil == 0)
        return;
    PupilFields f;
    f.name = platform::fromQString(NameEdit->text());
    f.firstNames = platform::fromQString(FirstNameEdit->text());
    f.klasse = platform::fromQString(ClassEdit->text());
    f.k11 = K11->isChecked();
    f.k12 = K12->isChecked();
    f.k13 = K13->isChecked();
    f.grade = GradeSpin->value();
    f.sex = SexChoice->currentIndex();
    if (const std::string refusal = StorePupilFields(*m_copy, m_pupil, f); !refusal.empty()) {
        warn(refusal);
        return;
    }
    relistPupils();
    showPupilUnits();
}

void TSchuelerform::removeFromAssigned()
{
    if (!m_copy || !m_copy->pupil(m_pupil))
        return;
    for (std::size_t u : selectedUnits(AssignedList))
        SetPupilInUnit(*m_copy, m_pupil, u, false);
    showPupilUnits();
}

void TSchuelerform::addToPossible()
{
    if (!m_copy || !m_copy->pupil(m_pupil))
        return;
    for (std::size_t u : selectedUnits(PossibleList))
        SetPupilInUnit(*m_copy, m_pupil, u, true);
    showPupilUnits();
}

void TSchuelerform::deleteSelectedPupils()
{
    if (!m_copy)
        return;
    TAuswahlMenge set;
    for (std::size_t p : selectedPupils())
        IncludeSetMember(p, set);
    DeletePupils(*m_copy, set);
    m_pupil = 0;
    relistPupils();
}

std::string WriteLayoutTextFile(const tdaten2& plan, tdruckformat2& layout, const std::string& layoutName,
                                const std::string& file)
{
    PrepareLayoutForTextOutput(layout);
    PrintRun run{plan};
    SetRunClockNow(run);
    run.layoutFileName = layoutName;
    RecordingCanvas canvas;
    PageRenderer renderer(run, canvas, layout);
    HtmlOutput out;
    out.html = file.find(".htm") != std::string::npos || file.find(".php") != std::string::npos;
    bool finished = false;
    renderer.RenderFormatToHtml(out, true, finished);
    // A file that never came must not look like one that did.
    const platform::FileResult written = platform::writeFileAtomically(PathFromSettingsText(file), out.text);
    if (!written)
        return "Die Datei " + file + " konnte nicht geschrieben werden: " + written.error;
    return {};
}

void TSchuelerform::printPupilPlans(int output)
{
    if (!m_copy)
        return;
    const std::vector<std::size_t> pupils = selectedPupils();
    const platform::Button go = platform::dialogs().message(
        {"Es werden die Pl\xE4ne von " + std::to_string(pupils.size()) + " Sch\xFCler(n) gedruckt.\r\n\r\n"
         "Im folgenden Dialog muss noch das Druckformat festgelegt werden!",
         {}, platform::MessageIcon::Information, {platform::Button::Ok, platform::Button::Cancel}});
    if (go != platform::Button::Ok)
        return;
    const std::filesystem::path folder = platform::programFolder();
    QFileDialog choose(this, QStringLiteral("Druckformat festlegen"));
    choose.setObjectName(QString::fromLatin1(kPupilLayoutDialogName));
    choose.setOption(QFileDialog::DontUseNativeDialog);
    choose.setAcceptMode(QFileDialog::AcceptOpen);
    choose.setFileMode(QFileDialog::ExistingFile);
    choose.setNameFilter(QStringLiteral("Druckformat (*.ft)"));
    choose.setDirectory(QString::fromStdString(folder.string()));
    if (!CurrentLayoutFileName.empty())
        choose.selectFile(pupilsQ(CurrentLayoutFileName));
    if (platform::dialogs().modal({kPupilLayoutDialogName, &choose, [&choose] { return choose.exec(); }}) !=
            QDialog::Accepted ||
        choose.selectedFiles().isEmpty())
        return;
    CurrentLayoutFileName = platform::fromQString(choose.selectedFiles().first());
    const std::filesystem::path file = ResolveLayoutPath(CurrentLayoutFileName, folder);
    auto layout = std::make_unique<tdruckformat2>();
    if (!LoadPrintLayout(*m_copy, *layout, file)) {
        warn(LayoutNotFoundMessage(file));
        return;
    }
    std::string prompt;
    if (GetFreeTextPrompt(*layout, prompt)) {
        if (!AskFreeText(this, prompt))
            return;
        std::bitset<256> braces;
        braces.set(static_cast<unsigned char>('{'));
        braces.set(static_cast<unsigned char>('}'));
        ReplaceCharsWithBlanks(braces, prompt);
        SetFreeTextFields(*layout, prompt);
        SavePrintLayout(*m_copy, *layout, file);
    }
    // The pupils go to the layout's pupil loop, or to its root when it has none.
    const int element = FindSelectionElement(*layout, 'c');
    TAuswahlMenge& filter = layout->element(element)->Filter;
    ClearSet(filter);
    for (std::size_t p : pupils)
        IncludeSetMember(p, filter);
    if (pupils.empty())
        return;
    SetPrinterOrientationForLayout(*layout->element(0));
    if (output == 0) {
        // The preview outlives this command; the layout goes with the window.
        tdruckformat2* owned = layout.release();
        auto* preview = new Tdvor(this, *owned, *m_copy);
        connect(preview, &QObject::destroyed, [owned] { delete owned; });
        preview->setWindowModality(Qt::ApplicationModal);
        preview->show();
        return;
    }
    if (output == 1) {
        PrintLayoutWithDialog(this, *layout, CurrentLayoutFileName, *m_copy);
        return;
    }
    QFileDialog target(this, QStringLiteral("Drucken in Datei"));
    target.setObjectName(QString::fromLatin1(kPupilOutputDialogName));
    target.setOption(QFileDialog::DontUseNativeDialog);
    target.setAcceptMode(QFileDialog::AcceptSave);
    target.setNameFilters({QStringLiteral("Textdatei (*.txt)"), QStringLiteral("HTML-Datei (*.html)")});
    target.selectNameFilter(QStringLiteral("HTML-Datei (*.html)"));
    target.setDefaultSuffix(QStringLiteral("html"));
    target.selectFile(QString::fromStdString(file.stem().string()));
    if (platform::dialogs().modal({kPupilOutputDialogName, &target, [&target] { return target.exec(); }}) !=
            QDialog::Accepted ||
        target.selectedFiles().isEmpty())
        return;
    const std::string error = WriteLayoutTextFile(*m_copy, *layout, CurrentLayoutFileName,
                                                  platform::fromQString(target.selectedFiles().first()));
    if (!error.empty())
        warn(error);
}

std::vector<std::size_t> TSchuelerform::selectedUnits(QListWidget* list) const
{
    return numbersOf(list->selectedItems());
}

// ---------------------------------------------------------------- units and bulk changes

void TSchuelerform::updateFilterFields()
{
    if (!m_copy)
        return;
    const std::pair<QLabel*, const TAuswahlMenge*> fields[] = {
        {UnitClassesField, &m_classes},   {UnitTeachersField, &m_teachers},   {UnitSubjectsField, &m_subjects},
        {MatrixClassesField, &m_classes}, {MatrixTeachersField, &m_teachers}, {MatrixSubjectsField, &m_subjects}};
    for (const auto& [field, set] : fields)
        field->setText(pupilsQ(DescribeSelectionSet(*m_copy, static_cast<TKLRArt>(field->property("filterKind").toInt()), *set)));
    GradesLabel->setText(pupilsQ(DescribeSelectionSet(*m_copy, EntityKind::Numbers, m_grades)));
    TestClassesLabel->setText(pupilsQ(DescribeSelectionSet(*m_copy, EntityKind::Classes, m_testClasses)));
}

void TSchuelerform::editFilter(int kind)
{
    if (!m_copy)
        return;
    TAuswahlMenge& set = kind == EntityKind::Classes ? m_classes : kind == EntityKind::Teachers ? m_teachers : m_subjects;
    if (!SelectEntitySetOwned(this, *m_copy, set, static_cast<TKLRArt>(kind)))
        return;
    updateFilterFields();
    if (MainPages->currentWidget() == MatrixPage)
        refillMatrixUnits();
    else
        refillUnitList();
}

void TSchuelerform::setUnitFilters(const TAuswahlMenge& classes, const TAuswahlMenge& teachers,
                                   const TAuswahlMenge& subjects)
{
    m_classes = classes;
    m_teachers = teachers;
    m_subjects = subjects;
    updateFilterFields();
    if (MainPages->currentWidget() == MatrixPage)
        refillMatrixUnits();
    else
        refillUnitList();
}

void TSchuelerform::refillUnitList()
{
    if (!m_copy)
        return;
    fillTagged(UnitList, FilteredUnitLines(*m_copy, m_index, m_classes, m_teachers, m_subjects));
    chooseUnit(0);
}

void TSchuelerform::chooseUnit(std::size_t unit)
{
    m_unit = m_copy && m_copy->unit(unit) ? unit : 0;
    showUnitPupils();
}

void TSchuelerform::showUnitPupils()
{
    if (!m_copy || m_unit == 0) {
        UnitPupilList->clear();
        UnitPupilsFrame->setTitle(pupilsQ("Sch\xFClerInnen der Einheit"));
        RemoveFromUnitButton->setText(QStringLiteral("entfernen"));
        RemoveFromUnitButton->setEnabled(false);
        return;
    }
    const std::vector<std::size_t> pupils = PupilsOfUnit(*m_copy, m_unit);
    fillPupils(UnitPupilList, *m_copy, pupils, 1);
    const std::string unitText = FormatUnitText(*m_copy, static_cast<int>(m_unit));
    UnitPupilsFrame->setTitle(pupilsQ(std::to_string(pupils.size()) + " Sch\xFClerInnen in " + unitText));
    RemoveFromUnitButton->setText(pupilsQ(unitText + " entfernen"));
    RemoveFromUnitButton->setEnabled(true);
}

void TSchuelerform::dropPupilsOnUnit(std::size_t unit, const std::vector<std::size_t>& pupils)
{
    if (!m_copy || !m_copy->unit(unit) || pupils.empty())
        return;
    AddPupilsToUnits(*m_copy, pupils, {unit});
    chooseUnit(unit);
}

void TSchuelerform::assignSelectedToSelectedUnits()
{
    if (!m_copy)
        return;
    AddPupilsToUnits(*m_copy, selectedPupils(), selectedUnits(UnitList));
    showUnitPupils();
}

void TSchuelerform::detachSelectedUnits()
{
    if (!m_copy)
        return;
    DetachUnitPupilLists(*m_copy, selectedUnits(UnitList));
    showUnitPupils();
}

void TSchuelerform::removeSelectedFromCurrentUnit()
{
    if (!m_copy || m_unit == 0)
        return;
    RemovePupilsFromUnit(*m_copy, numbersOf(UnitPupilList->selectedItems()), m_unit);
    showUnitPupils();
}

void TSchuelerform::bulkAssignToClassUnits()
{
    if (!m_copy)
        return;
    AssignPupilsToClassUnits(*m_copy, selectedPupils());
    showPupilUnits();
}

void TSchuelerform::bulkRemoveFromAllUnits()
{
    if (!m_copy)
        return;
    RemovePupilsFromAllUnits(*m_copy, selectedPupils());
    showPupilUnits();
}

void TSchuelerform::bulkMoveToClass()
{
    if (!m_copy)
        return;
    std::uint16_t klasse = 0;
    if (!SelectOneEntity(*m_copy, EntityKind::Classes, klasse) || klasse == 0)
        return;
    MovePupilsToClass(*m_copy, selectedPupils(), klasse);
    relistPupils();
}

void TSchuelerform::bulkSetGrade()
{
    if (!m_copy)
        return;
    std::uint16_t number = 0;
    if (!SelectOneEntity(*m_copy, EntityKind::Numbers, number) || number == 0)
        return;
    // Member n of the number list is the number n - 1.
    SetPupilsGrade(*m_copy, selectedPupils(), number - 1);
    relistPupils();
}

void TSchuelerform::bulkDeriveGrades()
{
    if (!m_copy)
        return;
    const std::vector<std::size_t> pupils = selectedPupils();
    if (!pupils.empty())
        DeriveGradesFromClass(*m_copy, pupils);
    relistPupils();
}

void TSchuelerform::anonymise()
{
    if (!m_copy)
        return;
    ReplacePupilNamesByNumbers(*m_copy);
    relistPupils();
}

std::vector<std::size_t> TSchuelerform::shownUnits(bool selectedOnly) const
{
    std::vector<std::size_t> out;
    if (MainPages->currentWidget() != EditPage)
        return out;
    std::vector<QListWidget*> lists;
    if (EditPages->currentIndex() == 1)
        lists = {UnitList};
    else if (EditPages->currentIndex() == 0)
        lists = {AssignedList, PossibleList};
    for (QListWidget* list : lists)
        for (int i = 0; i < list->count(); ++i)
            if (!selectedOnly || list->item(i)->isSelected())
                out.push_back(list->item(i)->data(Qt::UserRole).toULongLong());
    return out;
}

void TSchuelerform::recount(int which)
{
    if (!m_copy)
        return;
    std::vector<std::size_t> units;
    if (which == 0)
        for (std::size_t u = 1; u <= m_copy->EinheitenZahl; ++u)
            units.push_back(u);
    else if (which == 1 || which == 2)
        units = shownUnits(which == 2);
    else
        units = m_groups.ringUnits;
    RecountPupilNumbers(*m_copy, units);
}

// ---------------------------------------------------------------- import page

void TSchuelerform::refreshImportStatus()
{
    if (!m_copy)
        return;
    std::string text;
    for (const std::string& line : ImportStatusLines(*m_copy))
        text += line + "\n";
    StatusMemo->setPlainText(pupilsQ(text));
    DetailsButton->setEnabled(m_copy->SchuelerZahl > 0);
    updateFilterFields();
}

void TSchuelerform::showDetails()
{
    if (!m_copy)
        return;
    DetailsList->clear();
    for (const std::string& line : PupilDetailLines(*m_copy))
        DetailsList->addItem(pupilsQ(line));
    DetailsList->show();
}

void TSchuelerform::deletePupilsOfGrades()
{
    if (!m_copy || !askYesNo("Wirklich alle Sch\xFCler der ausgew\xE4hlten Jahrgangsstufen l\xF6schen?"))
        return;
    DeletePupilsOfGrades(*m_copy, m_grades);
    m_pupil = 0;
    relistPupils();
    refreshImportStatus();
    MainPages->setCurrentWidget(ImportPage);
}

void TSchuelerform::clearListsOfGrades()
{
    if (!m_copy)
        return;
    const std::string grades = DescribeSelectionSet(*m_copy, EntityKind::Numbers, m_grades);
    if (!askYesNo("Wirklich alle Sch\xFClerInnen aus den Unterrichtseinheiten der Jahrgangsstufen " + grades +
                  " entfernen?"))
        return;
    ClearPupilListsOfGrades(*m_copy, m_grades);
    refreshImportStatus();
    MainPages->setCurrentWidget(ImportPage);
}

void TSchuelerform::importGradeExport()
{
    if (!m_copy)
        return;
    QFileDialog dialog(this, QStringLiteral("ASV-Notenexport"));
    dialog.setObjectName(QString::fromLatin1(kGradeExportDialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({QStringLiteral("XML-Dateien (*.xml)"), QStringLiteral("Alle Dateien (*)")});
    const int answer = platform::dialogs().modal({kGradeExportDialogName, &dialog, [&dialog] { return dialog.exec(); }});
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string error = exchange::ImportPupilsFromGradeExport(*m_copy, platform::fromQString(file), m_grades);
    QApplication::restoreOverrideCursor();
    if (!error.empty())
        warn(error);
    relistPupils();
    refreshImportStatus();
    MainPages->setCurrentWidget(ImportPage);
}

// ---------------------------------------------------------------- tests

void TSchuelerform::showMemo(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    ErrorMemo->setPlainText(pupilsQ(text));
}

void TSchuelerform::testCouplingCollisions()
{
    if (!m_copy)
        return;
    std::vector<std::string> lines;
    CheckCouplingPupilCollisions(*m_copy, lines);
    WithoutUnitsBox->hide();
    showMemo(lines);
}

void TSchuelerform::testSlotCollisions()
{
    if (!m_copy)
        return;
    std::vector<std::string> lines;
    CheckPupilSlotCollisions(*m_copy, lines);
    WithoutUnitsBox->hide();
    showMemo(lines);
}

void TSchuelerform::testUnitsWithoutPupils()
{
    if (!m_copy)
        return;
    WithoutUnitsBox->hide();
    showMemo(UnitsWithoutPupils(*m_copy, m_testClasses));
}

void TSchuelerform::testPupilsWithoutUnits()
{
    if (!m_copy)
        return;
    const std::vector<std::size_t> pupils = PupilsWithoutUnits(*m_copy);
    std::vector<std::string> lines;
    WithoutUnitsList->clear();
    for (std::size_t p : pupils) {
        lines.push_back(FormatPupilName(*m_copy, p, 1));
        auto* item = new QListWidgetItem(pupilsQ(lines.back()), WithoutUnitsList);
        item->setData(Qt::UserRole, static_cast<qulonglong>(p));
        item->setCheckState(Qt::Unchecked);
    }
    if (lines.empty())
        lines.emplace_back("Kein Eintrag");
    showMemo(lines);
    WithoutUnitsBox->setTitle(pupilsQ(std::to_string(pupils.size()) + " Sch\xFClerInnen ohne Unterricht"));
    WithoutUnitsBox->show();
}

void TSchuelerform::deleteCheckedPupilsWithoutUnits()
{
    if (!m_copy)
        return;
    // From the end, so that the numbers still to delete do not move.
    for (int i = WithoutUnitsList->count() - 1; i >= 0; --i)
        if (WithoutUnitsList->item(i)->checkState() == Qt::Checked)
            DeletePupil(*m_copy, WithoutUnitsList->item(i)->data(Qt::UserRole).toULongLong());
    m_pupil = 0;
    relistPupils();
    testPupilsWithoutUnits();
}

// ---------------------------------------------------------------- collision matrix

void TSchuelerform::refillMatrixUnits()
{
    if (!m_copy)
        return;
    fillTagged(MatrixUnitList, FilteredUnitLines(*m_copy, m_index, m_classes, m_teachers, m_subjects));
    for (int i = 0; i < MatrixUnitList->count(); ++i)
        MatrixUnitList->item(i)->setCheckState(Qt::Checked);
}

void TSchuelerform::updateMatrix()
{
    if (!m_copy)
        return;
    std::vector<std::size_t> units;
    for (int i = 0; i < MatrixUnitList->count(); ++i)
        if (MatrixUnitList->item(i)->checkState() == Qt::Checked)
            units.push_back(MatrixUnitList->item(i)->data(Qt::UserRole).toULongLong());
    const CollisionMatrix m = BuildCollisionMatrix(*m_copy, units);
    const auto cells = CollisionMatrixCells(*m_copy, m);
    MatrixGrid->clear();
    MatrixGrid->setRowCount(static_cast<int>(cells.size()));
    MatrixGrid->setColumnCount(static_cast<int>(cells.size()));
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(pupilsQ(cells[r][c]));
            if (r >= 3 && r == c && r - 3 < units.size())
                item->setBackground(QColor(255, 255, 0));
            // Cell (0, p) and (p, 0) carry the unit number.
            if (r >= 3 && r - 3 < units.size())
                item->setData(Qt::UserRole + 1, static_cast<qulonglong>(units[r - 3]));
            if (c >= 3 && c - 3 < units.size())
                item->setData(Qt::UserRole + 2, static_cast<qulonglong>(units[c - 3]));
            MatrixGrid->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    MatrixPupilList->clear();
}

void TSchuelerform::clickMatrixCell(int row, int column)
{
    MatrixPupilList->clear();
    if (!m_copy || row == column || row < 3 || column < 3)
        return;
    const QTableWidgetItem* item = MatrixGrid->item(row, column);
    if (!item || item->text().isEmpty())
        return;
    const std::size_t a = item->data(Qt::UserRole + 1).toULongLong();
    const std::size_t b = item->data(Qt::UserRole + 2).toULongLong();
    fillPupils(MatrixPupilList, *m_copy, CommonPupils(*m_copy, a, b), 1);
}

// ---------------------------------------------------------------- coupling groups

void TSchuelerform::chooseCoupling()
{
    if (!m_copy)
        return;
    std::uint16_t coupling = 0;
    if (!SelectOneEntity(*m_copy, EntityKind::Couplings, coupling) || coupling == 0) {
        CouplingFrame->setTitle(QStringLiteral("Kopplung"));
        return;
    }
    showCoupling(coupling);
}

void TSchuelerform::showCoupling(std::size_t coupling)
{
    if (!m_copy)
        return;
    m_coupling = coupling;
    CouplingFrame->setTitle(pupilsQ(CouplingCaption(*m_copy, coupling)));
    buildGroupGrid();
    CouplingUnitList->clear();
    for (std::size_t u : m_groups.ringUnits) {
        const TEinheit& e = *m_copy->unit(u);
        std::string line = GetEntityShortName(*m_copy, EntityKind::Teachers, e.Lehrer) + " " +
                           GetEntityShortName(*m_copy, EntityKind::Classes, e.Klasse) + " " +
                           GetEntityName(*m_copy, e.Fach, EntityKind::Subjects);
        CouplingUnitList->addItem(pupilsQ(line.substr(0, 19)));
    }
}

void TSchuelerform::buildGroupGrid()
{
    if (!m_copy)
        return;
    m_groups = BuildCouplingGroups(*m_copy, m_coupling);
    m_anchorColumn = m_anchorRow = -1;
    m_chosen.clear();
    const int columns = std::max<int>(1, static_cast<int>(m_groups.groups.size())) + 1;
    int rows = 2;
    for (const CouplingGroup& g : m_groups.groups)
        rows = std::max(rows, static_cast<int>(g.pupils.size()) + 1);
    GroupGrid->clear();
    GroupGrid->setColumnCount(columns);
    GroupGrid->setRowCount(rows - 1);
    GroupGrid->verticalHeader()->hide();
    GroupGrid->setColumnWidth(0, 20);
    const int width = std::max(70, (GroupGrid->width() - 50) / std::max(1, columns - 1));
    GroupGrid->setHorizontalHeaderItem(0, new QTableWidgetItem(QString()));
    for (int r = 0; r < rows - 1; ++r)
        GroupGrid->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
    for (std::size_t c = 0; c < m_groups.groups.size(); ++c) {
        const CouplingGroup& g = m_groups.groups[c];
        auto* head = new QTableWidgetItem(pupilsQ(FormatUnitText(*m_copy, static_cast<int>(g.unit))));
        head->setData(Qt::UserRole, static_cast<qulonglong>(g.pupils.size()));
        GroupGrid->setHorizontalHeaderItem(static_cast<int>(c) + 1, head);
        GroupGrid->setColumnWidth(static_cast<int>(c) + 1, width);
        for (std::size_t r = 0; r < g.pupils.size(); ++r) {
            auto* item = new QTableWidgetItem(pupilsQ(FormatPupilName(*m_copy, g.pupils[r], 3)));
            item->setData(Qt::UserRole, static_cast<qulonglong>(g.pupils[r]));
            GroupGrid->setItem(static_cast<int>(r), static_cast<int>(c) + 1, item);
        }
    }
    fillPupils(NotDistributedList, *m_copy, m_groups.notDistributed, 3);
}

void TSchuelerform::chooseGroupCell(int row, int column, Qt::KeyboardModifiers keys)
{
    const QTableWidgetItem* item = GroupGrid->item(row, column);
    if (column < 1 || !item || item->data(Qt::UserRole).toULongLong() == 0)
        return;
    const std::size_t pupil = item->data(Qt::UserRole).toULongLong();
    if ((keys & Qt::ShiftModifier) && column == m_anchorColumn) {
        m_chosen.clear();
        for (int r = std::min(row, m_anchorRow); r <= std::max(row, m_anchorRow); ++r)
            if (const QTableWidgetItem* i = GroupGrid->item(r, column); i && i->data(Qt::UserRole).toULongLong())
                m_chosen.push_back(i->data(Qt::UserRole).toULongLong());
    } else if ((keys & Qt::ControlModifier) && column == m_anchorColumn) {
        if (std::find(m_chosen.begin(), m_chosen.end(), pupil) == m_chosen.end())
            m_chosen.push_back(pupil);
    } else if (std::find(m_chosen.begin(), m_chosen.end(), pupil) == m_chosen.end() || column != m_anchorColumn) {
        m_anchorColumn = column;
        m_anchorRow = row;
        m_chosen = {pupil};
    }
    for (int r = 0; r < GroupGrid->rowCount(); ++r)
        for (int c = 1; c < GroupGrid->columnCount(); ++c)
            if (QTableWidgetItem* i = GroupGrid->item(r, c)) {
                const bool chosen = c == m_anchorColumn &&
                                    std::find(m_chosen.begin(), m_chosen.end(), i->data(Qt::UserRole).toULongLong()) !=
                                        m_chosen.end();
                i->setBackground(chosen ? QBrush(QColor(0, 255, 255)) : QBrush());
            }
}

void TSchuelerform::dropOnGroups(int sourceColumn, int targetColumn)
{
    if (!m_copy || m_groups.unit == 0 || sourceColumn == targetColumn)
        return;
    auto teacherOf = [this](int column) -> std::uint16_t {
        const std::size_t g = static_cast<std::size_t>(column - 1);
        return column >= 1 && g < m_groups.groups.size() ? m_groups.groups[g].teacher : 0;
    };
    std::vector<std::size_t> pupils;
    if (sourceColumn < 0)
        pupils = numbersOf(NotDistributedList->selectedItems());
    else
        pupils = m_chosen;
    if (pupils.empty() || (targetColumn < 0 && sourceColumn < 0))
        return;
    const std::vector<std::size_t> stayed = MovePupilsBetweenGroups(
        *m_copy, m_groups.unit, sourceColumn < 0 ? 0 : teacherOf(sourceColumn), targetColumn < 0 ? 0 : teacherOf(targetColumn), pupils);
    if (!stayed.empty())
        platform::dialogs().message({NotMovedMessage(*m_copy, stayed), {}, platform::MessageIcon::Warning});
    buildGroupGrid();
}

// ---------------------------------------------------------------- pages, drags, closing

void TSchuelerform::mainPageChanged()
{
    QWidget* page = MainPages->currentWidget();
    // The recount menu offers what the open page shows: the listed units only on the pages of
    // one pupil and of the units, the coupling's units only on the coupling page.
    const bool listsShown = page == EditPage && EditPages->currentIndex() <= 1;
    m_recountMenu->menuAction()->setVisible(page == EditPage || page == CouplingPage);
    m_recountItems[1]->setVisible(listsShown);
    m_recountItems[2]->setVisible(listsShown);
    m_recountItems[3]->setVisible(page == CouplingPage);
    NextButton->setVisible(page == ImportPage);
    if (page == ImportPage)
        refreshImportStatus();
    else if (page == EditPage)
        refillUnitList();
    else if (page == MatrixPage)
        refillMatrixUnits();
}

bool TSchuelerform::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::MouseButtonDblClick) {
        if (auto* label = qobject_cast<QLabel*>(watched); label && m_copy) {
            if (label == GradesLabel) {
                if (SelectEntitySetOwned(this, *m_copy, m_grades, EntityKind::Numbers))
                    updateFilterFields();
            } else if (label == TestClassesLabel) {
                if (SelectEntitySetOwned(this, *m_copy, m_testClasses, EntityKind::Classes))
                    updateFilterFields();
            } else if (label->property("filterKind").isValid()) {
                editFilter(label->property("filterKind").toInt());
            }
            return true;
        }
    }
    // The pupil list and the group grid start drags; the unit list, the grid and the list of
    // pupils not distributed take them.
    static QPoint pressedAt;
    if (type == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        pressedAt = me->position().toPoint();
        if (watched == GroupGrid->viewport()) {
            const QModelIndex index = GroupGrid->indexAt(pressedAt);
            if (index.isValid())
                chooseGroupCell(index.row(), index.column(), me->modifiers());
            return true;
        }
    }
    if (type == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->buttons() & Qt::LeftButton) {
            const QPoint at = me->position().toPoint();
            int source = -2;
            if (watched == PupilList->viewport() && (at - pressedAt).manhattanLength() > 3) {
                m_dragged = selectedPupils();
                source = -3;
            } else if (watched == NotDistributedList->viewport() && (at - pressedAt).manhattanLength() > 3) {
                source = -1;
            } else if (watched == GroupGrid->viewport() && m_anchorColumn >= 1 &&
                       GroupGrid->columnAt(at.x()) != m_anchorColumn) {
                source = m_anchorColumn;
            }
            if (source != -2) {
                m_dragColumn = source;
                auto* drag = new QDrag(this);
                auto* mime = new QMimeData;
                mime->setData(QString::fromLatin1(kPupilsDragFormat), QByteArray::number(source));
                drag->setMimeData(mime);
                drag->exec(Qt::MoveAction);
                m_dragColumn = -2;
                return true;
            }
        }
    }
    if (type == QEvent::DragEnter || type == QEvent::DragMove) {
        auto* de = static_cast<QDropEvent*>(event);
        bool accept = de->mimeData()->hasFormat(QString::fromLatin1(kPupilsDragFormat));
        if (watched == UnitList->viewport())
            accept = accept && m_dragColumn == -3 && !m_dragged.empty();
        else if (watched == GroupGrid->viewport())
            accept = accept && (m_dragColumn == -1 || (m_dragColumn >= 1 && !m_chosen.empty())) &&
                     GroupGrid->columnAt(de->position().toPoint().x()) != m_dragColumn;
        else if (watched == NotDistributedList->viewport())
            accept = accept && m_dragColumn >= 1;
        else
            accept = false;
        if (accept)
            de->acceptProposedAction();
        else
            de->ignore();
        return true;
    }
    if (type == QEvent::Drop) {
        auto* de = static_cast<QDropEvent*>(event);
        const QPoint at = de->position().toPoint();
        if (watched == UnitList->viewport()) {
            if (QListWidgetItem* item = UnitList->itemAt(at))
                dropPupilsOnUnit(item->data(Qt::UserRole).toULongLong(), m_dragged);
        } else if (watched == GroupGrid->viewport()) {
            dropOnGroups(m_dragColumn, GroupGrid->columnAt(at.x()));
        } else if (watched == NotDistributedList->viewport()) {
            dropOnGroups(m_dragColumn, -1);
        }
        de->acceptProposedAction();
        return true;
    }
    return FormWindow::eventFilter(watched, event);
}

void TSchuelerform::takeOverAndClose()
{
    if (!m_copy) {
        reject();
        return;
    }
    // The lists nobody uses go before the copy replaces the plan; the plan itself is replaced
    // only when the whole new state could be built.
    DeleteUnusedPupilLists(*m_copy);
    if (!ReplacePlanWithCopy(m_plan, *m_copy)) {
        warn("Zu wenig Arbeitsspeicher!");
        return;
    }
    accept();
}

void TSchuelerform::done(int result)
{
    if (!m_saved) {
        m_saved = true;
        if (MainIniFile) {
            SaveFormPlacement(*MainIniFile, *this, kPupilsSection);
            MainIniFile->WriteInteger(kPupilsSection, "LB1_W", MatrixPupilList->width());
            MainIniFile->WriteInteger(kPupilsSection, "GB5_W", MatrixUnitList->width());
        }
    }
    FormWindow::done(result);
}

bool ShowPupilWindow(QWidget* owner, tdaten2& plan, int mode)
{
    TSchuelerform window(owner, plan, mode);
    platform::ModalRequest request;
    request.name = kPupilWindowName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    return platform::dialogs().modal(request) == QDialog::Accepted;
}

} // namespace korva
