/*
 * Lets the user edit the school year's first and last day, its holidays and teaching phases, and
 * the list of timetables with their periods, or start a new school year. The dialog works on its
 * own copies, m_rows, m_year and m_phaseTexts: date fields, grid cells and calendar picks change
 * these, and rebuild writes them back into the grids. confirm gathers the copies into one
 * OrganisationRequest for the session; both OK and the menu entry that keeps the dialog open go
 * through it. m_mode decides which page, fields and questions apply. ShowPlanOrganisation encloses
 * the dialog's whole life between PrepareReorganisation and ReopenAfterReorganisation.
 */
#include "substui/qt_plan_organisation.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/program_state.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/dialog_service.h"
#include "platform/qt_date_field.h"
#include "platform/qt_text.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_lessons.h"
#include "substdata/plan_slots.h"
#include "substdata/timetable_settings.h"
#include "substui/dremola2_session.h"
#include "substui/qt_subst_file_choice.h"
#include "substui/substitution_settings.h"
#include "substui/timetable_change_logic.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include <new>

namespace korva {
namespace {

// One settings section holds the window placement as well as the column shares of both grids,
// "Spalten" for the timetables and "FSpalten" for the holidays.
constexpr const char* kPlanOrgSection = "PlanOrg";
// The texts for ShowWarning and ConfirmYesNo carry single-byte Latin-1 umlauts, while the literals
// given to QString::fromUtf8 are UTF-8; the two must not be mixed. A literal is split after an
// escape when the next letter is a hex digit: without the break in "Schlie\xDF" "en" the e would
// be read as part of the escape.
constexpr const char* kPlanWarning =
    "\xC4nderungen in der Liste der Stundenpl\xE4ne sollten nur mit\r\ngenauem Hintergrundwissen vorgenommen werden, "
    "da die Gefahr\r\ndes Verlustes bereits eingegebener Vertretungsdaten besteht.\r\nVerwenden Sie den Men\xFCpunkt "
    "\"Stundenplanwechsel\"!\r\n\r\nFalls eine Bearbeitung der Stundenplanliste unvermeidbar scheint,\r\nsollte beim "
    "Schlie\xDF" "en des Fensters die angebotene Datensicherung erstellt werden.";

// A number that cannot be decoded gives an invalid QDate, so showCalendar and writeDates test
// isValid and fall back to another date.
QDate dayNumberToDate(std::int32_t day)
{
    const auto c = DecodeDayNumber(day);
    return c ? QDate(c->year, c->month, c->day) : QDate();
}

// A date that has no day number becomes 0, which dateCell shows as an empty cell.
std::int32_t dateToDayNumber(const QDate& d) { return EncodeDayNumber(d.year(), d.month(), d.day()).value_or(0); }

// With open set, an open end is shown as an empty cell too. rebuild sets it for the "Bis" columns
// only, so a kOpenEnd in a "Von" column would be written out as a date.
std::string dateCell(std::int32_t day, bool open)
{
    if (day <= 0 || (open && day == kOpenEnd))
        return {};
    return FormatLongDate(day);
}

char planDigit(std::size_t i) { return EncodePlanDigit(static_cast<int>(i)); }

} // namespace

// The order of the build calls matters. buildPlansPage connects signals of the holiday grid, so
// the year page comes first; setUpForMode hides the second tab and the "Neues Schuljahr" button,
// so both pages and the button bar must exist by then. rebuild comes last because setUpForMode may
// still change m_year.
TStpOrg::TStpOrg(QWidget* owner, Dremola2Session& session, int mode)
    : platform::FormWindow<QDialog>(owner)
    , m_session(session)
    , m_mode(mode)
    , m_rows(CopyPlanList(session.context()))
    , m_year(session.context().Schuljahr)
{
    setObjectName(QStringLiteral("TStpOrg"));
    ApplyLabelFont(*this);
    setWindowTitle(QString::fromUtf8("Verwaltung des Schuljahres und der Stundenpl\xC3\xA4ne"));
    resize(640, 520);
    RestoreFormPlacement(session.settingsFile(), *this, kPlanOrgSection);
    CheckPlanOverlaps(m_rows, true);
    // While the dialog is open, the days of the sixteen phases A to P are held as texts.
    // editPhaseDays and copyPhase change these texts, and confirm parses them back into
    // Phasentage.
    for (std::size_t n = 0; n < 16; ++n)
        m_phaseTexts[n] = FormatPhaseDaysText(nullptr, m_year, m_year.Phasentage[n]);

    auto* layout = new QVBoxLayout(this);
    buildMenu(layout);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages, 1);

    buildYearPage();
    buildPlansPage();
    buildButtonBar(layout);
    setUpForMode();
    rebuild();
}

// The dialog's own menu: leaving without change, and taking the changes over while the
// dialog stays open for more.
void TStpOrg::buildMenu(QVBoxLayout* layout)
{
    auto* menu = new QMenuBar(this);
    m_cancelAction = menu->addAction(QStringLiteral("Stundenplanverwaltung &abbrechen"));
    connect(m_cancelAction, &QAction::triggered, this, &QDialog::reject);
    m_applyAction = menu->addAction(QString::fromUtf8("Stundenplanverwaltung \xC3\xBC&bernehmen"));
    connect(m_applyAction, &QAction::triggered, this, [this] { applyAndStay(); });
    layout->setMenuBar(menu);
}

