// The exam supervision planner: its frame, pages and menus, the exam period and days, extra
// rooms and periods, the page changes and closing.
#include "substui/qt_exam_planner.h"
#include "substui/qt_exam_planner_parts.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "platform/qt_date_field.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "substdata/day_numbers.h"
#include "substdata/exam_period.h"
#include "substdata/subst_context.h"
#include "substui/substitution_settings.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace korva {

using namespace exam_planner;

namespace {

// A day number that cannot be decoded is shown as today. The field can therefore display a date
// that the plan does not hold.
QDate toDate(std::int32_t day)
{
    const auto c = DecodeDayNumber(day);
    return c ? QDate(c->year, c->month, c->day) : QDate::currentDate();
}

// Gives 0 for a date that cannot be encoded; periodEdited takes 0 as "no date" and leaves the plan
// alone.
std::int32_t fromDate(const QDate& d) { return EncodeDayNumber(d.year(), d.month(), d.day()).value_or(0); }

// The text is read-only because it is changed through a selection window instead. The callers
// install the event filter on the viewport, since that is where a text area receives its mouse
// events.
QPlainTextEdit* memo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    return m;
}

// Indexed by the current page, so the order must match the order in which the constructor adds the
// tabs: general data, exam days, teacher list. The callers raise the index to at least 0, because
// a tab widget without a current page reports -1.
const char* const kHelpPages[] = {"v_pruefungsaufsicht_allgemein.html", "v_pruefungsaufsicht_tag.html",
                                  "v_pruefungsaufsicht_verplanung.html#lehrerliste"};

} // namespace

