/*
 * Builds the modal window in which a planner distributes rooms over a timetable plan, tests the
 * result, works through missing rooms and books consultation and teacher rooms. The constructor
 * creates the tab pages on the left and one shared result pane on the right, then fills both from
 * m_choices and the stored settings. A click gathers the current choices, hands them with the plan
 * to a planning function and writes the returned lines into the result pane or a list of the page
 * itself. Those functions work on m_plan directly, so the lists of gaps and problems are rebuilt
 * whenever their page is entered.
 */
#include "rooms/qt_automatic_room_window.h"

#include "rooms/qt_manual_room_window.h"
#include "rooms/room_distribution.h"
#include "rooms/teacher_rooms_logic.h"

#include "planviews/qt_info_window.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_single_plan_window.h"
#include "planviews/view_services.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_placement.h"
#include "plandata/week_grid.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

// Section under which the window's placement and pane widths are stored. Renaming it, or the keys
// used with it, makes existing settings fall back to the defaults.
constexpr const char* kAutoRoomsSection = "RaumAuto1";
constexpr const char* kAutoRoomsHelpPage = "k_raumvergabe_automatik.html";
// The pages in tab order and the anchor of each page in the manual.
enum Page { PageStages, PageTests, PageManual, PageSubjectRooms, PageProblems, PageConsultation, PageTeacherRooms };
// Indexed by the current tab, so this array, the enum and the order of the build calls in the
// constructor have to change together. The first page has no anchor and opens the manual page at
// its top.
constexpr const char* kPageAnchors[] = {"", "#test", "#manuell", "#fachraum", "#probleme", "#sonderstunde", "#lraum"};

// Text from the plan and literals that spell umlauts as single bytes, such as \xE4, go through
// this conversion. The texts in QStringLiteral hold the character itself and must not take this
// way.
QString autoRoomsQ(const std::string& text) { return platform::toQString(text); }