// The page "Schuljahr": the first and last day, the holidays, the teaching phases, the start.
void TStpOrg::buildYearPage()
{
    auto* yearPage = new QWidget(m_pages);
    auto* yearLayout = new QVBoxLayout(yearPage);
    auto* dates = new QGridLayout;
    m_first = new platform::DateField(yearPage);
    m_last = new platform::DateField(yearPage);
    for (QDateEdit* e : {m_first, m_last}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    dates->addWidget(new QLabel(QStringLiteral("Erster Schultag"), yearPage), 0, 0);
    dates->addWidget(m_first, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("Letzter Schultag"), yearPage), 1, 0);
    dates->addWidget(m_last, 1, 1);
    yearLayout->addLayout(dates);
    // editingFinished comes with Enter or the loss of focus, not with each keystroke. A half-typed
    // date therefore does not drag the other end of the year along.
    connect(m_first, &QDateEdit::editingFinished, this, [this] { takeFirstDay(); });
    connect(m_last, &QDateEdit::editingFinished, this, [this] { takeLastDay(); });
    // Grid rows count from 0 but the holiday periods from 1: row 0, "Ferien 1", belongs to Fvon[1]
    // and Fbis[1], row 30 to index 31. Every access from a row has to add the one.
    m_holidays = new QTableWidget(31, 2, yearPage);
    m_holidays->setObjectName(QStringLiteral("Feriengrid"));
    m_holidays->setHorizontalHeaderLabels({QStringLiteral("Von"), QStringLiteral("Bis")});
    QStringList rowNames;
    for (int i = 1; i <= 31; ++i)
        rowNames << QStringLiteral("Ferien %1").arg(i);
    m_holidays->setVerticalHeaderLabels(rowNames);
    yearLayout->addWidget(m_holidays, 1);
    // rebuild sets the cells itself and raises the same signal. m_filling keeps those changes from
    // being committed as if the user had typed them.
    connect(m_holidays, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling)
            commitHolidayCell(item->row(), item->column());
    });
    buildPhaseRow(yearPage, yearLayout);
    buildStartPlanRow(yearPage, yearLayout);
    m_pages->addTab(yearPage, QStringLiteral("Schuljahr"));
}

// The teaching phases: editing the days of one, copying its calendar to another.
void TStpOrg::buildPhaseRow(QWidget* yearPage, QVBoxLayout* yearLayout)
{
    auto* phases = new QHBoxLayout;
    auto* editDays = new QPushButton(QString::fromUtf8("Tage bearbeiten f\xC3\xBCr"), yearPage);
    editDays->setObjectName(QStringLiteral("PhaseA"));
    phases->addWidget(editDays);
    connect(editDays, &QPushButton::clicked, this, [this] { editPhaseDays(); });
    phases->addWidget(new QLabel(QStringLiteral("Unterrichtsphase"), yearPage));
    m_phase = new QComboBox(yearPage);
    for (char c = 'A'; c <= 'P'; ++c)
        m_phase->addItem(QString(QChar::fromLatin1(c)));
    phases->addWidget(m_phase);
    m_copy = new QPushButton(yearPage);
    m_paste = new QPushButton(yearPage);
    m_pasteInverted = new QPushButton(yearPage);
    for (QPushButton* b : {m_copy, m_paste, m_pasteInverted})
        phases->addWidget(b);
    phases->addStretch(1);
    yearLayout->addLayout(phases);
    connect(m_phase, &QComboBox::currentIndexChanged, this, [this] { showPhaseButtons(); });
    // Copying remembers only which phase is the source, not its days. copyPhase reads the text
    // when pasting, so changes made to the source in between are pasted too.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        m_copySource = m_phase->currentIndex();
        showPhaseButtons();
    });
    connect(m_paste, &QPushButton::clicked, this, [this] { copyPhase(false); });
    connect(m_pasteInverted, &QPushButton::clicked, this, [this] { copyPhase(true); });
    showPhaseButtons();
    m_copy->setEnabled(true);
}

// The copy buttons name the phase shown and the one copied.
void TStpOrg::showPhaseButtons()
{
    // A negative m_copySource means that nothing has been copied. With A copied (0) and B shown,
    // the captions are "B kopieren", "A -> B" and "A inv -> B". A plain paste onto the source
    // itself would change nothing and is disabled; the inverted one stays enabled there, because
    // it turns a phase's own days round.
    const QString letter = m_phase->currentText();
    const QString source = m_copySource >= 0 ? QString(QChar::fromLatin1(static_cast<char>('A' + m_copySource)))
                                             : QString();
    m_copy->setText(letter + QStringLiteral(" kopieren"));
    m_copy->setToolTip(QStringLiteral("Kalender von Unterrichtsphase ") + letter + QStringLiteral(" kopieren"));
    m_paste->setText(source.isEmpty() ? QStringLiteral("->") : source + QStringLiteral(" -> ") + letter);
    m_pasteInverted->setText(source.isEmpty() ? QStringLiteral("inv ->")
                                              : source + QStringLiteral(" inv -> ") + letter);
    m_paste->setEnabled(m_copySource >= 0 && m_copySource != m_phase->currentIndex());
    m_pasteInverted->setEnabled(m_copySource >= 0);
    m_paste->setToolTip(m_paste->isEnabled() ? QStringLiteral("Kalender von Unterrichtsphase ") + source +
                                                   QString::fromUtf8(" f\xC3\xBCr Unterrichtsphase ") + letter +
                                                   QString::fromUtf8(" \xC3\xBC" "bernehmen")
                                             : QString());
    m_pasteInverted->setToolTip(m_pasteInverted->isEnabled()
                                    ? QStringLiteral("Kalender von Unterrichtsphase ") + source +
                                          QString::fromUtf8(" invertiert f\xC3\xBCr Unterrichtsphase ") + letter +
                                          QString::fromUtf8(" \xC3\xBC" "bernehmen")
                                    : QString());
}