// `chosen` goes in as the preselection and comes back as the answer, entry by entry in the order
// of `names`. The list must stay unsorted, as row i is read back as name i. On cancel the function
// returns false and the flags keep their values, apart from the vector having been fitted to the
// number of names.
bool SelectFromNames(QWidget* owner, const QString& caption, const std::vector<std::string>& names,
                     std::vector<bool>& chosen)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("Namensauswahl"));
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("namen"));
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    // A shorter vector is filled up with "not chosen", so a caller may pass an empty one; without
    // this the loop below would read past its end.
    chosen.resize(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        list->addItem(q(names[i]));
        list->item(static_cast<int>(i))->setSelected(chosen[i]);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (platform::dialogs().modal({"Namensauswahl", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted)
        return false;
    for (std::size_t i = 0; i < names.size(); ++i)
        chosen[i] = list->item(static_cast<int>(i))->isSelected();
    return true;
}

// Builds the pages first and fills them afterwards, with m_busy set throughout. The plan,
// settings, ini file and day are held by reference, so they must outlive the dialog, including its
// destructor, which may still save.
TPrauf::TPrauf(QWidget* owner, SubstContext& ctx, SubstitutionSettings& settings, tnewinifile& ini, TTagesplan& day)
    : platform::FormWindow<QDialog>(owner)
    , m_ctx(ctx)
    , m_settings(settings)
    , m_ini(ini)
    , m_day(day)
{
    // Filling widgets fires the same signals as the planner's own input. The handlers that test
    // m_busy return at once while it is set, so loading the dialog does not write values back into
    // the model.
    m_busy = true;
    setObjectName(QStringLiteral("TPrauf"));
    setWindowTitle(q("Pr\xFC" "fungsaufsichten"));
    resize(1000, 680);
    RestoreFormPlacement(ini, *this, "Pruefung");
    m_model = std::make_unique<ExamPlannerModel>(ctx, day.Plan);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages);
    buildGeneralPage();
    buildDayPage();
    buildTeacherPage();
    buildMenus(bar);
    auto* bottom = new QHBoxLayout;
    auto* help = new QPushButton(QStringLiteral("Hilfe"), this);
    help->setObjectName(QStringLiteral("Hilfe2"));
    connect(help, &QPushButton::clicked, this, [this] { ShowManualTopic(kHelpPages[std::max(0, m_pages->currentIndex())]); });
    BindManualKey(*this, *help);
    auto* end = new QPushButton(QStringLiteral("&Beenden"), this);
    connect(end, &QPushButton::clicked, this, &QDialog::close);
    bottom->addStretch();
    bottom->addWidget(help);
    bottom->addWidget(end);
    layout->addLayout(bottom);
    // Connected after the pages have been added, because the tab widget already reports a change
    // of page when it receives its first tab.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
    m_sortMenu->menuAction()->setVisible(m_pages->currentIndex() == 2);

    for (const std::string& message : m_model->openingMessages())
        ShowWarning(message);
    const TSchuljahr& year = ctx.Schuljahr;
    const tpruefung& plan = m_model->plan();
    // Warns when the exam period and the school year have no day in common. A period that begins
    // in the year and ends after it passes this test, and a missing bound (0) skips it.
    if (plan.Von && plan.Bis && (plan.Von > year.bis || plan.Bis < year.von))
        ShowWarning("Der Pr\xFC" "fungszeitraum liegt au\xDF" "erhalb des Schuljahrs.\r\nDie Grenzen m\xFCssen korrigiert werden.");
    fillExtraRooms();
    showPeriod();
    restoreSplitters();
    m_busy = false;
}

// finish() does its work here if the dialog is destroyed without having been closed; after a close
// it returns at once.
TPrauf::~TPrauf()
{
    finish();
    // The plan grids point into the week copies; they go before them.
    delete m_lplan;
    delete m_planl;
    m_lplan = m_planl = nullptr;
}

// Reads the six stored sizes and shares out the rest of the window, so it must run after the size
// and placement of the form are set. With a width of 1000, a day panel of 200 and proposals of
// 250, the middle gets 550. The lower limit of 1 keeps a stored value larger than the window from
// producing a zero or negative remainder.
void TPrauf::restoreSplitters()
{
    for (int k = 0; k < 6; ++k)
        m_splitValues[k] = ReadExamSplitter(m_ini, static_cast<ExamSplitter>(k));
    const auto v = [this](ExamSplitter which) { return m_splitValues[static_cast<int>(which)]; };
    m_generalSplit->setSizes({v(ExamSplitter::General), std::max(1, width() - v(ExamSplitter::General))});
    m_daySplit->setSizes({v(ExamSplitter::DayPanel), std::max(1, width() - v(ExamSplitter::DayPanel) - v(ExamSplitter::Proposals)),
                          v(ExamSplitter::Proposals)});
    m_proposalSplit->setSizes({v(ExamSplitter::ProposalList), std::max(1, height() - v(ExamSplitter::ProposalList))});
    m_teacherSplit->setSizes({v(ExamSplitter::TeacherList), std::max(1, width() - v(ExamSplitter::TeacherList))});
    // Here the stored value is the height of the lower part, the plan, so the remainder goes to
    // the upper one; this is why its follower below watches index 1.
    m_teacherPlanSplit->setSizes({std::max(1, height() - v(ExamSplitter::TeacherPlan)), v(ExamSplitter::TeacherPlan)});
    // Hidden panels report no size; a value is taken over only from a panel on view.
    const auto follow = [this](QSplitter* split, int index, ExamSplitter which) {
        // Connected after the sizes are set, so the initial layout is not recorded as a move by
        // the planner. Values of panels that are not dragged stay as read from the ini file.
        connect(split, &QSplitter::splitterMoved, this, [this, split, index, which] {
            const int size = split->sizes().value(index);
            if (size > 0 && split->widget(index)->isVisible())
                m_splitValues[static_cast<int>(which)] = size;
        });
    };
    follow(m_generalSplit, 0, ExamSplitter::General);
    follow(m_daySplit, 0, ExamSplitter::DayPanel);
    follow(m_daySplit, 2, ExamSplitter::Proposals);
    follow(m_proposalSplit, 0, ExamSplitter::ProposalList);
    follow(m_teacherSplit, 0, ExamSplitter::TeacherList);
    follow(m_teacherPlanSplit, 1, ExamSplitter::TeacherPlan);
}

// Writes all six values, including the untouched ones, from m_splitValues and not from the
// splitters, which may be hidden by now.
void TPrauf::saveSplitters()
{
    for (int k = 0; k < 6; ++k)
        WriteExamSplitter(m_ini, static_cast<ExamSplitter>(k), m_splitValues[k]);
}

// The settings in memory and the ini file are changed together, so the running program and the
// next start see the same value.
void TPrauf::writeSetting(const char* key, int value)
{
    m_settings.setValue("Pruefung", key, value);
    m_ini.WriteInteger("Pruefung", key, value);
}

void TPrauf::buildGeneralPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("allgsheet"));
    auto* pageLayout = new QHBoxLayout(page);
    m_generalSplit = new QSplitter(page);
    pageLayout->addWidget(m_generalSplit);
    // A widget created with a splitter as its parent becomes the splitter's next pane. The order
    // of creation therefore fixes the pane indexes that restoreSplitters uses.
    auto* leftColumn = new QWidget(m_generalSplit);
    auto* rightColumn = new QWidget(m_generalSplit);
    auto* left = new QVBoxLayout(leftColumn);
    auto* period = new QHBoxLayout;
    // Both take the year with two or four digits.
    m_from = new platform::DateField(page);
    m_from->setObjectName(QStringLiteral("vonedit"));
    m_to = new platform::DateField(page);
    m_to->setObjectName(QStringLiteral("bisedit"));
    for (QDateEdit* e : {m_from, m_to}) {
        e->setDisplayFormat(QStringLiteral("d.MM.yy"));
        e->setCalendarPopup(true);
    }
    // editingFinished also comes when the field merely loses the focus. periodEdited compares the
    // date with the plan and does nothing when it is unchanged.
    connect(m_from, &QDateEdit::editingFinished, this, [this] { periodEdited(true); });
    connect(m_to, &QDateEdit::editingFinished, this, [this] { periodEdited(false); });
    period->addWidget(new QLabel(QStringLiteral("von"), page));
    period->addWidget(m_from);
    period->addWidget(new QLabel(QStringLiteral("bis"), page));
    period->addWidget(m_to);
    left->addWidget(new QLabel(q("Pr\xFC" "fungszeitraum"), page));
    left->addLayout(period);
    left->addWidget(new QLabel(q("Pr\xFC" "fungstage (Doppelklick w\xE4hlt)"), page));
    m_daysMemo = memo(page, "tagememo");
    left->addWidget(m_daysMemo, 2);
    left->addWidget(new QLabel(q("Zus\xE4tzliche Pr\xFC" "fungsr\xE4ume"), page));
    // Row 0 carries the headings and rows 1 to 6 the rooms; column 0 shows the running number.
    // Hence the handler below ignores row 0 and column 0.
    m_extraGrid = new QTableWidget(7, 4, page);
    m_extraGrid->setObjectName(QStringLiteral("extrgrid"));
    m_extraGrid->verticalHeader()->hide();
    m_extraGrid->horizontalHeader()->hide();
    connect(m_extraGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (m_busy || it->row() < 1 || it->column() < 1)
            return;
        // The row number serves directly as the one-based number of the room, and the column tells
        // which of its three texts was edited. A non-empty answer is a message for the planner.
        const std::string answer = m_model->EditExtraRoom(static_cast<std::size_t>(it->row()), it->column(),
                                                          platform::fromQString(it->text()));
        if (!answer.empty())
            ShowWarning(answer);
        // The refill replaces the table's items, among them the one whose change is being
        // reported. It is queued so that this signal has finished before the item is deleted.
        QMetaObject::invokeMethod(this, [this] { fillExtraRooms(); }, Qt::QueuedConnection);
    });
    left->addWidget(m_extraGrid, 2);
    left->addWidget(new QLabel(q("Klassen, die am Pr\xFC" "fungstag unterrichtsfrei sind"), page));
    m_classesMemo = memo(page, "klassenmemo1");
    left->addWidget(m_classesMemo, 1);
    left->addWidget(new QLabel(q("Lehrkr\xE4" "fte, die keine Aufsicht erhalten sollen"), page));
    m_noSupervisionMemo = memo(page, "ohneaufsichtmemo");
    left->addWidget(m_noSupervisionMemo, 1);
    for (QPlainTextEdit* m : {m_daysMemo, m_classesMemo, m_noSupervisionMemo})
        m->viewport()->installEventFilter(this);
    auto* right = new QFormLayout(rightColumn);
    // `negated` marks a weight that is stored as a positive number but shown as a negative one.
    // For "auftagedit" the range is -20 to 0: a stored 5 appears as -5, and changing it to -7
    // stores 7.
    struct Spin {
        const char* name;
        const char* key;
        const char* caption;
        int max;
        bool negated;
    };
    const Spin spins[] = {
        {"zahledit", "Zahlpl", "Anzahl der Aufsichten f\xFCr nichtbeteiligte Lehrkr\xE4" "fte", 20, false},
        {"gkursledit", "G_Kursleiter", "Gewichtung Kursleiter", 20, false},
        {"gfachedit", "G_Fach", "Gewichtung Fachlehrer", 20, false},
        {"ggleichedit", "G_Gleichverteilung", "Gewichtung Gleichverteilung der Aufsichten", 20, false},
        {"gausfalledit", "G_Ausfall", "Gewichtung ausfallender Unterricht", 20, false},
        {"ohneledit", "G_OhneLehrer", "Gewichtung Aufsicht bislang ohne Lehrkraft", 10, false},
        {"auftagedit", "G_AufsichtenAmTag", "Gewichtung weiterer Aufsichten am gleichen Tag", 20, true},
    };
    for (const Spin& s : spins) {
        auto* spin = new QSpinBox(page);
        spin->setObjectName(QString::fromLatin1(s.name));
        spin->setRange(s.negated ? -s.max : 0, s.negated ? 0 : s.max);
        // A stored number outside the range is limited for display, so 35 appears as 20 where the
        // maximum is 20. The stored value itself stays until the planner changes the field, since
        // the handler is connected after setValue.
        const int value = std::clamp(m_settings.value("Pruefung", s.key), 0, s.max);
        spin->setValue(s.negated ? -value : value);
        // The entry is captured by copy because the loop variable and the table are gone when the
        // signal comes. Its text pointers refer to string literals, which remain valid.
        connect(spin, &QSpinBox::valueChanged, this, [this, setting = s](int v) {
            if (!m_busy)
                writeSetting(setting.key, setting.negated ? -v : v);
        });
        right->addRow(q(s.caption), spin);
    }
    for (const auto& [name, key, caption] :
         {std::tuple{"AlleStundenKcb", "AlleStunden", "Klassen den ganzen Pr\xFC" "fungstag freihalten"},
          std::tuple{"alleStundenRcb", "AlleStundenR", "R\xE4ume den ganzen Pr\xFC" "fungstag freihalten"}}) {
        auto* box = new QCheckBox(q(caption), page);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(m_settings.flag("Pruefung", key));
        // A plain pointer for the lambda to capture; a structured binding cannot be captured
        // before C++20.
        const char* k = key;
        connect(box, &QCheckBox::toggled, this, [this, k](bool on) {
            m_settings.setValue("Pruefung", k, on ? 1 : 0);
            m_ini.WriteBool("Pruefung", k, on);
            if (m_busy)
                return;
            // The new switch has been stored by now. The plan is then applied to the days again
            // and the supervisions are counted afresh after that.
            std::vector<std::string> messages;
            ApplyExamPlanToDays(m_ctx, m_model->plan(), &messages);
            CountExamSupervisions(m_ctx, m_model->plan());
            showMessages(messages);
        });
        right->addRow(box);
    }
    m_pages->addTab(page, QStringLiteral("Allgemeine Daten"));
}

