/*
 * Builds the page on which teachers' wishes for lessons are entered, listed, filtered, edited,
 * deleted and exchanged with text files. Two states are kept apart: Input collects what the next
 * entry will contain, Display decides which wishes the list shows; choosing a teacher in the list
 * sets both. The controls call the methods here, these pass the work to the wish functions, and
 * RedrawList then rebuilds the list from the plan. SelectedWish remembers the wish last clicked,
 * for changing and deleting. The constructor leaves the teacher list empty, so EnterPage has to
 * run to fill it.
 */
#include "distribution/qt_teacher_wishes_page.h"

#include "distribution/teacher_wishes.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"
#include "plandata/plain_message.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"

#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

QString teacherWishesQ(const std::string& text) { return platform::toQString(text); }

// Tells the two kinds that work with year levels from the two that work with classes. It decides
// which set ClassesButton edits and shows, the title of its box, and whether a school type can be
// chosen.
bool isYearKind(WishEntryKind kind)
{
    return kind == WishEntryKind::YearLevels || kind == WishEntryKind::LeadershipYears;
}

} // namespace

TeacherWishesPage::TeacherWishesPage(QWidget* parent, tdaten2& plan) : QWidget(parent), m_plan(plan)
{
    setObjectName(QStringLiteral("Lehrerwuensche"));
    ClearSet(Input.teachers);
    ClearSet(Input.subjects);
    ClearSet(Input.classes);
    ClearSet(Input.years);
    // The full set fits the "Alles" button that buildListArea checks, so the list starts
    // unfiltered.
    FillSet(Display.set);
    // Like the teacher data page, the page holds its controls on an inner tab of their own.
    // The tab's frame is the border; without margins of its own the page keeps its height.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    InputTabs = new QTabWidget(this);
    outer->addWidget(InputTabs);
    auto* entry = new QWidget(InputTabs);
    InputTabs->addTab(entry, QStringLiteral("Lehrerw\u00FCnsche eingeben"));
    auto* layout = new QVBoxLayout(entry);
    auto* input = new QHBoxLayout;
    input->setSpacing(2);
    layout->addLayout(input);

    buildInputRow(input);
    buildListArea();
    QGroupBox* typedBox = buildTypedBox();

    VerticalSplitter = new QSplitter(Qt::Vertical, this);
    VerticalSplitter->setObjectName(QStringLiteral("WishVerticalSplitter"));
    VerticalSplitter->addWidget(Splitter);
    VerticalSplitter->addWidget(typedBox);
    // Extra height goes to the list area; the box for typed wishes gets none of it.
    VerticalSplitter->setStretchFactor(0, 1);
    layout->addWidget(VerticalSplitter, 1);


    // These come after all the build methods, because they write to controls from more than one of
    // them: updateLabels needs the buttons of the input row and also TeacherLabel from the list
    // area.
    updateLabels();
    showDisplayFilter();
    RedrawList();
}