// The parent owns the button, so the window keeps plain pointers and deletes nothing. The object
// name need not be unique: the five stage buttons share one.
QPushButton* makeAutoRoomsButton(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(platform::toQString(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QListWidget* makeAutoRoomsList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

} // namespace

// The order matters: m_choices is set first, then the pages are built, then the lists are filled,
// because the show methods write into widgets that the build methods create. The plan is held by
// reference and has to outlive the window.
TRaumAuto::TRaumAuto(QWidget* owner, tdaten2& plan) : FormWindow<QDialog>(owner), m_plan(plan)
{
    setObjectName(QString::fromLatin1(kAutomaticRoomWindowName));
    setWindowTitle(QStringLiteral("Automatische Raumvergabe"));
    // Everything done here starts a fresh undo history: the stages write no undo records.
    ClearUndoRing();
    // The defaults come first, since the stored subject list then replaces one part of them.
    // Without an ini file the defaults stay as they are.
    m_choices = DefaultRoomStageChoices(plan);
    if (programState().MainIniFile)
        DecodeSelectionSet(plan, programState().MainIniFile->ReadString("Parameter", "RaumVorzugFaecher", ""), EntityKind::Subjects,
                           m_choices.preferredSubjects);

    auto* outer = new QVBoxLayout(this);
    // Widgets created with the splitter as parent become its panes in order of creation: Pages is
    // pane 0 and the result side pane 1. loadSettings and saveSettings rely on this order for the
    // two widths.
    auto* split = PanelSplitter = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("PanelSplitter"));
    outer->addWidget(split, 1);
    Pages = new QTabWidget(split);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    ClassMemoCaption = new QLabel(QStringLiteral("Ausgewählte Klassen"), right);
    ClassMemo = makeAutoRoomsList(right, "ClassMemo");
    ClassMemo->setMaximumHeight(80);
    ClassMemo->setToolTip(QStringLiteral("Doppelklick: Auswahl ändern"));
    ResultCaption = new QLabel(right);
    ResultCaption->setObjectName(QStringLiteral("ResultCaption"));
    ResultList = makeAutoRoomsList(right, "ResultList");
    rightLayout->addWidget(ClassMemoCaption);
    rightLayout->addWidget(ClassMemo);
    rightLayout->addWidget(ResultCaption);
    rightLayout->addWidget(ResultList, 1);

    // Each call adds one tab, so the order of these calls fixes the tab index that pageChanged,
    // showClassMemo and the print and help buttons compare with the Page enum.
    buildStagesPage();
    buildTestsPage();
    buildManualPage();
    buildSubjectRoomsPage();
    buildProblemsPage();
    buildConsultationPage();
    buildTeacherRoomsPage();
    buildButtonRow(outer);
    connectSelectionLists();

    // No box is ticked until here. RunStage reads the boxes back into m_choices, so leaving this
    // out would lose the default options at the first stage.
    showOptions();
    showClassMemo();
    showSetList(PreferredSubjects, EntityKind::Subjects, m_choices.preferredSubjects);
    showSetList(ExcludedRooms, EntityKind::Rooms, m_choices.excludedRooms);
    // Shows the same set as the line before on a second page, so both lists have to be refreshed
    // together.
    showSetList(SubjectExcludedRooms, EntityKind::Rooms, m_choices.excludedRooms);
    showSetList(ConsultationTeachers, EntityKind::Teachers, m_consultationTeachers);
    // buildTeacherRoomsPage has already put the plan's teachers into this set, so the list starts
    // out filled.
    showSetList(PrincipleTeachers, EntityKind::Teachers, m_principleTeachers);
    // Room 0 stands for no room, and the list then shows three dashes.
    SetConsultationRoom(0);
    setWhatsThis(QString::fromLatin1(kAutoRoomsHelpPage));
    // Comes last because the splitter needs both panes before it can take their widths.
    loadSettings();
}

// The stages with their options and the room and subject lists they read.
void TRaumAuto::buildStagesPage()
{
    auto* stages = new QWidget(Pages);
    auto* stageLayout = new QGridLayout(stages);
    // The number in the caption is the recommended order, the second value the stage number that
    // RunRoomStage expects. They differ from the third button on: caption 3 runs stage 4, caption
    // 4 runs stage 5 and caption 5 runs stage 3.
    const std::pair<const char*, int> buttons[] = {
        {"1. Einheiten in Stammr\xE4ume     ", 1}, {"2. Kopplungen in Stammr\xE4ume", 2},
        {"3. Kurse in Oberstufenzimmer", 4},      {"4. Restliche Oberstufe          ", 5},
        {"5. Restliche Klasseneinheiten", 3}};
    int row = 0;
    for (const auto& [text, stage] : buttons) {
        QPushButton* b = makeAutoRoomsButton(stages, "StageButton", text);
        // The stage is copied into the lambda under its own name, since the click comes long after
        // the loop variable is gone.
        connect(b, &QPushButton::clicked, this, [this, s = stage] { RunStage(s); });
        StageButtons.push_back(b);
        stageLayout->addWidget(b, row++, 0);
    }
    // The sixth button sits with the stages but does not go through RunStage. Stage number 6
    // belongs to the subject rooms on another page.
    QPushButton* improve = makeAutoRoomsButton(stages, "ImproveButton", "6. Suche Verbesserungen");
    connect(improve, &QPushButton::clicked, this, [this] { SearchImprovements(); });
    StageButtons.push_back(improve);
    stageLayout->addWidget(improve, row++, 0);

    auto* home = new QGroupBox(QStringLiteral("Stammräume"), stages);
    auto* homeLayout = new QVBoxLayout(home);
    addOption(home, homeLayout, "Fremde Klassen bei Bedarf aus dem Stammraum verdr\xE4ngen", kDistDisplaceForeign);
    addOption(home, homeLayout, "Einheiten aus anderen R\xE4umen in den Stammraum zur\xFC" "ckholen", kDistTakeBackHome);
    // Always set: coupled classes are always planned into home rooms.
    addOption(home, homeLayout, "Auch Koppelklassen in Stammr\xE4ume verplanen", kDistCoupledClassesHome, false);
    // This caption appears again in the group for the remaining class units, but with another bit,
    // so the two boxes are separate options.
    addOption(home, homeLayout, "Sch\xFClerzahl in Kopplungen beachten", kDistSeats);
    auto* upperGroup = new QGroupBox(QStringLiteral("Oberstufe"), stages);
    auto* upperLayout = new QVBoxLayout(upperGroup);
    addOption(upperGroup, upperLayout, "Nicht-Oberstufeneinheiten aus Oberstufenr\xE4umen entfernen", kDistClearUpperSchoolRooms);
    addOption(upperGroup, upperLayout, "Kurse aus Nicht-Oberstufenr\xE4umen zur\xFC" "ckholen", kDistTakeBackCourses);
    addOption(upperGroup, upperLayout, "Eignung der R\xE4ume f\xFCr die Jahrgangsstufen beachten", kDistYearLevels);
    auto* rest = new QGroupBox(QStringLiteral("Restliche Klasseneinheiten"), stages);
    auto* restLayout = new QVBoxLayout(rest);
    addOption(rest, restLayout, "Sch\xFClerzahl in Kopplungen beachten", kDistPupilsInCouplings);
    addOption(rest, restLayout, "Eignung der R\xE4ume f\xFCr die Jahrgangsstufen beachten", kDistYearLevels);
    addOption(rest, restLayout, "M\xF6glichst einheitliche R\xE4ume vergeben", kDistUniformRooms);
    addOption(rest, restLayout, "Auf kurze Wege achten", kDistShortWays);
    addOption(rest, restLayout, "Auch Klassen in Oberstufenr\xE4ume verplanen", kDistClassesInUpperSchool);
    // The groups fill column 1 beside the buttons and lists of column 0: rows 0 to 2, 3 to 5 and 6
    // to 9. A further row in column 0 shifts what stands beside them.
    stageLayout->addWidget(home, 0, 1, 3, 1);
    stageLayout->addWidget(upperGroup, 3, 1, 3, 1);
    stageLayout->addWidget(rest, 6, 1, 4, 1);
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(new QLabel(QStringLiteral("Räume mit einem Lagewert größer als nicht verwenden"), stages));
    LocationLimit = new QSpinBox(stages);
    LocationLimit->setObjectName(QStringLiteral("LocationLimit"));
    // A new spin box holds 0, so setting the range already moves it to 1 and emits valueChanged.
    // The connection therefore follows after the stored limit has been read; made earlier, it
    // would overwrite that limit with 1.
    LocationLimit->setRange(1, 255);
    LocationLimit->setValue(std::clamp(programState().Settings.Raumlagegrenze, 1, 255));
    // The limit goes straight into the program settings and is no part of m_choices, so it takes
    // effect without readOptions.
    connect(LocationLimit, &QSpinBox::valueChanged, this, [](int v) { programState().Settings.Raumlagegrenze = v; });
    limitRow->addWidget(LocationLimit);
    stageLayout->addLayout(limitRow, row++, 0);
    stageLayout->addWidget(new QLabel(QStringLiteral("In Kopplungen bevorzugte Fächer:"), stages), row++, 0);
    PreferredSubjects = makeAutoRoomsList(stages, "PreferredSubjects");
    PreferredSubjects->setMaximumHeight(50);
    stageLayout->addWidget(PreferredSubjects, row++, 0);
    stageLayout->addWidget(
        new QLabel(QStringLiteral("Aus diesen Räumen keine Einheiten in das Klassenzimmer zurückholen:"), stages), row++, 0);
    ExcludedRooms = makeAutoRoomsList(stages, "ExcludedRooms");
    ExcludedRooms->setMaximumHeight(50);
    stageLayout->addWidget(ExcludedRooms, row++, 0);
    // Puts the spare height below the last used row. Six buttons, the limit row and two captions
    // with their lists take rows 0 to 10, so row is 11 here and row 11 stretches.
    stageLayout->setRowStretch(std::max(row, 10), 1);
    Pages->addTab(stages, QStringLiteral("Raumverteilung"));
}

// Creates one option box and records it with its bit. OptionBoxes and m_optionBits are parallel,
// entry i of one belonging to entry i of the other, so boxes should be added through this method
// alone. A hidden box is still recorded and takes part in showOptions and readOptions.
QCheckBox* TRaumAuto::addOption(QGroupBox* group, QVBoxLayout* layout, const char* text, std::uint16_t bit, bool visible)
{
    auto* box = new QCheckBox(platform::toQString(text), group);
    box->setVisible(visible);
    layout->addWidget(box);
    OptionBoxes.push_back(box);
    m_optionBits.push_back(bit);
    return box;
}

// Builds the test boxes and the three buttons that run the tests. TestBoxes and m_testBits are
// parallel like the option lists, but kept apart from them, because test flags are not part of
// m_choices.
void TRaumAuto::buildTestsPage()
{
    auto* tests = new QWidget(Pages);
    auto* testLayout = new QVBoxLayout(tests);
    // The order counts: the code below addresses the uniformity test as entry 2 and its two
    // refinements as entries 3 and 4. A new test belongs at the end, or those indices must be
    // moved too.
    const std::pair<const char*, std::uint16_t> testItems[] = {
        {"Fehlende Raumbelegungen", kTestMissing},
        {"Fachr\xE4ume und fest vorgegebene R\xE4ume", kTestSubjectAndFixed},
        {"Einheitliche Raumbelegung", kTestUniform},
        {"nur Fachr\xE4ume", kTestOnlySubjectRooms},
        {"auch Fachr\xE4ume", kTestAlsoSubjectRooms},
        {"Raumgr\xF6\xDF" "e <->Sch\xFClerzahl", kTestSize},
        {"Gleiche R\xE4ume f\xFCr aufeinanderfolgende Stunden", kTestFollowing},
        {"Klassenfilter beachten", kTestClassFilter},
        {"Auch Einheiten ohne Raumbedarf und betreuende Einheiten testen", kTestAllUnits}};
    for (const auto& [text, bit] : testItems) {
        auto* box = new QCheckBox(platform::toQString(text), tests);
        testLayout->addWidget(box);
        TestBoxes.push_back(box);
        m_testBits.push_back(bit);
    }
    // "nur" and "auch Fachräume" refine the uniformity test only.
    TestBoxes[3]->setEnabled(false);
    // Both refinements start disabled by hand, because toggled is emitted on a change and the
    // uniformity box begins unticked.
    TestBoxes[4]->setEnabled(false);
    connect(TestBoxes[2], &QCheckBox::toggled, this, [this](bool on) {
        TestBoxes[3]->setEnabled(on);
        TestBoxes[4]->setEnabled(on);
    });
    TestButton = makeAutoRoomsButton(tests, "TestButton", "Raumtest(s) durchf\xFChren");
    MultipleRoomsButton = makeAutoRoomsButton(tests, "MultipleRoomsButton", "Mehrfach belegte R\xE4ume");
    MultipleTeacherRoomsButton = makeAutoRoomsButton(tests, "MultipleTeacherRoomsButton", "Lehrer mit mehrfacher Raumbelegung");
    for (QPushButton* b : {TestButton, MultipleRoomsButton, MultipleTeacherRoomsButton})
        testLayout->addWidget(b);
    testLayout->addStretch(1);
    connect(TestButton, &QPushButton::clicked, this, [this] { RunRoomTests(); });
    // The list is computed at the click, so it reflects whatever the stages have done to the plan
    // since the window opened.
    connect(MultipleRoomsButton, &QPushButton::clicked, this,
            [this] { showResult("Mehrfach belegte R\xE4ume", ListMultiplyBookedRooms(m_plan)); });
    connect(MultipleTeacherRoomsButton, &QPushButton::clicked, this,
            [this] { showResult("Mehrfache Raumbelegung", ListTeachersWithSeveralRooms(m_plan)); });
    Pages->addTab(tests, QStringLiteral("Raumtests"));
}

// Manual assignment and views.
void TRaumAuto::buildManualPage()
{
    auto* manual = new QWidget(Pages);
    auto* manualLayout = new QVBoxLayout(manual);
    ManualKind = new QButtonGroup(manual);
    const char* kinds[] = {"Alle Einheiten ohne Raum", "Oberstufeneinheiten", "Gekoppelte Klasseneinheiten",
                           "Bestimmte Fachraumeinheiten", "Einheiten durch Filter ausw\xE4hlen"};
    // The loop index becomes the button id, and chooseManualUnits casts that id to ManualUnitKind.
    // The order of the captions therefore has to match that enumeration, with 3 asking for a
    // subject and 4 opening the filter.
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(platform::toQString(kinds[i]), manual);
        ManualKind->addButton(radio, i);
        manualLayout->addWidget(radio);
    }
    // Stays outside ManualKind and disabled, so checkedId cannot return it and chooseManualUnits
    // needs no case for it.
    auto* mixed = new QRadioButton(QStringLiteral("Einheiten mit nicht einheitlicher Raumbelegung"), manual);
    mixed->setEnabled(false);
    manualLayout->addWidget(mixed);
    // With one button ticked from the start, the exclusive group always has a choice and checkedId
    // does not return -1.
    ManualKind->button(0)->setChecked(true);
    OpenManualButton = makeAutoRoomsButton(manual, "OpenManualButton", "Raumvergabefenster \xF6" "ffnen");
    ShowDistributionButton = makeAutoRoomsButton(manual, "ShowDistributionButton", "Raumverteilung zeigen");
    RoomPlansButton = makeAutoRoomsButton(manual, "RoomPlansButton", "Raumpl\xE4ne zeigen");
    for (QPushButton* b : {OpenManualButton, ShowDistributionButton, RoomPlansButton})
        manualLayout->addWidget(b);
    manualLayout->addStretch(1);
    connect(OpenManualButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        // ok tells a cancelled choice from an empty one: cancelling ends silently, while a
        // completed choice without units gets a message.
        const TAuswahlMenge units = chooseManualUnits(ok);
        if (!ok)
            return;
        if (IsSetEmpty(units))
            ShowPlainMessage(kNoUnitsInChoiceText);
        else
            ShowManualRoomWindow(this, m_plan, 0, 0, 0, units, ManualKind->checkedId() != 0);
    });
    connect(ShowDistributionButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const TAuswahlMenge units = chooseManualUnits(ok);
        if (ok)
            ShowInfoWindow(ShowRoomDistributionLines(m_plan, units), "Raumverteilung");
    });
    // Opens the plans without asking chooseManualUnits, so the radio buttons above have no
    // influence here.
    connect(RoomPlansButton, &QPushButton::clicked, this, [this] { SelectAndOpenSinglePlans(this, m_plan, 3, true); });
    Pages->addTab(manual, QStringLiteral("Manuelle Raumvergabe / Anzeigen  "));
}