// Builds three columns: the day's data on the left, rooms and supervision grid in the middle,
// proposals on the right. Handlers that change the day, the exam or the number of positions pass
// the change to the model and then redraw the page from it, so the widgets hold no state of their
// own that could drift from the plan.
void TPrauf::buildDayPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("tagesheet"));
    auto* layout = new QVBoxLayout(page);
    auto* tools = new QToolBar(page);
    m_block = tools->addAction(QStringLiteral("----"));
    m_block->setObjectName(QStringLiteral("Sperrenbt"));
    m_block->setToolTip(QStringLiteral("Keine Aufsicht erforderlich"));
    m_unblock = tools->addAction(QStringLiteral("."));
    m_unblock->setObjectName(QStringLiteral("Entsperrenbt"));
    m_unblock->setToolTip(QStringLiteral("Aufsicht doch erforderlich"));
    QAction* propose = tools->addAction(q("Vorschl\xE4ge einblenden"));
    propose->setObjectName(QStringLiteral("vorschlagbt"));
    connect(propose, &QAction::triggered, this, [this] { showProposals(); });
    connect(m_block, &QAction::triggered, this, [this] { markCurrentCell(true); });
    connect(m_unblock, &QAction::triggered, this, [this] { markCurrentCell(false); });
    layout->addWidget(tools);
    m_dayTabs = new QTabBar(page);
    m_dayTabs->setObjectName(QStringLiteral("tagetabs"));
    connect(m_dayTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_busy)
            return;
        // A tab bar without tabs reports -1, which would become a huge number as an unsigned
        // index; it is raised to 0.
        m_model->SelectDay(static_cast<std::size_t>(std::max(index, 0)));
        refreshDayPage();
    });
    layout->addWidget(m_dayTabs);
    auto* split = new QSplitter(page);
    m_daySplit = split;
    m_dayPanel = new QWidget(split);
    auto* left = new QVBoxLayout(m_dayPanel);
    left->addWidget(new QLabel(q("Pr\xFC" "fungsr\xE4ume"), m_dayPanel));
    m_roomsMemo = memo(m_dayPanel, "Raummemo");
    left->addWidget(m_roomsMemo);
    left->addWidget(new QLabel(QStringLiteral("Stunden"), m_dayPanel));
    m_periodsEdit = new QLineEdit(m_dayPanel);
    m_periodsEdit->setObjectName(QStringLiteral("stundenedit"));
    m_periodsEdit->setReadOnly(true);
    // A line edit receives its mouse events itself, so the filter sits on the widget and not on a
    // viewport as with the memos. eventFilter compares against the same objects.
    m_periodsEdit->installEventFilter(this);
    left->addWidget(m_periodsEdit);
    left->addWidget(new QLabel(QStringLiteral("Aufsichten pro Raum"), m_dayPanel));
    m_perRoom = new QSpinBox(m_dayPanel);
    m_perRoom->setObjectName(QStringLiteral("zahlpredit"));
    // The day's default starts at 1, whereas the field for a single room further down starts at 0,
    // so one room can go without supervision. Both end at kExamPositions.
    m_perRoom->setRange(1, static_cast<int>(kExamPositions));
    connect(m_perRoom, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_busy)
            return;
        m_model->SetPositionsPerRoom(v);
        refreshDayPage();
    });
    left->addWidget(m_perRoom);
    left->addWidget(new QLabel(q("Klassen, die am Pr\xFC" "fungstag unterrichtsfrei sind"), m_dayPanel));
    m_dayClassesMemo = memo(m_dayPanel, "klassenmemo2");
    left->addWidget(m_dayClassesMemo);
    for (QPlainTextEdit* m : {m_roomsMemo, m_dayClassesMemo})
        m->viewport()->installEventFilter(this);
    m_lplan = new teinfachplan3(m_dayPanel);
    m_lplan->setObjectName(QStringLiteral("lplan"));
    m_lplan->hide();
    left->addWidget(m_lplan, 1);

    auto* centre = new QWidget(split);
    auto* middle = new QVBoxLayout(centre);
    m_roomTabs = new QTabBar(centre);
    m_roomTabs->setObjectName(QStringLiteral("raumtabs"));
    connect(m_roomTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_busy)
            return;
        m_model->SelectExam(static_cast<std::size_t>(std::max(index, 0)));
        refreshDayPage();
    });
    middle->addWidget(m_roomTabs);
    m_roomPanel = new QWidget(centre);
    auto* room = new QFormLayout(m_roomPanel);
    m_roomCount = new QSpinBox(m_roomPanel);
    m_roomCount->setObjectName(QStringLiteral("aufzahledit"));
    m_roomCount->setRange(0, static_cast<int>(kExamPositions));
    connect(m_roomCount, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_busy)
            return;
        m_model->SetPositionsOfExam(v);
        refreshDayPage();
    });
    room->addRow(QStringLiteral("Zahl der Aufsichten"), m_roomCount);
    m_courses = new QLineEdit(m_roomPanel);
    m_courses->setObjectName(QStringLiteral("kurseedit"));
    m_courses->setReadOnly(true);
    m_courses->installEventFilter(this);
    room->addRow(q("Kurse im Pr\xFC" "fungsraum"), m_courses);
    m_comment = new QLineEdit(m_roomPanel);
    m_comment->setObjectName(QStringLiteral("Komedit"));
    m_comment->setMaxLength(50);
    // textEdited reports the planner's typing but not a setText by the program. Filling the field
    // for another room therefore does not write a comment back, and no test of m_busy is needed.
    connect(m_comment, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_model->SetComment(platform::fromQString(t));
    });
    room->addRow(QStringLiteral("Kommentar"), m_comment);
    middle->addWidget(m_roomPanel);
    m_grid = new QTableWidget(centre);
    m_grid->setObjectName(QStringLiteral("aufgrid1"));
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->hide();
    // Without mouse tracking, cellEntered would come only while a mouse button is held down, and
    // the hints set below would not follow the pointer.
    m_grid->setMouseTracking(true);
    // A double click belongs to the substitute-teacher choice; typing still opens the editor.
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // cellTarget translates the table position into a column kind and a period, and refuses cells
    // that stand for neither. While fillGrid writes the cells, m_busy has to be set, or the
    // program's own texts would be committed as input.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        ExamGridColumn target;
        std::size_t period = 0;
        if (m_busy || !cellTarget(it->row(), it->column(), target, period))
            return;
        ConflictAsk ask(this);
        m_model->CommitCell(target, period, platform::fromQString(it->text()), ask);
        // Redrawn from the model, so the cell shows what was accepted and not what was typed. The
        // call is queued because the changed item is still in use by the signal.
        QMetaObject::invokeMethod(this, [this] { fillGrid(); fillProposals(); }, Qt::QueuedConnection);
    });
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* exportGrid = new QAction(QStringLiteral("Export nach Excel"), m_grid);
    exportGrid->setObjectName(QStringLiteral("ExportnachExcel1"));
    connect(exportGrid, &QAction::triggered, this, [this] {
        ExportGridToExcel(this, SnapshotOfTable(*m_grid), "Pr\xFC" "fungsaufsichten", "Pruefungsaufsichten");
    });
    m_grid->addAction(exportGrid);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) { chooseCellTeacher(row, column); });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) { showCellTeacherPlan(row, column); });
    connect(m_grid, &QTableWidget::cellEntered, this, [this](int row, int column) {
        ExamGridColumn target;
        std::size_t period = 0;
        // The hint is worked out when the pointer enters the cell, so it reflects the plan at that
        // moment. Positions without an item or without a target are left alone.
        if (QTableWidgetItem* it = m_grid->item(row, column); it && cellTarget(row, column, target, period))
            it->setToolTip(q(m_model->CellHint(target, period)));
    });
    middle->addWidget(m_grid, 1);

    m_proposalPanel = new QWidget(split);
    m_proposalPanel->setObjectName(QStringLiteral("panelvor"));
    auto* right = new QVBoxLayout(m_proposalPanel);
    m_proposalSplit = new QSplitter(Qt::Vertical, m_proposalPanel);
    m_proposalGrid = new QTableWidget(0, 2, m_proposalSplit);
    m_proposalGrid->setObjectName(QStringLiteral("stdgrid"));
    m_proposalGrid->setHorizontalHeaderLabels({QStringLiteral("Wert"), QStringLiteral("Tag+Std.")});
    m_rankingGrid = new QTableWidget(0, 2, m_proposalSplit);
    m_rankingGrid->setObjectName(QStringLiteral("lehgrid"));
    m_rankingGrid->setHorizontalHeaderLabels({QStringLiteral("Wert"), QStringLiteral("Lehrkraft")});
    for (QTableWidget* g : {m_proposalGrid, m_rankingGrid}) {
        g->verticalHeader()->hide();
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->horizontalHeader()->setStretchLastSection(true);
    }
    // Moves to the day of the clicked proposal. The rows follow the order of m_proposals, and the
    // test of the row covers a table that shows more rows than there are proposals.
    connect(m_proposalGrid, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (row < 0 || static_cast<std::size_t>(row) >= m_proposals.size())
            return;
        // Held while the tab changes, so that the tab bar's handler does not select the day and
        // redraw the page as well. The model is set explicitly below and the page is drawn once.
        m_busy = true;
        m_dayTabs->setCurrentIndex(static_cast<int>(m_proposals[static_cast<std::size_t>(row)].day));
        m_busy = false;
        m_model->SelectDay(m_proposals[static_cast<std::size_t>(row)].day);
        m_model->SelectExam(0);
        refreshDayPage();
    });
    connect(m_proposalGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { applyProposal(row); });
    // The rows of this table are read as indexes into m_teachers, which the teacher page uses too.
    // Any reordering of that list must be followed by refilling the tables that show it.
    connect(m_rankingGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && static_cast<std::size_t>(row) < m_teachers.size())
            openTeacherSupervisions(m_teachers[static_cast<std::size_t>(row)].name, nullptr);
    });
    auto* hide = new QPushButton(q("Vorschl\xE4ge ausblenden"), m_proposalPanel);
    connect(hide, &QPushButton::clicked, this, [this] { m_proposalPanel->hide(); });
    connect(m_rankingGrid, &QTableWidget::cellClicked, this, [this](int row, int) { showRankedTeacherPlan(row); });
    right->addWidget(m_proposalSplit, 1);
    right->addWidget(hide);
    m_proposalPanel->hide();
    layout->addWidget(split, 1);
    m_pages->addTab(page, q("Pr\xFC" "fungstage"));
}