void TStpOrg::buildStartPlanRow(QWidget* yearPage, QVBoxLayout* yearLayout)
{
    // The timetable the school year starts with: chosen for a new year, shown otherwise.
    auto* planRow = new QGridLayout;
    planRow->addWidget(new QLabel(QStringLiteral(" Schuljahr beginnt mit Stundenplan"), yearPage), 0, 0, 1, 2);
    m_newPlan = new QLineEdit(yearPage);
    m_newPlan->installEventFilter(this);
    planRow->addWidget(m_newPlan, 1, 0);
    m_choosePlan = new QPushButton(QStringLiteral("..."), yearPage);
    planRow->addWidget(m_choosePlan, 1, 1);
    yearLayout->addLayout(planRow);
    // The field shows the active timetable that begins exactly on the first day of the school
    // year. If several match, the last one in the list stands; if none does, the field stays
    // empty.
    for (const tstundenplaninfo& t : m_session.context().Stundenplaene)
        if (t.Aktiv && !t.Dateiname.empty() && t.Von == m_year.von)
            m_newPlan->setText(platform::toQString(t.Dateiname));
    m_newYearPanel = new QWidget(yearPage);
    auto* newYear = new QGridLayout(m_newYearPanel);
    connect(m_choosePlan, &QPushButton::clicked, this, [this] {
        const QString file = ChooseSubstFile(this, "Stundenplanwahl", QStringLiteral("Stundenplandatei"),
                                             QStringLiteral("Stundenplandatei (*.bal)"), m_newPlan->text(), false,
                                             "bal", true);
        if (!file.isEmpty())
            m_newPlan->setText(file);
    });
    m_deleteAll = new QCheckBox(QString::fromUtf8("Alle bisherigen Statistikdaten l\xC3\xB6schen"), m_newYearPanel);
    m_deleteOld = new QCheckBox(
        QString::fromUtf8("Statistikdaten \xC3\xA4lter als 6 Monate vor Schuljahresbeginn l\xC3\xB6schen"),
        m_newYearPanel);
    m_clean = new QCheckBox(QStringLiteral("Stundenplanorganisation bereinigen"), m_newYearPanel);
    m_deleteAll->setChecked(true);
    m_clean->setChecked(true);
    // The two statistics options exclude each other, yet both may be off. Only switching on acts
    // on the other box, so the toggled(false) this causes ends there and does not come back.
    connect(m_deleteAll, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_deleteOld->setChecked(false);
    });
    connect(m_deleteOld, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_deleteAll->setChecked(false);
    });
    newYear->addWidget(m_deleteAll, 1, 0, 1, 3);
    newYear->addWidget(m_deleteOld, 2, 0, 1, 3);
    newYear->addWidget(m_clean, 3, 0, 1, 3);
    yearLayout->addWidget(m_newYearPanel);
}

// The page of the timetables and their periods.
void TStpOrg::buildPlansPage()
{
    auto* planPage = new QWidget(m_pages);
    auto* planLayout = new QVBoxLayout(planPage);
    m_plans = new QTableWidget(static_cast<int>(kPlanListRows), 5, planPage);
    m_plans->setObjectName(QStringLiteral("Stundenplangrid"));
    m_plans->setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Stundenplandatei"),
                                        QStringLiteral("Von"), QStringLiteral("Bis"), QStringLiteral("Aktiv")});
    m_plans->verticalHeader()->hide();
    // The stretched file column holds only until applyColumnShares runs for the first time, which
    // makes the column adjustable and gives it its stored share.
    m_plans->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    planLayout->addWidget(m_plans, 1);
    auto* remove = new QPushButton(QStringLiteral("Entfernen"), planPage);
    auto* removeMenu = new QMenu(remove);
    connect(removeMenu->addAction(QStringLiteral("des markierten Stundenplans")), &QAction::triggered, this,
            [this] { removeMarked(); });
    connect(removeMenu->addAction(QString::fromUtf8("aller Stundenpl\xC3\xA4ne")), &QAction::triggered, this,
            [this] { removeAll(); });
    remove->setMenu(removeMenu);
    planLayout->addWidget(remove);
    connect(m_plans, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling)
            commitPlanCell(item->row(), item->column());
    });
    connect(m_plans, &QTableWidget::cellPressed, this, [this](int, int column) {
        static const char* const kHelp[] = {"", "Doppelklick -> Ausahl eines Stundenplans",
                                            "Datum, ab dem der Stundenplan verwendet wird",
                                            "Datum, bis zu dem der Stundenplan verwendet wird",
                                            "A = Der Stundenplan soll aktuell verwendet werden"};
        m_status->showMessage(column >= 0 && column < 5 ? QString::fromLatin1(kHelp[column]) : QString());
    });
    connect(m_holidays, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { showCalendar(m_holidays, row, column); });
    // A double click acts by column: 1 chooses a file, 2 and 3 open the calendar, 4 turns the
    // active mark round, and 0 does nothing. An empty result from the file choice keeps the file
    // the row had. rebuild then shows what m_rows really holds, even after a warning.
    connect(m_plans, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == 2 || column == 3) {
            showCalendar(m_plans, row, column);
        } else if (column == 4) {
            const std::string warning = SetPlanRowActive(m_rows, static_cast<std::size_t>(row),
                                                         !m_rows[static_cast<std::size_t>(row)].aktiv);
            if (!warning.empty())
                ShowWarning(warning);
            rebuild();
        } else if (column == 1) {
            const QString file = ChooseSubstFile(this, "Stundenplanwahl", QStringLiteral("Stundenplandatei"),
                                                 QStringLiteral("Stundenplandatei (*.bal)"),
                                                 platform::toQString(m_rows[static_cast<std::size_t>(row)].file),
                                                 false, "bal", true);
            if (!file.isEmpty())
                m_rows[static_cast<std::size_t>(row)].file = platform::fromQString(file);
            rebuild();
        }
    });
    m_plans->installEventFilter(this);
    m_holidays->installEventFilter(this);
    m_pages->addTab(planPage, QString::fromUtf8("Stundenpl\xC3\xA4ne"));
    // Connected only after both tabs have been added, so building the pages raises no warning. The
    // warning comes each time the timetable page is turned to.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        // A grid on a page not shown had no width to share out.
        applyColumnShares();
        if (page == 1)
            ShowWarning(kPlanWarning);
    });
}

