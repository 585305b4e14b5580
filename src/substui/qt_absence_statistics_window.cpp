/*
 * Lets the user load, collect, edit, evaluate and save absence data held by m_model; the window
 * itself keeps only what its tables currently show. Table rows are positions, not identities: row
 * r of the teacher table is teacher r + 1 of the store, and row i of the record table is
 * m_shown[i], so a change goes to the model first and the table is then filled again. The editing
 * and evaluation pages are filled when their tab is chosen. While m_busy is set, signals caused by
 * filling are ignored, since Qt reports them like user edits. Closing, by whichever way, passes
 * through mayClose(), which may refuse.
 */
#include "substui/qt_absence_statistics_window.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "planviews/view_services.h"
#include "platform/qt_column_widths.h"
#include "platform/qt_date_field.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "substdata/day_numbers.h"
#include "substdata/subst_context.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

QString qStr(const std::string& text) { return platform::toQString(text); }

// A number that stands for no date yields today, so a date field gets a valid date to show.
QDate dayToDate(std::int32_t day)
{
    const auto c = DecodeDayNumber(day);
    return c ? QDate(c->year, c->month, c->day) : QDate::currentDate();
}

// Returns 0 when the date has no day number, the same "no date" value that calendarDate() uses.
std::int32_t dateToDay(const QDate& d) { return EncodeDayNumber(d.year(), d.month(), d.day()).value_or(0); }

QDateEdit* dateEdit(QWidget* parent, std::int32_t date, const char* name)
{
    auto* e = new platform::DateField(dayToDate(date), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral("dd.MM.yy"));
    e->setCalendarPopup(true);
    return e;
}

// A read-only cell. The result table keeps its default edit triggers, so this flag is what stops
// the user from typing over the counts.
QTableWidgetItem* cell(const QString& text)
{
    auto* it = new QTableWidgetItem(text);
    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    return it;
}

// The ends of a range follow each other so that the range stays ordered. A date being typed
// passes through other dates ("14.12.20" on the way to "14.12.2026"): the other end follows
// only once the typing is done.
void keepOrdered(QDateEdit* from, QDateEdit* to)
{
    // The end that was moved wins and the other is set to the same day: with 10.3. to 20.3.,
    // moving the start to 25.3. gives 25.3. to 25.3. The setDate() call reports a change of the
    // other field in turn, but the range is ordered by then and the chain stops.
    const auto order = [from, to](QDateEdit* moved) {
        if (from->date() > to->date())
            (moved == from ? to : from)->setDate(moved->date());
    };
    for (QDateEdit* e : {from, to}) {
        // Handles dates set by code or otherwise changed without keyboard focus; a field that has
        // the focus waits for editingFinished below.
        QObject::connect(e, &QDateEdit::dateChanged, e, [e, order] {
            if (!e->hasFocus())
                order(e);
        });
        QObject::connect(e, &QDateEdit::editingFinished, e, [e, order] { order(e); });
    }
}

} // namespace

// The pages come before refreshInfo(), which writes to the label and list made by
// buildFilesPage(). The tab handler is connected in buildBottomRow(), after the tabs were added,
// so adding them does not set off a fill.
TFehltagestatistik::TFehltagestatistik(QWidget* owner, SubstContext& ctx, tnewinifile& settings, std::int32_t startDate)
    : platform::FormWindow<QDialog>(owner)
    , m_model(ctx, settings, startDate)
{
    setObjectName(QStringLiteral("TFehltagestatistik"));
    ApplyLabelFont(*this);
    setWindowTitle(QStringLiteral("Fehltagestatistik"));
    resize(900, 620);
    RestoreFormPlacement(settings, *this, "Fehltage");
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages, 1);

    buildFilesPage(startDate);
    buildEditPage(ctx);
    buildEvaluationPage();
    buildBottomRow(layout);
    refreshInfo();
}

