/*
 * Runs the dialog that turns the course data of an external course program into units, couplings
 * and placed hours of the plan. It works on m_copy, a copy of the open plan, and m_overview does
 * the calculating on that copy while the form moves text and numbers between widgets and
 * m_overview. Control goes from the text boxes through auswertbtnClick into evaluate, then to the
 * course table, from which the buttons create units, form block groups, couple and place them.
 * After each step the handlers refill the views from m_overview, so the widgets hold no state of
 * their own except pending input. The open plan changes only when uebernehmenbtnClick adopts the
 * copy; cancelling leaves it as it was.
 */
#include "exchange_timetable/qt_kn_kdkurs.h"

#include "exchange_admin/exchange_encoding.h"
#include "exchange_admin/qt_file_choice.h"
#include "exchange_timetable/course_overview.h"
#include "exchange_timetable/untis_conversion_logic.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/kn_io.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "planviews/view_services.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva::exchange {

namespace {

// Literals here hold umlauts as single bytes such as \xFC. Qt would read a plain char literal as
// UTF-8, so text with umlauts has to go through this conversion before it reaches a widget.
QString q(const std::string& s) { return platform::toQString(s); }

// An empty box must give no lines at all, but split would return one empty line for it, hence the
// early return. Empty lines inside or at the end are kept: "A\nB\n" gives "A", "B" and an empty
// third line.
std::vector<std::string> linesOf(const QPlainTextEdit* edit)
{
    std::vector<std::string> lines;
    const QString text = edit->toPlainText();
    if (text.isEmpty())
        return lines;
    for (const QString& l : text.split(QLatin1Char('\n')))
        lines.push_back(platform::fromQString(l));
    return lines;
}

// Entity number 0 means that nothing is assigned and gives an empty cell without asking the plan
// for a name.
std::string shortName(const tdaten2& plan, TKLRArt kind, std::size_t n)
{
    return n == 0 ? std::string() : GetEntityName(plan, n, kind);
}

} // namespace