// The buttons, the status line and the calendar the grids' dates are picked from.
void TStpOrg::buildButtonBar(QVBoxLayout* layout)
{
    auto* bar = new QHBoxLayout;
    auto* newYearButton = new QPushButton(QStringLiteral("Neues Schuljahr"), this);
    m_newYearButton = newYearButton;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    for (QPushButton* b : {newYearButton, ok, cancel, help})
        bar->addWidget(b);
    layout->addLayout(bar);
    m_status = new QStatusBar(this);
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);
    connect(newYearButton, &QPushButton::clicked, this, [this] { switchToNewYear(); });
    // OK closes the dialog only when confirm succeeds; otherwise it stays open with the input as
    // it is. Cancelling calls reject directly and so drops whatever is still only in the working
    // copies.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (confirm())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        ShowManualTopic(m_pages->currentIndex() == 0 ? "v_schuljahr.html" : "v_stundenplan_organisation.html");
    });
    BindManualKey(*this, *help);
    // Both grids share this one calendar. It belongs to no layout and floats over the dialog, so
    // showCalendar has to size, place and raise it by hand.
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("Monatskalender"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader); // no week numbers
    m_calendar->hide();
    // activated comes with a double click or Enter on a day. A single click or leafing through the
    // months only moves the selection and leaves the cell alone.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate date) { takeCalendarDate(date); });
}

// Remembers the cell for takeCalendarDate, then opens the calendar on the date already in it. An
// empty cell, an open end or a number that cannot be decoded starts at the session's Tagesdatum
// instead. For the timetable grid each column other than 2 counts as "Bis", so callers pass 2 or
// 3.
void TStpOrg::showCalendar(QTableWidget* grid, int row, int column)
{
    m_calendarGrid = grid;
    m_calendarRow = row;
    m_calendarColumn = column;
    std::int32_t day = 0;
    if (grid == m_holidays && row >= 0 && row < 31)
        day = column == 0 ? m_year.Fvon[static_cast<std::size_t>(row + 1)] : m_year.Fbis[static_cast<std::size_t>(row + 1)];
    else if (grid == m_plans && row >= 0 && row < static_cast<int>(m_rows.size()))
        day = column == 2 ? m_rows[static_cast<std::size_t>(row)].von : m_rows[static_cast<std::size_t>(row)].bis;
    const QDate shown = day > 0 && day != kOpenEnd ? dayNumberToDate(day) : QDate();
    m_calendar->setSelectedDate(shown.isValid() ? shown : dayNumberToDate(m_session.context().Tagesdatum()));
    // Over the cell, but inside the grid.
    m_calendar->adjustSize();
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    const QRect area(grid->mapTo(this, QPoint(0, 0)), grid->size());
    QPoint at = grid->viewport()->mapTo(this, cell.topLeft());
    // std::clamp needs its lower bound not to exceed the upper one, which the inner std::max
    // ensures when the calendar is larger than the grid. With left 10, right 209 and a calendar
    // 300 wide, the upper bound would be -91; it is raised to 10 and the calendar sits at the left
    // edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_calendar->width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - m_calendar->height())));
    m_calendar->move(at);
    m_calendar->show();
    m_calendar->raise();
    m_calendar->setFocus();
}

// Puts the picked date into the cell remembered by showCalendar, through the same setters that a
// typed date uses. The setter for a timetable row may answer with a warning; rebuild follows in
// either case, so the grid shows the date that was really kept.
void TStpOrg::takeCalendarDate(QDate date)
{
    m_calendar->hide();
    const std::int32_t day = dateToDayNumber(date);
    const std::size_t row = static_cast<std::size_t>(std::max(m_calendarRow, 0));
    if (m_calendarGrid == m_holidays && row < 31) {
        if (m_calendarColumn == 0)
            SetHolidayFrom(m_year, row + 1, std::max(day, 0));
        else
            SetHolidayTo(m_year, row + 1, day);
    } else if (m_calendarGrid == m_plans && row < m_rows.size()) {
        const std::string warning = SetPlanRowDate(m_rows, row, m_calendarColumn == 2, day);
        if (!warning.empty())
            ShowWarning(warning);
    }
    m_calendarGrid = nullptr;
    rebuild();
}