// The page for loading, saving and deleting.
void TFehltagestatistik::buildFilesPage(std::int32_t startDate)
{
    auto* files = new QWidget(m_pages);
    auto* fl = new QVBoxLayout(files);
    m_scramble = new QCheckBox(qStr("Daten verschleiern"), files);
    m_scramble->setObjectName(QStringLiteral("Cryptcb"));
    // Set before the connection below, so showing the model's state does not write it back.
    m_scramble->setChecked(m_model.scrambled());
    connect(m_scramble, &QCheckBox::toggled, this, [this](bool on) { m_model.setScrambled(on); });
    fl->addWidget(m_scramble);
    // The data are about the health of the staff: what the switch does and does not do is said.
    m_privacy = new QLabel(qStr("Die Fehltagedaten sind Gesundheitsdaten. Das Verschleiern macht sie in der Datei nur "
                                "f\xFCr das blo\xDF" "e Auge unlesbar; es ist keine Verschl\xFCsselung und kein Schutz. "
                                "Die Datei wird nur f\xFCr den eigenen Benutzer lesbar gespeichert; legen Sie sie in "
                                "einen Ordner, den nur Berechtigte \xF6" "ffnen k\xF6nnen."),
                           files);
    m_privacy->setObjectName(QStringLiteral("Datenschutzhinweis"));
    m_privacy->setWordWrap(true);
    fl->addWidget(m_privacy);
    auto* fileButtons = new QHBoxLayout;
    auto* load = new QPushButton(QStringLiteral("Fehltagedatei laden"), files);
    connect(load, &QPushButton::clicked, this, [this] { loadFile(); });
    auto* save = new QPushButton(QStringLiteral("Fehltagedatei speichern"), files);
    connect(save, &QPushButton::clicked, this, [this] { saveFile(); });
    fileButtons->addWidget(load);
    fileButtons->addWidget(save);
    fileButtons->addStretch();
    fl->addLayout(fileButtons);
    m_info = new QLabel(files);
    m_info->setObjectName(QStringLiteral("infolabel"));
    fl->addWidget(m_info);
    auto* collectBox = new QGroupBox(QStringLiteral("Vertretungsdaten auswerten"), files);
    auto* cl = new QHBoxLayout(collectBox);
    m_collectFrom = dateEdit(collectBox, startDate, "collectFrom");
    m_collectTo = dateEdit(collectBox, startDate, "collectTo");
    // Guarantees that collect() hands the model a start not later than the end; the deletion and
    // survey fields are tied in the same way.
    keepOrdered(m_collectFrom, m_collectTo);
    auto* collectButton = new QPushButton(QStringLiteral("Vertetungsdaten auswerten"), collectBox);
    connect(collectButton, &QPushButton::clicked, this, [this] { collect(); });
    cl->addWidget(new QLabel(QStringLiteral("von"), collectBox));
    cl->addWidget(m_collectFrom);
    cl->addWidget(new QLabel(QStringLiteral("bis"), collectBox));
    cl->addWidget(m_collectTo);
    cl->addWidget(collectButton);
    fl->addWidget(collectBox);
    auto* deleteBox = new QGroupBox(QStringLiteral("Fehltagedaten l\u00F6schen"), files);
    auto* dl = new QHBoxLayout(deleteBox);
    m_deleteFrom = dateEdit(deleteBox, startDate, "deleteFrom");
    m_deleteTo = dateEdit(deleteBox, startDate, "deleteTo");
    keepOrdered(m_deleteFrom, m_deleteTo);
    auto* deleteButton = new QPushButton(QStringLiteral("Fehltagedaten l\u00F6schen"), deleteBox);
    connect(deleteButton, &QPushButton::clicked, this, [this] { deletePeriod(); });
    dl->addWidget(new QLabel(QStringLiteral("von"), deleteBox));
    dl->addWidget(m_deleteFrom);
    dl->addWidget(new QLabel(QStringLiteral("bis"), deleteBox));
    dl->addWidget(m_deleteTo);
    dl->addWidget(deleteButton);
    fl->addWidget(deleteBox);
    auto* teacherBox = new QGroupBox(QStringLiteral("Lehrkr\u00E4fte l\u00F6schen"), files);
    auto* tl = new QVBoxLayout(teacherBox);
    tl->addWidget(new QLabel(qStr("Lehrkr\xE4" "fte, die im aktuellen Stundenplan nicht vorkommen und f\xFCr die keine "
                                  "Daten vorliegen"),
                             teacherBox));
    m_removable = new QListWidget(teacherBox);
    m_removable->setObjectName(QStringLiteral("loeschliste"));
    // Each click toggles one teacher without a modifier key, and the button below removes the
    // marked ones together.
    m_removable->setSelectionMode(QAbstractItemView::MultiSelection);
    m_removable->setFlow(QListView::TopToBottom);
    m_removable->setWrapping(true);
    tl->addWidget(m_removable);
    auto* removeButton = new QPushButton(qStr("Markierte Lehrkr\xE4" "fte l\xF6schen"), teacherBox);
    connect(removeButton, &QPushButton::clicked, this, [this] { removeMarkedTeachers(); });
    tl->addWidget(removeButton);
    fl->addWidget(teacherBox, 1);
    m_pages->addTab(files, QStringLiteral("Laden/Speichern/L\u00F6schen"));
}