void TPrauf::buildTeacherPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("lehrersheet"));
    auto* layout = new QVBoxLayout(page);
    // The two orders of the list as tool buttons, beside the menu "Sortieren".
    auto* tools = new QToolBar(page);
    QAction* byOrder = tools->addAction(QStringLiteral("ABC"));
    byOrder->setObjectName(QStringLiteral("sortabcbt"));
    byOrder->setToolTip(QStringLiteral("Lehrerliste in Standardreihenfolge"));
    connect(byOrder, &QAction::triggered, this, [this] { sortTeachers(false); });
    QAction* byRating = tools->addAction(q("Pr\xE4" "ferenz"));
    byRating->setObjectName(QStringLiteral("sortvorrangbt"));
    byRating->setToolTip(q("Lehrerliste nach Pr\xE4" "ferenz sortiert"));
    connect(byRating, &QAction::triggered, this, [this] { sortTeachers(true); });
    layout->addWidget(tools);
    m_teacherSplit = new QSplitter(page);
    // The 23 columns are the name, the two narrow columns "-" and "+", and 20 supervisions. The
    // first supervision therefore stands in column 3, which is the offset used when a cell is
    // turned into an index.
    m_teacherList = new QTableWidget(0, 23, m_teacherSplit);
    m_teacherList->setObjectName(QStringLiteral("lgrid"));
    m_teacherList->verticalHeader()->hide();
    m_teacherList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headers{QStringLiteral("Name"), QStringLiteral("-"), QStringLiteral("+")};
    for (int n = 1; n <= 20; ++n)
        headers << QString::number(n) + QStringLiteral(". Aufsicht");
    m_teacherList->setHorizontalHeaderLabels(headers);
    m_teacherList->setColumnWidth(0, 120);
    m_teacherList->setColumnWidth(1, 16);
    m_teacherList->setColumnWidth(2, 16);
    connect(m_teacherList, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (row < 0 || static_cast<std::size_t>(row) >= m_teachers.size())
            return;
        // m_listed runs parallel to m_teachers: entry n holds the supervisions shown in row n. The
        // row is tested against m_teachers alone, so both must be rebuilt together.
        const auto& listed = m_listed[static_cast<std::size_t>(row)];
        // Column 5 gives k = 2, the teacher's third supervision. The first three columns give k =
        // listed.size(), which is out of range on purpose: like an empty supervision cell, they
        // pass nullptr, the same call that "Weitere Aufsicht" makes.
        const std::size_t k = column >= 3 ? static_cast<std::size_t>(column - 3) : listed.size();
        openTeacherSupervisions(m_teachers[static_cast<std::size_t>(row)].name, k < listed.size() ? &listed[k] : nullptr);
    });
    m_teacherList->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* exportList = new QAction(QStringLiteral("Export nach Excel"), m_teacherList);
    exportList->setObjectName(QStringLiteral("ExportnachExcel2"));
    connect(exportList, &QAction::triggered, this, [this] {
        ExportGridToExcel(this, SnapshotOfTable(*m_teacherList), "Pr\xFC" "fungsaufsichten Lehrkr\xE4" "fte",
                          "LPruefungsaufsichten");
    });
    m_teacherList->addAction(exportList);
    layout->addWidget(m_teacherSplit, 1);
    // Becomes the second pane beside the list and holds the buttons above the teacher's plan.
    m_teacherPlanSplit = new QSplitter(Qt::Vertical, m_teacherSplit);
    auto* buttonPanel = new QWidget(m_teacherPlanSplit);
    auto* buttons = new QVBoxLayout(buttonPanel);
    auto* more = new QPushButton(QStringLiteral("Weitere Aufsicht"), page);
    more->setObjectName(QStringLiteral("Neueaufsichtbt"));
    connect(more, &QPushButton::clicked, this, [this] {
        const int row = m_teacherList->currentRow();
        if (row >= 0 && static_cast<std::size_t>(row) < m_teachers.size())
            openTeacherSupervisions(m_teachers[static_cast<std::size_t>(row)].name, nullptr);
    });
    auto* remove = new QPushButton(QStringLiteral("&Entfernen"), page);
    remove->setObjectName(QStringLiteral("entfbt"));
    remove->setToolTip(QStringLiteral("Aktuelle Aufsicht entfernen"));
    // The current cell is read when the button is pressed. Row and column can be -1 when nothing
    // is current, so removeListedSupervision has to cope with that.
    connect(remove, &QPushButton::clicked, this,
            [this] { removeListedSupervision(m_teacherList->currentRow(), m_teacherList->currentColumn()); });
    buttons->addWidget(more);
    buttons->addWidget(remove);
    buttons->addStretch();
    m_planlPanel = new QWidget(m_teacherPlanSplit);
    m_planlPanel->setObjectName(QStringLiteral("panelplanl"));
    auto* planBox = new QVBoxLayout(m_planlPanel);
    m_planlDates = new QLabel(m_planlPanel);
    m_planlDates->setObjectName(QStringLiteral("datumpanel"));
    m_planlDates->setAlignment(Qt::AlignCenter);
    m_planl = new teinfachplan3(m_planlPanel);
    m_planl->setObjectName(QStringLiteral("planl"));
    planBox->addWidget(m_planlDates);
    planBox->addWidget(m_planl, 1);
    m_planlPanel->hide();
    // Follows the keyboard as well as the mouse, since it reacts to the current cell and not to a
    // click. The position left behind is not needed.
    connect(m_teacherList, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { showListedTeacherPlan(row, column); });
    m_pages->addTab(page, QStringLiteral("Lehrerliste"));
}