// The wish kind, the teachers, subjects and classes, the school type and the value.
void TeacherWishesPage::buildInputRow(QHBoxLayout* input)
{
    auto* kinds = new QGroupBox(QStringLiteral("Wunschart"), this);
    auto* kl = new QVBoxLayout(kinds);
    KindGroup = new QButtonGroup(this);
    // The position of a caption becomes the button id, and the click handler casts that id
    // straight to WishEntryKind. The order here must therefore follow the values of the
    // enumeration.
    const char* kindCaptions[] = {"Klassen", "Jgst.", "K.leitung", "K.leit. (Jg)"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(kindCaptions[i]), kinds);
        KindGroup->addButton(b, i);
        kl->addWidget(b);
    }
    KindGroup->button(0)->setChecked(true);
    // The shares of the width: the wish kind a seventh, the three sets a tenth each, the
    // school type an eighth, the value choice the rest.
    input->addWidget(kinds, 40);

    // Makes one captioned box with a button that shows the chosen set. The button goes out through
    // the reference parameter; the box is returned so that the caller can add to it, rename it or
    // keep it for a later change of title.
    auto setGroup = [&](const char* caption, QPushButton*& button) {
        auto* box = new QGroupBox(teacherWishesQ(caption), this);
        auto* bl = new QVBoxLayout(box);
        button = new QPushButton(box);
        bl->addWidget(button);
        bl->addStretch();
        input->addWidget(box, 28);
        return box;
    };
    setGroup("Lehrer", TeachersButton)->setObjectName(QStringLiteral("Label7"));
    QGroupBox* subjects = setGroup("Fach", SubjectsButton);
    AllSubjectsBox = new QCheckBox(QStringLiteral("Alles"), subjects);
    AllSubjectsBox->setObjectName(QStringLiteral("alle_cb"));
    subjects->layout()->addWidget(AllSubjectsBox);
    ClassesGroup = setGroup("Klassen", ClassesButton);
    auto* types = new QGroupBox(QStringLiteral("Schultyp"), this);
    auto* tl = new QVBoxLayout(types);
    SchoolTypeBox = new QComboBox(types);
    SchoolTypeBox->setObjectName(QStringLiteral("ComboBox1"));
    // Row 0 is "Alle" and the types follow from row 1, so the row is also the school type number
    // that EnterFromSets passes on. This holds as long as each number up to SchultypenZahl has a
    // type. The number is padded to two places: type 3 reads " 3=" and the name.
    SchoolTypeBox->addItem(QStringLiteral("Alle"));
    for (std::size_t t = 1; t <= m_plan.SchultypenZahl; ++t)
        if (const TSchultyp* st = m_plan.schoolType(t))
            SchoolTypeBox->addItem(QStringLiteral("%1").arg(t, 2) + QStringLiteral("=") + teacherWishesQ(st->Name.str()));
    SchoolTypeBox->setEnabled(false);
    tl->addWidget(SchoolTypeBox);
    tl->addStretch();
    input->addWidget(types, 35);

    auto* values = new QGroupBox(QStringLiteral("Wunschma\u00DF"), this);
    auto* vl = new QVBoxLayout(values);
    ValueGroup = new QButtonGroup(this);
    // The ids 0 to 5 run from the strongest wish to the strongest refusal, and EnterFromSets
    // passes the id, not the number in the caption: "-1" has id 3. Id 2, the plain "1  Wunsch", is
    // the preset.
    const char* valueCaptions[] = {"3  muss sein",        "2  starker Wunsch",    "1  Wunsch",
                                   "-1 nicht gew\xFCnscht", "-2 m\xF6glichst nicht", "-3 darf nicht sein"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QRadioButton(teacherWishesQ(valueCaptions[i]), values);
        ValueGroup->addButton(b, i);
        vl->addWidget(b);
    }
    ValueGroup->button(2)->setChecked(true);
    auto* enter = new QPushButton(QStringLiteral("In die Wunschliste \u00FCbernehmen"), values);
    enter->setObjectName(QStringLiteral("Wu_EingabeBtn"));
    vl->addWidget(enter);
    input->addWidget(values, 85);

    // idClicked comes only from a user's click, not from setChecked, so presetting a button in
    // code does not run this.
    connect(KindGroup, &QButtonGroup::idClicked, this, [this](int id) {
        Input.kind = static_cast<WishEntryKind>(id);
        SchoolTypeBox->setEnabled(isYearKind(Input.kind));
        ClassesGroup->setTitle(isYearKind(Input.kind) ? QStringLiteral("Jahrg.stufen") : QStringLiteral("Klassen"));
        updateLabels();
    });
    connect(TeachersButton, &QPushButton::clicked, this, [this] {
        SelectEntitySet(m_plan, EntityKind::Teachers, Input.teachers);
        updateLabels();
    });
    connect(SubjectsButton, &QPushButton::clicked, this, [this] {
        SelectEntitySet(m_plan, EntityKind::Subjects, Input.subjects);
        updateLabels();
    });
    connect(ClassesButton, &QPushButton::clicked, this, [this] {
        // Years and classes are kept in separate sets behind the same button. Switching the wish
        // kind therefore loses neither choice; it only changes which one is edited and shown.
        if (isYearKind(Input.kind))
            SelectEntitySet(m_plan, EntityKind::Numbers, Input.years);
        else
            SelectEntitySet(m_plan, EntityKind::Classes, Input.classes);
        updateLabels();
    });
    connect(enter, &QPushButton::clicked, this, [this] { EnterFromSets(); });
}