// Builds the copy first, then m_overview on top of it, then the widgets, because the class table
// already needs the size of classRows. The filling at the end comes last since showClassRows and
// showHints write into widgets that must exist by then.
TKDKursForm::TKDKursForm(tdaten2& openPlan, int mode, QWidget* owner)
    : platform::FormWindow<QDialog>(owner), m_open(openPlan), m_copy(std::make_unique<tdaten2>()), m_mode(mode)
{
    setObjectName(kCourseWindowName);
    const bool g8 = mode == kCourseModeG8;
    // The literals are split after \xFC because a hex escape takes in every hex digit that
    // follows: without the gap the "b" of "bersicht" would become part of the character code. The
    // same holds for the other split umlauts followed by a to f.
    setWindowTitle(q(g8 ? "Auswertung der QD-Kurs\xFC" "bersicht (G8)" : "Auswertung der WinKD-Kurs\xFC" "bersicht (G9)"));
    InitPlanData(*m_copy);
    if (!CopyPlanData(m_open, *m_copy)) {
        FreePlanData(*m_copy);
        ShowWarning("Zu wenig Arbeitsspeicher!");
    }
    m_overview = std::make_unique<CourseOverview>(*m_copy, mode);

    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl, 1);

    // Loading and checking.
    auto* load = new QWidget(PageControl);
    auto* grid = new QGridLayout(load);
    Hinweise = new QLabel(load);
    Hinweise->setWordWrap(true);
    grid->addWidget(Hinweise, 0, 0, 1, 4);
    // Builds one of the four input boxes with its load button. The pointer is taken by reference
    // so that the matching member, for example Kursliste, is set by the call.
    const auto report = [&](int column, const char* caption, const char* button, QPlainTextEdit*& edit) {
        auto* box = new QGroupBox(q(caption), load);
        auto* v = new QVBoxLayout(box);
        edit = new QPlainTextEdit(box);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        auto* b = new QPushButton(q(button), box);
        v->addWidget(edit, 1);
        v->addWidget(b);
        // The click handler runs long after this lambda has ended, so it keeps a copy of the
        // pointer instead of a reference. The caption can be kept as a bare pointer because the
        // callers pass string literals, which live as long as the program.
        QPlainTextEdit* target = edit;
        connect(b, &QPushButton::clicked, this, [this, target, button] { loadInto(target, button); });
        grid->addWidget(box, 1, column);
    };
    report(0, "Kursdatei", g8 ? "QD-Kursdatei \xF6" "ffnen" : "WinKD-Kursdatei \xF6" "ffnen", Kursliste);
    report(1, "Bl\xF6" "cke", "Blockdatei \xF6" "ffnen", Blockliste);
    report(2, g8 ? "Stundenplan Q11" : "Stundenplan K12", g8 ? "Stundenplan Q11" : "Stundenplan K12", Stundenplan1);
    report(3, g8 ? "Stundenplan Q12" : "Stundenplan K13", g8 ? "Stundenplan Q12" : "Stundenplan K13", Stundenplan2);
    auto* classBox = new QGroupBox(q("3. Schritt: Klassenzuordnung pr\xFC" "fen"), load);
    auto* cv = new QVBoxLayout(classBox);
    // The row count is fixed here; showClassRows fills rows but does not add them. G8 offers seven
    // class columns for each row, G9 four.
    Klassengrid = new QTableWidget(static_cast<int>(m_overview->classRows.size()), g8 ? 7 : 4, classBox);
    cv->addWidget(Klassengrid);
    grid->addWidget(classBox, 2, 0, 1, 2);
    auto* subjectBox = new QGroupBox(q("Fachvergleich (Kursprogramm=Plan)"), load);
    auto* sv = new QVBoxLayout(subjectBox);
    Faechermemo = new QPlainTextEdit(subjectBox);
    sv->addWidget(Faechermemo);
    grid->addWidget(subjectBox, 2, 2);
    auto* periodBox = new QGroupBox(q("Stundenvgl."), load);
    auto* pv = new QVBoxLayout(periodBox);
    // One row for each period from 1 to 14, filled so that each period maps to itself.
    // auswertbtnClick reads only the second column back, and it relies on the same 14 rows.
    Stundengrid = new QTableWidget(14, 2, periodBox);
    Stundengrid->setHorizontalHeaderLabels({g8 ? q("QD") : q("KD"), q("BAL")});
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 2; ++c)
            Stundengrid->setItem(r, c, new QTableWidgetItem(QString::number(r + 1)));
    pv->addWidget(Stundengrid);
    grid->addWidget(periodBox, 2, 3);
    auswertbtn = new QPushButton(q("Dateien auswerten"), load);
    grid->addWidget(auswertbtn, 3, 0, 1, 4);
    PageControl->addTab(load, q(g8 ? "QD Kursdatei laden" : "WinKD-Dateien laden"));

    // The evaluation.
    auto* eval = new QWidget(PageControl);
    auto* ev = new QHBoxLayout(eval);
    Kursgrid = new QTableWidget(0, 14, eval);
    Kursgrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    Kursgrid->setHorizontalHeaderLabels({q(""), q("Bez"), q(""), q("KDLeh."), q("KDFach"), q("Kla."), q("Leh."), q("Fach"),
                                         q("Std."), q("SZ"), q("vorh.?"), q("Kop."), q("Bl\xF6" "cke"), q("Stunden")});
    ev->addWidget(Kursgrid, 3);
    auto* side = new QVBoxLayout;
    neuanlegenbtn = new QPushButton(q("Fehlende Lehrer/F\xE4" "cher neu anlegen"), eval);
    auto* kindBox = new QGroupBox(q("Was wird neu angelegt ?"), eval);
    auto* kv = new QVBoxLayout(kindBox);
    NeuGroup = new QButtonGroup(kindBox);
    // The ids follow the order of the captions: 0 class, 1 subject, 2 teacher. The title change
    // below and NeuAnlegenBtnClick both decide by these numbers, so a new or moved caption means
    // changing them too.
    int kindId = 0;
    for (const char* item : {"Klasse", "Fach", "Lehrkraft"}) {
        auto* b = new QRadioButton(q(item), kindBox);
        NeuGroup->addButton(b, kindId++);
        kv->addWidget(b);
    }
    NeuGroup->button(0)->setChecked(true);
    NeuBox = new QGroupBox(q("Neue Klasse"), kindBox);
    auto* nv = new QHBoxLayout(NeuBox);
    NeuEdit = new QLineEdit(NeuBox);
    NeuAnlegenBtn = new QPushButton(q("Anlegen"), NeuBox);
    nv->addWidget(NeuEdit);
    nv->addWidget(NeuAnlegenBtn);
    kv->addWidget(NeuBox);
    einheitenbtn = new QPushButton(q("Unterrichtseinheiten erzeugen"), eval);
    bloeckebtn = new QPushButton(q("Bl\xF6" "cke in Koppplungen umwandeln"), eval);
    Gruppenliste = new QListWidget(eval);
    koppelnbtn = new QPushButton(q("Ausgew\xE4hlte Kurse koppeln"), eval);
    verplanenbtn = new QPushButton(q("Einheiten im Stundenplan verplanen"), eval);
    schuelerbtn = new QPushButton(q("Nur Sch\xFC" "lerzahlen \xFC" "bertragen"), eval);
    auto* deleteBox = new QGroupBox(q("L\xF6schen der Einheiten:"), eval);
    auto* dv = new QVBoxLayout(deleteBox);
    LoeschGroup = new QButtonGroup(deleteBox);
    // Ids start at 1 so that 0 stays free for "nothing chosen": 1 is Q11, 2 is Q12, 3 is both. No
    // button is checked at the start, and loeschenbtnClick turns Qt's -1 into that 0.
    int id = 1;
    for (const char* item : {"Q11", "Q12", "Q11 und Q12"}) {
        auto* b = new QRadioButton(q(item), deleteBox);
        LoeschGroup->addButton(b, id++);
        dv->addWidget(b);
    }
    loeschenbtn = new QPushButton(q(g8 ? "Einheiten der Q11/Q12 l\xF6schen" : "Einheiten der K13 l\xF6schen"), deleteBox);
    dv->addWidget(loeschenbtn);
    for (QWidget* w : std::initializer_list<QWidget*>{neuanlegenbtn, kindBox, einheitenbtn, bloeckebtn, Gruppenliste, koppelnbtn,
                                                     verplanenbtn, schuelerbtn, deleteBox})
        side->addWidget(w);
    ev->addLayout(side, 1);
    PageControl->addTab(eval, q("Auswertung der WinQD-Dateien"));
    // Hidden until an evaluation has succeeded, as there are no courses to show before. Hiding
    // does not renumber the tabs, so the protocol stays at index 2, which the handlers use to
    // switch to it.
    PageControl->setTabVisible(1, false);

    // The protocol.
    auto* prot = new QWidget(PageControl);
    auto* pl = new QVBoxLayout(prot);
    Protokoll = new QListWidget(prot);
    pl->addWidget(Protokoll, 1);
    auto* pb = new QHBoxLayout;
    vergleichbtn = new QPushButton(q("Vergleichen"), prot);
    nurUnterschiede = new QCheckBox(q("nur Unterschiede anzeigen"), prot);
    druckbtn = new QPushButton(q("... drucken"), prot);
    speichernbtn = new QPushButton(q("... in Datei speichern"), prot);
    protokollLoeschen = new QPushButton(q("... l\xF6schen"), prot);
    for (QWidget* w : std::initializer_list<QWidget*>{vergleichbtn, nurUnterschiede, druckbtn, speichernbtn, protokollLoeschen})
        pb->addWidget(w);
    pl->addLayout(pb);
    PageControl->addTab(prot, q("Protokoll /Vergleich der Oberstufenverteilung"));

    auto* bottom = new QHBoxLayout;
    uebernehmenbtn = new QPushButton(q("\xC4nderungen \xFC" "bernehmen"), this);
    abbrechenbtn = new QPushButton(q("Abbrechen ohne \xDC" "bernahme"), this);
    bottom->addStretch(1);
    bottom->addWidget(uebernehmenbtn);
    bottom->addWidget(abbrechenbtn);
    layout->addLayout(bottom);

    connect(auswertbtn, &QPushButton::clicked, this, [this] { auswertbtnClick(); });
    connect(neuanlegenbtn, &QPushButton::clicked, this, [this] { neuanlegenbtnClick(); });
    connect(einheitenbtn, &QPushButton::clicked, this, [this] { einheitenbtnClick(); });
    connect(NeuAnlegenBtn, &QPushButton::clicked, this, [this] { NeuAnlegenBtnClick(); });
    connect(NeuGroup, &QButtonGroup::idClicked, this, [this](int id) {
        NeuBox->setTitle(q(id == 0 ? "Neue Klasse" : id == 1 ? "Neues Fach" : "Neue Lehrkraft"));
    });
    // Qt sends this signal for cells set by the program as well as for typed ones. m_filling tells
    // them apart; without it, filling the table in showCourses would be taken for user edits and
    // start another filling.
    connect(Kursgrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling)
            return;
        // Table rows count from 0 and courses from 1, so an edit in row 0 goes to course 1. The
        // item must not be used after showCourses, because setting new cell items deletes the old
        // ones.
        m_overview->editCourse(item->row() + 1, item->column(), platform::fromQString(item->text()));
        showCourses();
    });
    connect(bloeckebtn, &QPushButton::clicked, this, [this] { bloeckebtnClick(); });
    connect(koppelnbtn, &QPushButton::clicked, this, [this] { koppelnbtnClick(); });
    connect(verplanenbtn, &QPushButton::clicked, this, [this] { verplanenbtnClick(); });
    connect(schuelerbtn, &QPushButton::clicked, this, [this] { schuelerbtnClick(); });
    connect(loeschenbtn, &QPushButton::clicked, this, [this] { loeschenbtnClick(); });
    connect(vergleichbtn, &QPushButton::clicked, this, [this] { vergleichbtnClick(); });
    connect(druckbtn, &QPushButton::clicked, this, [this] {
        // The print function is a hook that may be unset; the button then does nothing.
        if (PrintProtocolLines)
            PrintProtocolLines(m_overview->protocol);
    });
    connect(speichernbtn, &QPushButton::clicked, this, [this] { speichernbtnClick(); });
    connect(protokollLoeschen, &QPushButton::clicked, this, [this] {
        m_overview->protocol.clear();
        showProtocol();
    });
    connect(uebernehmenbtn, &QPushButton::clicked, this, [this] { uebernehmenbtnClick(); });
    connect(abbrechenbtn, &QPushButton::clicked, this, [this] { reject(); });

    m_overview->fillClassAssignment();
    m_overview->loadDefaultTranslations();
    showClassRows();
    // The subject translations are shown as editable text, one to a line. auswertbtnClick reads
    // them back from the box, so what the user changes here is what the evaluation uses.
    QString memo;
    for (const std::string& l : m_overview->translationLines)
        memo += q(l) + QLatin1Char('\n');
    Faechermemo->setPlainText(memo);
    showHints();
    resize(1100, 700);
    platform::centreBelowStrip(*this);
}