// Runs from the constructor and again from switchToNewYear, so it sets every mode-dependent widget
// both ways. For a new year m_year is worked out first, because the phase base date, the date
// fields and the m_deleteOld check below all read it.
void TStpOrg::setUpForMode()
{
    const bool newYear = m_mode == OrganisationMode::NewSchoolYear;
    if (newYear) {
        GuessSchoolYear(m_session.context(), m_year);
        SetPhaseBaseDate(m_session.context(), m_year);
    }
    writeDates();
    m_newYearPanel->setVisible(newYear);
    m_newPlan->setReadOnly(!newYear);
    m_choosePlan->setVisible(newYear);
    QPalette palette = m_newPlan->palette();
    palette.setColor(QPalette::Text, newYear ? QColor(Qt::black) : QColor(Qt::gray));
    m_newPlan->setPalette(palette);
    m_newPlan->setToolTip(newYear ? QString::fromUtf8("Doppelklick \xC3\xB6" "ffnet Auswahldialog") : QString());
    m_pages->setTabVisible(1, !newYear);
    m_newYearButton->setVisible(!newYear);
    // The same limit is tested again in takeFirstDay and takeDates when the first day changes; the
    // three places belong together.
    m_deleteOld->setEnabled(m_year.von > 30000);
    m_pages->setCurrentIndex(0);
}

// The placement is saved however the dialog was closed, after cancelling too. The grids can still
// be used here, since Qt deletes child widgets only later, in the base class destructor.
TStpOrg::~TStpOrg()
{
    storeColumnShares();
    SaveFormPlacement(m_session.settingsFile(), *this, kPlanOrgSection);
}

namespace {

// A viewport's width leaves out the vertical header, but the holiday grid's row names count as one
// of its shares, so the header is added back. The timetable grid hides its header and adds 0.
int usableWidth(const QTableWidget& grid)
{
    const int header = grid.verticalHeader()->isVisible() ? grid.verticalHeader()->width() : 0;
    return std::max(0, grid.viewport()->width() + header);
}

// Gives five values for the timetables and three for the holidays, matching the counts that
// applyColumnShares asks for. A grid not on screen gives 0 for its columns.
std::vector<int> columnWidths(const QTableWidget& grid)
{
    std::vector<int> widths;
    // The holiday grid's row names stand in its first share.
    if (grid.verticalHeader()->isVisible())
        widths.push_back(grid.verticalHeader()->width());
    for (int c = 0; c < grid.columnCount(); ++c)
        widths.push_back(grid.isVisible() ? grid.columnWidth(c) : 0);
    return widths;
}

} // namespace

void TStpOrg::applyColumnShares()
{
    SubstitutionSettings& settings = m_session.settings();
    const std::vector<int> plans =
        ColumnWidthsFromShares(settings.widths(kPlanOrgSection, "Spalten"), 5, usableWidth(*m_plans) - 4);
    // A stretched section takes its width from the header and ignores setColumnWidth. In
    // interactive mode the stored share applies and the user can drag the column.
    m_plans->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    // A width of 0 means there is no usable share, and the column keeps the width it has.
    for (int c = 0; c < 5; ++c)
        if (plans[static_cast<std::size_t>(c)] > 0)
            m_plans->setColumnWidth(c, plans[static_cast<std::size_t>(c)]);
    const std::vector<int> holidays =
        ColumnWidthsFromShares(settings.widths(kPlanOrgSection, "FSpalten"), 3, usableWidth(*m_holidays) - 4);
    if (holidays[0] > 0)
        m_holidays->verticalHeader()->setFixedWidth(holidays[0]);
    for (int c = 0; c < 2; ++c)
        if (holidays[static_cast<std::size_t>(c) + 1] > 0)
            m_holidays->setColumnWidth(c, holidays[static_cast<std::size_t>(c) + 1]);
}

// Only the grid on screen is stored. The one on the other tab would give zeros from columnWidths
// and overwrite the shares the user had set.
void TStpOrg::storeColumnShares()
{
    SubstitutionSettings& settings = m_session.settings();
    if (m_plans->isVisible())
        StoreColumnShares(settings.widths(kPlanOrgSection, "Spalten"), columnWidths(*m_plans));
    if (m_holidays->isVisible())
        StoreColumnShares(settings.widths(kPlanOrgSection, "FSpalten"), columnWidths(*m_holidays));
}

void TStpOrg::resizeEvent(QResizeEvent* event)
{
    // The shares stay what the user left before the grids take the new width.
    if (isVisible())
        storeColumnShares();
    platform::FormWindow<QDialog>::resizeEvent(event);
    applyColumnShares();
}

// The layout has given the visible grid its real width only by now, so shares worked out in the
// constructor would rest on a meaningless one. The grid on the other tab gets its turn when its
// page is opened.
void TStpOrg::showEvent(QShowEvent* event)
{
    platform::FormWindow<QDialog>::showEvent(event);
    applyColumnShares();
}