// The argument must really be a QMenuBar: the cast is not checked at run time. The constructor
// passes the bar it has just created.
void TPrauf::buildMenus(QWidget* barWidget)
{
    auto* bar = static_cast<QMenuBar*>(barWidget);
    QMenu* file = bar->addMenu(QStringLiteral("&Datei"));
    connect(file->addAction(QStringLiteral("&Beenden")), &QAction::triggered, this, &QDialog::close);
    file->addSeparator();
    QAction* printing = file->addAction(QStringLiteral("Drucken ..."));
    printing->setObjectName(QStringLiteral("Drucken1"));
    connect(printing, &QAction::triggered, this, [this] { print(false); });
    QAction* preview = file->addAction(QStringLiteral("Druckvorschau ..."));
    preview->setObjectName(QStringLiteral("vorschau1"));
    connect(preview, &QAction::triggered, this, [this] { print(true); });
    QMenu* erase = bar->addMenu(q("&L\xF6schen"));
    connect(erase->addAction(q("Alle Pr\xFC" "fungsdaten l\xF6schen")), &QAction::triggered, this, [this] { deleteAllExamData(); });
    connect(erase->addAction(q("Alle Aufsichten l\xF6schen")), &QAction::triggered, this, [this] { removeSupervisors(); });
    QMenu* extras = bar->addMenu(QStringLiteral("&Extras"));
    connect(extras->addAction(q("&Kursleiteraufsicht in aktueller Stunde")), &QAction::triggered, this,
            [this] { courseLeadersInPeriod(); });
    connect(extras->addAction(QStringLiteral("Fachlehreraufsicht in aktueller Stunde")), &QAction::triggered, this,
            [this] { subjectTeachersInPeriod(); });
    connect(extras->addAction(q("Vorschl\xE4ge einblenden")), &QAction::triggered, this, [this] { showProposals(); });
    extras->addSeparator();
    connect(extras->addAction(q("Pr\xFC" "fungsaufsichten im Vertretungsplan drucken")), &QAction::triggered, this,
            [this] { m_model->SetPrintedInSubstitutionPlan(true); });
    connect(extras->addAction(q("Pr\xFC" "fungsaufsichten im Vertretungsplan nicht drucken")), &QAction::triggered, this,
            [this] { m_model->SetPrintedInSubstitutionPlan(false); });
    // Kept in a member because its menu entry is shown just on the teacher page; the constructor
    // sets the first state and pageChanged the later ones.
    QMenu* sort = m_sortMenu = bar->addMenu(QStringLiteral("Sortieren"));
    sort->setObjectName(QStringLiteral("Sortieren"));
    connect(sort->addAction(QStringLiteral("Standardreihenfolge")), &QAction::triggered, this, [this] { sortTeachers(false); });
    connect(sort->addAction(q("nach Pr\xE4" "ferenz")), &QAction::triggered, this, [this] { sortTeachers(true); });
    QMenu* help = bar->addMenu(QStringLiteral("Hilfe"));
    connect(help->addAction(QStringLiteral("Hilfe")), &QAction::triggered, this,
            [this] { ShowManualTopic(kHelpPages[std::max(0, m_pages->currentIndex())]); });
}

