/*
 * Runs the modal dialog for giving lessons to another teacher: swapping two units, replacing the
 * teacher of a unit, or assigning units to a teacher, supervised or not. Controls write their
 * values into the logic object m_logic, and rebuild() then fills the first list with candidates or
 * restarts the chain search. Choosing a row passes its tag back to m_logic and redraws captions
 * and the two plans. Two flags keep this in order: m_busy mutes rebuilding while code sets
 * controls, and m_searching blocks re-entry while a chain search pumps events. The constructor
 * must restore options before it connects signals and choose a start before changeMode().
 */
#include "distribution/qt_teacher_exchange_window.h"

#include "distribution/distribution_services.h"
#include "distribution/qt_new_unit_dialog.h"
#include "distribution/supervised_lessons.h"
#include "distribution/teacher_wishes.h"
#include "planviews/qt_choice_label.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "printing/qt_protocol_print.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/plain_message.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/unit_counts.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace korva {

namespace {

// The section for the window placement and the panel sizes; the two qualification check boxes use
// the section named below.
constexpr const char* kExchangeSection = "L_Ersatz";
constexpr const char* kOptionSection = "L_ersatz";
// How often a running chain search lets the window handle its events (the cancel button).
constexpr std::chrono::milliseconds kSearchEventInterval{40};
// Indexed by the mode number 0 to 3, with blue in the high colour byte, as exchangeColourOf
// expects.
constexpr int kModeColours[] = {0x00FFFF00, 0x00FF00FF, 0x0000FF00, 0x00F0FBFF}; // aqua, fuchsia, lime, cream

// Texts with umlauts are written here as Windows-1252 bytes, such as \xE4, and need this
// conversion before Qt can show them.
QString exchangeQ(const std::string& text) { return platform::toQString(text); }

// Windows-1252 text with "\r" as line break, as a label shows it.
QString labelText(std::string text)
{
    // The text is a copy, so the caller's string keeps its "\r"; a QLabel breaks plain text at
    // "\n".
    for (char& c : text)
        if (c == '\r')
            c = '\n';
    return exchangeQ(text);
}

// Splits a colour that keeps red in the lowest byte. For 0x00FFFF00 the result is red 0x00, green
// 0xFF and blue 0xFF, which is aqua; reading it as RGB would give yellow.
QColor exchangeColourOf(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// A label that reports a double click: the filter labels are edited that way.
DoubleClickLabel* clickLabel(QWidget* parent, std::function<void()> onDouble)
{
    auto* label = new DoubleClickLabel(parent, std::move(onDouble));
    label->setWordWrap(true);
    label->setFrameShape(QFrame::StyledPanel);
    label->setToolTip(QStringLiteral("Bearbeiten mit Doppelklick"));
    return label;
}

// The object name is set from Latin-1 text, so other code and tests can look the box up by it.
QSpinBox* exchangeSpin(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    // The range has to come before the value: a new QSpinBox ends at 99, so a value such as 255
    // would be cut if it were set first.
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

// Replaces the content of a list and stores the number behind each line as item data, where
// tagOf() finds it again. Clearing can report a change of the current row, so callers whose row
// handlers must stay quiet set m_busy around the call.
void fillList(QListWidget* list, const std::vector<ExchangeListLine>& lines)
{
    list->clear();
    for (const ExchangeListLine& line : lines) {
        auto* item = new QListWidgetItem(exchangeQ(line.text), list);
        item->setData(Qt::UserRole, static_cast<qulonglong>(line.tag));
        // Lines in the normal colour get no foreground of their own and so follow the palette of
        // the list.
        if (line.colour != kExchangeNormalText)
            item->setForeground(exchangeColourOf(line.colour));
    }
}

// Returns 0 for row -1, for a row beyond the end and for an item without stored data. Callers
// therefore treat 0 as "nothing chosen", and real units, teachers and chains count from 1.
std::size_t tagOf(QListWidget* list, int row)
{
    const QListWidgetItem* item = row >= 0 ? list->item(row) : nullptr;
    return item ? static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()) : 0;
}

// The popup of both lists: "Drucken" prints the lines of the list it was opened on.
void addPrintPopup(QListWidget* list)
{
    // The list itself is the context object of the connection, so the handler disappears together
    // with the list.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, list, [list](const QPoint& at) {
        QMenu menu(list);
        QAction* print = menu.addAction(QStringLiteral("Drucken"));
        // A dismissed menu returns a null action, which also differs from the print action.
        if (menu.exec(list->viewport()->mapToGlobal(at)) != print)
            return;
        // The lines are taken from the items as shown, so the printout matches the list at this
        // moment, whether it holds candidates, units or chains.
        std::vector<std::string> lines;
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(platform::fromQString(list->item(i)->text()));
        PrintProtocol(lines);
    });
}

// Hands the dialog to the dialog service as a named request instead of calling exec() directly.
// The request holds a pointer and a reference to the window, so the window has to outlive the
// call.
void runExchangeModal(TErsatzForm& window)
{
    platform::ModalRequest request;
    request.name = kTeacherExchangeWindowName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
}

} // namespace

// The meaning of start depends on mode: a unit number in modes 0 and 1, a teacher number in modes
// 2 and 3. The steps build on each other: widgets, stored options, signals, start and mode, and
// last the size and placement.
TErsatzForm::TErsatzForm(QWidget* owner, tdaten2& plan, std::size_t start, int mode) : FormWindow(owner), m_logic(plan)
{
    setObjectName(QString::fromLatin1(kTeacherExchangeWindowName));
    setWindowTitle(QStringLiteral("Ersatzlehrkraft"));
    // Stays set until the controls are built and connected, so that nothing fills the lists from
    // half a window.
    m_busy = true;
    auto* layout = new QHBoxLayout(this);
    MainSplit = new QSplitter(Qt::Horizontal, this);
    MainSplit->setObjectName(QStringLiteral("MainSplit"));
    MainSplit->setChildrenCollapsible(false);
    layout->addWidget(MainSplit);

    QWidget* left = buildLeftPanel(plan);
    MainSplit->addWidget(buildLeftScroll(left));

    // Right: the modes, the lists above the two plans, and the commands.
    auto* rightWidget = new QWidget(MainSplit);
    auto* right = new QVBoxLayout(rightWidget);
    right->setContentsMargins(0, 0, 0, 0);
    buildModesAndLists(left, right);
    buildPlans(plan, right);
    buildCommandRows(right);
    MainSplit->addWidget(rightWidget);
    MainSplit->setStretchFactor(1, 1);

    // Done before connectControls(), so setting the boxes does not yet recompute the allowed
    // subjects or teachers. Without an ini file both keep their unchecked state.
    if (programState().MainIniFile) {
        cb_facul1->setChecked(programState().MainIniFile->ReadBool(kOptionSection, "mitFacul1", false));
        cb_facul2->setChecked(programState().MainIniFile->ReadBool(kOptionSection, "mitFacul2", false));
    }

    // Wishes are checked only when this window's place is switched on and a file could be read.
    InstallTeacherWishChecks();
    // The switch is tested first, so with the bit off the wish file is not touched at all.
    const bool wishes = (programState().Settings.LWuenschePruefen0 & kWishCheckTeacherExchange) != 0 &&
                        LoadTeacherWishFileIfNeeded(plan);
    distributionServices().WunschpruefungAktiv = wishes;
    CheckBox1->setChecked(wishes);

    connectControls();

    m_busy = false;
    // Modes 2 and 3 start with the teacher passed in; the mode change sets everything up.
    m_logic.setMode(mode);
    // The start must reach the logic before changeMode() runs: that method asks the user for a
    // unit when modes 0 and 1 have none.
    if (mode >= 2)
        m_logic.setUpForTeacher(start, true);
    else
        m_logic.setUpForUnit(start, true);
    // Checking a button from code does not emit idClicked, so the mode change has to be called by
    // hand below.
    if (QAbstractButton* b = RadioGroup1->button(m_logic.mode()))
        b->setChecked(true);
    changeMode(m_logic.mode());
    // Placed once its contents are known, so that the default place below the strip fits them.
    adjustSize();
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // Leaves a margin of 20 pixels across and 120 down. With 1366 by 768 available, the window
        // gets at most 1346 by 648.
        resize(std::min(width(), available.width() - 20), std::min(height(), available.height() - 120));
    }
    if (tnewinifile* ini = programState().MainIniFile) {
        RestoreFormPlacement(*ini, *this, kExchangeSection);
        // Each current value serves as the default, so a missing entry keeps it; for the left
        // panel that is the width measured in buildLeftScroll(). The sizes are only remembered
        // here and applied in showEvent().
        m_leftWidth = ini->ReadInteger(kExchangeSection, "Auswahl", m_leftWidth);
        m_secondWidth = ini->ReadInteger(kExchangeSection, "split2", m_secondWidth);
        m_planWidth = ini->ReadInteger(kExchangeSection, "split4", m_planWidth);
        m_listHeight = ini->ReadInteger(kExchangeSection, "split3", m_listHeight);
    }
}