// The units the manual page's choice stands for; ok is false when a choice was cancelled.
TAuswahlMenge TRaumAuto::chooseManualUnits(bool& ok)
{
    // Kinds 0 to 2 ask nothing and so cannot be cancelled; the two kinds with a dialog overwrite
    // this value.
    ok = true;
    const int kind = ManualKind->checkedId();
    if (kind == 4) {
        // The lesson-unit filter of the checks, or the plain unit choice while the program
        // has none.
        TAuswahlMenge units{}, classes{}, teachers{}, subjects{};
        // chooseUnits is an optional service and has to be tested before the call. It also fills
        // sets of classes, teachers and subjects, which are dropped here because the callers need
        // the units alone.
        if (viewServices().chooseUnits)
            ok = viewServices().chooseUnits(m_plan, units, classes, teachers, subjects);
        else
            ok = SelectEntitySetOwned(this, m_plan, units, EntityKind::Units);
        // The set is returned after a cancelled dialog as well, so callers have to look at ok
        // before using it.
        return units;
    }
    std::uint16_t subject = 0;
    // The assignment inside the condition is intended: for kind 3 it stores the dialog's answer in
    // ok and leaves on a cancel. Other kinds skip the dialog and pass subject 0 on.
    if (kind == 3 && !(ok = SelectOneEntity(m_plan, EntityKind::Subjects, subject)))
        return TAuswahlMenge{};
    return SelectManualUnits(m_plan, static_cast<ManualUnitKind>(kind), m_choices.classes, subject);
}