// Defaulted here because the owning pointers can only delete tdaten2 and CourseOverview where both
// types are complete, and this file includes them.
TKDKursForm::~TKDKursForm() = default;

// Counts the units already present for the grades to be imported and warns about them, since the
// import works better without placed ones. It also decides whether the delete button is shown, so
// it has to run again whenever units are deleted.
void TKDKursForm::showHints()
{
    const tdaten2& plan = *m_copy;
    int units = 0, placed = 0;
    std::string examples;
    // Units are numbered from 1, so the loop includes EinheitenZahl itself. Units whose class
    // number leads to no class are passed over.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit& e = *plan.unit(u);
        const tkla2* k = plan.schoolClass(e.Klasse);
        if (!k)
            continue;
        // G9 counts by grade alone, 12 or 13. G8 takes grades 11 and 12, but only classes that
        // also carry flag 0x80, so a grade 11 class without the flag is not counted.
        const bool upper = m_mode == kCourseModeG9 ? (k->Jahrgangsstufe == 12 || k->Jahrgangsstufe == 13)
                                                   : ((k->Jahrgangsstufe == 11 || k->Jahrgangsstufe == 12) && (k->Klassenflags & 0x80));
        if (!upper)
            continue;
        // The counter goes up for every match, but only the first five are written out as
        // examples. With seven units the text names five and ends in "usw.".
        if (++units <= 5)
            examples += FormatUnitText(plan, static_cast<int>(u)) + "/";
        placed += e.Verplant;
    }
    std::string text = "Dieser Programmteil bietet Ihnen die M\xF6glichkeit, die Kursdaten des Kursprogramms in "
                       "Unterrichtseinheiten, Kopplungen und verplante Stunden umzuwandeln.\n"
                       "Hinweise: Die Fachk\xFCrzel des Kursprogramms werden \xFC" "ber den Fachvergleich den Planf\xE4" "chern "
                       "zugeordnet (EXTRAS/EINSTELLUNGEN/SCHNITTSTELLEN).\n"
                       "Beachten Sie auch die Hinweise zur Erstellung der Kursdatei in der WinQD.";
    if (units > 0) {
        text += "\nDer Import gelingt besser ohne verplante Einheiten dieser Jahrgangsstufen.\nDie Datei enth\xE4lt bereits " +
                std::to_string(units) +
                (m_mode == kCourseModeG9 ? " Unterrichtseinheiten der 12. oder 13. Jgst."
                                         : " Unterrichtseinheiten der 11. oder 12. Jgst. in Pseudoklassen") +
                "\nz.B.: " + examples + (units > 5 ? " usw." : "");
        if (placed > 0)
            text += "\nEs sind bereits " + std::to_string(placed) + " Stunden verplant!";
    }
    Hinweise->setText(q(text));
    // In G9 the button disappears when no matching unit is left. In G8 it stays visible even with
    // a count of zero.
    loeschenbtn->setVisible(units > 0 || m_mode == kCourseModeG8);
}