// The panels get their stored sizes once the window has its own: before that a splitter only
// keeps proportions.
void TErsatzForm::showEvent(QShowEvent* event)
{
    FormWindow::showEvent(event);
    // The sizes are applied on the first show alone; a later show must not undo what the user has
    // dragged since.
    if (m_panelsPlaced)
        return;
    m_panelsPlaced = true;
    // Forces the pending layout now, since the widths read next would otherwise still be those
    // from before the show. The same is repeated below once the outer splitter has changed the
    // space for the inner ones.
    layout()->activate();
    const int total = MainSplit->width() - MainSplit->handleWidth();
    // The left panel may take at most half of the space: with 1000 pixels and a stored width of
    // 700 it gets 500.
    const int left = std::clamp(m_leftWidth, MainSplit->widget(0)->minimumWidth(), std::max(total / 2, 1));
    MainSplit->setSizes({left, std::max(total - left, 1)});
    layout()->activate();
    const int height = Panels->height() - Panels->handleWidth();
    // Both halves keep at least 60 pixels. With a height of 500 and a stored 480, the lists get
    // 440 and the plans the remaining 60.
    const int lists = std::clamp(m_listHeight, 60, std::max(height - 60, 60));
    Panels->setSizes({lists, std::max(height - lists, 1)});
    const int plans = PlanSplit->width() - PlanSplit->handleWidth();
    // A width of 0 or less means nothing is stored, and the plans share the space equally.
    // Otherwise 40 pixels stay for the right plan: 790 stored of 800 gives 760.
    const int planLeft = m_planWidth > 0 ? std::min(m_planWidth, std::max(plans - 40, 40)) : plans / 2;
    PlanSplit->setSizes({planLeft, std::max(plans - planLeft, 1)});
    // Earlier calls returned before setting a width because the panels were not placed yet, so the
    // second list is sized now. isVisibleTo() tells whether it is meant to show within this
    // window.
    showSecondList(SecondBox->isVisibleTo(this));
}

// The second list shows with the width kept for it (half the list area at first), or collapses.
void TErsatzForm::showSecondList(bool on)
{
    // The visibility changes at once, but a width is given only after showEvent() has placed the
    // panels.
    SecondBox->setVisible(on);
    if (!on || !m_panelsPlaced)
        return;
    const int total = ListSplit->width() - ListSplit->handleWidth();
    // At least 60 pixels stay for the first list: of 600 pixels a stored 580 becomes 540.
    const int second = m_secondWidth > 0 ? std::min(m_secondWidth, std::max(total - 60, 60)) : total / 2;
    ListSplit->setSizes({std::max(total - second, 1), second});
}

// The left side: the start, the collisions, the options, the hours, the chain search and the filters.
QWidget* TErsatzForm::buildLeftPanel(tdaten2& plan)
{
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("Panel7"));
    auto* leftLayout = new QVBoxLayout(left);
    buildSearchOptions(plan, left, leftLayout);
    buildFilters(plan, left, leftLayout);
    return left;
}