// Subject rooms afterwards.
void TRaumAuto::buildSubjectRoomsPage()
{
    // The page for moving units into subject rooms after the main stages. Its options and excluded
    // rooms live in the same m_choices as those of the stage page, so RunStage hands them over
    // together.
    auto* subject = new QWidget(Pages);
    auto* subjectLayout = new QVBoxLayout(subject);
    subjectLayout->addWidget(
        new QLabel(QStringLiteral("Einheiten aus anderen Räumen in den Fachraum verlagern / Kleine Fachräume bevorzugt belegen:"), subject));
    auto* subjectOptions = new QGroupBox(subject);
    auto* subjectOptionLayout = new QVBoxLayout(subjectOptions);
    addOption(subjectOptions, subjectOptionLayout, "Einheiten aus anderen R\xE4umen in den Fachraum verlagern", kDistTakeIntoSubjectRoom);
    addOption(subjectOptions, subjectOptionLayout, "Kleine Fachr\xE4ume bevorzugt belegen", kDistSmallSubjectRooms);
    subjectLayout->addWidget(subjectOptions);
    subjectLayout->addWidget(
        new QLabel(QStringLiteral("Aus diesen R\u00E4umen keine Einheiten in den Fachraum verlagern:"), subject));
    // A second view of m_choices.excludedRooms; a change made in either list appears in both.
    SubjectExcludedRooms = makeAutoRoomsList(subject, "SubjectExcludedRooms");
    SubjectExcludedRooms->setMaximumHeight(50);
    subjectLayout->addWidget(SubjectExcludedRooms);
    SubjectRoomMemo = makeAutoRoomsList(subject, "SubjectRoomMemo");
    subjectLayout->addWidget(SubjectRoomMemo, 1);
    SubjectRoomButton = makeAutoRoomsButton(subject, "SubjectRoomButton", "Fachraumbelegung durchf\xFChren");
    subjectLayout->addWidget(SubjectRoomButton);
    // ListSubjectRoomGaps enables this button when hours without a subject room remain, so the
    // stage is not started for nothing.
    connect(SubjectRoomButton, &QPushButton::clicked, this, [this] { RunStage(6); });
    Pages->addTab(subject, QStringLiteral("Fachräume nachträglich vergeben "));
}

void TRaumAuto::buildProblemsPage()
{
    // The steps on this page build on each other: choose a problem line, choose a method, search,
    // choose a solution, apply it. Each step drops the results of the later ones when its own
    // choice changes.
    auto* problems = new QWidget(Pages);
    auto* problemLayout = new QVBoxLayout(problems);
    ProblemList = makeAutoRoomsList(problems, "ProblemList");
    ProblemInfo = new QLabel(problems);
    ProblemInfo->setObjectName(QStringLiteral("ProblemInfo"));
    ProblemInfo->setWordWrap(true);
    auto* methods = new QGroupBox(QStringLiteral("Lösungen suchen"), problems);
    auto* methodLayout = new QVBoxLayout(methods);
    SolutionMethod = new QButtonGroup(methods);
    // Neither method is ticked at the start, so checkedId gives -1 until the user picks one;
    // SearchSolutions tests for that.
    SolutionMethod->setExclusive(true);
    auto* m1 = new QRadioButton(QStringLiteral(".. durch Verlegung von Nichtstammraumbelegungen"), methods);
    auto* m2 = new QRadioButton(QStringLiteral(".. möglichst benachbarte Räume"), methods);
    // The ids are the method numbers passed to SearchUniformRoom, so they are not free to change.
    SolutionMethod->addButton(m1, 1);
    SolutionMethod->addButton(m2, 2);
    methodLayout->addWidget(m1);
    methodLayout->addWidget(m2);
    SearchSolutionsButton = makeAutoRoomsButton(problems, "SearchSolutionsButton", "Suche L\xF6sungen ");
    SolutionList = makeAutoRoomsList(problems, "SolutionList");
    ApplySolutionButton = makeAutoRoomsButton(problems, "ApplySolutionButton", "Ausf\xFChren");
    ProblemListButton = makeAutoRoomsButton(problems, "ProblemListButton", "Problemliste schreiben");
    problemLayout->addWidget(ProblemList, 2);
    problemLayout->addWidget(ProblemInfo);
    problemLayout->addWidget(methods);
    problemLayout->addWidget(SearchSolutionsButton);
    problemLayout->addWidget(SolutionList, 1);
    auto* problemButtons = new QHBoxLayout;
    problemButtons->addWidget(ApplySolutionButton);
    problemButtons->addWidget(ProblemListButton);
    problemLayout->addLayout(problemButtons);
    // This signal is also emitted while the list is cleared or refilled by code, which is why
    // WriteProblemList blocks it.
    connect(ProblemList, &QListWidget::currentRowChanged, this, [this](int r) { SelectProblemLine(r); });
    connect(SearchSolutionsButton, &QPushButton::clicked, this, [this] { SearchSolutions(); });
    connect(ApplySolutionButton, &QPushButton::clicked, this, [this] { ApplySolution(); });
    connect(ProblemListButton, &QPushButton::clicked, this, [this] { WriteProblemList(); });
    Pages->addTab(problems, QStringLiteral("Raumprobleme lösen"));
}