// Fills a text box from a file picked by the user. Cancelling or a read error leaves the box as it
// was. The evaluation later reads the box and not the file, so the text can still be corrected by
// hand or pasted in.
void TKDKursForm::loadInto(QPlainTextEdit* target, const char* name)
{
    const QString file =
        ChooseExchangeFile(this, "KursdateiOeffnen", name, {q("Text (*.txt)"), q("Alle Dateien (*)")}, {}, false, "txt");
    if (file.isEmpty())
        return;
    std::string error;
    const auto bytes = platform::readWholeFile(PathFromSettingsText(platform::fromQString(file)), 16u << 20, &error);
    if (!bytes) {
        ShowWarning("Die Datei " + platform::fromQString(file) + " kann nicht gelesen werden: " + error);
        return;
    }
    QString text;
    for (const std::string& l : DecodeLines(*bytes, TextEncoding::Windows1252))
        text += q(l) + QLatin1Char('\n');
    target->setPlainText(text);
}

// Writes the assigned classes into the table from left to right. Cells beyond a row's classes end
// up without an item, which is why readClassRows has to test for null. Classes that do not fit
// into the columns are not shown.
void TKDKursForm::showClassRows()
{
    const tdaten2& plan = *m_copy;
    Klassengrid->clearContents();
    for (std::size_t r = 0; r < m_overview->classRows.size(); ++r) {
        const CourseClassRow& row = m_overview->classRows[r];
        Klassengrid->setVerticalHeaderItem(static_cast<int>(r), new QTableWidgetItem(q(row.label)));
        for (std::size_t c = 0; c < row.classes.size() && static_cast<int>(c) < Klassengrid->columnCount(); ++c)
            Klassengrid->setItem(static_cast<int>(r), static_cast<int>(c),
                                 new QTableWidgetItem(q(shortName(plan, EntityKind::Classes, row.classes[c]))));
    }
}