bool TStpOrg::eventFilter(QObject* watched, QEvent* event)
{
    // The double click is swallowed in both modes, so it does not also select text in the field,
    // but it opens the file choice only for a new school year.
    if (watched == m_newPlan && event->type() == QEvent::MouseButtonDblClick) {
        if (m_mode == OrganisationMode::NewSchoolYear)
            m_choosePlan->click();
        return true;
    }
    // Delete on a date cell empties it and takes the empty date over; while a cell is edited
    // the key goes to its editor and never arrives here.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        auto* grid = watched == m_plans ? m_plans : watched == m_holidays ? m_holidays : nullptr;
        if (grid) {
            const int column = grid->currentColumn();
            const bool dateCell = grid == m_holidays ? column >= 0 : column == 2 || column == 3;
            if (dateCell && grid->currentItem()) {
                // setText raises itemChanged, and with it commitPlanCell or commitHolidayCell for
                // the empty text. Deleting thus follows the same path as typing and ends in the
                // same queued rebuild.
                grid->currentItem()->setText(QString());
                return true;
            }
        }
    }
    return platform::FormWindow<QDialog>::eventFilter(watched, event);
}

// The phase's text is parsed into a set, the set is edited in the selection window, and only OK
// formats it back into the text. The base date is set first because parsing, labels and formatting
// all work on m_year. If memory for the labels or the spare plan data runs out, the method returns
// without a change.
void TStpOrg::editPhaseDays()
{
    const std::size_t phase = static_cast<std::size_t>(std::max(m_phase->currentIndex(), 0));
    SetPhaseBaseDate(m_session.context(), m_year);
    TAuswahlMenge days{};
    ParsePhaseDaysText(m_year, m_phaseTexts[phase], days);
    // Without the labels there is nothing to choose from.
    std::unique_ptr<TAdHocNameList> labels(new (std::nothrow) TAdHocNameList());
    auto scratch = std::unique_ptr<tdaten2>(new (std::nothrow) tdaten2());
    if (!labels || !scratch)
        return;
    FillPhaseDayLabels(m_year, *labels);
    // The selection window finds its names through the global program state, so the list is
    // swapped for the call. The former pointer has to be put back before the method ends, because
    // the labels are deleted with it.
    TAdHocNameList* previous = programState().AdHocNameList;
    programState().AdHocNameList = labels.get();
    // The window lists only the labels; a timetable closed for the reorganisation is not needed.
    SubstContext& ctx = m_session.context();
    tdaten2* open = ctx.planOf(GetPlanIndexForDate(ctx, ctx.Arbeitsdatum));
    const bool ok = SelectEntitySetOwned(this, open ? *open : *scratch, days, EntityKind::AdHocNames);
    programState().AdHocNameList = previous;
    if (ok)
        m_phaseTexts[phase] = FormatPhaseDaysText(nullptr, m_year, days);
}

// Fills both grids from m_rows and m_year and reads nothing from the cells, so input not yet
// committed is lost. m_rows must hold at least kPlanListRows entries. The table takes ownership of
// each new item and deletes the one it replaces.
void TStpOrg::rebuild()
{
    m_filling = true;
    for (std::size_t i = 0; i < kPlanListRows; ++i) {
        const PlanListRow& r = m_rows[i];
        const int row = static_cast<int>(i);
        auto* number = new QTableWidgetItem(QString(QChar::fromLatin1(planDigit(i))));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        m_plans->setItem(row, 0, number);
        m_plans->setItem(row, 1, new QTableWidgetItem(platform::toQString(r.file)));
        m_plans->setItem(row, 2, new QTableWidgetItem(platform::toQString(dateCell(r.von, false))));
        m_plans->setItem(row, 3, new QTableWidgetItem(platform::toQString(dateCell(r.bis, true))));
        m_plans->setItem(row, 4, new QTableWidgetItem(r.aktiv ? QStringLiteral("A") : QString()));
    }
    for (int p = 1; p <= 31; ++p) {
        m_holidays->setItem(p - 1, 0,
                            new QTableWidgetItem(platform::toQString(dateCell(m_year.Fvon[static_cast<std::size_t>(p)], false))));
        m_holidays->setItem(p - 1, 1,
                            new QTableWidgetItem(platform::toQString(dateCell(m_year.Fbis[static_cast<std::size_t>(p)], true))));
    }
    m_filling = false;
}