// The page "Daten bearbeiten": the teachers and the absence records of the one chosen.
void TFehltagestatistik::buildEditPage(const SubstContext& ctx)
{
    auto* edit = new QWidget(m_pages);
    auto* el = new QHBoxLayout(edit);
    m_teachers = new QTableWidget(0, 5, edit);
    m_teachers->setObjectName(QStringLiteral("lehrergrid"));
    m_teachers->setHorizontalHeaderLabels({QStringLiteral("K\u00FCrzel"), QStringLiteral("Name"),
                                           QStringLiteral("z\u00E4hlt"), QStringLiteral("Gruppe"), QStringLiteral("m/w")});
    m_teachers->verticalHeader()->hide();
    // itemChanged is also sent for cells set by fillTeachers(), hence the m_busy test. Column 0 is
    // the code that identifies the teacher and is not taken as an edit. The store counts teachers
    // from 1, so table row 0 is teacher 1.
    connect(m_teachers, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (m_busy || it->column() == 0)
            return;
        m_model.EditTeacher(static_cast<std::size_t>(it->row()) + 1, it->column(), platform::fromQString(it->text()));
        // Refilling replaces the very item this signal is reporting on, so it is queued until the
        // signal and the cell editor are done with it. The refill is needed because the model may
        // show the typed text in another form.
        QMetaObject::invokeMethod(this, [this] { fillTeachers(); }, Qt::QueuedConnection);
    });
    connect(m_teachers, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // The table has one row even when the store has no teacher, so the row is checked against
        // the store and not against the table.
        if (column != 2 || row < 0 || static_cast<std::size_t>(row) >= m_model.store().teacherCount())
            return;
        const tflehrer& t = m_model.store().teacher(static_cast<std::size_t>(row) + 1);
        // Switches the flag by passing the model the text for the opposite state, empty or "ja",
        // so a double click takes the same path as a typed entry.
        m_model.EditTeacher(static_cast<std::size_t>(row) + 1, 2, (t.Flags & AbsenceTeacherFlag::Counts) ? "" : "ja");
        fillTeachers();
    });
    // Choosing a teacher drives the record table: showTeacher() notes the number and fillRecords()
    // collects that teacher's records.
    connect(m_teachers, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { showTeacher(row); });
    el->addWidget(m_teachers, 1);
    auto* right = new QVBoxLayout;
    m_filter = new QListWidget(edit);
    m_filter->setObjectName(QStringLiteral("grundfilter"));
    const auto& reasons = ctx.Listen.Fehlgruende;
    // The row number doubles as the reason's index in fillRecords(), so the list must keep this
    // order and its row 0 for "no reason given". FehlgrundZahl is inclusive: a value of 5 gives
    // six rows, 0 to 5. The second condition keeps the index within the array.
    for (std::size_t r = 0; r <= ctx.Listen.FehlgrundZahl && r < reasons.size(); ++r) {
        auto* it = new QListWidgetItem(r == 0 ? QStringLiteral("(keine Angabe)") : qStr(reasons[r].Text.str()), m_filter);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Checked);
    }
    // Connected only after the rows have been ticked: fillRecords() writes to m_recordTitle and
    // m_records, which are created further down.
    connect(m_filter, &QListWidget::itemChanged, this, [this] { fillRecords(); });
    right->addWidget(m_filter);
    m_recordTitle = new QLabel(QStringLiteral("keine Lehrkraft ausgew\u00E4hlt"), edit);
    right->addWidget(m_recordTitle);
    m_records = new QTableWidget(0, 4, edit);
    m_records->setObjectName(QStringLiteral("fehlgrid"));
    m_records->setHorizontalHeaderLabels(
        {QStringLiteral("Datum"), QStringLiteral("Grund"), QStringLiteral("Dauer"), QStringLiteral("zaehlt")});
    m_records->verticalHeader()->hide();
    m_records->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Typed keys reach the records through eventFilter(), since the table has no edit triggers of
    // its own.
    m_records->installEventFilter(this);
    connect(m_records, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) { recordDoubleClicked(row, column); });
    // A child of the viewport, not of the table, so that the cell rectangle from visualRect() can
    // be used as its geometry unchanged.
    m_reasonBox = new QComboBox(m_records->viewport());
    m_reasonBox->setObjectName(QStringLiteral("grundbox"));
    m_reasonBox->hide();
    m_reasonBox->installEventFilter(this);
    // activated comes only from a choice by the user, so filling the box and setting its current
    // index in recordDoubleClicked() does not end up here.
    connect(m_reasonBox, &QComboBox::activated, this, [this](int index) {
        // Taken over before the box is hidden and the focus moved, because the loss of focus makes
        // eventFilter() reset m_reasonRow to -1.
        const int row = m_reasonRow;
        m_reasonRow = -1;
        m_reasonBox->hide();
        m_records->setFocus();
        // The row is checked again because m_shown may have been collected anew since the box was
        // opened; -1 means that no cell is waiting for a reason.
        if (row < 0 || static_cast<std::size_t>(row) >= m_shown.size() || index < 0)
            return;
        if (m_model.ChooseReason(m_shown[static_cast<std::size_t>(row)], static_cast<std::size_t>(index)))
            fillRecords();
    });
    right->addWidget(m_records, 1);
    el->addLayout(right, 1);
    m_pages->addTab(edit, QStringLiteral("Daten bearbeiten"));
}