// Collects the messages into one box, a line for each: "A" and "B" become "A\r\nB". Nothing is
// shown when the list is empty or holds only empty texts, so callers may pass the result of a
// change without testing it.
void TPrauf::showMessages(const std::vector<std::string>& messages)
{
    std::string text;
    for (const std::string& m : messages)
        text += (text.empty() ? "" : "\r\n") + m;
    if (!text.empty())
        ShowPlainMessage(text);
}

// Brings the general page into line with the plan and decides whether the exam pages can be
// reached. It is called after changes to the period, the exam days, the free classes and the
// excluded teachers.
void TPrauf::showPeriod()
{
    // The former state is put back at the end instead of false. The constructor calls this with
    // m_busy already set, and clearing it here would let the handlers loose before loading is
    // finished.
    const bool wasBusy = m_busy;
    m_busy = true;
    const tpruefung& plan = m_model->plan();
    m_from->setDate(toDate(plan.Von));
    m_to->setDate(toDate(plan.Bis));
    const bool visible = m_model->examPagesVisible();
    // Tabs 1 and 2 are hidden, not removed, so the page numbers used in pageChanged and for the
    // manual stay the same.
    m_pages->setTabVisible(1, visible);
    m_pages->setTabVisible(2, visible);
    if (!visible)
        m_pages->setCurrentIndex(0);
    m_daysMemo->setEnabled(plan.Von != 0 && plan.Bis != 0);
    m_daysMemo->setPlainText(q(m_model->ExamDaysText()));
    // The names of the classes come from the plan's timetable. Without one the memo keeps its
    // present text, and eventFilter likewise offers no choice of classes.
    if (plan.Plan) {
        ShowSelectionInMemo(*plan.Plan, *m_classesMemo, EntityKind::Classes, plan.FreieKlassen);
    }
    m_noSupervisionMemo->setPlainText(q(m_model->TeachersWithoutSupervisionText()));
    m_busy = wasBusy;
}