void TStpOrg::commitPlanCell(int row, int column)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    PlanListRow& r = m_rows[static_cast<std::size_t>(row)];
    const std::string text = platform::fromQString(m_plans->item(row, column)->text());
    std::string warning;
    if (column == 1) {
        // A typed name of a file that does not exist is ignored.
        if (QFileInfo::exists(platform::toQString(text)))
            r.file = text;
    } else if (column == 2 || column == 3) {
        warning = SetPlanRowDate(m_rows, static_cast<std::size_t>(row), column == 2,
                                 ParseDateText(m_session.context(), text));
    } else if (column == 4) {
        // Only the first letter counts: "A" or "aktiv" switches the timetable on, while an empty
        // cell or "x" switches it off.
        warning = SetPlanRowActive(m_rows, static_cast<std::size_t>(row), !text.empty() && (text[0] == 'A' || text[0] == 'a'));
    }
    if (!warning.empty())
        ShowWarning(warning);
    // rebuild replaces all items, including the one whose itemChanged is being handled right now.
    // Queuing it lets the signal and the cell editor finish before that item is deleted.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void TStpOrg::commitHolidayCell(int row, int column)
{
    const std::string text = platform::fromQString(m_holidays->item(row, column)->text());
    const std::int32_t date = ParseDateText(m_session.context(), text);
    // A negative day is stored as 0, an empty start. The end date goes on unchanged, and
    // SetHolidayTo decides about it.
    if (column == 0)
        SetHolidayFrom(m_year, static_cast<std::size_t>(row + 1), std::max(date, 0));
    else
        SetHolidayTo(m_year, static_cast<std::size_t>(row + 1), date);
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

// Shows m_year in the two date fields and puts in defaults without storing them. The first day is
// von, else Phasenbeginn, else 180 days before today; an open, empty or too early end becomes
// today plus 180, or von if that is later. With today 1000 and nothing set, the fields show 820
// and 1180. The blockers keep the fields from signalling these changes.
void TStpOrg::writeDates()
{
    const std::int32_t today = m_session.context().Tagesdatum();
    const std::int32_t first =
        m_year.von > 0 ? m_year.von : m_year.Phasenbeginn > 0 ? m_year.Phasenbeginn : today - 180;
    const QSignalBlocker quietFirst(m_first);
    const QSignalBlocker quietLast(m_last);
    const QDate shownFirst = dayNumberToDate(first);
    m_first->setDate(shownFirst.isValid() ? shownFirst : dayNumberToDate(today - 180));
    const std::int32_t last =
        m_year.bis != kOpenEnd && m_year.bis > 0 && m_year.bis >= first ? m_year.bis : std::max(today + 180, m_year.von);
    const QDate shownLast = dayNumberToDate(last);
    m_last->setDate(shownLast.isValid() ? shownLast : dayNumberToDate(today + 180));
}

// The day just edited wins: if the year would end before it begins, the end moves up to the new
// first day. takeLastDay does the reverse and pulls the first day back. With bis 400, a new von of
// 500 makes both 500.
void TStpOrg::takeFirstDay()
{
    m_year.von = dateToDayNumber(m_first->date());
    if (m_year.bis < m_year.von)
        m_year.bis = m_year.von;
    SetPhaseBaseDate(m_session.context(), m_year);
    writeDates();
    if (m_mode == OrganisationMode::NewSchoolYear)
        m_deleteOld->setEnabled(m_year.von > 30000);
}

void TStpOrg::takeLastDay()
{
    m_year.bis = dateToDayNumber(m_last->date());
    if (m_year.von > m_year.bis)
        m_year.von = m_year.bis;
    SetPhaseBaseDate(m_session.context(), m_year);
    writeDates();
}

// Called by confirm to take over what the fields show, so defaults that writeDates merely
// displayed become real values here. If the two dates are in the wrong order, the first day wins.
void TStpOrg::takeDates()
{
    const std::int32_t first = dateToDayNumber(m_first->date());
    const std::int32_t last = dateToDayNumber(m_last->date());
    m_year.von = first;
    m_year.bis = std::max(first, last);
    SetPhaseBaseDate(m_session.context(), m_year);
    m_deleteOld->setEnabled(first > 30000);
}

// A plain copy just duplicates the text; from C to E, entry 2 goes to entry 4. Inverting needs the
// days as a set, so the copied text is parsed, turned round and formatted again. This also works
// when source and target are the same phase.
void TStpOrg::copyPhase(bool invert)
{
    if (m_copySource < 0)
        return;
    const int target = m_phase->currentIndex();
    m_phaseTexts[static_cast<std::size_t>(target)] = m_phaseTexts[static_cast<std::size_t>(m_copySource)];
    if (invert) {
        SetPhaseBaseDate(m_session.context(), m_year);
        TAuswahlMenge days{};
        ParsePhaseDaysText(m_year, m_phaseTexts[static_cast<std::size_t>(target)], days);
        InvertPhaseDays(m_year, days);
        m_phaseTexts[static_cast<std::size_t>(target)] = FormatPhaseDaysText(nullptr, m_year, days);
    }
}

// The mode has to be set before setUpForMode, which reads it. The step is one-way: the button that
// leads here is then hidden, and only closing the dialog leaves the new mode.
void TStpOrg::switchToNewYear()
{
    m_mode = OrganisationMode::NewSchoolYear;
    setUpForMode();
}

// Does nothing without a current row or on a row without a file. After the question the row leaves
// m_rows and is noted in m_removed; confirm passes both on with the request.
void TStpOrg::removeMarked()
{
    const int row = m_plans->currentRow();
    if (row < 0 || m_rows[static_cast<std::size_t>(row)].file.empty())
        return;
    if (!ConfirmYesNo("Soll der Stundenplan \r\n" + m_rows[static_cast<std::size_t>(row)].file + "\r\n" +
                      "aus der Verwaltung entfernt werden" + "\r\n" + "und seine bisherigen Vertretungspl\xE4ne gel\xF6scht werden?"))
        return;
    RemovePlanRow(m_rows, static_cast<std::size_t>(row), m_removed);
    rebuild();
}

void TStpOrg::removeAll()
{
    if (!ConfirmYesNo("Sollen alle Stundenpl\xE4ne aus der Verwaltung entfernt werden\r\nund ihre Vertretungspl\xE4ne "
                      "gel\xF6scht werden?"))
        return;
    RemoveAllPlanRows(m_rows, m_removed);
    rebuild();
}

bool TStpOrg::confirm()
{
    // Taking away the current item makes the view commit and close an open cell editor. Its value
    // reaches m_rows or m_year at once through the commit methods, in time for the request below;
    // only the redrawing is queued.
    m_plans->setCurrentItem(nullptr);
    m_holidays->setCurrentItem(nullptr);
    // The dates and the phase base date must be settled before the phase texts are parsed, because
    // ParsePhaseDaysText works with m_year.
    takeDates();
    for (std::size_t n = 0; n < 16; ++n)
        ParsePhaseDaysText(m_year, m_phaseTexts[n], m_year.Phasentage[n]);
    SubstContext& ctx = m_session.context();
    const std::filesystem::path folder = m_session.reorganisationBackupFolder();
    const std::string name = OrganisationBackupName(folder, m_mode, ctx.Tagesdatum());
    OrganisationRequest request;
    request.mode = m_mode;
    request.year = m_year;
    request.rows = m_rows;
    request.removed = m_removed;
    // A new school year needs a file name. A name whose file does not exist passes only if the
    // user agrees. The backup file is set here without asking.
    if (m_mode == OrganisationMode::NewSchoolYear) {
        const std::string file = platform::fromQString(m_newPlan->text());
        if (file.empty()) {
            ShowWarning("Eine Stundenplandatei muss angegeben werden!");
            return false;
        }
        if (!QFileInfo::exists(m_newPlan->text()) &&
            !ConfirmYesNo("Die angegebene Stundenplandatei existiert nicht!\r\nWollen Sie die Informationen f\xFCr das "
                          "neue Schuljahr dennoch \xFC" "bernehmen?"))
            return false;
        request.newPlanFile = file;
        request.deleteAllStatistics = m_deleteAll->isChecked();
        request.deleteOldStatistics = m_deleteOld->isChecked();
        request.cleanPlanList = m_clean->isChecked();
        request.backupFile = folder / name;
    } else if (ConfirmYesNo("\xC4nderungen in der Stundenplanorganisation k\xF6nnen bei fehlerhaften Eingaben\r\nzu "
                            "Verlusten bei den bereits eingegebenen Vertretungsdaten f\xFChren.\r\nSie sollten deshalb "
                            "vor der \xDC" "bernahme der \xC4nderungen eine Sicherung vornehmen;\r\ndiese kann mit "
                            "\"Sicherung importieren\" wieder eingespielt werden.\r\n\r\nWollen Sie jetzt die "
                            "Sicherungsdatei erstellen?\r\n\r\nName der Sicherungsdatei: " +
                            name)) {
        request.backupFile = folder / name;
    }
    // A message is shown whether or not the request went through; done alone decides. If it is
    // false, the dialog stays open and keeps its working copies for another try.
    const OrganisationResult result = m_session.ApplyOrganisation(request);
    if (!result.message.empty())
        ShowWarning(result.message);
    if (!result.done)
        return false;
    std::string problems;
    // The holidays are checked after the request has gone through, on the year held by the
    // session. Returning false here takes nothing back: it only keeps the dialog open on the first
    // page, with m_year reloaded, so that the user can correct the dates.
    if (!ValidateHolidays(ctx.Schuljahr, problems) &&
        ConfirmYesNo(problems + "Sollen die Feriendaten nochmals bearbeitet werden?")) {
        m_year = ctx.Schuljahr;
        m_pages->setCurrentIndex(0);
        rebuild();
        return false;
    }
    return true;
}

void TStpOrg::applyAndStay()
{
    if (!confirm())
        return;
    // The dialog goes on from what is now in force; the timetables removed are gone already and
    // must not be deleted again under an index a new timetable may take.
    m_rows = CopyPlanList(m_session.context());
    m_year = m_session.context().Schuljahr;
    m_removed = 0;
    // The texts are made anew from the year now held by the session, as in the constructor, so
    // that later edits and the next confirm start from the same state as a freshly opened dialog.
    for (std::size_t n = 0; n < 16; ++n)
        m_phaseTexts[n] = FormatPhaseDaysText(nullptr, m_year, m_year.Phasentage[n]);
    writeDates();
    rebuild();
}

void ShowPlanOrganisation(QWidget* owner, Dremola2Session& session, int mode)
{
    session.PrepareReorganisation();
    // The inner block ends the dialog's life before the timetables are reopened, so its destructor
    // has already saved the placement by then. Only the result is carried out of the block.
    int result = 0;
    {
        TStpOrg dialog(owner, session, mode);
        result = platform::dialogs().modal({"TStpOrg", &dialog, [&dialog] { return dialog.exec(); }});
    }
    session.ReopenAfterReorganisation();
    // Holidays entered late can cover days that already hold substitution entries; those would
    // still count in the summary statistics.
    std::string days;
    // The order of the conditions matters: ListHolidayDaysWithData fills days, which the question
    // then quotes. Nothing is searched or asked unless the dialog was closed with OK, and the
    // plans are cleared only after a yes.
    if (result == QDialog::Accepted && ListHolidayDaysWithData(session.context(), days) &&
        ConfirmYesNo("An folgenden Ferientagen gibt es Vertretungsplaneintr\xE4ge, die sich auf die Summenstatistik "
                     "auswirken\r\n" +
                     days +
                     "Falls die Ferientermine korrekt sind, dann sollten die Eintr\xE4ge gel\xF6scht werden, andernfalls "
                     "nicht.\r\nSollen die genannten Vertretungspl\xE4ne gel\xF6scht werden?"))
        ClearHolidayDayPlans(session.context());
}

} // namespace korva