// The page "Daten auswerten": the survey period, its calendar and the counts.
void TFehltagestatistik::buildEvaluationPage()
{
    auto* eval = new QWidget(m_pages);
    auto* vl = new QHBoxLayout(eval);
    auto* left = new QVBoxLayout;
    m_surveyLabel = new QLabel(eval);
    left->addWidget(m_surveyLabel);
    m_changeSurvey = new QPushButton(QStringLiteral("Erfassungszeitraum \u00E4ndern"), eval);
    m_changeSurvey->setObjectName(QStringLiteral("Erfassungszeitraumbt"));
    connect(m_changeSurvey, &QPushButton::clicked, this, [this] { showSurveyPanel(true); });
    left->addWidget(m_changeSurvey, 0, Qt::AlignLeft);
    // The panel takes the calendar's place while the period is being changed.
    m_surveyPanel = new QGroupBox(QStringLiteral("Neuer Erfassungszeitraum"), eval);
    m_surveyPanel->setObjectName(QStringLiteral("NeuerErfassungszeitraum"));
    auto* change = new QHBoxLayout(m_surveyPanel);
    m_surveyFrom = dateEdit(m_surveyPanel, m_model.store().survey().Von, "surveyFrom");
    m_surveyTo = dateEdit(m_surveyPanel, m_model.store().survey().Bis, "surveyTo");
    keepOrdered(m_surveyFrom, m_surveyTo);
    auto* take = new QPushButton(QStringLiteral("\u00DCbernehmen"), m_surveyPanel);
    take->setObjectName(QStringLiteral("Uebernehmenbt"));
    // The panel closes whether or not the user confirmed the change. After a refusal the old
    // period still applies, and the fields are set from it at the next opening.
    connect(take, &QPushButton::clicked, this, [this] {
        changeSurveyPeriod(dateToDay(m_surveyFrom->date()), dateToDay(m_surveyTo->date()));
        showSurveyPanel(false);
    });
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), m_surveyPanel);
    cancel->setObjectName(QStringLiteral("Abbrechenbt"));
    connect(cancel, &QPushButton::clicked, this, [this] { showSurveyPanel(false); });
    change->addWidget(new QLabel(QStringLiteral("von"), m_surveyPanel));
    change->addWidget(m_surveyFrom);
    change->addWidget(new QLabel(QStringLiteral("bis"), m_surveyPanel));
    change->addWidget(m_surveyTo);
    change->addWidget(take);
    change->addWidget(cancel);
    change->addStretch();
    m_surveyPanel->hide();
    left->addWidget(m_surveyPanel);
    m_calendar = new QTableWidget(eval);
    m_calendar->setObjectName(QStringLiteral("kalender"));
    m_calendar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row 0 and column 0 hold the months and days; Qt's numbering beside them would repeat them.
    m_calendar->horizontalHeader()->hide();
    m_calendar->verticalHeader()->hide();
    connect(m_calendar, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) { toggleSurveyDay(row, column); });
    // The cells follow the size of the table: eventFilter() calls fitCalendarCells() when it is
    // resized.
    m_calendar->installEventFilter(this);
    left->addWidget(m_calendar, 1);
    vl->addLayout(left, 1);
    auto* results = new QVBoxLayout;
    m_reasons = new QListWidget(eval);
    m_reasons->setObjectName(QStringLiteral("gruende"));
    m_groups = new QListWidget(eval);
    m_groups->setObjectName(QStringLiteral("gruppen"));
    // Also fires while enterEvaluation() fills the lists; recount() leaves at once then because
    // m_busy is set.
    for (QListWidget* l : {m_reasons, m_groups})
        connect(l, &QListWidget::itemChanged, this, [this] { recount(); });
    results->addWidget(m_reasons);
    results->addWidget(m_groups);
    auto* staffBox = new QGroupBox(QStringLiteral("Stundenplan f\u00FCr den Personalstand"), eval);
    auto* sl = new QHBoxLayout(staffBox);
    m_currentPlan = new QRadioButton(QStringLiteral("aktueller Plan"), staffBox);
    m_currentPlan->setChecked(true);
    m_otherPlan = new QRadioButton(QStringLiteral("anderer Stundenplan"), staffBox);
    m_otherPlanField = new QLineEdit(staffBox);
    m_otherPlanField->setObjectName(QStringLiteral("Stundenplan"));
    m_otherPlanField->setReadOnly(true);
    m_otherPlanField->setToolTip(QStringLiteral("Doppelklick zur Auswahl eines anderen Stundenplans"));
    m_otherPlanField->hide();
    m_otherPlanField->installEventFilter(this);
    // The file dialog opens by itself only while no other plan is loaded, so switching back and
    // forth later does not ask again. The count runs in both directions, as either choice changes
    // the staff it is based on. Double-clicking the field, handled in eventFilter(), picks a
    // different plan.
    connect(m_otherPlan, &QRadioButton::toggled, this, [this](bool on) {
        m_otherPlanField->setVisible(on);
        if (on && !m_model.OtherPlan())
            chooseOtherPlan();
        recount();
    });
    sl->addWidget(m_currentPlan);
    sl->addWidget(m_otherPlan);
    sl->addWidget(m_otherPlanField, 1);
    results->addWidget(staffBox);
    results->addWidget(new QLabel(QStringLiteral("Anzahlen nach den oben ausgew\u00E4hlten Kategorien"), eval));
    m_results = new QTableWidget(7, 4, eval);
    m_results->setObjectName(QStringLiteral("ergebnis"));
    m_results->verticalHeader()->hide();
    m_results->horizontalHeader()->hide();
    // Row 2 is only a heading for the rows below it, which is why recount() leaves it out when it
    // enters the numbers.
    const char* captions[] = {"", "Personalstand", "Abwesenheitstage", "- kurz", "- mittel", "- lang", "Summe Abw."};
    for (int r = 0; r < 7; ++r)
        m_results->setItem(r, 0, cell(QString::fromLatin1(captions[r])));
    for (int c = 1; c <= 3; ++c)
        m_results->setItem(0, c, cell(QString::fromLatin1(c == 1 ? "m" : c == 2 ? "w" : "Summe")));
    // The captions and four-digit counts show whole, and all seven rows without scrolling.
    const QFontMetrics metrics(m_results->font());
    m_results->setColumnWidth(0, metrics.horizontalAdvance(QStringLiteral("Abwesenheitstage")) + 8);
    for (int c = 1; c <= 3; ++c)
        m_results->setColumnWidth(c, std::max(metrics.horizontalAdvance(QStringLiteral("Summe")),
                                              metrics.horizontalAdvance(QStringLiteral("5555"))) + 8);
    // A header does not make a section smaller than its minimum, so the minimum is lowered before
    // the row height is set. With a font 16 pixels high the rows become 22, and with a frame of 1
    // the minimum height is 7 * 22 + 2 + 2 = 158.
    m_results->verticalHeader()->setMinimumSectionSize(1);
    m_results->verticalHeader()->setDefaultSectionSize(metrics.height() + 6);
    m_results->setMinimumHeight(7 * (metrics.height() + 6) + 2 * m_results->frameWidth() + 2);
    results->addWidget(m_results);
    auto* printButton = new QPushButton(QStringLiteral("Drucken"), eval);
    printButton->setObjectName(QStringLiteral("Drucken"));
    // Decided once when the page is built: without a registered print service the button stays
    // disabled.
    printButton->setEnabled(static_cast<bool>(viewServices().printProtocol));
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    results->addWidget(printButton);
    vl->addLayout(results, 1);
    m_pages->addTab(eval, QStringLiteral("Daten auswerten"));
}