// Creates the controls for the start, the collisions, the wishes, the hours and the chain search.
// They are connected later in connectControls(), apart from the label that edits the special
// hours, which carries its own handler.
void TErsatzForm::buildSearchOptions(tdaten2& plan, QWidget* left, QVBoxLayout* leftLayout)
{
    auto* startBox = new QGroupBox(QStringLiteral("Zu ersetzende Lehrkraft"), left);
    auto* startLayout = new QVBoxLayout(startBox);
    Label12 = new QLabel(startBox);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setWordWrap(true);
    ComboBox1 = new QComboBox(startBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Teachers are added in the order of their numbers, so entry i is teacher i + 1.
    // chooseTeacher() and showControls() rely on this, and sorting the box would break both.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        ComboBox1->addItem(exchangeQ(GetTeacherFullName(plan, t)));
    Button2 = new QPushButton(exchangeQ("Neue Starteinheit w\xE4hlen"), startBox);
    Button2->setObjectName(QStringLiteral("Button2"));
    startLayout->addWidget(Label12);
    startLayout->addWidget(ComboBox1);
    startLayout->addWidget(Button2);
    leftLayout->addWidget(startBox);

    auto* collisionBox = new QGroupBox(QStringLiteral("Erlaubte Kollisionen"), left);
    auto* collisionLayout = new QVBoxLayout(collisionBox);
    sonder_label = clickLabel(collisionBox, [this] {
        // The dialog works on a copy, so the set in the logic stays as it was when the selection
        // returns false. This set goes in through setSpecialHours(), unlike the class, subject and
        // teacher sets, which are assigned directly.
        TAuswahlMenge set = m_logic.specialHours;
        if (SelectEntitySetOwned(this, m_logic.plan(), set, EntityKind::SpecialHours)) {
            m_logic.setSpecialHours(set);
            rebuild();
        }
    });
    sonder_label->setObjectName(QStringLiteral("sonder_label"));
    SpinEdit1 = exchangeSpin(collisionBox, "SpinEdit1", 0, 20, 0);
    seminar_cb = new QCheckBox(QStringLiteral("Kollision mit Seminar erlauben"), collisionBox);
    seminar_cb->setObjectName(QStringLiteral("seminar_cb"));
    collisionLayout->addWidget(sonder_label);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Anzahl erlaubter Plankollisionen"), collisionBox));
    countRow->addWidget(SpinEdit1);
    collisionLayout->addLayout(countRow);
    collisionLayout->addWidget(seminar_cb);
    leftLayout->addWidget(collisionBox);

    OtherBox = new QGroupBox(QStringLiteral("Sonstiges"), left);
    auto* otherLayout = new QVBoxLayout(OtherBox);
    CheckBox1 = new QCheckBox(exchangeQ("Lehrerw\xFCnsche auswerten"), OtherBox);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    otherLayout->addWidget(CheckBox1);
    leftLayout->addWidget(OtherBox);

    HoursBox = new QGroupBox(QStringLiteral("Stundenzahl"), left);
    auto* hoursLayout = new QHBoxLayout(HoursBox);
    Std_spinedit = exchangeSpin(HoursBox, "Std_spinedit", 0, 100, 0);
    stdzahl_cb = new QCheckBox(QStringLiteral("Beliebige Stundenzahl"), HoursBox);
    stdzahl_cb->setObjectName(QStringLiteral("stdzahl_cb"));
    hoursLayout->addWidget(Std_spinedit);
    hoursLayout->addWidget(stdzahl_cb);
    leftLayout->addWidget(HoursBox);

    // Adding the button to leftLayout makes the left panel its parent, so it stays visible when
    // HoursBox is hidden in mode 1. Its caption depends on the mode and comes from showControls().
    Button4 = new QPushButton(HoursBox);
    Button4->setObjectName(QStringLiteral("Button4"));
    leftLayout->addWidget(Button4);
    Panel17 = new QWidget(left);
    Panel17->setObjectName(QStringLiteral("Panel17"));
    auto* chainLayout = new QGridLayout(Panel17);
    chainLayout->setContentsMargins(0, 0, 0, 0);
    Button8 = new QPushButton(QStringLiteral("Tauschketten suchen"), Panel17);
    Button8->setObjectName(QStringLiteral("Button8"));
    // The number of chain steps to search, from 2 to 8 and 3 at first; searchChains() reads it
    // again at every start.
    SpinEdit2 = exchangeSpin(Panel17, "SpinEdit2", 2, 8, 3);
    rb_tausch = new QRadioButton(exchangeQ("Einheiten f\xFCr direkten Tausch suchen"), Panel17);
    rb_tausch->setObjectName(QStringLiteral("rb_tausch"));
    rb_kette = new QRadioButton(QStringLiteral("Tauschketten suchen"), Panel17);
    rb_kette->setObjectName(QStringLiteral("rb_kette"));
    rb_tausch->setChecked(true);
    chainLayout->addWidget(Button8, 0, 0);
    chainLayout->addWidget(new QLabel(QStringLiteral("Stufen"), Panel17), 0, 1);
    chainLayout->addWidget(SpinEdit2, 0, 2);
    chainLayout->addWidget(rb_tausch, 1, 0, 1, 3);
    chainLayout->addWidget(rb_kette, 2, 0, 1, 3);
    leftLayout->addWidget(Panel17);
}

// The allowed classes, subjects and teachers.
void TErsatzForm::buildFilters(tdaten2& plan, QWidget* left, QVBoxLayout* leftLayout)
{
    auto* filters = new QWidget(left);
    filters->setObjectName(QStringLiteral("pa_KLF"));
    auto* filterLayout = new QVBoxLayout(filters);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    ClassesBox = new QGroupBox(QStringLiteral("Erlaubte Klassen (Bearbeiten mit Doppelklick)"), filters);
    auto* classLayout = new QGridLayout(ClassesBox);
    Klassen_label = clickLabel(ClassesBox, [this] {
        // As with the special hours, a copy is edited and taken over only when the selection is
        // confirmed.
        TAuswahlMenge set = m_logic.classes;
        if (SelectEntitySetOwned(this, m_logic.plan(), set, EntityKind::Classes)) {
            m_logic.classes = set;
            rebuild();
        }
    });
    Klassen_label->setObjectName(QStringLiteral("Klassen_label"));
    vonjgstedit = exchangeSpin(ClassesBox, "vonjgstedit", 0, 255, m_logic.yearFrom);
    // The upper year starts at 1, so a stored limit of 0 shows as 1. Neither year box filters by
    // itself; the button beside them hands both values over in applyYearRange().
    bisjgstedit = exchangeSpin(ClassesBox, "bisjgstedit", 1, 255, std::max(1, m_logic.yearTo));
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break, the "b" would become part of \xFC. The other split literals have the same reason.
    Button6 = new QPushButton(exchangeQ("Jgst. \xFC" "bernehmen"), ClassesBox);
    Button6->setObjectName(QStringLiteral("Button6"));
    classLayout->addWidget(Klassen_label, 0, 0, 1, 3);
    classLayout->addWidget(vonjgstedit, 1, 0);
    classLayout->addWidget(bisjgstedit, 1, 1);
    classLayout->addWidget(Button6, 1, 2);
    filterLayout->addWidget(ClassesBox, 3);
    SubjectsBox = new QGroupBox(exchangeQ("Erlaubte F\xE4" "cher (Bearbeiten mit Doppelklick):"), filters);
    auto* subjectLayout = new QVBoxLayout(SubjectsBox);
    faecher_label = clickLabel(SubjectsBox, [this] {
        TAuswahlMenge set = m_logic.subjects;
        if (SelectEntitySetOwned(this, m_logic.plan(), set, EntityKind::Subjects)) {
            m_logic.subjects = set;
            // A set chosen by hand no longer matches a single subject or the teacher's
            // qualification, so both of those controls are reset. Unchecking cb_facul1 changes no
            // set, as its handler returns at once for "off".
            fach_combo->setCurrentIndex(-1);
            cb_facul1->setChecked(false);
            rebuild();
        }
    });
    faecher_label->setObjectName(QStringLiteral("faecher_label"));
    fach_combo = new QComboBox(SubjectsBox);
    fach_combo->setObjectName(QStringLiteral("fach_combo"));
    fach_combo->setToolTip(exchangeQ("Bestimmtes Fach ausw\xE4hlen:"));
    // Entry i is subject i + 1, which chooseSubject() relies on.
    for (std::size_t f = 1; f <= plan.FaecherZahl; ++f)
        fach_combo->addItem(exchangeQ(std::string(plan.subject(f)->Kuerzel.view())));
    // A combo box selects its first entry when it is filled; -1 takes that back, so no subject
    // seems to be chosen.
    fach_combo->setCurrentIndex(-1);
    cb_facul1 = new QCheckBox(exchangeQ("F\xE4" "cher aus Lehrbef\xE4higung bestimmen"), SubjectsBox);
    cb_facul1->setObjectName(QStringLiteral("cb_facul1"));
    subjectLayout->addWidget(faecher_label);
    subjectLayout->addWidget(fach_combo);
    subjectLayout->addWidget(cb_facul1);
    filterLayout->addWidget(SubjectsBox, 2);
    TeachersBox = new QGroupBox(exchangeQ("Erlaubte Lehrkr\xE4" "fte (Bearbeiten mit Doppelklick)"), filters);
    auto* teacherLayout = new QVBoxLayout(TeachersBox);
    Lehrer_Label = clickLabel(TeachersBox, [this] {
        // The set may later be replaced as a whole by chooseTeacher() or
        // teachersFromQualification(), so a choice made here lasts until one of them runs.
        TAuswahlMenge set = m_logic.teachers;
        if (SelectEntitySetOwned(this, m_logic.plan(), set, EntityKind::Teachers)) {
            m_logic.teachers = set;
            rebuild();
        }
    });
    Lehrer_Label->setObjectName(QStringLiteral("Lehrer_Label"));
    cb_facul2 = new QCheckBox(QStringLiteral("Lehrbef\xE4higung beachten"), TeachersBox);
    cb_facul2->setText(exchangeQ("Lehrbef\xE4higung beachten"));
    cb_facul2->setObjectName(QStringLiteral("cb_facul2"));
    bt_facul1 = new QPushButton(exchangeQ("Lehrkr\xE4" "fte aus Fakultas"), TeachersBox);
    bt_facul1->setObjectName(QStringLiteral("bt_facul1"));
    teacherLayout->addWidget(Lehrer_Label);
    teacherLayout->addWidget(cb_facul2);
    teacherLayout->addWidget(bt_facul1);
    filterLayout->addWidget(TeachersBox, 3);
    leftLayout->addWidget(filters, 1);
}

// The options scroll on a small screen instead of pushing the window off it.
QScrollArea* TErsatzForm::buildLeftScroll(QWidget* left)
{
    auto* leftScroll = new QScrollArea(this);
    leftScroll->setObjectName(QStringLiteral("LeftScroll"));
    leftScroll->setWidgetResizable(true);
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftScroll->setWidget(left);
    // With the horizontal bar switched off, the width has to hold the content and the vertical
    // bar, or the right edge would be cut off. It is also the default when the ini file has no
    // width.
    m_leftWidth = left->sizeHint().width() + leftScroll->verticalScrollBar()->sizeHint().width() + 4;
    // The panel may be dragged narrower than its content, down to 160 pixels; showEvent() takes
    // this minimum as its lower limit.
    leftScroll->setMinimumWidth(std::min(m_leftWidth, 160));
    return leftScroll;
}

void TErsatzForm::buildModesAndLists(QWidget* left, QVBoxLayout* right)
{
    // Created below the left panel, but adding it to the right layout moves it there.
    ModeBox = new QGroupBox(left);
    auto* modeLayout = new QGridLayout(ModeBox);
    RadioGroup1 = new QButtonGroup(this);
    const char* const modes[] = {"Lehrkraft austauschen", "Ersatzlehrkraft suchen", "Betreuter Unterricht",
                                 "Unterricht suchen"};
    // The button ids are the mode numbers, which idClicked passes straight to changeMode(). The
    // grid has two columns, so mode 3 lands in row 1, column 1. The order of the captions must
    // therefore follow the modes.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(exchangeQ(modes[i]), ModeBox);
        RadioGroup1->addButton(b, i);
        modeLayout->addWidget(b, i / 2, i % 2);
    }
    // Without this the box would not paint the mode colour that changeMode() puts into its
    // palette.
    ModeBox->setAutoFillBackground(true);
    right->addWidget(ModeBox);

    Panels = new QSplitter(Qt::Vertical, this);
    Panels->setObjectName(QStringLiteral("Panels"));
    Panels->setChildrenCollapsible(false);
    auto* lists = new QSplitter(Qt::Horizontal, Panels);
    ListSplit = lists;
    lists->setObjectName(QStringLiteral("ListSplit"));
    lists->setChildrenCollapsible(false);
    ListBox = new QGroupBox(exchangeQ("M\xF6gliche Unterrichte"), lists);
    auto* listLayout = new QVBoxLayout(ListBox);
    Listbox1 = new QListWidget(ListBox);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("Planbewertungen anzeigen"), ListBox);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    listLayout->addWidget(Listbox1, 1);
    listLayout->addWidget(CheckBox2);
    // This box serves two purposes: it holds the units of the teacher in modes 2 and 3, and the
    // steps of the chosen chain in the chain view. showControls() sets its title.
    SecondBox = new QGroupBox(QStringLiteral("Bereits zugeteilter Unterricht"), lists);
    auto* secondLayout = new QVBoxLayout(SecondBox);
    Button3 = new QPushButton(exchangeQ("Betreute Einheit l\xF6schen"), SecondBox);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button7 = new QPushButton(exchangeQ(" In selbstst\xE4ndigen Unterricht umwandeln"), SecondBox);
    Button7->setObjectName(QStringLiteral("Button7"));
    Listbox2 = new QListWidget(SecondBox);
    Listbox2->setObjectName(QStringLiteral("Listbox2"));
    // Shows the wish remarks on a chosen chain; changeMode() hides it and chooseChain() shows it
    // when there are remarks.
    Memo1 = new QPlainTextEdit(SecondBox);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    secondLayout->addWidget(Button3);
    secondLayout->addWidget(Button7);
    secondLayout->addWidget(Listbox2, 1);
    secondLayout->addWidget(Memo1);
    Panels->addWidget(lists);
    right->addWidget(Panels, 1);
    // The width the user gives the second list is kept for the next time it is shown.
    connect(lists, &QSplitter::splitterMoved, this, [this] {
        // A hidden list has no useful width, so the kept one is left alone then.
        if (SecondBox->isVisible())
            m_secondWidth = SecondBox->width();
    });
}