void TRaumAuto::buildConsultationPage()
{
    auto* consultation = new QWidget(Pages);
    auto* consultLayout = new QGridLayout(consultation);
    consultLayout->addWidget(new QLabel(QStringLiteral("Sonderstunde"), consultation), 0, 0);
    SpecialHourList = makeAutoRoomsList(consultation, "SpecialHourList");
    // Lists a selection of the special hours, so the row is not the index into Sonderstunden. The
    // index k travels with the item, and chosenSpecialHour reads it back.
    for (std::size_t k : ConsultationSpecialHours(m_plan)) {
        auto* item = new QListWidgetItem(autoRoomsQ(m_plan.Sonderstunden[k].Kuerzel.str()), SpecialHourList);
        item->setData(Qt::UserRole, static_cast<int>(k));
    }
    // Preselects the first hour. In an empty list nothing becomes current, and chosenSpecialHour
    // then returns 0.
    SpecialHourList->setCurrentRow(0);
    // Spans rows 1 to 3, beside the teacher list, the room caption and the room list in column 1.
    consultLayout->addWidget(SpecialHourList, 1, 0, 3, 1);
    consultLayout->addWidget(new QLabel(QStringLiteral("Lehrerauswahl"), consultation), 0, 1);
    ConsultationTeachers = makeAutoRoomsList(consultation, "ConsultationTeachers");
    ConsultationTeachers->setToolTip(QStringLiteral("Doppelklick: Lehrkräfte wählen"));
    consultLayout->addWidget(ConsultationTeachers, 1, 1);
    consultLayout->addWidget(new QLabel(QStringLiteral("Raum auswählen"), consultation), 2, 1);
    ConsultationRoom = makeAutoRoomsList(consultation, "ConsultationRoom");
    ConsultationRoom->setMaximumHeight(40);
    ConsultationRoom->setToolTip(QStringLiteral("Doppelklick: Raum wählen"));
    consultLayout->addWidget(ConsultationRoom, 3, 1);
    AssignConsultationButton = makeAutoRoomsButton(consultation, "AssignConsultationButton", "Belegen >");
    RemoveConsultationButton = makeAutoRoomsButton(consultation, "RemoveConsultationButton", "< L\xF6schen");
    consultLayout->addWidget(AssignConsultationButton, 4, 0);
    consultLayout->addWidget(RemoveConsultationButton, 4, 1);
    auto* consultNote = new QLabel(QStringLiteral("Räume werden ohne Nachfrage auch mehrfach belegt."), consultation);
    consultNote->setWordWrap(true);
    consultLayout->addWidget(consultNote, 5, 0, 1, 2);
    consultLayout->setRowStretch(6, 1);
    connect(ConsultationTeachers, &QListWidget::itemDoubleClicked, this, [this] {
        SelectEntitySetOwned(this, m_plan, m_consultationTeachers, EntityKind::Teachers);
        showSetList(ConsultationTeachers, EntityKind::Teachers, m_consultationTeachers);
    });
    connect(ConsultationRoom, &QListWidget::itemDoubleClicked, this, [this] {
        // The dialog works on a copy, so cancelling leaves the chosen room as it was. Passing the
        // present room in lets the call know the current choice.
        std::uint16_t room = static_cast<std::uint16_t>(m_consultationRoom);
        if (SelectOneEntity(m_plan, EntityKind::Rooms, room))
            SetConsultationRoom(room);
    });
    connect(AssignConsultationButton, &QPushButton::clicked, this, [this] { AssignConsultationRooms(); });
    connect(RemoveConsultationButton, &QPushButton::clicked, this, [this] { RemoveConsultationRooms(); });
    Pages->addTab(consultation, QStringLiteral("Sprechstundenräume"));
}

// Teacher-room principle.
void TRaumAuto::buildTeacherRoomsPage()
{
    auto* teacherRooms = new QWidget(Pages);
    auto* teacherRoomLayout = new QVBoxLayout(teacherRooms);
    teacherRoomLayout->addWidget(
        new QLabel(QStringLiteral("Zu beachtende Lehrkräfte (mit Doppelklick bearbeiten)"), teacherRooms));
    PrincipleTeachers = makeAutoRoomsList(teacherRooms, "PrincipleTeachers");
    PrincipleTeachers->setMaximumHeight(60);
    teacherRoomLayout->addWidget(PrincipleTeachers);
    ClearTeacherRoomsButton = makeAutoRoomsButton(teacherRooms, "ClearTeacherRoomsButton", "1.  Raumbelegungen l\xF6schen");
    ClearTeacherRoomsButton->setToolTip(QStringLiteral("Löscht falsch belegte Lehrerräume"));
    FixedTeacherRoomsButton = makeAutoRoomsButton(teacherRooms, "FixedTeacherRoomsButton", "2. Fixe Lehrerr\xE4ume zuweisen");
    TeacherRoomGroupsButton = makeAutoRoomsButton(teacherRooms, "TeacherRoomGroupsButton", "3.  Lehrerraumgruppen verplanen");
    for (QPushButton* b : {ClearTeacherRoomsButton, FixedTeacherRoomsButton, TeacherRoomGroupsButton})
        teacherRoomLayout->addWidget(b);
    teacherRoomLayout->addWidget(new QLabel(QStringLiteral("Probleme"), teacherRooms));
    TeacherRoomProblems = makeAutoRoomsList(teacherRooms, "TeacherRoomProblems");
    teacherRoomLayout->addWidget(TeacherRoomProblems, 1);
    TeacherRoomPrintButton = makeAutoRoomsButton(teacherRooms, "TeacherRoomPrintButton", "Drucken");
    // printProtocol is an optional service. Without it the button stays disabled, and the click
    // handler tests it again before calling.
    TeacherRoomPrintButton->setEnabled(static_cast<bool>(viewServices().printProtocol));
    teacherRoomLayout->addWidget(TeacherRoomPrintButton);
    connect(PrincipleTeachers, &QListWidget::itemDoubleClicked, this, [this] {
        SelectEntitySetOwned(this, m_plan, m_principleTeachers, EntityKind::Teachers);
        showSetList(PrincipleTeachers, EntityKind::Teachers, m_principleTeachers);
    });
    connect(ClearTeacherRoomsButton, &QPushButton::clicked, this, [this] { ClearTeacherRooms(); });
    connect(FixedTeacherRoomsButton, &QPushButton::clicked, this, [this] { AssignFixedRooms(); });
    connect(TeacherRoomGroupsButton, &QPushButton::clicked, this, [this] { AssignRoomGroups(); });
    connect(TeacherRoomPrintButton, &QPushButton::clicked, this, [this] {
        // Prints the lines as they stand in the list, so the paper matches the screen even if the
        // plan has changed since the last run.
        std::vector<std::string> lines;
        for (int i = 0; i < TeacherRoomProblems->count(); ++i)
            lines.push_back(platform::fromQString(TeacherRoomProblems->item(i)->text()));
        if (viewServices().printProtocol)
            viewServices().printProtocol(lines);
    });
    Pages->addTab(teacherRooms, QStringLiteral("Lehrerraumprinzip"));
    // Selects every existing teacher at the start. Numbers run from 1 to LehrerZahl, and a number
    // without a teacher is skipped. This fills the set only; the constructor shows it afterwards.
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        if (m_plan.teacher(t))
            IncludeSetMember(t, m_principleTeachers);
}