// Rebuilds the whole table from the plan. Table row r shows extra[r - 1]: with two extra rooms,
// rows 1 and 2 are filled and rows 3 to 6 get empty cells in which further rooms can be entered.
// m_busy keeps the inserted items from being taken as input, and its former state is restored
// because the constructor calls this while loading.
void TPrauf::fillExtraRooms()
{
    const bool wasBusy = m_busy;
    m_busy = true;
    m_extraGrid->clearContents();
    const QStringList headers{QString(), q("K\xFCrzel"), QStringLiteral("Kurzname"), QStringLiteral("Name")};
    for (int c = 0; c < 4; ++c)
        m_extraGrid->setItem(0, c, item(headers[c]));
    const auto& extra = m_model->plan().Zusatzraeume;
    for (int r = 1; r <= 6; ++r) {
        const bool known = static_cast<std::size_t>(r) <= extra.size();
        m_extraGrid->setItem(r, 0, item(known ? QString::number(r) : QString()));
        m_extraGrid->setItem(r, 1, item(known ? q(extra[r - 1].Kuerzel.str()) : QString(), true));
        m_extraGrid->setItem(r, 2, item(known ? q(extra[r - 1].Planname.str()) : QString(), true));
        m_extraGrid->setItem(r, 3, item(known ? q(extra[r - 1].Langname.str()) : QString(), true));
    }
    m_busy = wasBusy;
}

// Passes an edited bound to the model. An undecided date (0) or one equal to the plan's ends the
// method early, so leaving the field without a change causes neither messages nor a redraw.
void TPrauf::periodEdited(bool fromField)
{
    if (m_busy)
        return;
    std::vector<std::string> messages;
    const std::int32_t date = fromDate((fromField ? m_from : m_to)->date());
    if (date == 0)
        return;
    if (fromField && date != m_model->plan().Von)
        m_model->SetFrom(date, messages);
    else if (!fromField && date != m_model->plan().Bis)
        m_model->SetTo(date, messages);
    else
        return;
    showMessages(messages);
    // Sets the fields and memos to what the plan holds after the change, which also settles
    // whether the exam pages are visible.
    showPeriod();
}

// Offers the model's school days for selection, with the present exam days already marked. `days`,
// `names` and `chosen` share one index, which is how the marks are turned back into dates. With no
// school days to offer, no window appears.
void TPrauf::chooseExamDays()
{
    const std::vector<std::int32_t> days = m_model->SchoolDays();
    if (days.empty())
        return;
    std::vector<std::string> names;
    std::vector<bool> chosen;
    for (std::int32_t d : days) {
        names.push_back(FormatShortDayDate(d));
        chosen.push_back(FindExamDay(m_model->plan(), d) != 0);
    }
    if (!SelectFromNames(this, q("Pr\xFC" "fungstage"), names, chosen))
        return;
    // The model receives the complete new selection, not the differences. With days 1, 2 and 3
    // offered and the marks on 1 and 3, it gets those two dates.
    std::vector<std::int32_t> dates;
    for (std::size_t i = 0; i < days.size(); ++i)
        if (chosen[i])
            dates.push_back(days[i]);
    // Refusals are shown as a separate warning each, the remaining messages together in one box.
    std::vector<std::string> refusals, messages;
    m_model->ChooseExamDays(dates, refusals, messages);
    for (const std::string& r : refusals)
        ShowWarning(r);
    showMessages(messages);
    showPeriod();
}