// The plans of the teacher to replace and of the candidate.
void TErsatzForm::buildPlans(tdaten2& plan, QVBoxLayout*)
{
    // The splitter goes below the lists inside Panels, so buildModesAndLists() has to run before
    // this method.
    PlanSplit = new QSplitter(Qt::Horizontal, Panels);
    PlanSplit->setObjectName(QStringLiteral("PlanSplit"));
    PlanSplit->setChildrenCollapsible(false);
    Panel3 = new QWidget(PlanSplit);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* leftPlan = new QVBoxLayout(Panel3);
    leftPlan->setContentsMargins(0, 0, 0, 0);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setWordWrap(true);
    Pl0 = new teinfachplan3(this);
    Pl0->setObjectName(QStringLiteral("Pl0"));
    // The grid needs some teacher to start with: number 1, or 0 when the plan has none.
    // showPlans() sets the real one once the logic has a start.
    Pl0->AttachPlanData(&plan, EntityKind::Teachers, nullptr, nullptr, 2, plan.LehrerZahl > 0 ? 1 : 0);
    Pl0->setMinimumSize(260, 150);
    leftPlan->addWidget(Label4);
    leftPlan->addWidget(Label6);
    leftPlan->addWidget(Pl0, 1);
    auto* rightPanel = new QWidget(PlanSplit);
    auto* rightPlan = new QVBoxLayout(rightPanel);
    rightPlan->setContentsMargins(0, 0, 0, 0);
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    pl2 = new teinfachplan3(this);
    pl2->setObjectName(QStringLiteral("pl2"));
    pl2->AttachPlanData(&plan, EntityKind::Teachers, nullptr, nullptr, 2, plan.LehrerZahl > 0 ? 1 : 0);
    pl2->setMinimumSize(260, 150);
    rightPlan->addWidget(Label5);
    rightPlan->addWidget(Label3);
    rightPlan->addWidget(pl2, 1);
    PlanSplit->addWidget(Panel3);
    PlanSplit->addWidget(rightPanel);
    Panels->addWidget(PlanSplit);
    // Extra height goes to the plans, not to the lists.
    Panels->setStretchFactor(1, 1);
}

// Button1 gets its caption and visibility in showCandidate(). Button9 and Button10 belong to the
// chain search and are switched by its methods.
void TErsatzForm::buildCommandRows(QVBoxLayout* right)
{
    auto* executeRow = new QHBoxLayout;
    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button9 = new QPushButton(exchangeQ("Markierte Tauschkette ausf\xFChren"), this);
    Button9->setObjectName(QStringLiteral("Button9"));
    Button10 = new QPushButton(QStringLiteral("Suche abbrechen"), this);
    Button10->setObjectName(QStringLiteral("Button10"));
    cb_raumbehalten = new QCheckBox(exchangeQ("Betr.lehrkr. beh\xE4lt Raumbelegung"), this);
    cb_raumbehalten->setObjectName(QStringLiteral("cb_raumbehalten"));
    HelpButton = new QPushButton(QStringLiteral("&Hilfe"), this);
    CloseButton = new QPushButton(exchangeQ("Schlie\xDF" "en"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    executeRow->addWidget(Button1, 1);
    bottom->addWidget(Button9);
    bottom->addWidget(Button10);
    bottom->addWidget(cb_raumbehalten);
    bottom->addStretch();
    bottom->addWidget(HelpButton);
    bottom->addWidget(CloseButton);
    right->addLayout(executeRow);
    right->addLayout(bottom);
}

// Runs after the stored options are set. From here on, a changed value set by code also fires
// valueChanged and toggled, which is why setUp() holds m_busy. The signals clicked, activated and
// idClicked come from the user alone.
void TErsatzForm::connectControls()
{
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this](int id) { changeMode(id); });
    // activated does not fire for setCurrentIndex(), so showControls() can select the teacher
    // without starting chooseTeacher() again.
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int i) { chooseTeacher(i); });
    connect(SpinEdit1, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        m_logic.collisions = v;
        rebuild();
    });
    connect(seminar_cb, &QCheckBox::toggled, this, [this](bool on) {
        m_logic.setSeminarAllowed(on);
        rebuild();
    });
    connect(Std_spinedit, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        m_logic.hours = v;
        rebuild();
    });
    // The logic learns of the change before the rebuild, which then ignores or applies the hours;
    // the number box is hidden while any number is allowed.
    connect(stdzahl_cb, &QCheckBox::toggled, this, [this](bool on) {
        m_logic.anyHours = on;
        Std_spinedit->setVisible(!on);
        rebuild();
    });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        m_logic.showRatings = on;
        rebuild();
    });
    // Outside the chain view the number is just stored, as the normal candidate list is not built
    // from it.
    connect(SpinEdit2, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        m_logic.levels = v;
        if (m_logic.chainView())
            searchChains();
    });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { toggleWishes(on); });
    connect(fach_combo, qOverload<int>(&QComboBox::activated), this, [this](int i) { chooseSubject(i); });
    connect(cb_facul1, &QCheckBox::toggled, this, [this](bool on) { subjectsFromQualification(on); });
    // Switching the box off leaves the allowed teachers as they are; there is no earlier set to
    // return to.
    connect(cb_facul2, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            teachersFromQualification();
    });
    connect(bt_facul1, &QPushButton::clicked, this, [this] { teachersFromQualification(); });
    connect(Button6, &QPushButton::clicked, this, [this] { applyYearRange(); });
    connect(Button4, &QPushButton::clicked, this, [this] { leaveChainView(); });
    // Both radio buttons use clicked instead of toggled, because leaveChainView() and
    // searchChains() check them from code and would otherwise call themselves again.
    connect(rb_tausch, &QRadioButton::clicked, this, [this] { leaveChainView(); });
    connect(Button8, &QPushButton::clicked, this, [this] { searchChains(); });
    connect(rb_kette, &QRadioButton::clicked, this, [this] { searchChains(); });
    // One list shows either candidates or chains, and the tag of a row means something different
    // in each case, so the view decides which method reads it.
    connect(Listbox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_logic.chainView())
            chooseChain(row);
        else
            chooseLine(row);
    });
    connect(Listbox2, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_logic.chainView())
            chooseChainStep(row);
        else
            chooseOwnUnit(row);
    });
    addPrintPopup(Listbox1);
    addPrintPopup(Listbox2);
    connect(Button2, &QPushButton::clicked, this, [this] { chooseStartUnit(); });
    connect(Button1, &QPushButton::clicked, this, [this] { executeCommand(); });
    connect(Button9, &QPushButton::clicked, this, [this] { executeChainCommand(); });
    // The click arrives through the events handled inside the running search. The handler just
    // raises the flag and returns into the search, which must not be left from here.
    connect(Button10, &QPushButton::clicked, this, [] { distributionServices().TauschkettenAbbruch = true; });
    connect(Button3, &QPushButton::clicked, this, [this] { removeSupervisedCommand(); });
    connect(Button7, &QPushButton::clicked, this, [this] { convertSupervisedCommand(); });
    // No rebuild follows, as the value is only stored in the logic by this handler.
    connect(cb_raumbehalten, &QCheckBox::toggled, this, [this](bool on) { m_logic.keepRooms = on; });
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowManualTopic(m_logic.helpPage()); });
    // reject() leads to done(), which saves the layout or, during a search, raises the cancel flag
    // instead of closing.
    connect(CloseButton, &QPushButton::clicked, this, [this] { reject(); });
}