// Rebuilds the class lists from the cells, then shows them again so that the user sees what was
// accepted. Rejected cells leave no gap: if the middle one of three names is unknown, the third
// moves up into the second column.
void TKDKursForm::readClassRows()
{
    const tdaten2& plan = *m_copy;
    for (std::size_t r = 0; r < m_overview->classRows.size(); ++r) {
        CourseClassRow& row = m_overview->classRows[r];
        row.classes.clear();
        for (int c = 0; c < Klassengrid->columnCount(); ++c) {
            const QTableWidgetItem* item = Klassengrid->item(static_cast<int>(r), c);
            if (!item)
                continue;
            // A cell that names no class is dropped.
            if (const std::uint16_t k = FindEntityByShortName(plan, EntityKind::Classes, platform::fromQString(item->text().trimmed())))
                row.classes.push_back(k);
        }
    }
    showClassRows();
}

// Collects all input from the first tab into m_overview and only then evaluates, since evaluate
// takes no arguments and works on what has been stored there. The class rows, translations, period
// map and the four texts must therefore be set beforehand.
void TKDKursForm::auswertbtnClick()
{
    readClassRows();
    CourseOverview& o = *m_overview;
    o.translationLines.clear();
    // Empty lines are left out, among them the one after the final line break that the constructor
    // puts into the box.
    for (const std::string& l : linesOf(Faechermemo))
        if (!l.empty())
            o.translationLines.push_back(l);
    for (int r = 0; r < 14; ++r) {
        bool ok = false;
        const QTableWidgetItem* item = Stundengrid->item(r, 1);
        const int v = item ? item->text().trimmed().toInt(&ok) : 0;
        // Only a whole number from 1 to the plan's periods per day is taken; other input leaves
        // the entry of periodMap unchanged. With 10 periods a day, "9" in row index 7 sets
        // periodMap[8] to 9, while "11" there has no effect.
        if (ok && v >= 1 && v <= m_copy->StundenProTag)
            o.periodMap[static_cast<std::size_t>(r + 1)] = v;
    }
    o.courseLines = linesOf(Kursliste);
    o.blockLines = linesOf(Blockliste);
    o.timetableLines1 = linesOf(Stundenplan1);
    o.timetableLines2 = linesOf(Stundenplan2);
    // If the evaluation fails, the form stays on the input tab and the course table is not
    // refilled.
    if (!o.evaluate())
        return;
    showCourses();
    PageControl->setTabVisible(1, true);
    PageControl->setCurrentIndex(1);
}