void TFehltagestatistik::buildBottomRow(QVBoxLayout* layout)
{
    auto* bottom = new QHBoxLayout;
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic("v_fehltage.html"); });
    BindManualKey(*this, *help);
    auto* close = new QPushButton(QStringLiteral("Schlie\u00DFen"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    bottom->addStretch();
    bottom->addWidget(help);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    // The indexes follow the order of the addTab() calls: 0 files, 1 editing, 2 evaluation.
    // Inserting or moving a page means changing them here. Filling on entry is what lets the
    // actions of the first page leave the other two alone. The teachers come before the records,
    // since the records shown belong to one of them.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) {
            fillTeachers();
            fillRecords();
        } else if (index == 2) {
            enterEvaluation();
        }
    });
}

// Does not store the placement or ask about changes; that happens in mayClose(), which can still
// keep the window open.
TFehltagestatistik::~TFehltagestatistik() = default;

// Brings the first page up to date with the store and must follow whatever changes the data. The
// line breaks are reduced to the form a label expects. Clearing the list drops its marks as well.
void TFehltagestatistik::refreshInfo()
{
    m_info->setText(qStr(m_model.InfoText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_removable->clear();
    for (const std::string& code : m_model.RemovableTeachers())
        m_removable->addItem(qStr(code));
}

void TFehltagestatistik::collect()
{
    // An empty text means that there is nothing to warn about. The page is refreshed in either
    // case, so it shows what the store holds after a warning too.
    const std::string warning = m_model.Collect(dateToDay(m_collectFrom->date()), dateToDay(m_collectTo->date()));
    if (!warning.empty())
        ShowWarning(warning);
    refreshInfo();
}

void TFehltagestatistik::loadFile()
{
    QFileDialog dialog(this, QStringLiteral("Fehltagedatei laden"));
    dialog.setObjectName(QStringLiteral("Fehltagedatei"));
    // Keeps this a dialog of Qt widgets, so that its object name and its default suffix apply to
    // the window actually shown.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(qStr(m_model.file().string()));
    // The dialog service receives the name, the widget and the call that runs it, and its result
    // decides. Cancelling, or accepting without a file, leaves the data as they are.
    if (platform::dialogs().modal({"Fehltagedatei", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return;
    const std::string warning = m_model.Load(platform::fromQString(dialog.selectedFiles().first()));
    if (!warning.empty())
        ShowWarning(warning);
    // Only this page is refreshed; the others read the store again when their tab is opened.
    refreshInfo();
}

void TFehltagestatistik::saveFile()
{
    QFileDialog dialog(this, QStringLiteral("Fehltagedatei speichern"));
    dialog.setObjectName(QStringLiteral("Fehltagedatei"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(qStr(m_model.file().string()));
    if (platform::dialogs().modal({"Fehltagedatei", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return;
    const std::string warning = m_model.Save(platform::fromQString(dialog.selectedFiles().first()));
    if (!warning.empty())
        ShowWarning(warning);
}

void TFehltagestatistik::deletePeriod()
{
    // Read once, so that the period named in the question is exactly the one deleted.
    const std::int32_t from = dateToDay(m_deleteFrom->date()), to = dateToDay(m_deleteTo->date());
    if (ConfirmYesNo("Soll die Fehltagestatistik f\xFCr den Zeitraum von " + FormatLongDate(from) + " bis " +
                     FormatLongDate(to) + " wirklich gel\xF6scht werden?"))
        m_model.DeletePeriod(from, to);
    refreshInfo();
}

// Works by teacher code, not by row, because the list holds only a part of the store's teachers.
// The codes are gathered before refreshInfo() clears the list and its items. The teacher table is
// filled again since its rows are tied to positions in the store.
void TFehltagestatistik::removeMarkedTeachers()
{
    std::vector<std::string> codes;
    for (QListWidgetItem* it : m_removable->selectedItems())
        codes.push_back(platform::fromQString(it->text()));
    m_model.RemoveTeachers(codes);
    refreshInfo();
    fillTeachers();
}

// Rewrites the whole table from the store. m_busy must be set around it: otherwise each cell set
// here would count as an edit, be written to the model and queue another fill.
void TFehltagestatistik::fillTeachers()
{
    m_busy = true;
    const tfehltage& store = m_model.store();
    // Keeps one row for an empty store; handlers therefore compare a row with teacherCount()
    // before using it.
    m_teachers->setRowCount(std::max<int>(1, static_cast<int>(store.teacherCount())));
    for (std::size_t n = 1; n <= store.teacherCount(); ++n) {
        const auto row = m_model.TeacherRow(n);
        for (int c = 0; c < 5; ++c) {
            auto* it = new QTableWidgetItem(qStr(row[static_cast<std::size_t>(c)]));
            if (c == 0)
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            m_teachers->setItem(static_cast<int>(n) - 1, c, it);
        }
    }
    // Short names and names show whole; the list scrolls when the window is too narrow.
    platform::WidenColumnsToContents(*m_teachers);
    m_busy = false;
}

// m_teacher is the store's number counted from 1, and 0 means that no teacher is chosen. Row 2
// gives teacher 3; row -1, or the spare row of an empty store, gives 0.
void TFehltagestatistik::showTeacher(int row)
{
    m_teacher = row >= 0 && static_cast<std::size_t>(row) < m_model.store().teacherCount() ? static_cast<std::size_t>(row) + 1 : 0;
    fillRecords();
}

// Rebuilds m_shown and the table together, since row i must stand for m_shown[i]. It reads the
// teacher and the reason filter afresh, so the records may be fewer than before, for example when
// an edit gives one a reason whose filter is not ticked. Row numbers noted before a call may then
// mean another record.
void TFehltagestatistik::fillRecords()
{
    TAuswahlMenge reasons;
    for (int i = 0; i < m_filter->count(); ++i)
        if (m_filter->item(i)->checkState() == Qt::Checked)
            IncludeSetMember(static_cast<std::size_t>(i), reasons);
    m_shown.clear();
    if (m_teacher != 0) {
        const tflehrer& t = m_model.store().teacher(m_teacher);
        m_recordTitle->setText(qStr("Fehltage von " + t.Kuerzel.str() + (t.Name.empty() ? "" : " (" + t.Name + ")")));
        m_shown = CollectTeacherRecords(m_model.context(), m_model.store(), t.Kuerzel.view(), reasons);
    } else {
        m_recordTitle->setText(QStringLiteral("keine Lehrkraft ausgew\u00E4hlt"));
    }
    m_records->setRowCount(std::max<int>(1, static_cast<int>(m_shown.size())));
    // Removes the cells but keeps the column headings. The row count alone would not do: with no
    // records, the one remaining row would still show the old first record.
    m_records->clearContents();
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        const auto row = m_model.RecordRow(m_shown[i]);
        for (int c = 0; c < 4; ++c)
            m_records->setItem(static_cast<int>(i), c, cell(qStr(row[static_cast<std::size_t>(c)])));
    }
}

// Applies one typed key to the selected cells of the given column, so several records can be
// changed at a time. Selected cells in other columns are passed over, as is the spare row of an
// empty table.
void TFehltagestatistik::keyOnRecords(int column, char key)
{
    bool changed = false;
    for (const QModelIndex& index : m_records->selectionModel()->selectedIndexes()) {
        if (index.column() != column || static_cast<std::size_t>(index.row()) >= m_shown.size())
            continue;
        // Written with |=, so KeyOnRecord() runs for later cells even when an earlier one has
        // changed. The table is filled after the loop only, because filling would replace m_shown
        // while its positions are still in use.
        changed |= m_model.KeyOnRecord(m_shown[static_cast<std::size_t>(index.row())], column, key);
    }
    if (changed)
        fillRecords();
}

// Column 1, the reason, is chosen from a list laid over the cell; for the other columns the model
// steps the record on directly. The table can have a row without a record, hence the test against
// m_shown.
void TFehltagestatistik::recordDoubleClicked(int row, int column)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_shown.size())
        return;
    if (column != 1) {
        m_model.StepRecord(m_shown[static_cast<std::size_t>(row)], column);
        fillRecords();
        return;
    }
    m_reasonBox->clear();
    for (const std::string& text : m_model.ReasonChoices())
        m_reasonBox->addItem(qStr(text));
    m_reasonBox->setCurrentIndex(static_cast<int>(m_model.ReasonChoiceOf(m_shown[static_cast<std::size_t>(row)])));
    // Remembers which record the choice is for until the box reports it; the box itself knows only
    // the index of the reason.
    m_reasonRow = row;
    m_reasonBox->setGeometry(m_records->visualRect(m_records->model()->index(row, column)));
    m_reasonBox->show();
    // The focus has to be on the box before the popup opens, so that leaving it later causes the
    // FocusOut on which eventFilter() hides it.
    m_reasonBox->setFocus();
    m_reasonBox->showPopup();
}

// Serves four widgets: the calendar's resize, the reason box's loss of focus, the double click on
// the plan field and the keys typed into the records. Only the last two can consume the event;
// otherwise it goes on to the base class and the widget.
bool TFehltagestatistik::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_calendar && event->type() == QEvent::Resize)
        fitCalendarCells();
    // The list goes away when the focus leaves it for anything but its own popup.
    if (watched == m_reasonBox && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !m_reasonBox->view()->isVisible()) {
        // Cancels the pending choice, so no record is waiting once the box is gone.
        m_reasonRow = -1;
        m_reasonBox->hide();
    }
    if (watched == m_otherPlanField && event->type() == QEvent::MouseButtonDblClick) {
        chooseOtherPlan();
        return true;
    }
    if (watched == m_records && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without text, such as the arrows, and keys typed in the date column are left to the
        // table. Lower-casing makes "K" and "k" the same key for the model.
        if (text.size() == 1 && m_records->currentColumn() >= 1) {
            keyOnRecords(m_records->currentColumn(), platform::fromQString(text.toLower())[0]);
            return true;
        }
    }
    return platform::FormWindow<QDialog>::eventFilter(watched, event);
}

// Returns the reasons' letters stored with the rows, not row numbers, because the model counts by
// letter. Nothing ticked gives an empty list.
std::vector<char> TFehltagestatistik::tickedReasons() const
{
    std::vector<char> letters;
    for (int i = 0; i < m_reasons->count(); ++i)
        if (m_reasons->item(i)->checkState() == Qt::Checked)
            letters.push_back(static_cast<char>(m_reasons->item(i)->data(Qt::UserRole).toInt()));
    return letters;
}

// Takes the stored group name and not the visible text: the row shown as "(ohne Gruppe)" stands
// for the empty name.
std::vector<std::string> TFehltagestatistik::tickedGroups() const
{
    std::vector<std::string> groups;
    for (int i = 0; i < m_groups->count(); ++i)
        if (m_groups->item(i)->checkState() == Qt::Checked)
            groups.push_back(platform::fromQString(m_groups->item(i)->data(Qt::UserRole).toString()));
    return groups;
}

// Builds the evaluation page anew from the context and the store. The ticks of both lists are lost
// by this, so each entry to the page starts with no category chosen.
void TFehltagestatistik::enterEvaluation()
{
    // Setting the check states below would otherwise start a count with half-filled lists. It has
    // to be cleared again before recount() at the end, which does nothing while it is set.
    m_busy = true;
    m_reasons->clear();
    m_groups->clear();
    const SubstContext& ctx = m_model.context();
    const auto& reasons = ctx.Listen.Fehlgruende;
    for (std::size_t r = 0; r <= ctx.Listen.FehlgrundZahl && r < reasons.size(); ++r) {
        auto* it = new QListWidgetItem(r == 0 ? QStringLiteral("(keine Angabe)") : qStr(reasons[r].Text.str()), m_reasons);
        // The character '0' stands for "no reason given"; other rows carry the letter of their
        // reason. tickedReasons() reads it back.
        it->setData(Qt::UserRole, static_cast<int>(r == 0 ? '0' : reasons[r].Zeichen));
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    for (const std::string& g : m_model.store().BuildGroupList()) {
        auto* it = new QListWidgetItem(g.empty() ? QStringLiteral("(ohne Gruppe)") : qStr(g), m_groups);
        it->setData(Qt::UserRole, qStr(g));
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    m_busy = false;
    const terfassung& s = m_model.store().survey();
    m_surveyLabel->setText(qStr("Schultage von " + FormatLongDate(s.Von) + " bis " + FormatLongDate(s.Bis)));
    fillCalendar();
    recount();
}

// Counts for the ticked categories and replaces the numbers in the result table. The staff comes
// from the plan the radio buttons select. The pointer is null when the other plan is selected but
// none has been loaded.
void TFehltagestatistik::recount()
{
    if (m_busy)
        return;
    const tdaten2* staff = m_otherPlan->isChecked() ? m_model.OtherPlan() : m_model.CurrentPlan();
    const AbsenceCounts c = m_model.Count(tickedReasons(), tickedGroups(), staff);
    // Maps the five count rows to table rows, leaving out the column heads in row 0 and the
    // heading in row 2. Count row 1 thus lands in table row 3, and its three values go to columns
    // 1 to 3.
    const int rows[] = {1, 3, 4, 5, 6};
    for (std::size_t i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k)
            m_results->setItem(rows[i], k + 1, cell(QString::number(c.rows[i][static_cast<std::size_t>(k)])));
}

// Counts afresh with the current ticks and passes finished lines to the print service. The reasons
// go to PrintLines() as the texts shown and to Count() as letters, both taken from the same ticked
// rows in the same order.
void TFehltagestatistik::print()
{
    if (!viewServices().printProtocol)
        return;
    std::vector<std::string> reasons, groups;
    for (int i = 0; i < m_reasons->count(); ++i)
        if (m_reasons->item(i)->checkState() == Qt::Checked)
            reasons.push_back(platform::fromQString(m_reasons->item(i)->text()));
    groups = tickedGroups();
    const tdaten2* staff = m_otherPlan->isChecked() ? m_model.OtherPlan() : m_model.CurrentPlan();
    viewServices().printProtocol(m_model.PrintLines(reasons, groups, m_model.Count(tickedReasons(), groups, staff)));
}

// Cancelling keeps the plan loaded before, with its counts.
void TFehltagestatistik::chooseOtherPlan()
{
    QFileDialog dialog(this, QStringLiteral("Stundenplan f\u00FCr Personalstand \u00F6ffnen"));
    dialog.setObjectName(QStringLiteral("Personalstandplan"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("Stundenplandatei (*.bal)"));
    dialog.setDefaultSuffix(QStringLiteral("bal"));
    const std::filesystem::path last = m_model.otherPlanFile();
    // Starts from the plan chosen last; when there is none, a pattern in the program folder is
    // offered instead.
    dialog.selectFile(qStr(last.empty() ? (m_model.context().Programmordner / "*.bal").string() : last.string()));
    if (platform::dialogs().modal({"Personalstandplan", &dialog, [&dialog] { return dialog.exec(); }}) !=
            QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return;
    const std::string warning = m_model.LoadOtherPlan(platform::fromQString(dialog.selectedFiles().first()));
    if (!warning.empty())
        ShowWarning(warning);
    // Shows the file the model names after loading, not the path picked, so the field agrees with
    // what the model holds.
    m_otherPlanField->setText(qStr(m_model.otherPlanFile().string()));
    recount();
}

// Turns a calendar cell into a day number: the row is the day, the column the month counted from
// the start of the survey period. With a start in November 2025, column 3 gives months = 10 + 2 =
// 12, hence January 2026. The heading cells give 0, and so does a day for which EncodeDayNumber()
// has no number.
std::int32_t TFehltagestatistik::calendarDate(int row, int column) const
{
    const terfassung& s = m_model.store().survey();
    const auto first = DecodeDayNumber(s.Von);
    if (!first || row < 1 || row > 31 || column < 1)
        return 0;
    const int months = first->month - 1 + (column - 1);
    return EncodeDayNumber(first->year + months / 12, months % 12 + 1, row).value_or(0);
}

void TFehltagestatistik::fillCalendar()
{
    const terfassung& s = m_model.store().survey();
    const auto first = DecodeDayNumber(s.Von), last = DecodeDayNumber(s.Bis);
    if (!first || !last)
        return;
    // Both end months count: August 2025 to July 2026 is 12 + 7 - 8 + 1 = 12 columns, plus one for
    // the day numbers.
    const int months = (last->year - first->year) * 12 + last->month - first->month + 1;
    m_calendar->clear();
    m_calendar->setRowCount(32);
    m_calendar->setColumnCount(months + 1);
    // Month numbers wrap after December: starting in August, column 6 gives (7 + 5) % 12 + 1 = 1.
    for (int c = 1; c <= months; ++c)
        m_calendar->setItem(0, c, cell(QString::number((first->month - 1 + c - 1) % 12 + 1)));
    for (int r = 1; r <= 31; ++r) {
        m_calendar->setItem(r, 0, cell(QString::number(r)));
        for (int c = 1; c <= months; ++c) {
            const std::int32_t d = calendarDate(r, c);
            QTableWidgetItem* it = cell(d && DayOfWeek(d) == 7 ? QStringLiteral("So") : QString());
            // Grey marks cells outside the period or without a date, which toggleSurveyDay()
            // ignores; within it green is a survey day and white is not. Periods starting or
            // ending in mid-month have grey cells in their first or last column.
            if (!d || d < s.Von || d > s.Bis)
                it->setBackground(QColor(0x80, 0x80, 0x80));
            else
                it->setBackground(m_model.store().IsSurveyDay(d) ? QColor(0x00, 0xFF, 0x00) : QColor(Qt::white));
            m_calendar->setItem(r, c, it);
        }
    }
}

void TFehltagestatistik::fitCalendarCells()
{
    // Rows a 32nd of the height (at least 11 pixels), columns half as wide again, and the font
    // the row height less 4 pixels.
    const int row = std::max(11, m_calendar->viewport()->height() / 32);
    QFont font = m_calendar->font();
    font.setPixelSize(std::max(1, row - 4));
    m_calendar->setFont(font);
    for (QHeaderView* header : {m_calendar->verticalHeader(), m_calendar->horizontalHeader()})
        header->setMinimumSectionSize(1);
    m_calendar->verticalHeader()->setDefaultSectionSize(row);
    m_calendar->horizontalHeader()->setDefaultSectionSize(row * 3 / 2);
}

// Reverses a single day within the survey period. The counts are redone along with the calendar
// because they are shown beside it.
void TFehltagestatistik::toggleSurveyDay(int row, int column)
{
    const std::int32_t d = calendarDate(row, column);
    const terfassung& s = m_model.store().survey();
    if (!d || d < s.Von || d > s.Bis)
        return;
    m_model.store().SetSurveyDay(d, !m_model.store().IsSurveyDay(d));
    fillCalendar();
    recount();
}

void TFehltagestatistik::showSurveyPanel(bool shown)
{
    if (shown) {
        const auto& s = m_model.store().survey();
        // Filled from the store at each opening, so dates typed and then abandoned do not come
        // back. If the new start lies after the old end, keepOrdered() may pull the end along;
        // setting the end afterwards puts that right.
        m_surveyFrom->setDate(dayToDate(s.Von));
        m_surveyTo->setDate(dayToDate(s.Bis));
    }
    m_surveyPanel->setVisible(shown);
    m_changeSurvey->setVisible(!shown);
    m_calendar->setVisible(!shown);
}

// Asks first, because shortening the period discards data for the days left out; a refusal changes
// nothing. Afterwards the label, the calendar's columns and the counts are rebuilt through
// enterEvaluation(), which also clears the ticked categories.
void TFehltagestatistik::changeSurveyPeriod(std::int32_t from, std::int32_t to)
{
    if (!ConfirmYesNo("Daten des bisherigen Erfassungszeitraums, die nicht mehr im neuen Erfassungszeitraum liegen, "
                      "gehen verloren.\r\nFortfahren?"))
        return;
    m_model.ChangeSurveyPeriod(from, to);
    enterEvaluation();
    refreshInfo();
}

// Decides whether the window may go, and stores the settings and placement once it may. Unsaved
// data are offered for saving first. Answering no lets the window close without saving, while a
// failed save keeps it open with the data still in the model.
bool TFehltagestatistik::mayClose()
{
    // One closing can come through here twice, since QDialog's closeEvent() rejects a visible
    // dialog and so calls done(). The flag keeps the question and the storing from being repeated.
    if (m_finished)
        return true;
    if (m_model.store().changed() &&
        ConfirmYesNo("Die Fehltagedaten wurden ver\xE4ndert.\r\nSollen sie vor dem Schlie\xDF" "en gespeichert werden?")) {
        // Save() reports failure by a text; a fixed message pointing to another path is shown in
        // its place.
        if (!m_model.Save(m_model.file()).empty()) {
            ShowWarning("Fehler beim Schreiben der Datei. Probieren Sie es mit einem anderen Pfad!");
            return false;
        }
    }
    m_finished = true;
    m_model.StoreSettings();
    SaveFormPlacement(m_model.settings(), *this, "Fehltage");
    return true;
}

// Covers the window's close button and the "Schließen" button. Ignoring the event is what tells Qt
// to keep the window open.
void TFehltagestatistik::closeEvent(QCloseEvent* event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    platform::FormWindow<QDialog>::closeEvent(event);
}

// Covers endings that send no close event first, such as Escape, which rejects the dialog.
// Returning without the base call leaves it open and a running exec() loop going.
void TFehltagestatistik::done(int result)
{
    if (!mayClose())
        return;
    platform::FormWindow<QDialog>::done(result);
}

} // namespace korva