// Switches the logic to another mode and sets the window up for it. Modes 0 and 1 need a unit to
// start from, modes 2 and 3 a teacher.
void TErsatzForm::changeMode(int mode)
{
    if (m_searching)
        return;
    // Both are read before the logic changes, so the new mode can go on from the unit or teacher
    // of the old one.
    const std::size_t unit = m_logic.startUnit();
    const std::size_t teacher = m_logic.teacher();
    m_logic.setMode(mode);
    if (mode <= 1) {
        // A successful choice has already called setUp() with the new unit, so that case needs
        // nothing more here. If the user declines, the window is set up with unit 0 and stays
        // empty.
        if (unit == 0 && !chooseStartUnit()) {
            ShowPlainMessage("Sie m\xFCssen eine Unterrichtseinheit ausw\xE4hlen,\rin der die Lehrkraft ge\xE4ndert "
                             "werden soll!");
            setUp(0, true);
        } else if (unit != 0) {
            setUp(unit, true);
        }
    } else {
        // The filters are reset only when there is a teacher to derive them from.
        setUp(teacher, teacher != 0);
    }
    // The palette of the box is copied and one role changed, so its other colours remain. The
    // colour table has four entries, so the mode of the logic must lie between 0 and 3.
    QPalette palette = ModeBox->palette();
    palette.setColor(QPalette::Window, exchangeColourOf(static_cast<std::uint32_t>(kModeColours[m_logic.mode()])));
    ModeBox->setPalette(palette);
    OtherBox->setVisible(m_logic.mode() <= 1);
    Memo1->setVisible(false);
}

// Loads a new start into the logic and brings the controls in line with it. It is the common way
// in after a change of mode, unit or teacher and after an executed command, and it ends with one
// fresh list.
void TErsatzForm::setUp(std::size_t start, bool freshFilters)
{
    // The assignments below fire handlers that write to the logic and call rebuild(). With the
    // flag set those rebuilds do nothing, so the list is not filled from a half-updated state.
    m_busy = true;
    Listbox2->clear();
    if (m_logic.mode() <= 1)
        m_logic.setUpForUnit(start, freshFilters);
    else
        m_logic.setUpForTeacher(start, freshFilters);
    // When this changes the value, its handler also resets the number in the logic.
    SpinEdit1->setValue(0);
    Std_spinedit->setValue(m_logic.hours);
    stdzahl_cb->setChecked(m_logic.anyHours);
    Std_spinedit->setVisible(!m_logic.anyHours);
    // Comes before showControls(), which puts the allowed subjects into the caption of the
    // qualification controls.
    if (m_logic.mode() >= 2 && cb_facul1->isChecked())
        subjectsFromQualification(true);
    if (m_logic.mode() >= 2)
        listOwnUnits();
    showControls();
    m_busy = false;
    // teachersFromQualification() ends with a rebuild of its own, so either branch fills the list
    // once.
    if (m_logic.mode() == 2 && cb_facul2->isVisible() && cb_facul2->isChecked())
        teachersFromQualification();
    else
        rebuild();
}

// Decides from the mode which controls show. Modes 0 and 1 start from a unit and show its text and
// the second plan; modes 2 and 3 start from a teacher and show the teacher box and that teacher's
// units.
void TErsatzForm::showControls()
{
    const int mode = m_logic.mode();
    HoursBox->setVisible(mode != 1);
    SubjectsBox->setVisible(mode != 1);
    ClassesBox->setVisible(mode != 1);
    cb_facul1->setVisible(mode != 0);
    pl2->setVisible(mode <= 1);
    Label5->setVisible(mode <= 1);
    Label3->setVisible(mode <= 1);
    Panel17->setVisible(mode == 0);
    Button2->setVisible(mode <= 1);
    Label12->setVisible(mode <= 1);
    ComboBox1->setVisible(mode >= 2);
    Button3->setVisible(mode == 2);
    Button7->setVisible(mode == 2);
    cb_raumbehalten->setVisible(mode == 2);
    Button4->setText(exchangeQ(m_logic.buildButtonCaption()));
    ListBox->setTitle(exchangeQ(m_logic.listCaption()));
    SecondBox->setTitle(mode == 0 ? QStringLiteral("Zerlegung der Tauschkette")
                                  : QStringLiteral("Bereits zugeteilter Unterricht"));
    // In mode 0 the second list is needed for the steps of a chain alone; in mode 1 it stays
    // hidden.
    showSecondList(mode >= 2 || m_logic.chainView());
    Label12->setText(labelText(m_logic.startUnitText()));
    // The box counts from 0 and teachers from 1. Without a teacher the selection is left alone.
    if (mode >= 2 && m_logic.teacher() >= 1)
        ComboBox1->setCurrentIndex(static_cast<int>(m_logic.teacher()) - 1);
    // The search shows these again: Button10 while it runs, Button9 once a chain is chosen.
    Button9->setVisible(false);
    Button10->setVisible(false);
    // The qualification caption: the start unit's subject, or the allowed subjects when they are
    // neither none nor all.
    std::string subjectsText;
    // A missing unit or subject leaves the text empty, and both qualification controls then stay
    // hidden.
    if (mode <= 1) {
        if (const TEinheit* e = m_logic.plan().unit(m_logic.startUnit()))
            if (const TFach* f = m_logic.plan().subject(e->Fach))
                subjectsText = std::string(f->Kuerzel.view());
    } else {
        // Counting goes on after the text is long enough, because the number decides whether the
        // set is empty or complete.
        std::size_t count = 0;
        for (std::size_t f = 1; f <= m_logic.plan().FaecherZahl; ++f)
            if (IsSetMember(f, m_logic.subjects)) {
                ++count;
                // The check is made before adding, so the text can pass 30 characters and is cut
                // afterwards. With three-letter names seven take 27 characters, the eighth makes
                // 31, and one is cut off.
                if (subjectsText.size() < 30)
                    subjectsText += (subjectsText.empty() ? "" : " ") +
                                    std::string(m_logic.plan().subject(f)->Kuerzel.view());
            }
        if (count == 0 || count == m_logic.plan().FaecherZahl)
            subjectsText.clear();
        subjectsText = subjectsText.substr(0, 30);
    }
    const QString facul = exchangeQ("Lehrkr\xE4" "fte mit Fakultas f\xFCr " + subjectsText);
    bt_facul1->setText(facul);
    cb_facul2->setText(facul);
    // Mode 2 offers the check box, which is applied again after each set-up; the button applies
    // the same rule once.
    cb_facul2->setVisible(mode == 2 && !subjectsText.empty());
    bt_facul1->setVisible(!subjectsText.empty() && !cb_facul2->isVisible());
    showFilterTexts();
}

void TErsatzForm::showFilterTexts()
{
    sonder_label->setText(exchangeQ(m_logic.specialHoursText()));
    Klassen_label->setText(exchangeQ(m_logic.setText(EntityKind::Classes, m_logic.classes)));
    faecher_label->setText(exchangeQ(m_logic.setText(EntityKind::Subjects, m_logic.subjects)));
    Lehrer_Label->setText(exchangeQ(m_logic.setText(EntityKind::Teachers, m_logic.teachers)));
}

// The common end of the option handlers. It does nothing while controls are being set or a search
// runs, so a handler may call it at any time; whoever holds m_busy must rebuild after releasing
// it.
void TErsatzForm::rebuild()
{
    if (m_busy || m_searching)
        return;
    showFilterTexts();
    // In the chain view a changed option starts the whole search again, as the chains found depend
    // on the options.
    if (m_logic.chainView())
        searchChains();
    else
        buildList();
}