// Rebuilds the whole table from m_overview and the copied plan. Handlers that change courses or
// units call it afterwards, as the table does not follow such changes by itself.
void TKDKursForm::showCourses()
{
    const tdaten2& plan = *m_copy;
    const CourseOverview& o = *m_overview;
    m_filling = true;
    Kursgrid->setRowCount(o.courseCount());
    for (int i = 1; i <= o.courseCount(); ++i) {
        const TKdKurs& c = o.course(i);
        std::string blocks;
        // Block numbers count from 1 while the vector counts from 0. Numbers outside the list are
        // skipped, so a course may show fewer names than it has block entries.
        for (const int b : c.blocks)
            if (b >= 1 && b <= static_cast<int>(o.blocks.size()))
                blocks += o.blocks[static_cast<std::size_t>(b - 1)].name + " ";
        const TEinheit* e = plan.unit(c.unit);
        // A created unit takes precedence over one that existed: unit 12 shows as "NEU 12" if both
        // flags are set. Unit number 0 leaves the cell empty whatever the flags say.
        const std::string unitText = c.unitCreated && c.unit ? "NEU " + std::to_string(c.unit)
                                     : c.unitExisted && c.unit ? "VORH. " + std::to_string(c.unit)
                                                               : std::string();
        // The order must match the 14 column headers. Columns 5 to 9 are also the ones that can be
        // edited, and their numbers are passed to editCourse, so moving a column affects the
        // editing as well.
        const std::vector<std::string> cells = {std::to_string(i), c.name, c.typeText, c.teacherText, c.subjectText,
                                                shortName(plan, EntityKind::Classes, c.klasse),
                                                shortName(plan, EntityKind::Teachers, c.teacher),
                                                shortName(plan, EntityKind::Subjects, c.subject), std::to_string(c.hours),
                                                std::to_string(c.pupils), unitText,
                                                e && e->Kopplung ? GetCouplingName(plan, e->Kopplung) : std::string(), blocks,
                                                FormatSlotSet(plan, c.slotSet)};
        for (int col = 0; col < 14; ++col) {
            auto* item = new QTableWidgetItem(q(cells[static_cast<std::size_t>(col)]));
            // Grey marks the columns with the course program's own details. Cyan marks class,
            // teacher and subject of a course flagged as duplicate.
            if (col >= 1 && col <= 4)
                item->setBackground(QColor(Qt::lightGray));
            else if (col >= 5 && col <= 7 && c.duplicate)
                item->setBackground(QColor(Qt::cyan));
            // Class, teacher, subject, hours and pupils can be typed over.
            if (col < 5 || col > 9)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            Kursgrid->setItem(i - 1, col, item);
        }
    }
    m_filling = false;
}