// Middle: the teachers, the list with its edit line, the display filter and the file buttons.
void TeacherWishesPage::buildListArea()
{
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("WishSplitter"));
    // A widget created with the splitter as parent becomes its next pane, so the order of creation
    // is the order on screen: teachers, list, filter.
    TeacherList = new QListWidget(Splitter);
    TeacherList->setObjectName(QStringLiteral("Wunsch_Lehrer_lb"));
    auto* listPanel = new QWidget(Splitter);
    auto* lp = new QVBoxLayout(listPanel);
    lp->setContentsMargins(0, 0, 0, 0);
    TeacherLabel = new QLabel(listPanel);
    lp->addWidget(TeacherLabel);
    WishList = new QListWidget(listPanel);
    WishList->setObjectName(QStringLiteral("Wunsch_LB"));
    WishList->setContextMenuPolicy(Qt::CustomContextMenu);
    lp->addWidget(WishList, 1);
    WishEdit = new QLineEdit(listPanel);
    WishEdit->setObjectName(QStringLiteral("Wunschedit"));
    lp->addWidget(WishEdit);
    auto* apply = new QPushButton(QStringLiteral("\u00C4nderung \u00FCbernehmen"), listPanel);
    auto* remove = new QPushButton(QStringLiteral("L\u00F6schen"), listPanel);
    remove->setObjectName(QStringLiteral("Wu_loeschbtn"));
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(apply);
    listButtons->addWidget(remove);
    lp->addLayout(listButtons);
    auto* side = new QWidget(Splitter);
    side->setObjectName(QStringLiteral("Pa14"));
    auto* sd = new QVBoxLayout(side);
    sd->setContentsMargins(0, 0, 0, 0);
    auto* displayKinds = new QGroupBox(QStringLiteral("Art des Anzeigefilters"), side);
    DisplayKindBox = displayKinds;
    displayKinds->setObjectName(QStringLiteral("RadioGroup4"));
    auto* dk = new QVBoxLayout(displayKinds);
    DisplayKindGroup = new QButtonGroup(this);
    // The literal for "Fächer" is split because c is a hexadecimal digit: written in one piece,
    // the escape would run on into the next letter. The positions become button ids and must match
    // the kKinds tables in ChooseDisplayFilter and showDisplayFilter as well as
    // WishDisplayModeOfItem.
    const char* displayCaptions[] = {"Alles", "Lehrer", "Klassen", "F\xE4" "cher", "Jahrgangsstufen"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(teacherWishesQ(displayCaptions[i]), displayKinds);
        DisplayKindGroup->addButton(b, i);
        dk->addWidget(b);
    }
    DisplayKindGroup->button(0)->setChecked(true);
    sd->addWidget(displayKinds);
    sd->addWidget(new QLabel(QStringLiteral("  Auswahl f\u00FCr die Anzeige:"), side));
    DisplayLabel = new QLabel(side);
    DisplayLabel->setObjectName(QStringLiteral("Label10"));
    DisplayLabel->setWordWrap(true);
    DisplayLabel->setFrameShape(QFrame::StyledPanel);
    // QLabel has no clicked signal; eventFilter turns a mouse release on the label into opening
    // the filter selection.
    DisplayLabel->installEventFilter(this);
    sd->addWidget(DisplayLabel);
    sd->addStretch();
    auto* load = new QPushButton(QStringLiteral("Gesamte Wunschliste laden"), listPanel);
    load->setObjectName(QStringLiteral("Wu_ladenbtn"));
    auto* save = new QPushButton(QStringLiteral("Gesamte Wunschliste speichern"), listPanel);
    save->setObjectName(QStringLiteral("WU_speichernbtn"));
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(load);
    fileButtons->addWidget(save);
    lp->addLayout(fileButtons);
    // Pane 1, the wish list, takes the extra width.
    Splitter->setStretchFactor(1, 1);

    connect(apply, &QPushButton::clicked, this, [this] { ApplyEditedLine(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(load, &QPushButton::clicked, this, [this] { LoadWishList(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveWishList(); });
    connect(TeacherList, &QListWidget::currentRowChanged, this, [this](int row) { ClickTeacher(row); });
    connect(DisplayKindGroup, &QButtonGroup::idClicked, this, [this](int id) { ChooseDisplayKind(id); });
    // The wish number is looked up from the text of the line. It is kept in SelectedWish, because
    // the text in WishEdit may differ from the line by the time the change is applied.
    connect(WishList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        WishEdit->setText(item->text());
        SelectedWish = FindWishByLine(platform::fromQString(item->text()));
    });
    connect(WishList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        FillWishPopup(menu);
        // For a list widget the reported position is relative to the viewport, not to the outer
        // frame, so the viewport does the mapping.
        menu.exec(WishList->viewport()->mapToGlobal(at));
    });
}

// Wishes typed as lines, with the help on their form beside them.
QGroupBox* TeacherWishesPage::buildTypedBox()
{
    auto* typedBox = new QGroupBox(QStringLiteral("W\u00FCnsche als Text eingeben"), this);
    typedBox->setObjectName(QStringLiteral("GB4"));
    auto* typed = new QHBoxLayout(typedBox);
    TypedLines = new QPlainTextEdit(typedBox);
    TypedLines->setObjectName(QStringLiteral("Memo2"));
    auto* add = new QPushButton(QStringLiteral("Eingaben zur Wunschliste hinzuf\u00FCgen"), typedBox);
    add->setObjectName(QStringLiteral("ZuWunschlisteBtn"));
    auto* help = new QPlainTextEdit(typedBox);
    help->setObjectName(QStringLiteral("Memo3"));
    help->setReadOnly(true);
    help->setPlainText(teacherWishesQ("Aufbau einer Zeile:\n#(J / K/ L),Wunschma\xDF,Lehrkraft,Fach, (Klasse / Jgst),\n[Schultyp]\n"
                         "z.B.:\n#K,-3,Lw,m,9a\n#J,-2,Lw,m,10,MNG\n#J,-1,Lw,m,9,-\n#L,2,Lw,5a oder #L,-2,Lw,5"));
    // The help as wide as its longest line, the input two thirds of that.
    const int helpWidth = help->fontMetrics().horizontalAdvance(
                              teacherWishesQ("#(J / K/ L),Wunschma\xDF,Lehrkraft,Fach, (Klasse / Jgst),")) + 4 + 2 * help->frameWidth() + 8;
    // With a text 300 wide and a frame of 1, the help becomes 300 + 4 + 2 + 8 = 314 wide and the
    // input 314 * 2 / 3 = 209.
    help->setFixedWidth(helpWidth);
    TypedLines->setFixedWidth(helpWidth * 2 / 3);
    typed->addWidget(TypedLines);
    typed->addStretch();
    typed->addWidget(add);
    typed->addStretch();
    typed->addWidget(help);

    connect(add, &QPushButton::clicked, this, [this] { AddTypedLines(); });
    return typedBox;
}

// The release is consumed after the selection has run; all other events take the normal way.
bool TeacherWishesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DisplayLabel && event->type() == QEvent::MouseButtonRelease) {
        ChooseDisplayFilter();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TeacherWishesPage::EnterPage()
{
    // Without the block, refilling could report a row change to ClickTeacher, which would replace
    // the display filter and the teachers chosen for input.
    const QSignalBlocker block(TeacherList);
    TeacherList->clear();
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        TeacherList->addItem(teacherWishesQ(GetTeacherFullName(m_plan, t)));
    RedrawList();
}

// Rows count from 0 and teachers from 1, so row 0 is teacher 1. Row -1, reported when no row is
// current, changes nothing. Otherwise the teacher becomes both the display filter and the only
// teacher for the next entry; the other input sets stay as they are.
void TeacherWishesPage::ClickTeacher(int row)
{
    const std::size_t teacher = static_cast<std::size_t>(row + 1);
    if (row < 0 || teacher > m_plan.LehrerZahl)
        return;
    Display = TeacherDisplayFilter(teacher);
    {
        const QSignalBlocker block(DisplayKindGroup);
        // Only the button follows the new filter here. Running ChooseDisplayKind instead would
        // empty the set just made and open a selection window.
        DisplayKindGroup->button(1)->setChecked(true);
    }
    ClearSet(Input.teachers);
    IncludeSetMember(teacher, Input.teachers);
    updateLabels();
    showDisplayFilter();
    // Comes after updateLabels, which writes the description of the input set into the same label.
    TeacherLabel->setText(teacherWishesQ(GetTeacherFullName(m_plan, teacher)));
    RedrawList();
}

// The old set holds numbers of another kind, such as teachers where classes are now meant, so it
// is emptied before the new selection. A click on the label goes to ChooseDisplayFilter directly
// and keeps the set as the starting choice.
void TeacherWishesPage::ChooseDisplayKind(int)
{
    ClearSet(Display.set);
    ChooseDisplayFilter();
}

void TeacherWishesPage::ChooseDisplayFilter()
{
    // checkedId is -1 when no button is checked; that is treated as "Alles".
    const int item = std::max(0, DisplayKindGroup->checkedId());
    Display.mode = WishDisplayModeOfItem(item);
    static constexpr TKLRArt kKinds[] = {EntityKind::Teachers, EntityKind::Teachers, EntityKind::Classes,
                                         EntityKind::Subjects, EntityKind::Numbers};
    if (item == 0) {
        FillSet(Display.set);
    } else {
        // The window works on a copy, so a cancelled selection leaves the filter set unchanged.
        // The list is redrawn in either case, because the mode may be new.
        TAuswahlMenge chosen = Display.set;
        if (SelectEntitySet(m_plan, kKinds[item], chosen))
            Display.set = chosen;
    }
    showDisplayFilter();
    RedrawList();
}

void TeacherWishesPage::showDisplayFilter()
{
    // Entry 0 only fills the place of "Alles", which is handled before the table is used; entries
    // 1 to 4 belong to the buttons with the same ids.
    static constexpr TKLRArt kKinds[] = {EntityKind::Teachers, EntityKind::Teachers, EntityKind::Classes,
                                         EntityKind::Subjects, EntityKind::Numbers};
    const int item = std::max(0, DisplayKindGroup->checkedId());
    DisplayLabel->setText(item == 0 ? QStringLiteral("Alles") : teacherWishesQ(DescribeSelectionSet(m_plan, kKinds[item], Display.set)));
}

// Call this after each change to an input set or to the wish kind; the buttons do not follow Input
// by themselves.
void TeacherWishesPage::updateLabels()
{
    TeacherLabel->setText(teacherWishesQ(DescribeSelectionSet(m_plan, EntityKind::Teachers, Input.teachers)));
    TeachersButton->setText(teacherWishesQ(DescribeSelectionSet(m_plan, EntityKind::Teachers, Input.teachers)));
    SubjectsButton->setText(teacherWishesQ(DescribeSelectionSet(m_plan, EntityKind::Subjects, Input.subjects)));
    ClassesButton->setText(isYearKind(Input.kind) ? teacherWishesQ(DescribeSelectionSet(m_plan, EntityKind::Numbers, Input.years))
                                                  : teacherWishesQ(DescribeSelectionSet(m_plan, EntityKind::Classes, Input.classes)));
}

void TeacherWishesPage::RedrawList()
{
    WishList->clear();
    // m_shown holds the wish numbers in list order, so row r shows wish m_shown[r].
    m_shown = ShownWishes(m_plan, Display);
    for (std::size_t i : m_shown) {
        auto* item = new QListWidgetItem(teacherWishesQ(FormatWishLine(m_plan, i)), WishList);
        int outcome = 0;
        const std::uint32_t colour = GetWishStatusColour(m_plan, i, false, outcome);
        // This value means that no background is set. The outcome is needed for the call but not
        // used here.
        if (colour != 0xFFFFFFFFu)
            item->setBackground(platform::toQColor(colour));
    }
}

// Reads the controls that have no handler of their own just before the entry; the sets and the
// kind are already in Input from their click handlers.
void TeacherWishesPage::EnterFromSets()
{
    Input.allSubjects = AllSubjectsBox->isChecked();
    Input.valueItem = ValueGroup->checkedId();
    Input.schoolType = std::max(0, SchoolTypeBox->currentIndex());
    EnterWishesFromFilters(m_plan, Input);
    RedrawList();
}

void TeacherWishesPage::AddTypedLines()
{
    std::vector<std::string> lines;
    for (const QString& line : TypedLines->toPlainText().split(QLatin1Char('\n')))
        lines.push_back(platform::fromQString(line));
    std::vector<std::string> errors;
    // The lines that come back go into the input box again in place of the old text, so the user
    // can correct them there, while accepted ones disappear. The messages are shown one after the
    // other before that.
    const std::vector<std::string> refused = AddTypedWishLines(m_plan, lines, errors);
    for (const std::string& error : errors)
        ShowPlainMessage(error);
    QStringList kept;
    for (const std::string& line : refused)
        kept << teacherWishesQ(line);
    TypedLines->setPlainText(kept.join(QLatin1Char('\n')));
    RedrawList();
}

// Wish numbers count from 1, so a value below 1 means that nothing is selected. After an error the
// list is not redrawn and the edit line keeps its text for another try.
void TeacherWishesPage::ApplyEditedLine()
{
    if (SelectedWish < 1)
        return;
    const std::string error = ChangeWishLine(m_plan, static_cast<std::size_t>(SelectedWish),
                                             platform::fromQString(WishEdit->text()));
    if (!error.empty()) {
        ShowPlainMessage(error);
        return;
    }
    RedrawList();
}

void TeacherWishesPage::DeleteSelected()
{
    if (SelectedWish < 1)
        return;
    DeleteWish(static_cast<std::size_t>(SelectedWish));
    // After the deletion the number no longer stands for the wish that was clicked, so a second
    // press must find nothing selected.
    SelectedWish = -1;
    RedrawList();
}

// Works on the current row of the list and not on SelectedWish. Without a current row the entry
// appears with a general caption and is disabled.
void TeacherWishesPage::FillWishPopup(QMenu& menu)
{
    const QListWidgetItem* item = WishList->currentItem();
    const std::string line = item ? platform::fromQString(item->text()) : std::string();
    QAction* remove = menu.addAction(item ? teacherWishesQ(WishPopupCaption(line)) : QStringLiteral("Eintrag l\u00F6schen"));
    remove->setObjectName(QStringLiteral("Eintragloeschen"));
    remove->setEnabled(item != nullptr);
    // The line is captured as a copy, since RedrawList deletes the list items.
    connect(remove, &QAction::triggered, this, [this, line] {
        if (DeleteFirstWishWithLine(line)) {
            SelectedWish = -1;
            RedrawList();
        }
    });
}

bool TeacherWishesPage::LoadSettingsFileQuietly()
{
    // With the error code, a path that cannot be examined counts as no file instead of throwing an
    // exception. An empty setting, a missing file or a failed load returns false and leaves the
    // displayed list and the status alone.
    std::error_code ec;
    if (programState().Settings.Wunschdatei.empty() || !std::filesystem::is_regular_file(std::filesystem::path(programState().Settings.Wunschdatei), ec))
        return false;
    if (!LoadTeacherWishFile(m_plan, std::filesystem::path(programState().Settings.Wunschdatei), false, false))
        return false;
    RedrawList();
    if (onStatus)
        onStatus(StatusText());
    return true;
}

QString TeacherWishesPage::StatusText() const { return teacherWishesQ(WishStatusText(programState().Settings.Wunschdatei)); }

void TeacherWishesPage::LoadWishList()
{
    QFileDialog choose(this, QStringLiteral("Wunschliste laden"));
    choose.setObjectName(QString::fromLatin1(kWishListLoadDialogName));
    choose.setOption(QFileDialog::DontUseNativeDialog);
    choose.setAcceptMode(QFileDialog::AcceptOpen);
    choose.setFileMode(QFileDialog::ExistingFile);
    choose.setDefaultSuffix(QStringLiteral("TXT"));
    choose.setNameFilter(QStringLiteral("Textdateien (*.txt *.TXT);;Alle Dateien (*)"));
    if (!programState().Settings.Wunschdatei.empty())
        choose.selectFile(teacherWishesQ(programState().Settings.Wunschdatei));
    if (platform::dialogs().modal({kWishListLoadDialogName, &choose, [&choose] { return choose.exec(); }}) !=
            QDialog::Accepted ||
        choose.selectedFiles().isEmpty())
        return;
    const QString file = choose.selectedFiles().first();
    // The setting takes the new path only after a successful load, so a failure keeps the former
    // file name. The selection is dropped because its number belongs to the list before the load.
    if (!LoadTeacherWishFile(m_plan, std::filesystem::path(file.toStdString()), true, true))
        return;
    programState().Settings.Wunschdatei = platform::fromQString(file);
    SelectedWish = -1;
    RedrawList();
    if (onStatus)
        onStatus(StatusText());
}

// What is saved depends on Display: with one teacher chosen as the filter, only the wishes shown
// for that teacher are written. Any answer but Yes ends here, before a file is asked for. This
// method leaves the Wunschdatei setting as it was.
void TeacherWishesPage::SaveWishList()
{
    if (platform::dialogs().message({"Es werden die im Augenblick in der Wunschliste\r\nangezeigten W\xFCnsche "
                                     "gespeichert\r\nFortfahren?",
                                     {},
                                     platform::MessageIcon::Question,
                                     {platform::Button::Yes, platform::Button::Cancel}}) != platform::Button::Yes)
        return;
    QFileDialog target(this, QStringLiteral("Wunschliste speichern"));
    target.setObjectName(QString::fromLatin1(kWishListSaveDialogName));
    target.setOption(QFileDialog::DontUseNativeDialog);
    target.setAcceptMode(QFileDialog::AcceptSave);
    // Completes a name typed without an ending: "wuensche" becomes "wuensche.TXT".
    target.setDefaultSuffix(QStringLiteral("TXT"));
    target.setNameFilter(QStringLiteral("Textdateien (*.txt *.TXT);;Alle Dateien (*)"));
    if (!programState().Settings.Wunschdatei.empty())
        target.selectFile(teacherWishesQ(programState().Settings.Wunschdatei));
    if (platform::dialogs().modal({kWishListSaveDialogName, &target, [&target] { return target.exec(); }}) !=
            QDialog::Accepted ||
        target.selectedFiles().isEmpty())
        return;
    const QString file = target.selectedFiles().first();
    if (!SaveShownWishes(m_plan, Display, std::filesystem::path(file.toStdString())))
        ShowPlainMessage("Die Wunschliste wurde nicht gespeichert: " + platform::fromQString(file));
}

} // namespace korva