void TErsatzForm::buildList()
{
    if (m_searching)
        return;
    const std::vector<ExchangeListLine> lines = m_logic.buildList();
    // Muted while filling, so chooseLine() does not run for a row of the old list; released before
    // the first row is selected, because that selection has to reach the logic.
    m_busy = true;
    fillList(Listbox1, lines);
    m_busy = false;
    if (Listbox1->count() > 0)
        Listbox1->setCurrentRow(0);
    // An empty list reports no new row, so the captions and plans are refreshed here in any case.
    showCandidate();
}

void TErsatzForm::chooseLine(int row)
{
    if (m_busy)
        return;
    // A missing row gives tag 0, which tells the logic that no candidate is chosen.
    m_logic.choose(tagOf(Listbox1, row));
    showCandidate();
}

// Writes the captions for the current candidate and then redraws the plans. The candidate is a
// unit in mode 0 but a teacher in mode 1, so the two branches look the same number up in different
// tables.
void TErsatzForm::showCandidate()
{
    setWindowTitle(exchangeQ(m_logic.windowCaption()));
    ModeBox->setTitle(exchangeQ(m_logic.groupCaption()));
    const std::string caption = m_logic.executeCaption();
    Button1->setText(exchangeQ(caption));
    // An empty caption means there is nothing to execute at the moment, and the button disappears.
    Button1->setVisible(!caption.empty());
    TeacherExchangeLogic& l = m_logic;
    const int mode = l.mode();
    const std::size_t candidate = l.candidate();
    // A unit without a valid subject yields the class name followed by a space.
    auto classSubject = [&](std::size_t unit) {
        const TEinheit* e = l.plan().unit(unit);
        const TFach* f = e ? l.plan().subject(e->Fach) : nullptr;
        return GetUnitClassPrintName(l.plan(), unit) + " " + (f ? std::string(f->Kuerzel.view()) : std::string());
    };
    Label4->setVisible(mode <= 1);
    Label6->setVisible(mode <= 1);
    // In a swap each side receives what the other gives up. With start unit "7a Ma" and candidate
    // "8b De", the left reads "Neu: 8b De" and "Abg.: 7a Ma", the right "Neu: 7a Ma" and "Abg.: 8b
    // De".
    if (mode == 0) {
        Label4->setText(candidate ? exchangeQ("Neu: " + classSubject(candidate)) : QString());
        Label6->setText(l.startUnit() ? exchangeQ("Abg.: " + classSubject(l.startUnit())) : QString());
        Label5->setText(l.startUnit() && candidate ? exchangeQ("Neu: " + classSubject(l.startUnit())) : QString());
        std::string gone = candidate ? "Abg.: " + classSubject(candidate) : std::string();
        if (CheckBox1->isChecked() && candidate)
            gone += " " + DescribeWishConflicts(l.plan(), candidate, l.teacher(), l.rightTeacher());
        Label3->setText(labelText(gone));
    } else if (mode == 1) {
        Label4->setText(exchangeQ(GetTeacherFullName(l.plan(), l.teacher()) + " ersetzen durch ..."));
        Label5->setText(candidate ? exchangeQ(GetTeacherFullName(l.plan(), candidate)) : QString());
        const std::string wishes = CheckBox1->isChecked() && l.startUnit()
                                       ? DescribeWishConflicts(l.plan(), l.startUnit(), l.teacher(), 0)
                                       : std::string();
        Label6->setText(labelText(wishes));
        // Overrides the visibility set above, so that no empty line stands over the plan.
        Label6->setVisible(!wishes.empty());
        Label3->clear();
    }
    showPlans();
}

void TErsatzForm::showPlans()
{
    TeacherExchangeLogic& l = m_logic;
    // Shows one teacher's plan and then lays the marks over it. Teacher 0 leaves the grid
    // untouched, which is why the right grid is hidden separately in that case.
    auto show = [](teinfachplan3* grid, std::size_t teacher, const std::vector<ExchangeSlotMark>& marks) {
        if (teacher == 0)
            return;
        grid->SetKLR(static_cast<int>(teacher));
        grid->UpdateView(refresh::Everything);
        grid->FitColumnsToWidth();
        for (const ExchangeSlotMark& m : marks) {
            // 0xFFFFFFFF means "not set". Background and frame are tested separately, so a mark
            // can carry either one or both.
            if (m.background != 0xFFFFFFFFu)
                grid->SetSlotBackground(static_cast<int>(m.slot), m.background);
            if (m.frame != 0xFFFFFFFFu)
                grid->SetSlotFrame(static_cast<int>(m.slot), m.frame, 2);
        }
        grid->update();
    };
    show(Pl0, l.leftTeacher(), l.leftMarks());
    const std::size_t other = l.rightTeacher();
    pl2->setVisible(l.mode() <= 1 && other != 0);
    show(pl2, other, l.rightMarks());
}

// Searches swap chains for the start unit and shows them as they are found. The search runs inside
// this call but handles events in between, so the window stays alive and user actions can arrive
// in the middle of it.
void TErsatzForm::searchChains()
{
    // Also stops a second search from starting through an event handled during the first.
    if (m_searching || m_logic.mode() != 0)
        return;
    if (m_logic.startUnit() == 0)
        return;
    m_searching = true;
    // Both numbers are read from the boxes again, so the search matches what the user sees.
    m_logic.collisions = SpinEdit1->value();
    m_logic.levels = SpinEdit2->value();
    rb_kette->setChecked(true);
    CheckBox2->setVisible(false);
    Button10->setVisible(true);
    Button9->setVisible(false);
    Button1->setVisible(false);
    cb_raumbehalten->setVisible(false);
    // Stays disabled after the search as well, until leaveChainView() enables it again.
    Std_spinedit->setEnabled(false);
    // The controls that would start another search or change its parameters wait for its end.
    for (QWidget* w : std::initializer_list<QWidget*>{ModeBox, Button4, Button8, SpinEdit1, SpinEdit2, rb_tausch,
                                                      rb_kette, CheckBox1, CheckBox2})
        w->setEnabled(false);
    // Rows are added during the search and the user may click one of them; with the flag set,
    // chooseChain() ignores this until the result is complete.
    m_busy = true;
    Listbox1->clear();
    Listbox2->clear();
    // Each chain shows in the list as soon as it is found.
    m_logic.searchChains(SearchEvents([] { QApplication::processEvents(); }, kSearchEventInterval),
                         [this](const ExchangeListLine& line) {
                             // The item carries its tag at once, so the row can be used as soon as
                             // the search ends.
                             auto* item = new QListWidgetItem(exchangeQ(line.text), Listbox1);
                             item->setData(Qt::UserRole, static_cast<qulonglong>(line.tag));
                             if (line.colour != kExchangeNormalText)
                                 item->setForeground(exchangeColourOf(line.colour));
                         });
    m_busy = false;
    for (QWidget* w : std::initializer_list<QWidget*>{ModeBox, Button4, Button8, SpinEdit1, SpinEdit2, rb_tausch,
                                                      rb_kette, CheckBox1, CheckBox2})
        w->setEnabled(true);
    Button10->setVisible(false);
    m_searching = false;
    // The notice is added without a tag, so tagOf() returns 0 for it and neither choosing nor
    // executing takes it for a chain.
    if (distributionServices().LehrerTauschketten.empty()) {
        Listbox1->addItem(QStringLiteral("Kein Eintrag"));
        showSecondList(false);
        pl2->setVisible(false);
        Label5->clear();
        Label3->clear();
        return;
    }
    showSecondList(true);
    // If the user clicked the first row during the search, it is already current and no signal
    // follows; the direct call below shows the chain in that case too.
    Listbox1->setCurrentRow(0);
    chooseChain(0);
}

// Returns from the chains to the normal candidates and undoes what searchChains() switched in the
// controls.
void TErsatzForm::leaveChainView()
{
    if (m_searching)
        return;
    // Has to come first: the row handlers and rebuild() ask the logic which view is active.
    m_logic.leaveChainView();
    rb_tausch->setChecked(true);
    CheckBox2->setVisible(true);
    Std_spinedit->setEnabled(true);
    Button9->setVisible(false);
    Listbox2->clear();
    showSecondList(m_logic.mode() >= 2);
    buildList();
}