// The list is only a picture of m_overview->protocol. Code that changes the protocol has to call
// this to make the change visible.
void TKDKursForm::showProtocol()
{
    Protokoll->clear();
    for (const std::string& l : m_overview->protocol)
        Protokoll->addItem(q(l));
}

// Missing subjects are added only if addMissingTeachers returned true. Duplicates are marked again
// in either case, and before the table is refilled, because the cyan cells depend on that flag.
void TKDKursForm::neuanlegenbtnClick()
{
    if (m_overview->addMissingTeachers())
        m_overview->addMissingSubjects();
    m_overview->markDuplicateCourses();
    showCourses();
}

void TKDKursForm::NeuAnlegenBtnClick()
{
    const int id = NeuGroup->checkedId();
    const int kind = id == 0 ? EntityKind::Classes : id == 1 ? EntityKind::Subjects : EntityKind::Teachers;
    // CreateCourseEntity returns the text to show, so its result is reported through this one
    // message whatever it is. The new entry goes into the copied plan.
    platform::dialogs().message(
        {CreateCourseEntity(*m_copy, kind, platform::fromQString(NeuEdit->text())), {}, platform::MessageIcon::Information});
}

void TKDKursForm::einheitenbtnClick()
{
    m_overview->createUnits();
    showCourses();
    showProtocol();
}