void TRaumAuto::buildButtonRow(QVBoxLayout* outer)
{
    auto* bottom = new QHBoxLayout;
    PrintButton = makeAutoRoomsButton(this, "PrintButton", "Drucken");
    PrintButton->setEnabled(static_cast<bool>(viewServices().printProtocol));
    HelpButton = makeAutoRoomsButton(this, "HelpButton", "&Hilfe");
    CloseButton = makeAutoRoomsButton(this, "CloseButton", "Schlie\xDF" "en");
    bottom->addWidget(PrintButton);
    bottom->addStretch(1);
    bottom->addWidget(HelpButton);
    bottom->addWidget(CloseButton);
    outer->addLayout(bottom);
    connect(PrintButton, &QPushButton::clicked, this, [this] {
        std::vector<std::string> lines;
        // The problem page prints its own list and each other page the shared result list. The
        // problems of the teacher-room page are printed by the separate button there.
        QListWidget* list = Pages->currentIndex() == PageProblems ? ProblemList : ResultList;
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(platform::fromQString(list->item(i)->text()));
        if (viewServices().printProtocol)
            viewServices().printProtocol(lines);
    });
    connect(HelpButton, &QPushButton::clicked, this, [this] {
        // currentIndex is -1 when there is no tab, and max turns that into the first page. On the
        // consultation page, index 5, the topic becomes k_raumvergabe_automatik.html#sonderstunde.
        ShowManualTopic(std::string(kAutoRoomsHelpPage) + kPageAnchors[std::max(0, Pages->currentIndex())]);
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // Connected after all tabs have been added. The first addTab already changes the current tab,
    // and pageChanged would otherwise run while later pages still lack their widgets.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int i) { pageChanged(i); });
}

// Double clicks on the selection lists change the sets they show.
void TRaumAuto::connectSelectionLists()
{
    connect(ClassMemo, &QListWidget::itemDoubleClicked, this, [this] {
        // The one memo shows two different sets. On the subject-room page it edits the
        // subject-room groups, elsewhere the classes, following the same test as showClassMemo.
        if (Pages->currentIndex() == PageSubjectRooms) {
            // Kind 210 has to be the one showClassMemo uses to describe this set. The gaps are
            // listed again after a confirmed change, because they depend on the chosen groups.
            if (SelectEntitySetOwned(this, m_plan, m_choices.subjectRoomGroups, 210))
                ListSubjectRoomGaps();
        } else {
            SelectEntitySetOwned(this, m_plan, m_choices.classes, EntityKind::Classes);
        }
        showClassMemo();
    });
    // The excluded rooms are one choice, shown on the stage page and on the subject-room page.
    for (QListWidget* list : {ExcludedRooms, SubjectExcludedRooms})
        connect(list, &QListWidget::itemDoubleClicked, this, [this] {
            SelectEntitySetOwned(this, m_plan, m_choices.excludedRooms, EntityKind::Rooms);
            showSetList(ExcludedRooms, EntityKind::Rooms, m_choices.excludedRooms);
            showSetList(SubjectExcludedRooms, EntityKind::Rooms, m_choices.excludedRooms);
        });
    connect(PreferredSubjects, &QListWidget::itemDoubleClicked, this, [this] {
        // The subjects are stored at once, but just for a confirmed choice and with an ini file at
        // hand. The constructor decodes the same key, so encoding and decoding must stay a pair.
        if (SelectEntitySetOwned(this, m_plan, m_choices.preferredSubjects, EntityKind::Subjects) && programState().MainIniFile)
            programState().MainIniFile->WriteString("Parameter", "RaumVorzugFaecher",
                                     EncodeSelectionSet(m_plan, m_choices.preferredSubjects, EntityKind::Subjects));
        showSetList(PreferredSubjects, EntityKind::Subjects, m_choices.preferredSubjects);
    });
}

// The child widgets still exist here, since the base class deletes them later, so the splitter can
// still be asked for its widths.
TRaumAuto::~TRaumAuto() { saveSettings(); }

// Shows a whole set as one line of text. The list is a display only: the set itself is kept in the
// member passed in, and callers repeat this call after changing it.
void TRaumAuto::showSetList(QListWidget* list, TKLRArt kind, const TAuswahlMenge& set)
{
    list->clear();
    list->addItem(autoRoomsQ(DescribeSelectionSet(m_plan, kind, set)));
}

// Chooses caption and content by the current tab, so it has to run after every change of tab or of
// either set. On the consultation page it leaves the memo empty, and pageChanged hides it.
void TRaumAuto::showClassMemo()
{
    ClassMemo->clear();
    if (Pages->currentIndex() == PageSubjectRooms) {
        ClassMemoCaption->setText(QStringLiteral("Ausgewählte Fachraumgruppen"));
        ClassMemo->addItem(autoRoomsQ(DescribeSelectionSet(m_plan, 210, m_choices.subjectRoomGroups)));
    } else if (Pages->currentIndex() != PageConsultation) {
        ClassMemoCaption->setText(QStringLiteral("Ausgewählte Klassen"));
        ClassMemo->addItem(autoRoomsQ(DescribeSelectionSet(m_plan, EntityKind::Classes, m_choices.classes)));
    }
}

// Ticks each box whose bit is set in m_choices.options; the opposite direction of readOptions.
void TRaumAuto::showOptions()
{
    for (std::size_t i = 0; i < OptionBoxes.size(); ++i)
        OptionBoxes[i]->setChecked((m_choices.options & m_optionBits[i]) != 0);
}

// Replaces m_choices.options by what the boxes say. The word is rebuilt, not merged, so a bit that
// no box carries is lost here unless it is part of the start value.
void TRaumAuto::readOptions()
{
    // Starts with the bit for coupled classes, which keeps it set whatever state its hidden box is
    // in.
    std::uint16_t options = kDistCoupledClassesHome;
    for (std::size_t i = 0; i < OptionBoxes.size(); ++i)
        if (OptionBoxes[i]->isChecked())
            options = static_cast<std::uint16_t>(options | m_optionBits[i]);
    m_choices.options = options;
}

// Replaces caption and lines of the result pane that all pages share. Each call discards the
// previous result, so a caller with several results has to collect them first.
void TRaumAuto::showResult(const std::string& caption, const std::vector<std::string>& lines)
{
    ResultCaption->setText(autoRoomsQ(caption));
    ResultList->clear();
    for (const std::string& line : lines)
        ResultList->addItem(autoRoomsQ(line));
}

// Runs one stage with the boxes as they are at the click. When RunRoomStage reports false, the
// user gets a message and the earlier result stays on the screen.
void TRaumAuto::RunStage(int stage)
{
    readOptions();
    std::vector<std::string> lines;
    if (!RunRoomStage(m_plan, stage, m_choices, lines)) {
        ShowPlainMessage("Keine passenden R\xE4ume oder Unterrichtseinheiten gefunden");
        return;
    }
    showResult("Verplanungen", lines);
    // Stage 6 fills subject-room gaps, so the list of gaps is out of date afterwards, and with it
    // the state of the button that starts the stage.
    if (stage == 6)
        ListSubjectRoomGaps();
}

void TRaumAuto::SearchImprovements()
{
    // Both searches write into the same vector, so each heading has to be added before its search
    // runs. Only the chosen classes are passed; the option boxes are not read here.
    std::vector<std::string> lines{"Suche nach Doppelstundenbelegungen:"};
    SearchDoubleHourRooms(m_plan, lines, m_choices.classes);
    lines.emplace_back("Suche nach Folgestunden in Stammr\xE4umen:");
    ImproveFollowHourHomeRooms(m_plan, lines, m_choices.classes);
    showResult("Verbesserungen", lines);
}

// Collects the bits of the ticked test boxes; with no tick the result is 0.
std::uint16_t TRaumAuto::testFlags() const
{
    std::uint16_t flags = 0;
    for (std::size_t i = 0; i < TestBoxes.size(); ++i)
        if (TestBoxes[i]->isChecked())
            flags = static_cast<std::uint16_t>(flags | m_testBits[i]);
    return flags;
}

void TRaumAuto::RunRoomTests()
{
    // Read once, so that the report and the list in the result pane belong to the same set of
    // tests.
    const std::uint16_t flags = testFlags();
    ShowInfoWindow(BuildRoomDistributionTest(m_plan, flags, m_choices.classes), "Raumverteilung testen:");
    std::vector<std::string> lines;
    if (flags & kTestMissing)
        for (const TaggedLine& l : ListMissingRooms(m_plan, m_choices.classes, false))
            lines.push_back(l.text);
    // Also called when missing rooms were not tested: the empty caption and list then remove an
    // older result that would no longer fit.
    showResult((flags & kTestMissing) ? "Fehlende Raumzuweisungen" : "", lines);
}

// Rebuilds the list of missing rooms and drops everything derived from the old one. It runs on
// entering the page, on request and after a solution was applied.
void TRaumAuto::WriteProblemList()
{
    // Row i of ProblemList shows entry i of m_problemLines, and SelectProblemLine relies on that,
    // so the two are always refilled together.
    m_problemLines = ListMissingRooms(m_plan, m_choices.classes, true);
    // Clearing and filling can change the current row. Without the block, SelectProblemLine would
    // run against a list that is only partly rebuilt.
    ProblemList->blockSignals(true);
    ProblemList->clear();
    for (const TaggedLine& l : m_problemLines)
        ProblemList->addItem(autoRoomsQ(l.text));
    // Row 0 is the heading, tinted like a button to set it apart from the lines that can be
    // chosen.
    if (ProblemList->count() > 0)
        ProblemList->item(0)->setBackground(palette().color(QPalette::Button));
    ProblemList->blockSignals(false);
    ResultCaption->setText(QStringLiteral("Fehlende Raumzuweisungen"));
    // Unit 0 means that no problem is chosen, which makes SearchSolutions ask for one. Old
    // solutions go too, since they were computed for an earlier state of the plan.
    m_problemUnit = m_problemSlot = 0;
    SolutionList->clear();
    m_solutions.clear();
}

void TRaumAuto::SelectProblemLine(int row)
{
    // Row -1 means no current line and row 0 is the heading. The head tag must lead the list, as
    // it marks the lines below it as carrying a unit and a slot in their tags.
    if (row <= 0 || static_cast<std::size_t>(row) >= m_problemLines.size() || m_problemLines.empty() ||
        m_problemLines.front().tag != kMissingRoomsHeadTag)
        return;
    const int tag = m_problemLines[static_cast<std::size_t>(row)].tag;
    // The tag packs both numbers as slot * 10000 + unit. Tag 120345 gives unit 345 and slot 12, so
    // this form holds unit numbers up to 9999.
    const std::size_t unit = static_cast<std::size_t>(tag % 10000);
    const std::size_t slot = static_cast<std::size_t>(tag / 10000);
    const TEinheit* e = m_plan.unit(unit);
    // A tag can name a unit that does not exist or a slot outside the week. The decoded numbers
    // are then shown, and e is not used.
    if (!e || !m_plan.isValidSlot(slot)) {
        ProblemInfo->setText(autoRoomsQ("Fehler v=" + std::to_string(unit) + "  ts=" + std::to_string(slot)));
        return;
    }
    // Unit and slot are remembered for SearchSolutions, which does not look at the list again.
    m_problemUnit = unit;
    m_problemSlot = slot;
    ProblemInfo->setText(autoRoomsQ(FormatSlotShortLabel(m_plan, slot) + "  " + FormatUnitText(m_plan, static_cast<int>(unit)) +
                                    "  " + FormatRingHomeRooms(m_plan, unit) + "  Sch\xFCler:" + std::to_string(e->Schuelerzahl) +
                                    "\n" + FormatUnitHourRooms(m_plan, unit) + "\n"));
    // Solutions found for the line chosen before must not be applied to this one.
    SolutionList->clear();
    m_solutions.clear();
}

void TRaumAuto::SearchSolutions()
{
    if (m_problemUnit == 0) {
        ShowPlainMessage("Einheit ausw\xE4hlen!");
        return;
    }
    const int method = SolutionMethod->checkedId();
    // Covers the -1 that checkedId gives while no method is ticked.
    if (method != 1 && method != 2) {
        ShowPlainMessage("L\xF6sungsmethode ausw\xE4hlen!");
        return;
    }
    // Fills m_solutions, which has to stay unchanged as long as the list shows it, because the
    // items refer to its entries by index.
    SearchUniformRoom(m_plan, method, m_problemUnit, m_problemSlot, 48, m_solutions);
    SolutionList->clear();
    const std::vector<TaggedLine> lines = FormatSolutionLines(m_plan, m_solutions);
    // This placeholder item carries no number. Its data reads as 0, which ApplySolution turns
    // away.
    if (lines.empty())
        SolutionList->addItem(QStringLiteral("Es wurde keine Lösung gefunden"));
    for (const TaggedLine& l : lines) {
        auto* item = new QListWidgetItem(autoRoomsQ(l.text), SolutionList);
        // The tag is the index into m_solutions and may differ from the row, so ApplySolution goes
        // by the tag.
        item->setData(Qt::UserRole, l.tag);
    }
}

void TRaumAuto::ApplySolution()
{
    QListWidgetItem* item = SolutionList->currentItem();
    if (!item)
        return;
    const int n = item->data(Qt::UserRole).toInt();
    // Entry 0 is never applied, and neither is an index past the end. With four entries the
    // numbers 1, 2 and 3 are accepted.
    if (n >= 1 && static_cast<std::size_t>(n) < m_solutions.size())
        ApplyRoomSolution(m_plan, m_solutions[static_cast<std::size_t>(n)], 0);
    // The plan may have changed, so the problems are listed anew. This also clears the solutions
    // and the chosen unit, and a further solution needs a new search.
    WriteProblemList();
}

// Lists the hours of the chosen groups that still lack a subject room. It has to be repeated when
// the groups or the bookings change, as it also decides whether the stage can be started.
void TRaumAuto::ListSubjectRoomGaps()
{
    const SubjectRoomGaps gaps = ListHoursWithoutSubjectRoom(m_plan, m_choices.subjectRoomGroups);
    SubjectRoomMemo->clear();
    for (const std::string& line : gaps.lines)
        SubjectRoomMemo->addItem(autoRoomsQ(line));
    m_subjectRoomUnits = gaps.units;
    SubjectRoomButton->setEnabled(gaps.hours > 0);
}

// Keeps the room only if the plan has it; an unknown number becomes 0. The rest of the code can
// thus take any value other than 0 as an existing room.
void TRaumAuto::SetConsultationRoom(std::size_t room)
{
    m_consultationRoom = m_plan.room(room) ? room : 0;
    ConsultationRoom->clear();
    ConsultationRoom->addItem(m_consultationRoom ? autoRoomsQ(m_plan.room(room)->Kuerzel.str()) : QStringLiteral("---"));
}

// Returns the index into Sonderstunden stored with the current item, not its row, and 0 when
// nothing is selected.
std::size_t TRaumAuto::chosenSpecialHour() const
{
    const QListWidgetItem* item = SpecialHourList->currentItem();
    return item ? static_cast<std::size_t>(item->data(Qt::UserRole).toInt()) : 0;
}

void TRaumAuto::AssignConsultationRooms()
{
    const std::size_t hour = chosenSpecialHour();
    // Hour 0 means nothing is selected, and index 1 is turned away as well, so bookings begin at
    // index 2. Without a chosen room the click does nothing.
    if (hour <= 1 || m_consultationRoom == 0)
        return;
    showResult("Belegungen", AssignConsultationRoom(m_plan, m_consultationTeachers, hour, m_consultationRoom));
}

void TRaumAuto::RemoveConsultationRooms()
{
    // Hour and room are passed on as they stand, 0 included, whereas the assignment above returns
    // early for those values.
    showResult("L\xF6schungen",
               RemoveConsultationRoom(m_plan, m_consultationTeachers, chosenSpecialHour(), m_consultationRoom));
}

// These problems have a list of their own beside the result pane, so they survive a change of tab,
// which clears the result pane.
void TRaumAuto::showTeacherRoomProblems(const std::vector<std::string>& problems)
{
    TeacherRoomProblems->clear();
    for (const std::string& line : problems)
        TeacherRoomProblems->addItem(autoRoomsQ(line));
}

void TRaumAuto::ClearTeacherRooms() { showResult("L\xF6schungen", ClearWrongTeacherRooms(m_plan, m_principleTeachers)); }

void TRaumAuto::AssignFixedRooms()
{
    std::vector<std::string> problems;
    std::vector<std::string> lines = AssignFixedTeacherRooms(m_plan, m_principleTeachers, problems);
    // A run that changed nothing says why, so that the planner does not take it for one
    // that did not run.
    if (lines.empty() && problems.empty()) {
        // Finds out which of two reasons applies: the teachers already sit in their rooms, or none
        // of them has a fixed room. One selected teacher with a Lehrerraum other than 0 settles it
        // and ends the loop.
        bool anyFixedRoom = false;
        // The order of the tests matters: a number in the set may have no teacher in the plan, so
        // the pointer is checked before Lehrerraum is read.
        for (std::size_t t = 1; t <= m_plan.LehrerZahl && !anyFixedRoom; ++t)
            anyFixedRoom = IsSetMember(t, m_principleTeachers) && m_plan.teacher(t) && m_plan.teacher(t)->Lehrerraum != 0;
        lines.push_back(anyFixedRoom ? "Nichts zu verplanen: die Stunden der gew\xE4hlten Lehrkr\xE4" "fte liegen schon in "
                                       "ihren festen Lehrerr\xE4umen."
                                     : "Nichts zu verplanen: keine der gew\xE4hlten Lehrkr\xE4" "fte hat einen festen "
                                       "Lehrerraum. Den Lehrerraum in den Grunddaten der Lehrkr\xE4" "fte eintragen.");
    }
    showResult("Verplanungen", lines);
    // Called with an empty list as well, so that the problems of an earlier run disappear.
    showTeacherRoomProblems(problems);
}

void TRaumAuto::AssignRoomGroups()
{
    std::vector<std::string> problems;
    // The call is evaluated before showResult starts, and it fills problems on the way, so the
    // next line finds them complete.
    showResult("Verplanungen", AssignTeacherRoomGroups(m_plan, m_principleTeachers, problems));
    showTeacherRoomProblems(problems);
}

// Prepares the shared parts of the window for the page just opened. The tab widget already reports
// the new index by now, so showClassMemo picks the right set.
void TRaumAuto::pageChanged(int index)
{
    // A result belongs to the page that produced it and would mislead beside another one.
    ResultList->clear();
    ResultCaption->clear();
    ClassMemo->setVisible(index != PageConsultation);
    showClassMemo();
    // These two lists are rebuilt on each visit, because work on other pages can have changed the
    // rooms in the meantime.
    if (index == PageSubjectRooms)
        ListSubjectRoomGaps();
    else if (index == PageProblems)
        WriteProblemList();
}

void TRaumAuto::loadSettings()
{
    // The default size, set first so that a stored placement can replace it. It stays in force
    // when there is no ini file.
    resize(1100, 640);
    if (!programState().MainIniFile)
        return;
    RestoreFormPlacement(*programState().MainIniFile, *this, kAutoRoomsSection);
    // The lower bound of 1 matters because a splitter hides a pane of width 0. The two widths act
    // as proportions: the splitter spreads the space it really has according to them.
    PanelSplitter->setSizes({std::max(1, programState().MainIniFile->ReadInteger(kAutoRoomsSection, "Register", 725)),
                             std::max(1, programState().MainIniFile->ReadInteger(kAutoRoomsSection, "Pa12_w", 300))});
}

void TRaumAuto::showEvent(QShowEvent* event)
{
    // Remembers that the window was really on the screen, which saveSettings needs to know.
    m_shown = true;
    FormWindow<QDialog>::showEvent(event);
}

// Writes placement and pane widths once per window. The flag is set before the ini file is looked
// for, so a further call does nothing even if the first found no file.
void TRaumAuto::saveSettings()
{
    if (m_saved)
        return;
    m_saved = true;
    if (!programState().MainIniFile)
        return;
    SaveFormPlacement(*programState().MainIniFile, *this, kAutoRoomsSection);
    // A window that never showed has no widths of the user's to keep.
    if (m_shown) {
        // value(0) gives 0 for a missing pane, where indexing would run past the end. loadSettings
        // raises such a 0 to 1 when reading it back.
        programState().MainIniFile->WriteInteger(kAutoRoomsSection, "Register", PanelSplitter->sizes().value(0));
        programState().MainIniFile->WriteInteger(kAutoRoomsSection, "Pa12_w", PanelSplitter->sizes().value(1));
    }
}

// Opens the window and returns when it is closed. Creating it already clears the undo history,
// even if the user then changes nothing.
void ShowAutomaticRoomWindow(QWidget* owner, tdaten2& plan)
{
    TRaumAuto window(owner, plan);
    // Errors in the home-room lists are shown first, but they do not keep the window from opening.
    const std::vector<std::string> check = CheckHomeRooms(plan);
    if (!check.empty())
        ShowInfoWindow(check, "Fehler in den Klassen- und Raumlisten");
    // The lambda refers to the local window, so the dialog must have ended before this function
    // returns. The settings are saved right after, when the window goes out of scope.
    platform::dialogs().modal({kAutomaticRoomWindowName, &window, [&window] { return window.exec(); }});
}

} // namespace korva