// Shows one chain: its steps in the second list, the wish remarks, and the start teacher's plan on
// the left. The right plan follows through chooseChainStep().
void TErsatzForm::chooseChain(int row)
{
    if (m_busy || !m_logic.chainView())
        return;
    const std::size_t chain = tagOf(Listbox1, row);
    // Chain numbers start at 1 while the vector starts at 0, so both 0 and a number beyond the end
    // are refused before the access with chain - 1.
    if (chain == 0 || chain > distributionServices().LehrerTauschketten.size())
        return;
    Button9->setVisible(true);
    m_busy = true;
    fillList(Listbox2, m_logic.chainSteps(chain));
    // The first row gets a different background because it cannot be chosen as a step;
    // chooseChainStep() accepts rows from 1 on.
    if (Listbox2->count() > 0)
        Listbox2->item(0)->setBackground(palette().color(QPalette::Button));
    m_busy = false;
    const std::vector<std::string> remarks = m_logic.chainWishRemarks(chain);
    QString memo;
    for (const std::string& r : remarks)
        memo += exchangeQ(r) + QLatin1Char('\n');
    Memo1->setPlainText(memo);
    Memo1->setVisible(!remarks.empty());
    // Steps are addressed from 1, so the index Schritte itself is the last one.
    const TTauschkette& c = distributionServices().LehrerTauschketten[chain - 1];
    // The start teacher takes the unit of the last step.
    const TTauschschritt& last = c.Schritt[c.Schritte];
    Pl0->SetKLR(static_cast<int>(last.Lehrer));
    Pl0->UpdateView(refresh::Everything);
    Pl0->FitColumnsToWidth();
    // Within a step, Einheit is the unit the teacher receives and Naechste the one given away.
    Label4->setText(exchangeQ("Neu: " + FormatUnitText(m_logic.plan(), last.Einheit)));
    Label6->setText(exchangeQ("Abg.: " + FormatUnitText(m_logic.plan(), last.Naechste)));
    if (Listbox2->count() > 1)
        Listbox2->setCurrentRow(1);
    // Shows the first step even if the selection above reported nothing; a step number beyond the
    // chain is refused there.
    chooseChainStep(1);
}

// Shows the plan of the teacher in one step of the chosen chain and marks which slots are given up
// and which are taken on. The row number is also the step number.
void TErsatzForm::chooseChainStep(int row)
{
    if (m_busy || !m_logic.chainView())
        return;
    const std::size_t chain = tagOf(Listbox1, Listbox1->currentRow());
    if (chain == 0 || chain > distributionServices().LehrerTauschketten.size() || row < 1)
        return;
    const TTauschkette& c = distributionServices().LehrerTauschketten[chain - 1];
    const std::size_t k = static_cast<std::size_t>(row);
    if (k > c.Schritte)
        return;
    const TTauschschritt& s = c.Schritt[k];
    tdaten2& plan = m_logic.plan();
    pl2->setVisible(true);
    pl2->SetKLR(s.Lehrer);
    pl2->UpdateView(refresh::Everything);
    pl2->FitColumnsToWidth();
    Label5->setText(exchangeQ("Neu: " + FormatUnitText(plan, s.Einheit)));
    Label3->setText(exchangeQ("Abg.: " + FormatUnitText(plan, s.Naechste) + "  "));
    // The two sets may overlap: a slot can be given up with one unit and taken again with the
    // other.
    const TSlotSet given = UnitSlots(plan, s.Naechste);
    const TSlotSet taken = UnitSlots(plan, s.Einheit);
    for (std::size_t slot = 1; slot <= plan.SlotZahl; ++slot) {
        if (IsSetMember(slot, given))
            pl2->SetSlotBackground(static_cast<int>(slot), 0x00FFFF);
        if (!IsSetMember(slot, taken))
            continue;
        const bool free = IsTeacherFreeForExchange(plan, s.Lehrer, s.Naechste, slot, m_logic.specialHours);
        const std::uint32_t colour = free ? 0x00FF00 : 0x0000FF;
        // An occupied slot gets a frame, so its background remains. A slot that is both given up
        // and taken shows its yellow background or other fill together with the frame; an empty
        // one is filled with the colour.
        if (plan.teacher(s.Lehrer)->Plan[slot] != 0)
            pl2->SetSlotFrame(static_cast<int>(slot), colour, 2);
        else
            pl2->SetSlotBackground(static_cast<int>(slot), colour);
    }
    pl2->update();
}

// Carries out the action on the main button. In modes 0 and 1 the task is then finished and the
// window closes; in modes 2 and 3 it stays open for further units of the same teacher.
void TErsatzForm::executeCommand()
{
    const int mode = m_logic.mode();
    // False leaves everything as it is: no refresh is sent and the window stays open.
    if (!m_logic.execute())
        return;
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    if (mode <= 1) {
        accept();
        return;
    }
    // Reads the teacher's units and hours again after the change, but keeps the filters for the
    // next assignment.
    setUp(m_logic.teacher(), false);
    raise();
}

void TErsatzForm::executeChainCommand()
{
    const std::size_t chain = tagOf(Listbox1, Listbox1->currentRow());
    // Without a chosen chain the number is 0; whenever the logic reports that nothing was carried
    // out, the window stays open.
    if (!m_logic.executeChain(chain))
        return;
    // The undo steps are dropped once the chain has been carried out, before the other windows
    // hear of the change.
    ClearUndoRing();
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    accept();
}

void TErsatzForm::chooseTeacher(int index)
{
    if (index < 0 || m_searching)
        return;
    // The other filters are kept, so the same classes and subjects can be tried for several
    // teachers in turn.
    setUp(static_cast<std::size_t>(index) + 1, false);
    tdaten2& plan = m_logic.plan();
    const std::size_t chosen = m_logic.teacher();
    // The set-up keeps the old teacher filter, which may still exclude the previous teacher, so it
    // is rebuilt as everybody but the chosen one. With three teachers and index 1, teacher 2 is
    // chosen and 1 and 3 are allowed.
    ClearSet(m_logic.teachers);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (t != chosen)
            IncludeSetMember(t, m_logic.teachers);
    if (m_logic.mode() == 2 && cb_facul2->isVisible() && cb_facul2->isChecked())
        teachersFromQualification();
    else
        rebuild();
}

// Narrows the allowed subjects to a single one, replacing whatever the dialog or the qualification
// had set.
void TErsatzForm::chooseSubject(int index)
{
    if (index < 0)
        return;
    ClearSet(m_logic.subjects);
    IncludeSetMember(static_cast<std::size_t>(index) + 1, m_logic.subjects);
    const QSignalBlocker block(cb_facul1);
    cb_facul1->setChecked(false);
    // The qualified teachers depend on the allowed subjects, so they are determined again when
    // their box is in use.
    if (cb_facul2->isVisible() && cb_facul2->isChecked())
        teachersFromQualification();
    else
        rebuild();
}

// Replaces the allowed subjects with those the current teacher is qualified for. Switching the box
// off leaves the set as it is.
void TErsatzForm::subjectsFromQualification(bool on)
{
    if (!on)
        return;
    tdaten2& plan = m_logic.plan();
    const std::size_t teacher = m_logic.teacher();
    ClearSet(m_logic.subjects);
    for (std::size_t f = 1; f <= plan.FaecherZahl; ++f)
        if (IsTeacherQualifiedForSubject(plan, teacher, f))
            IncludeSetMember(f, m_logic.subjects);
    // The set may now hold several subjects, so the box for a single one is emptied.
    fach_combo->setCurrentIndex(-1);
    // During setUp() the teachers are left to its own last step, which runs when the controls have
    // their final visibility.
    if (!m_busy && cb_facul2->isVisible() && cb_facul2->isChecked())
        teachersFromQualification();
    else
        rebuild();
}

// Allows the teachers who are qualified, without the current one. Modes 0 and 1 ask for the
// subject of the start unit; modes 2 and 3 accept one match among the allowed subjects.
void TErsatzForm::teachersFromQualification()
{
    tdaten2& plan = m_logic.plan();
    const std::size_t own = m_logic.teacher();
    ClearSet(m_logic.teachers);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        if (t == own)
            continue;
        bool qualified = false;
        if (m_logic.mode() <= 1) {
            const TEinheit* e = plan.unit(m_logic.startUnit());
            // Without a start unit nobody counts as qualified, and the set stays empty.
            qualified = e && IsTeacherQualifiedForSubject(plan, t, e->Fach);
        } else {
            // Stops at the first match: with subjects 2 and 5 allowed, a teacher qualified for 5
            // alone is accepted when f reaches 5.
            for (std::size_t f = 1; f <= plan.FaecherZahl && !qualified; ++f)
                qualified = IsSetMember(f, m_logic.subjects) && IsTeacherQualifiedForSubject(plan, t, f);
        }
        if (qualified)
            IncludeSetMember(t, m_logic.teachers);
    }
    rebuild();
}