// Offers the block groups for coupling. Courses without a unit are listed first, and the user may
// stop there, which leaves the existing group list untouched.
void TKDKursForm::bloeckebtnClick()
{
    CourseOverview& o = *m_overview;
    std::string without;
    for (const TKdKurs& c : o.courses)
        if (c.unit == 0)
            without += c.name + "  ";
    if (!without.empty() &&
        !ConfirmYesNo("F\xFCr folgende Kurse gibt es keine Unterrichtseinheit:\r" + without + "\rDennoch fortfahren?"))
        return;
    const auto groups = o.formBlockGroups();
    Gruppenliste->clear();
    for (const auto& group : groups) {
        std::string text;
        for (const int c : group)
            text += " " + o.course(c).name;
        // Giving the list as parent appends the item, so row 0 is the first group, row 1 the
        // second. koppelnbtnClick identifies groups by row alone, so the list must not be sorted
        // or filtered.
        auto* item = new QListWidgetItem(q(text), Gruppenliste);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

void TKDKursForm::koppelnbtnClick()
{
    // Groups are numbered from 1 and entry 0 stays unused, hence the extra element: three rows
    // give four entries, and row 0 goes to checked[1].
    std::vector<bool> checked(static_cast<std::size_t>(Gruppenliste->count()) + 1, false);
    for (int i = 0; i < Gruppenliste->count(); ++i)
        checked[static_cast<std::size_t>(i + 1)] = Gruppenliste->item(i)->checkState() == Qt::Checked;
    const std::string notes = m_overview->coupleGroups(checked);
    // The ticks are set again from the same flags, so that a flag changed by coupleGroups becomes
    // visible in the list.
    for (int i = 0; i < Gruppenliste->count(); ++i)
        Gruppenliste->item(i)->setCheckState(checked[static_cast<std::size_t>(i + 1)] ? Qt::Checked : Qt::Unchecked);
    if (!notes.empty())
        platform::dialogs().message({notes, {}, platform::MessageIcon::Information});
    showCourses();
}

// Places the units in the copied plan only; the open plan does not see the placed hours before the
// changes are adopted.
void TKDKursForm::verplanenbtnClick()
{
    m_overview->placeUnits();
    showCourses();
}

void TKDKursForm::schuelerbtnClick()
{
    m_overview->transferPupilNumbers();
    showCourses();
    showProtocol();
    PageControl->setCurrentIndex(2);
}

// Deletes units in the copy and then repairs what depended on them: the unit number in each
// course, the counts in the hints and the table.
void TKDKursForm::loeschenbtnClick()
{
    const int choice = LoeschGroup->checkedId() < 0 ? 0 : LoeschGroup->checkedId();
    m_overview->deleteUpperGradeUnits(choice);
    // Unit numbers changed: the courses look their units up again.
    for (TKdKurs& c : m_overview->courses)
        c.unit = c.klasse && c.teacher && c.subject ? FindNextLessonUnit(*m_copy, c.teacher, c.klasse, c.subject, 1) : 0;
    showHints();
    showCourses();
}

// The check box is read at the moment of the click; changing it later has no effect on the list
// until the comparison runs again.
void TKDKursForm::vergleichbtnClick()
{
    m_overview->compare(nurUnterschiede->isChecked());
    showProtocol();
    PageControl->setCurrentIndex(2);
}

// Saves the protocol held in m_overview, not the rows of the list widget. The dialog suggests
// Kursvergleich.TXT in the program folder; cancelling writes nothing, and a failed write is
// reported with its reason.
void TKDKursForm::speichernbtnClick()
{
    const QString file = ChooseExchangeFile(this, "KursProtokollSpeichern", "Protokoll speichern", {q("Text (*.TXT)")},
                                            SettingsTextFromPath(platform::programFolder() / "Kursvergleich.TXT"), true, "TXT");
    if (file.isEmpty())
        return;
    const platform::FileResult written =
        platform::writeFileAtomically(PathFromSettingsText(platform::fromQString(file)), UntisLinesFileText(m_overview->protocol));
    if (!written.ok)
        ShowWarning("Die Datei " + platform::fromQString(file) + " konnte nicht gespeichert werden:\r" + written.error);
}

// The one place where the open plan is changed. If adopting fails, the form stays open with the
// copy intact in the window, so the user can try again or cancel. m_adopted is set before accept
// so that the caller can tell this ending from a cancel.
void TKDKursForm::uebernehmenbtnClick()
{
    if (!AdoptUntisPlan(m_open, *m_copy)) {
        ShowWarning("Die \xC4nderungen konnten nicht \xFC" "bernommen werden: zu wenig Arbeitsspeicher. "
                    "Der bisherige Plan bleibt unver\xE4ndert.");
        return;
    }
    // The open plan was replaced whole, so its former undo steps were dropped with it.
    platform::dialogs().message({"Die \xC4nderungen wurden \xFC" "bernommen. Die bisherigen R\xFC" "ckg\xE4ngig-Schritte "
                                 "gelten f\xFCr den ersetzten Plan und wurden gel\xF6scht.",
                                 {},
                                 platform::MessageIcon::Information});
    m_adopted = true;
    accept();
}

// Returns true if the open plan was replaced. Callers must then drop pointers they kept into the
// former plan. The result is read after the dialog has ended but while the form still exists.
bool ShowCourseOverviewEvaluation(tdaten2& openPlan, int mode, QWidget* owner)
{
    TKDKursForm form(openPlan, mode, owner);
    platform::dialogs().modal({kCourseWindowName, &form, [&form] { return form.exec(); }});
    return form.adopted();
}

} // namespace korva::exchange