// Turns double clicks on the read-only fields into the matching selection. Sets are edited as
// local copies and handed to the model after the window is confirmed, so a cancelled choice leaves
// the plan as it was. A double click on a known field is consumed even when nothing was chosen;
// other events go on to the base class.
bool TPrauf::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return platform::FormWindow<QDialog>::eventFilter(watched, event);
    tpruefung& plan = m_model->plan();
    if (watched == m_daysMemo->viewport()) {
        chooseExamDays();
    } else if (watched == m_classesMemo->viewport() && plan.Plan) {
        TAuswahlMenge set = plan.FreieKlassen;
        if (SelectEntitySetOwned(this, *plan.Plan, set, EntityKind::Classes)) {
            std::vector<std::string> messages;
            m_model->SetFreeClasses(set, messages);
            showMessages(messages);
            showPeriod();
        }
    } else if (watched == m_noSupervisionMemo->viewport()) {
        // Teachers are numbered from 1 in the set but from 0 in the vector: the first name in
        // Namen is member 1 and stands at chosen[0]. Both loops count from 1 and subtract 1 for
        // the vector.
        std::vector<bool> chosen;
        for (std::size_t n = 1; n <= plan.Namen.size(); ++n)
            chosen.push_back(IsSetMember(n, plan.OhneAufsicht));
        if (SelectFromNames(this, q("Lehrkr\xE4" "fte ohne Aufsicht"), plan.Namen, chosen)) {
            TAuswahlMenge set;
            for (std::size_t n = 1; n <= chosen.size(); ++n)
                if (chosen[n - 1])
                    IncludeSetMember(n, set);
            m_model->SetTeachersWithoutSupervision(set);
            showPeriod();
        }
    } else if (watched == m_roomsMemo->viewport()) {
        chooseExamRooms();
    } else if (watched == m_periodsEdit) {
        editPeriods();
    } else if (watched == m_dayClassesMemo->viewport()) {
        TPruefungstag* d = m_model->examDay(m_model->currentDay());
        tdaten2* t = const_cast<tdaten2*>(m_model->timetableOfDay(m_model->currentDay()));
        // Evaluated before the day is tested, so it needs an empty set to fall back on; the
        // condition below then keeps the window closed when there is no day or timetable.
        TAuswahlMenge set = d ? d->FreieKlassen : TAuswahlMenge{};
        if (d && t && SelectEntitySetOwned(this, *t, set, EntityKind::Classes)) {
            m_model->SetDayFreeClasses(set);
            refreshDayPage();
        }
    } else if (watched == m_courses) {
        TPruefungstag* d = m_model->examDay(m_model->currentDay());
        tdaten2* t = const_cast<tdaten2*>(m_model->timetableOfDay(m_model->currentDay()));
        // The current exam counts from 1 and 0 means that no single exam is selected, hence the
        // test here and the subtraction in the next step. Without the test, 0 would index far
        // outside the list.
        if (d && t && m_model->currentExam() != 0) {
            TAuswahlMenge set = d->Pruefungen[m_model->currentExam() - 1]->Einheiten;
            // The choice is limited to the units that the model offers for this exam.
            if (SelectEntitySetFiltered(this, *t, set, m_model->CourseOffer(), EntityKind::Units)) {
                m_model->SetCourses(set);
                refreshDayPage();
            }
        }
    } else {
        return platform::FormWindow<QDialog>::eventFilter(watched, event);
    }
    return true;
}

// Starts from the rooms that already have an exam on the current day. They are gathered in a set,
// so a room occurring in several exams is marked once. The confirmed set is the complete new list
// of rooms: a room no longer marked is missing from what the model receives.
void TPrauf::chooseExamRooms()
{
    TPruefungstag* d = m_model->examDay(m_model->currentDay());
    tdaten2* t = const_cast<tdaten2*>(m_model->timetableOfDay(m_model->currentDay()));
    if (!d || !t)
        return;
    TAuswahlMenge set;
    for (const auto& e : d->Pruefungen)
        IncludeSetMember(static_cast<std::size_t>(e->Raum), set);
    if (!SelectEntitySetOwned(this, *t, set, EntityKind::Rooms))
        return;
    std::vector<std::string> messages;
    m_model->SetExamRooms(set, messages);
    showMessages(messages);
    refreshDayPage();
}

// Opens the period dialog with the current day's periods and the breaks before and after. The
// weekday is passed along because the dialog works on the week's timetable, while the exam day is
// stored as a date. What the dialog then holds goes to the model, and the page is redrawn.
void TPrauf::editPeriods()
{
    TPruefungstag* d = m_model->examDay(m_model->currentDay());
    const tdaten2* t = m_model->timetableOfDay(m_model->currentDay());
    if (!d || !t)
        return;
    Tprpausen dialog(this, *t, DayOfWeek(d->Datum), d->Pruefungsstunden, d->PauseVor, d->PauseNach);
    platform::dialogs().modal({"Tprpausen", &dialog, [&dialog] { return dialog.exec(); }});
    std::vector<std::string> messages;
    m_model->SetPeriods(dialog.periods(), dialog.breakBefore(), dialog.breakAfter(), messages);
    showMessages(messages);
    refreshDayPage();
}

// Refreshes a page when it is entered, since changes on another page may have made it stale. Page
// 0 needs nothing here because its own handlers redraw it.
void TPrauf::pageChanged(int index)
{
    // The orders of the teacher list belong to its page.
    if (m_sortMenu)
        m_sortMenu->menuAction()->setVisible(index == 2);
    if (index == 1) {
        refreshDayPage();
        fillProposals();
    } else if (index == 2) {
        // Entering the list renews the ratings in the order last built.
        std::vector<ExamTeacherRow> rated = m_model->RankTeachers(false);
        // Ratings are copied over by name and the rows are left where they are, so an order chosen
        // with "Sortieren" survives a change of page.
        for (ExamTeacherRow& row : m_teachers)
            for (const ExamTeacherRow& r : rated)
                if (r.name == row.name)
                    row.rating = r.rating;
        // A different number of teachers means that the list does not match the ranking, for
        // instance 0 rows before it was first built against 40 ranked ones. The new ranking then
        // replaces it whole, in its own order.
        if (m_teachers.size() != rated.size())
            m_teachers = rated;
        refreshTeacherList();
    }
}

// Saves the plan, the placement and the splitter sizes once, however the dialog ends. done,
// closeEvent and the destructor all call it, and more than one of them can run for the same
// dialog.
void TPrauf::finish()
{
    if (m_closed)
        return;
    // Set before saving, so that a further call during the warning or the rest of the closing does
    // not save again.
    m_closed = true;
    std::string error;
    // The exam plan is saved whole; a failure is said, not swallowed.
    if (!m_model->Save(error))
        ShowWarning(error);
    SaveFormPlacement(m_ini, *this, "Pruefung");
    saveSplitters();
}

// Accepting and rejecting a dialog both end here. Saving comes before the base class, so the plan
// has been written by the time exec returns to the caller.
void TPrauf::done(int result)
{
    finish();
    platform::FormWindow<QDialog>::done(result);
}

// The base class rejects a visible dialog when its window is closed, which leads to done and so to
// a second call of finish; m_closed makes that call return at once.
void TPrauf::closeEvent(QCloseEvent* event)
{
    finish();
    platform::FormWindow<QDialog>::closeEvent(event);
}

} // namespace korva