void TErsatzForm::applyYearRange()
{
    // The logic keeps both limits even if applying them returns false; the list is rebuilt only on
    // success.
    m_logic.yearFrom = vonjgstedit->value();
    m_logic.yearTo = bisjgstedit->value();
    if (m_logic.applyYearRange())
        rebuild();
}

// Switches the wish check on or off. The setting, the active flag and the check box have to agree
// afterwards, even when no wish file could be read.
void TErsatzForm::toggleWishes(bool on)
{
    if (m_busy)
        return;
    if (on) {
        // The file is read only when no wishes are in memory, so switching off and on again does
        // not load it twice.
        if (WunschZahl() == 0) {
            if (!LoadTeacherWishFile(m_logic.plan(), programState().Settings.Wunschdatei, true, true)) {
                // The signal is blocked because unchecking would call this method again and switch
                // the stored setting off. Clearing the local flag also keeps the setting from
                // being switched on below.
                const QSignalBlocker block(CheckBox1);
                CheckBox1->setChecked(false);
                on = false;
            } else {
                ShowPlainMessage("Aus der Datei \r" + programState().Settings.Wunschdatei + "\r" + "wurden " +
                                 std::to_string(WunschZahl()) + " W\xFCnsche geladen");
            }
        }
        if (on)
            SetWishCheckEnabled(kWishCheckTeacherExchange, true);
    } else {
        SetWishCheckEnabled(kWishCheckTeacherExchange, false);
    }
    // Taken from the box and not from the parameter's first value, as a failed load has unchecked
    // it by now.
    distributionServices().WunschpruefungAktiv = CheckBox1->isChecked();
    rebuild();
}

void TErsatzForm::listOwnUnits()
{
    const std::vector<TeacherUnitLine> units = ListTeacherUnits(m_logic.plan(), m_logic.teacher());
    std::vector<ExchangeListLine> lines;
    for (const TeacherUnitLine& u : units)
        lines.push_back({u.text, u.unit});
    // The earlier state is put back instead of false: setUp() calls this while it still holds the
    // flag, and its remaining steps must stay muted.
    const bool was = m_busy;
    m_busy = true;
    fillList(Listbox2, lines);
    m_busy = was;
    // Filling selects nothing, so the two buttons are reset to the state without a chosen unit.
    chooseOwnUnit(-1);
}

// Lets the user pick the unit to start from. True means that the window has already been set up
// for it, so callers must not do that again; false leaves the current start unchanged.
bool TErsatzForm::chooseStartUnit()
{
    // Modes 2 and 3 start from a teacher and have no start unit to choose.
    if (m_searching || m_logic.mode() > 1)
        return false;
    std::uint16_t unit = 0;
    if (!ChooseExistingLessonUnit(this, m_logic.plan(), unit))
        return false;
    setUp(unit, true);
    return true;
}

// Adapts the two buttons for supervised units to the chosen row. They are enabled for units with
// the SupervisedSecond flag alone, and then name the unit they will act on.
void TErsatzForm::chooseOwnUnit(int row)
{
    const std::size_t unit = tagOf(Listbox2, row);
    const TEinheit* e = m_logic.plan().unit(unit);
    const bool supervised = e && (e->Flags & UnitFlag::SupervisedSecond) != 0;
    const std::string text = supervised ? FormatUnitText(m_logic.plan(), static_cast<int>(unit)) : std::string();
    Button3->setText(exchangeQ(supervised ? "Betreute Einheit " + text + " l\xF6schen" : "Betreute Einheit l\xF6schen"));
    Button7->setText(exchangeQ(supervised ? text + " in selbstst\xE4ndigen Unterricht umwandeln"
                                  : " In selbstst\xE4ndigen Unterricht umwandeln"));
    Button3->setEnabled(supervised);
    Button7->setEnabled(supervised);
}

// Deletes the chosen supervised unit after a question, then reads the teacher's units again.
void TErsatzForm::removeSupervisedCommand()
{
    const std::size_t unit = tagOf(Listbox2, Listbox2->currentRow());
    const TEinheit* e = m_logic.plan().unit(unit);
    // The condition for enabling the button is tested again, since the unit is looked up anew from
    // the current row.
    if (!e || !(e->Flags & UnitFlag::SupervisedSecond))
        return;
    if (!ConfirmYesNo("Die betreute Einheit " + FormatUnitText(m_logic.plan(), static_cast<int>(unit)) +
                      "wirklich l\xF6schen?"))
        return;
    if (RemoveSupervisedLesson(m_logic.plan(), unit))
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    // Runs whether or not the removal succeeded, so the list shows the plan as it is now.
    setUp(m_logic.teacher(), false);
    raise();
}

void TErsatzForm::convertSupervisedCommand()
{
    const std::size_t unit = tagOf(Listbox2, Listbox2->currentRow());
    const TEinheit* e = m_logic.plan().unit(unit);
    if (!e || !(e->Flags & UnitFlag::SupervisedSecond))
        return;
    if (!ConfirmYesNo("Die betreute Einheit " + FormatUnitText(m_logic.plan(), static_cast<int>(unit)) +
                      "in selbstst\xE4ndigen Unterricht umwandeln?"))
        return;
    // Read before the conversion, because the unit may have changed by the time the note is shown.
    const bool roomNote = e->Fachraumgruppe != 0 || e->Raum != 0;
    if (ConvertSupervisedToIndependent(m_logic.plan(), unit))
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    setUp(m_logic.teacher(), false);
    // Shown even if the conversion returned false, because it depends only on the room or room
    // group the unit had before.
    if (roomNote)
        ShowPlainMessage("Hinweis:\r\rFachraumbelegung der betreuenden Einheit pr\xFC" "fen!");
    raise();
}

// The common end for accepting, rejecting and closing. It saves the placement and the options in
// all these cases, not just after a successful command.
void TErsatzForm::done(int result)
{
    // Closing now would let exec() end and the window be destroyed while searchChains() is still
    // working with its members. The window therefore stays open, and the user can close it when
    // the search has ended.
    if (m_searching) {
        // A window closed during a search stops it first; the search then ends by itself.
        distributionServices().TauschkettenAbbruch = true;
        return;
    }
    m_logic.leaveChainView();
    if (programState().MainIniFile) {
        SaveFormPlacement(*programState().MainIniFile, *this, kExchangeSection);
        // Before the first show the panels have no real sizes, and writing them would overwrite
        // the stored ones.
        if (m_panelsPlaced) {
            tnewinifile& ini = *programState().MainIniFile;
            ini.WriteInteger(kExchangeSection, "Auswahl", MainSplit->widget(0)->width());
            // The kept width is written instead of the current one, because the second list may be
            // hidden at this moment.
            ini.WriteInteger(kExchangeSection, "split2",
                             m_secondWidth > 0 ? m_secondWidth : ListSplit->width() / 2);
            ini.WriteInteger(kExchangeSection, "split4", Panel3->width());
            ini.WriteInteger(kExchangeSection, "split3", ListSplit->height());
        }
        programState().MainIniFile->WriteBool(kOptionSection, "mitFacul1", cb_facul1->isChecked());
        programState().MainIniFile->WriteBool(kOptionSection, "mitFacul2", cb_facul2->isChecked());
    }
    FormWindow::done(result);
}

// Opens the window and waits for it to close. As in the constructor, start is a unit in modes 0
// and 1 and a teacher in modes 2 and 3; with 0 nothing opens.
void ShowTeacherExchange(QWidget* owner, tdaten2& plan, std::size_t start, int mode)
{
    if (start == 0)
        return;
    {
        // The inner block destroys the window before the steps below, so the refresh no longer
        // reaches its controls.
        TErsatzForm window(owner, plan, start, mode);
        runExchangeModal(window);
    }
    // These steps run however the window was closed, because modes 2 and 3 may have changed the
    // plan several times before the user closes it. The hours are counted before the refresh, so
    // the other windows can show the new numbers.
    ClearUndoRing();
    RecountPlacedHours(plan);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

} // namespace korva
