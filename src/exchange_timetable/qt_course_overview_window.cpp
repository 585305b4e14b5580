/*
 * Builds and runs the dialog that turns the text reports of a course program into lessons of a
 * plan. The window works on its own copy of the open plan, and a CourseOverview built on that copy
 * does the evaluation, while the handlers move texts and choices between it and the widgets. The
 * first tab reveals its steps one after another, from the course report through the optional
 * reports to the checks of classes, subjects and periods. Evaluating opens the second tab, where
 * units are created, coupled, placed or deleted. The open plan changes only when the user adopts
 * the copy; cancelling leaves it as it was.
 */
#include "exchange_timetable/qt_course_overview_window.h"

#include "exchange_admin/exchange_encoding.h"
#include "exchange_admin/qt_file_choice.h"
#include "exchange_timetable/course_overview.h"
#include "exchange_timetable/untis_conversion_logic.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"
#include "printing/qt_string_grid_print.h"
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
#include <QSpinBox>
#include <QFontDatabase>
#include <QScrollArea>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva::exchange {

namespace {

// The literals hold umlauts as single bytes such as \xFC. A literal has to be split after such an
// escape when the next letter is a hex digit, as the b of "bersicht" is, because the compiler
// would otherwise read that letter as part of the escape.
QString q(const std::string& s) { return platform::toQString(s); }

// An empty field gives no lines at all, where split alone would give one empty line. A text that
// ends in a line break, as loadInto makes them, gives an empty last line: "a", "b" and "" for two
// lines.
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

// Number 0 stands for nothing assigned and shows as an empty cell.
std::string shortName(const tdaten2& plan, TKLRArt kind, std::size_t n)
{
    return n == 0 ? std::string() : GetEntityName(plan, n, kind);
}

// A picture of a report as the course program prints it, with the columns the evaluation reads
// marked, so that the user can check his export before loading it.
QLabel* reportPicture(QWidget* parent, const std::vector<std::string>& lines, const std::vector<std::pair<int, int>>& marked)
{
    // A fixed-width font lets a character column be turned into pixels by multiplying with one
    // character width.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics metrics(font);
    const int cw = metrics.horizontalAdvance(QLatin1Char('M'));
    const int lh = metrics.height();
    std::size_t width = 0;
    for (const std::string& l : lines)
        width = std::max(width, l.size());
    // The picture is two characters wider and one line higher than the text, which leaves a margin
    // around it. An empty report still gives a picture of some size.
    QPixmap picture(static_cast<int>(width + 2) * cw, static_cast<int>(lines.size() + 1) * lh);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    // The marks are painted before the text, so that the letters stay on top of them.
    for (const auto& [first, count] : marked)
        painter.fillRect((first) * cw, 0, count * cw, picture.height(), QColor(255, 255, 160));
    painter.setPen(Qt::black);
    // drawText takes the baseline, so the font's descent is taken off the lower edge of each row.
    for (std::size_t i = 0; i < lines.size(); ++i)
        painter.drawText(cw, static_cast<int>(i + 1) * lh - metrics.descent(), q(lines[i]));
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
    // Painting has to end before the picture is handed to the label.
    painter.end();
    auto* label = new QLabel(parent);
    label->setPixmap(picture);
    return label;
}

// The page is the same for both school forms except for the names of the two year groups and the
// sample rows, which g8 chooses. The returned scroll area belongs to the parent and owns the page
// with its labels and pictures.
QWidget* instructionsPage(QWidget* parent, bool g8)
{
    auto* scroll = new QScrollArea(parent);
    auto* page = new QWidget(scroll);
    auto* v = new QVBoxLayout(page);
    const auto text = [&](const std::string& t) {
        auto* l = new QLabel(q(t), page);
        l->setWordWrap(true);
        v->addWidget(l);
    };
    const std::string y1 = g8 ? "Q11" : "K12", y2 = g8 ? "Q12" : "K13";
    text("1. Kurs\xFC" "bersicht: Drucken Sie im Kursprogramm die Kurs\xFC" "bersicht als Textdatei. Jede Kurszeile "
         "beginnt mit einer laufenden Nummer; die Felder sind durch \"|\" getrennt: Nummer, Kursbezeichner, Kursart, "
         "frei, Lehrkraft, Fach (" + y1 + "), Fach (" + y2 + "), Sch\xFC" "lerzahl (" + y1 + "), Sch\xFC" "lerzahl (" + y2 +
         "). Kopfzeilen und Linien werden \xFC" "bersprungen.");
    v->addWidget(reportPicture(page,
                               {" Nr|Kurs  |Art  |   |Lehrer|Fach|Fach|SZ|SZ", "----------------------------------------------",
                                "  1|" + std::string(g8 ? "1m1  |K11  |" : "M1    |GK12 |") + "   |M\xFCl   |M   |    |14|",
                                "  2|" + std::string(g8 ? "1W1  |W11  |" : "D1    |LK   |") + "   |Abc   |D   |    |12|10"},
                               {{4, 6}, {11, 5}, {21, 6}, {28, 4}}));
    text("2. Blockdatei: die Bl\xF6" "cke mit ihren Kursen. Die Spalten richten sich nach der ersten Linie aus \"---\"; "
         "eine Blockzeile beginnt mit 1, 2 oder 3 (Blockname), darunter folgen Fortsetzungszeilen. Je Zeile stehen bis "
         "zu f\xFC" "nf Kursbezeichner von 6 Zeichen ab den Spalten 9, 23, 37, 51 und 65.");
    v->addWidget(reportPicture(page,
                               {"Bl\xF6" "cke", "----------------------------------------------------------",
                                "1A     |M1            E1            D1", "       |F1"},
                               {{0, 6}, {8, 6}, {22, 6}, {36, 6}}));
    text("3. Stundenpl\xE4" "ne " + y1 + " und " + y2 + ": je Jahrgangsstufe ein Bericht. In der dritten Zeile steht eine "
         "Linie aus \"---\"; jede folgende Zeile beginnt mit der Stunde (zwei Stellen), dann je Tag 11 Zeichen mit dem "
         "Blocknamen. Die Stunden des Kursprogramms ordnen Sie unter \"Stundenvgl.\" den Stunden des Plans zu.");
    v->addWidget(reportPicture(page,
                               {"Stundenplan " + y1, " St Mo         Di         Mi", "-----------------------------------",
                                " 1  1A         2B", " 2  1A                    3C", "Ende"},
                               {{0, 2}, {4, 9}, {15, 9}, {26, 9}}));
    text("4. Pr\xFC" "fen Sie danach die Klassenzuordnung, den Fachvergleich und die Stunden und werten Sie die Dateien aus.");
    v->addStretch(1);
    scroll->setWidget(page);
    // Lets the page follow the width of the scroll area, which the wrapped labels need to break
    // their lines at the visible edge.
    scroll->setWidgetResizable(true);
    return scroll;
}

} // namespace

// Copies the plan, builds the tabs, connects the buttons and only then fills the fields, because
// the filling methods use widgets from several tabs. The mode picks captions, the number of class
// columns and whether the statistics show, and it is passed on to the CourseOverview.
TKDKursForm::TKDKursForm(tdaten2& openPlan, int mode, QWidget* owner)
    : platform::FormWindow<QDialog>(owner), m_open(openPlan), m_copy(std::make_unique<tdaten2>()), m_mode(mode)
{
    setObjectName(kCourseWindowName);
    const bool g8 = mode == kCourseModeG8;
    setWindowTitle(q(g8 ? "Auswertung der QD-Kurs\xFC" "bersicht (G8)" : "Auswertung der WinKD-Kurs\xFC" "bersicht (G9)"));
    // The copy is initialised before it receives the plan. From here on the handlers read and
    // change the copy; m_open is used again only when the user adopts the result.
    InitPlanData(*m_copy);
    if (!CopyPlanData(m_open, *m_copy)) {
        FreePlanData(*m_copy);
        ShowWarning("Zu wenig Arbeitsspeicher!");
    }
    m_overview = std::make_unique<CourseOverview>(*m_copy, mode);

    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl, 1);

    // Loading and checking: first the hints, then the reports step by step, then the checks.
    auto* load = new QWidget(PageControl);
    // The course box fills the left column over both rows, with the further files at the top right
    // and the checks below them. Both right-hand parts start hidden and are shown as the steps
    // before them are done.
    auto* grid = new QGridLayout(load);
    Kursbox = new QGroupBox(q("Hinweise"), load);
    auto* kb = new QVBoxLayout(Kursbox);
    Hinweise = new QLabel(Kursbox);
    Hinweise->setWordWrap(true);
    Hinweise->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    kb->addWidget(Hinweise, 1);
    Kursliste = new QPlainTextEdit(Kursbox);
    Kursliste->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The list and its load button share the box with the hints and stay hidden until
    // weiterbtnClick swaps them in.
    Kursliste->setVisible(false);
    kb->addWidget(Kursliste, 1);
    auto* courseButton = new QPushButton(q(g8 ? "QD-Kursdatei \xF6" "ffnen" : "WinKD-Kursdatei \xF6" "ffnen"), Kursbox);
    courseButton->setVisible(false);
    kb->addWidget(courseButton);
    weiterbtn = new QPushButton(q("WEITER"), Kursbox);
    kb->addWidget(weiterbtn);
    grid->addWidget(Kursbox, 0, 0, 2, 1);
    connect(courseButton, &QPushButton::clicked, this, [this] {
        // The next step opens only when a file was really read. Schritt2 is created further down,
        // but this runs on a click, when the constructor is long done.
        if (loadInto(Kursliste, "QD-Kursdatei \xF6" "ffnen"))
            Schritt2->setVisible(true);
    });
    connect(weiterbtn, &QPushButton::clicked, this, [this] { weiterbtnClick(); });
    // Text pasted into the course list counts as loaded.
    connect(Kursliste, &QPlainTextEdit::textChanged, this, [this] {
        // The tests keep a cleared or still hidden list from opening the second step, as when
        // weiterbtnClick empties it before showing it.
        if (!Kursliste->toPlainText().isEmpty() && Kursliste->isVisibleTo(this))
            Schritt2->setVisible(true);
    });
    // Kept as a member so that weiterbtnClick can show the button later.
    m_courseButton = courseButton;

    Schritt2 = new QGroupBox(q("2.Schritt: Weitere Dateien"), load);
    auto* s2 = new QGridLayout(Schritt2);
    // Makes one box with a text field and its load button. The field comes back through the
    // reference parameter, which is how Blockliste, Stundenplan1 and Stundenplan2 get their
    // values.
    const auto report = [&](int column, const char* caption, const char* button, QPlainTextEdit*& edit) {
        auto* box = new QGroupBox(q(caption), Schritt2);
        auto* v = new QVBoxLayout(box);
        edit = new QPlainTextEdit(box);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        auto* b = new QPushButton(q(button), box);
        v->addWidget(edit, 1);
        v->addWidget(b);
        QPlainTextEdit* target = edit;
        // The handler keeps the field's pointer and the caption by value. The caption is a string
        // literal, so it is still there when the click comes, and it also serves as the title of
        // the file dialog.
        connect(b, &QPushButton::clicked, this, [this, target, button] {
            if (loadInto(target, button))
                showEvaluationSteps();
        });
        s2->addWidget(box, 0, column);
    };
    report(0, "Bl\xF6" "cke", "Blockdatei \xF6" "ffnen", Blockliste);
    report(1, g8 ? "Stundenplan Q11" : "Stundenplan K12", g8 ? "Stundenplan Q11" : "Stundenplan K12", Stundenplan1);
    report(2, g8 ? "Stundenplan Q12" : "Stundenplan K13", g8 ? "Stundenplan Q12" : "Stundenplan K13", Stundenplan2);
    // The further reports are optional: this button opens the checks without them, just as loading
    // any one of the three does.
    keineDateibtn = new QPushButton(q("Keine weitere Datei laden"), Schritt2);
    s2->addWidget(keineDateibtn, 1, 0, 1, 3);
    connect(keineDateibtn, &QPushButton::clicked, this, [this] { showEvaluationSteps(); });
    grid->addWidget(Schritt2, 0, 1);
    Schritt2->setVisible(false);

    Schritte = new QWidget(load);
    auto* steps = new QGridLayout(Schritte);
    steps->setContentsMargins(0, 0, 0, 0);
    auto* classBox = new QGroupBox(q("3. Schritt: Klassenzuordnung pr\xFC" "fen"), Schritte);
    auto* cv = new QVBoxLayout(classBox);
    // The row count is set once, here, and showClassRows only fills cells, so classRows must
    // already have its rows when the table is made.
    Klassengrid = new QTableWidget(static_cast<int>(m_overview->classRows.size()), g8 ? 7 : 4, classBox);
    // A double click is left out of the edit triggers because it opens the class list; typing
    // still edits the cell.
    Klassengrid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    Klassengrid->setToolTip(q("Doppelklick: Klasse aus der Liste w\xE4hlen"));
    cv->addWidget(Klassengrid);
    auto* spinRow = new QHBoxLayout;
    spinRow->addWidget(new QLabel(q("Maximale Klassenzahl pro Kursart"), classBox));
    Klassenzahl = new QSpinBox(classBox);
    Klassenzahl->setRange(1, 8);
    // The value is set before the box is connected, so the table keeps the column count chosen
    // above until the user changes the number.
    Klassenzahl->setValue(6);
    spinRow->addWidget(Klassenzahl);
    spinRow->addStretch(1);
    cv->addLayout(spinRow);
    // Taking columns away deletes their cells, so classes that stood there are gone when
    // readClassRows next runs.
    connect(Klassenzahl, &QSpinBox::valueChanged, this, [this](int v) { Klassengrid->setColumnCount(v); });
    connect(Klassengrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { KlassengridDblClick(r, c); });
    steps->addWidget(classBox, 0, 0);
    auto* subjectBox = new QGroupBox(q("4. Schritt: Fachvergleich (Kursprogramm=Plan)"), Schritte);
    auto* sv = new QVBoxLayout(subjectBox);
    Faechermemo = new QPlainTextEdit(subjectBox);
    sv->addWidget(Faechermemo);
    vergleichsdateibtn = new QPushButton(q("Vergleichsdatei laden"), subjectBox);
    sv->addWidget(vergleichsdateibtn);
    connect(vergleichsdateibtn, &QPushButton::clicked, this, [this] { vergleichsdateibtnClick(); });
    steps->addWidget(subjectBox, 0, 1);
    auto* periodBox = new QGroupBox(q("5. Schritt: Stundenvgl."), Schritte);
    auto* pv = new QVBoxLayout(periodBox);
    // Row r stands for period r + 1 of the course program, and the second column names the period
    // of the plan it falls on. The table starts with equal numbers on both sides, and
    // auswertbtnClick reads only the second column.
    Stundengrid = new QTableWidget(14, 2, periodBox);
    Stundengrid->setHorizontalHeaderLabels({q("QD"), q("BAL")});
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 2; ++c)
            Stundengrid->setItem(r, c, new QTableWidgetItem(QString::number(r + 1)));
    pv->addWidget(Stundengrid);
    steps->addWidget(periodBox, 0, 2);
    auto* lastStep = new QGroupBox(q("6. Schritt"), Schritte);
    auto* lv = new QVBoxLayout(lastStep);
    auswertbtn = new QPushButton(q("Dateien auswerten"), lastStep);
    lv->addWidget(auswertbtn);
    steps->addWidget(lastStep, 1, 0, 1, 3);
    grid->addWidget(Schritte, 1, 1);
    Schritte->setVisible(false);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    PageControl->addTab(load, q(g8 ? "QD Kursdatei laden" : "WinKD-Dateien laden"));

    // The evaluation.
    auto* eval = new QWidget(PageControl);
    auto* ev = new QHBoxLayout(eval);
    // The column numbers are used as fixed indexes in showCourses, in KursgridDblClick and in the
    // edits passed to editCourse. Moving or adding a column means changing all of these together
    // with the captions and widths.
    Kursgrid = new QTableWidget(0, 14, eval);
    // A double click chooses from a list; typing over a cell still edits it.
    Kursgrid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    Kursgrid->setHorizontalHeaderLabels({q(""), q("Bez"), q(""), q("KDLeh."), q("KDFach"), q("Kla."), q("Leh."), q("Fach"),
                                         q("Std."), q("SZ"), q("vorh.?"), q("Kop."), q("Bl\xF6" "cke"), q("Stunden")});
    {
        const int widths[14] = {20, 45, 40, 35, 35, 35, 35, 35, 20, 50, 70, 60, 130, 150};
        for (int col = 0; col < 14; ++col)
            Kursgrid->setColumnWidth(col, widths[col]);
    }
    Kursgrid->setToolTip(q("Doppelklick auf Klasse, Lehrkraft, Fach oder Stunden: aus der Liste w\xE4hlen"));
    auto* left = new QVBoxLayout;
    left->addWidget(Kursgrid, 1);
    auto* tableButtons = new QHBoxLayout;
    tabelleAktualisieren = new QPushButton(q("Tabelle aktualisieren"), eval);
    tabelleDrucken = new QPushButton(q("Tabelle drucken"), eval);
    tableButtons->addWidget(tabelleAktualisieren);
    tableButtons->addWidget(tabelleDrucken);
    tableButtons->addStretch(1);
    left->addLayout(tableButtons);
    ev->addLayout(left, 3);
    auto* statBox = new QGroupBox(q("Statistik"), eval);
    auto* stv = new QVBoxLayout(statBox);
    Statistik = new QPlainTextEdit(statBox);
    Statistik->setReadOnly(true);
    Statistik->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    stv->addWidget(Statistik, 1);
    aktualisierenbtn = new QPushButton(q("Aktualisieren"), statBox);
    stv->addWidget(aktualisierenbtn);
    // The eight-year school has no statistics of course and plan hours.
    statBox->setVisible(!g8);
    ev->addWidget(statBox, 1);
    auto* side = new QVBoxLayout;
    neuanlegenbtn = new QPushButton(q("Fehlende Lehrer/F\xE4" "cher neu anlegen"), eval);
    auto* kindBox = new QGroupBox(q("Was wird neu angelegt ?"), eval);
    auto* kv = new QVBoxLayout(kindBox);
    NeuGroup = new QButtonGroup(kindBox);
    // The ids run from 0 in the order class, subject, teacher. NeuAnlegenBtnClick and the title of
    // the box below rely on that order.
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
    bloeckebtn = new QPushButton(q("Bl\xF6" "cke in Kopplungen umwandeln"), eval);
    Gruppenliste = new QListWidget(eval);
    // The list has no caption of its own: the tip says what its ticks are for.
    Gruppenliste->setToolTip(q("KD-Bl\xF6" "cke in Kopplungen umwandeln"));
    koppelnbtn = new QPushButton(q("Ausgew\xE4hlte Kurse koppeln"), eval);
    ausblendenbtn = new QPushButton(q("Liste ausblenden"), eval);
    verplanenbtn = new QPushButton(q("Einheiten im Stundenplan verplanen"), eval);
    schuelerbtn = new QPushButton(q("Nur Sch\xFC" "lerzahlen \xFC" "bertragen"), eval);
    auto* deleteBox = new QGroupBox(q("L\xF6schen der Einheiten:"), eval);
    auto* dv = new QVBoxLayout(deleteBox);
    LoeschGroup = new QButtonGroup(deleteBox);
    // These ids start at 1 and go to deleteUpperGradeUnits as the choice; no button is checked at
    // first, which loeschenbtnClick turns into 0.
    int id = 1;
    for (const char* item : {"Q11", "Q12", "Q11 und Q12"}) {
        auto* b = new QRadioButton(q(item), deleteBox);
        LoeschGroup->addButton(b, id++);
        dv->addWidget(b);
    }
    loeschenbtn = new QPushButton(q(g8 ? "Einheiten der Q11/Q12 l\xF6schen" : "Einheiten der K13 l\xF6schen"), deleteBox);
    dv->addWidget(loeschenbtn);
    for (QWidget* w : std::initializer_list<QWidget*>{neuanlegenbtn, kindBox, einheitenbtn, bloeckebtn, Gruppenliste, koppelnbtn,
                                                     ausblendenbtn, verplanenbtn, schuelerbtn, deleteBox})
        side->addWidget(w);
    ev->addLayout(side, 1);
    PageControl->addTab(eval, q("Auswertung der WinQD-Dateien"));
    // Hidden until an evaluation has succeeded. A hidden tab keeps its index, so the protocol is
    // tab 2 whether or not this one shows.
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

    // The checks of the reports: the blocks read and the course names the block report named in vain.
    auto* controls = new QWidget(PageControl);
    auto* cl = new QVBoxLayout(controls);
    Kontrollen = new QListWidget(controls);
    cl->addWidget(Kontrollen);
    PageControl->addTab(controls, q("Kontrollen"));
    auto* tests = new QWidget(PageControl);
    auto* tl = new QVBoxLayout(tests);
    // The column count matches the limit in showBlockTable, which leaves out cells after the
    // fifteenth.
    Blockgrid = new QTableWidget(0, 15, tests);
    Blockgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tl->addWidget(Blockgrid);
    PageControl->addTab(tests, q("Tests"));

    PageControl->addTab(instructionsPage(PageControl, g8), q("Anleitung zum Erstellen der WinQD-Dateien"));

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
    connect(Kursgrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // showCourses writes the cells itself, and each write raises this signal too. Without the
        // flag every cell it fills would come back here as an edit by the user.
        if (m_filling)
            return;
        // Table rows count from 0 and courses from 1. The item's text has to be taken before
        // showCourses runs, since that puts new items into the table and deletes this one.
        m_overview->editCourse(item->row() + 1, item->column(), platform::fromQString(item->text()));
        showCourses();
    });
    connect(Kursgrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { KursgridDblClick(r, c); });
    connect(tabelleAktualisieren, &QPushButton::clicked, this, [this] { showCourses(); });
    connect(tabelleDrucken, &QPushButton::clicked, this, [this] { tabelleDruckenClick(); });
    connect(aktualisierenbtn, &QPushButton::clicked, this, [this] { showStatistics(); });
    connect(ausblendenbtn, &QPushButton::clicked, this, [this] { Gruppenliste->setVisible(false); });
    connect(LoeschGroup, &QButtonGroup::idClicked, this, [this](int id) {
        // Only the eight-year form names the chosen year group on the button; in the other mode
        // the caption stays as built.
        if (m_mode == kCourseModeG8)
            loeschenbtn->setText(q(id == 1 ? "Q11-Einheiten l\xF6schen" : id == 2 ? "Q12-Einheiten l\xF6schen" : "Q11/Q12-Einheiten l\xF6schen"));
    });
    connect(bloeckebtn, &QPushButton::clicked, this, [this] { bloeckebtnClick(); });
    connect(koppelnbtn, &QPushButton::clicked, this, [this] { koppelnbtnClick(); });
    connect(verplanenbtn, &QPushButton::clicked, this, [this] { verplanenbtnClick(); });
    connect(schuelerbtn, &QPushButton::clicked, this, [this] { schuelerbtnClick(); });
    connect(loeschenbtn, &QPushButton::clicked, this, [this] { loeschenbtnClick(); });
    connect(vergleichbtn, &QPushButton::clicked, this, [this] { vergleichbtnClick(); });
    connect(druckbtn, &QPushButton::clicked, this, [this] {
        // Printing is a service that may not be set; the button then does nothing.
        if (viewServices().printProtocol)
            viewServices().printProtocol(m_overview->protocol);
    });
    connect(speichernbtn, &QPushButton::clicked, this, [this] { speichernbtnClick(); });
    connect(protokollLoeschen, &QPushButton::clicked, this, [this] {
        m_overview->protocol.clear();
        showProtocol();
    });
    connect(uebernehmenbtn, &QPushButton::clicked, this, [this] { uebernehmenbtnClick(); });
    connect(abbrechenbtn, &QPushButton::clicked, this, [this] { reject(); });

    // Class assignment and subject translations are prepared first, then shown, so that the user
    // starts from proposals he can correct before evaluating.
    m_overview->fillClassAssignment();
    m_overview->loadDefaultTranslations();
    showClassRows();
    QString memo;
    for (const std::string& l : m_overview->translationLines)
        memo += q(l) + QLatin1Char('\n');
    Faechermemo->setPlainText(memo);
    // Comes after the tabs are built because it also sets whether loeschenbtn shows.
    showHints();
    resize(1100, 700);
    platform::centreBelowStrip(*this);
}

// Defined here, where tdaten2 and CourseOverview are complete types, as the unique_ptr members
// need in order to delete them.
TKDKursForm::~TKDKursForm() = default;

void TKDKursForm::showHints()
{
    const CourseImportHints hints = m_overview->importHints();
    Hinweise->setText(q(hints.text));
    // In the eight-year mode the delete button always shows, otherwise only while the hints count
    // units.
    loeschenbtn->setVisible(hints.units > 0 || m_mode == kCourseModeG8);
}

// Swaps the hints for the empty course list and its load button and closes the later steps. They
// open again once a course report has been loaded or pasted. The button hides itself, so this step
// is taken once.
void TKDKursForm::weiterbtnClick()
{
    Kursbox->setTitle(q("Kursdatei"));
    Hinweise->setVisible(false);
    weiterbtn->setVisible(false);
    Kursliste->clear();
    Kursliste->setVisible(true);
    m_courseButton->setVisible(true);
    Schritt2->setVisible(false);
    Schritte->setVisible(false);
}

// Also shows the second step, so the checks never appear without the files they follow.
void TKDKursForm::showEvaluationSteps()
{
    Schritt2->setVisible(true);
    Schritte->setVisible(true);
}

void TKDKursForm::showStatistics()
{
    QString text;
    for (const std::string& l : m_overview->statistics())
        text += q(l) + QLatin1Char('\n');
    Statistik->setPlainText(text);
}

// Shows what the last evaluation left in blockNames and unknownCourseNames. The heading for names
// not found appears only when there are some.
void TKDKursForm::showControls()
{
    const CourseOverview& o = *m_overview;
    Kontrollen->clear();
    Kontrollen->addItem(q("Bl\xF6" "cke der Blockdatei: " + std::to_string(o.blockNames.size())));
    for (const std::string& n : o.blockNames)
        Kontrollen->addItem(q("  " + n));
    if (!o.unknownCourseNames.empty()) {
        Kontrollen->addItem(q("Nicht gefundene Kursbezeichner:"));
        for (const std::string& n : o.unknownCourseNames)
            Kontrollen->addItem(q("  " + n));
    }
}

void TKDKursForm::showBlockTable()
{
    const auto rows = m_overview->blockTable();
    // The old cells are cleared first because rows can differ in length, and a shorter row would
    // otherwise keep texts from the table before.
    Blockgrid->clearContents();
    Blockgrid->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size() && c < 15; ++c)
            Blockgrid->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(q(rows[r][c])));
}

void TKDKursForm::vergleichsdateibtnClick()
{
    const QString file = ChooseExchangeFile(this, "KursVergleichsdatei", "Vergleichsdatei laden",
                                            {q("Vergleichsdatei (*.ini)"), q("Alle Dateien (*)")}, {}, false, "ini");
    if (file.isEmpty())
        return;
    // Takes over what the user has typed, so that loading starts from the visible text and not
    // from an older state. After an error the field keeps its text.
    m_overview->translationLines = linesOf(Faechermemo);
    const std::string error = m_overview->loadTranslationFile(PathFromSettingsText(platform::fromQString(file)));
    if (!error.empty()) {
        ShowWarning(error);
        return;
    }
    QString memo;
    for (const std::string& l : m_overview->translationLines)
        memo += q(l) + QLatin1Char('\n');
    Faechermemo->setPlainText(memo);
}

// Puts the chosen class into the cell as text only. classRows learns of it when readClassRows runs
// at the start of an evaluation. Cancelling, or choosing nothing, leaves the cell as it is.
void TKDKursForm::KlassengridDblClick(int row, int column)
{
    std::uint16_t number = 0;
    if (!SelectOneEntity(*m_copy, EntityKind::Classes, number) || number == 0)
        return;
    Klassengrid->setItem(row, column, new QTableWidgetItem(q(shortName(*m_copy, EntityKind::Classes, number))));
}

void TKDKursForm::KursgridDblClick(int row, int column)
{
    const int course = row + 1;
    // The course number comes from the table row, so it is checked against the courses there are
    // before one is fetched.
    if (course < 1 || course > m_overview->courseCount())
        return;
    // Columns 5, 6 and 7 hold class, teacher and subject. Unlike in KlassengridDblClick, a choice
    // of 0 is passed on here; only cancelling leaves the course alone.
    if (column >= 5 && column <= 7) {
        const TKLRArt kind = column == 5 ? EntityKind::Classes : column == 6 ? EntityKind::Teachers : EntityKind::Subjects;
        std::uint16_t number = 0;
        if (!SelectOneEntity(*m_copy, kind, number))
            return;
        m_overview->chooseCourseEntity(course, column, number);
    } else if (column == 13) {
        // Works on a copy of the course's slots, so cancelling the dialog changes nothing. The
        // call with 0 turns the slots into the selection set the dialog takes, and the one with 1
        // turns the chosen set back.
        TSlotSet courseSlots = m_overview->course(course).slotSet;
        TAuswahlMenge chosen{};
        ConvertSlotSet(*m_copy, courseSlots, chosen, 0);
        if (!SelectEntitySet(*m_copy, EntityKind::Slots, chosen))
            return;
        ConvertSlotSet(*m_copy, courseSlots, chosen, 1);
        m_overview->setCourseSlots(course, courseSlots);
    } else {
        // The other columns have no list to choose from, so the table need not be filled again.
        return;
    }
    showCourses();
}

void TKDKursForm::tabelleDruckenClick()
{
    const platform::FileResult printed = PrintStringGrid(SnapshotOfTable(*Kursgrid), 1);
    if (!printed.ok)
        ShowWarning(printed.error);
}

// Returns true only when the field has received a new text. After cancelling or a read error it
// returns false and the field keeps its old content, so callers open the next step only on true.
bool TKDKursForm::loadInto(QPlainTextEdit* target, const char* name)
{
    const QString file =
        ChooseExchangeFile(this, "KursdateiOeffnen", name, {q("Text (*.txt)"), q("Alle Dateien (*)")}, {}, false, "txt");
    if (file.isEmpty())
        return false;
    std::string error;
    const auto bytes = platform::readWholeFile(PathFromSettingsText(platform::fromQString(file)), 16u << 20, &error);
    if (!bytes) {
        ShowWarning("Die Datei " + platform::fromQString(file) + " kann nicht gelesen werden: " + error);
        return false;
    }
    QString text;
    // The bytes are read as Windows-1252 and each line gets a plain line break, which is the one
    // linesOf splits at later.
    for (const std::string& l : DecodeLines(*bytes, TextEncoding::Windows1252))
        text += q(l) + QLatin1Char('\n');
    // This raises textChanged, so loading the visible course list also passes through the handler
    // for pasted text.
    target->setPlainText(text);
    return true;
}

void TKDKursForm::showClassRows()
{
    const tdaten2& plan = *m_copy;
    Klassengrid->clearContents();
    for (std::size_t r = 0; r < m_overview->classRows.size(); ++r) {
        const CourseClassRow& row = m_overview->classRows[r];
        Klassengrid->setVerticalHeaderItem(static_cast<int>(r), new QTableWidgetItem(q(row.label)));
        // Classes beyond the last column are not shown. They stay in classRows only until
        // readClassRows rebuilds the row from the visible cells.
        for (std::size_t c = 0; c < row.classes.size() && static_cast<int>(c) < Klassengrid->columnCount(); ++c)
            Klassengrid->setItem(static_cast<int>(r), static_cast<int>(c),
                                 new QTableWidgetItem(q(shortName(plan, EntityKind::Classes, row.classes[c]))));
    }
}

// Rebuilds classRows from the cells, looking each trimmed text up as a class short name. Cells
// without a class leave no gap: a known name, an empty cell, an unknown name and another known
// name give two classes. The table is then filled again, so the user sees these in the first two
// columns and notices what was not understood.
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

// Gathers everything the evaluation reads, namely class rows, translations, period map and the
// four report texts, and only then starts it. The fields are read afresh each time, so the user
// can correct them and evaluate again.
void TKDKursForm::auswertbtnClick()
{
    readClassRows();
    CourseOverview& o = *m_overview;
    o.translationLines.clear();
    // Empty lines are dropped here because the text set by the window ends in a line break, which
    // linesOf returns as an empty last line.
    for (const std::string& l : linesOf(Faechermemo))
        if (!l.empty())
            o.translationLines.push_back(l);
    // Row 0 fills periodMap[1], since periods count from 1. Only a number from 1 to the plan's
    // periods per day is taken; an empty, non-numeric or larger entry leaves the mapping of that
    // period as it was.
    for (int r = 0; r < 14; ++r) {
        bool ok = false;
        const QTableWidgetItem* item = Stundengrid->item(r, 1);
        const int v = item ? item->text().trimmed().toInt(&ok) : 0;
        if (ok && v >= 1 && v <= m_copy->StundenProTag)
            o.periodMap[static_cast<std::size_t>(r + 1)] = v;
    }
    o.courseLines = linesOf(Kursliste);
    o.blockLines = linesOf(Blockliste);
    o.timetableLines1 = linesOf(Stundenplan1);
    o.timetableLines2 = linesOf(Stundenplan2);
    // After a failed evaluation the tables are not refreshed and the evaluation tab is not opened.
    if (!o.evaluate())
        return;
    showCourses();
    showStatistics();
    showControls();
    PageControl->setTabVisible(1, true);
    PageControl->setCurrentIndex(1);
}

// Fills the whole table again from the courses and the copy of the plan. Handlers that change
// courses or units call it afterwards, because the table keeps no state of its own.
void TKDKursForm::showCourses()
{
    const tdaten2& plan = *m_copy;
    const CourseOverview& o = *m_overview;
    m_filling = true;
    Kursgrid->setRowCount(o.courseCount());
    for (int i = 1; i <= o.courseCount(); ++i) {
        const TKdKurs& c = o.course(i);
        std::string blocks;
        // Block numbers count from 1, so number b is found at b - 1; numbers outside the list are
        // left out of the text.
        for (const int b : c.blocks)
            if (b >= 1 && b <= static_cast<int>(o.blocks.size()))
                blocks += o.blocks[static_cast<std::size_t>(b - 1)].name + " ";
        const TEinheit* e = plan.unit(c.unit);
        // The first case that fits wins: a unit just created gives "NEU 12", one found in the plan
        // "VORH. 12". Both need a unit number, so after a deletion a course without a unit no
        // longer shows either, even if its flag is still set.
        const std::string unitText = c.unitCreated && c.unit ? "NEU " + std::to_string(c.unit)
                                     : c.unitExisted && c.unit ? "VORH. " + std::to_string(c.unit)
                                     : c.unitFailed            ? std::string("Fehler ")
                                                               : std::string();
        // The list has to hold exactly fourteen texts in the order of the captions, because the
        // loop below reads it by column number.
        const std::vector<std::string> cells = {std::to_string(i), c.name, c.typeText, c.teacherText, c.subjectText,
                                                shortName(plan, EntityKind::Classes, c.klasse),
                                                shortName(plan, EntityKind::Teachers, c.teacher),
                                                shortName(plan, EntityKind::Subjects, c.subject), std::to_string(c.hours),
                                                std::to_string(c.pupils), unitText,
                                                e && e->Kopplung ? GetCouplingName(plan, e->Kopplung) : std::string(), blocks,
                                                FormatSlotSet(plan, c.slotSet)};
        for (int col = 0; col < 14; ++col) {
            auto* item = new QTableWidgetItem(q(cells[static_cast<std::size_t>(col)]));
            // Grey marks the texts taken from the report, as against the plan's entities next to
            // them. The chain sets at most one colour, and red appears only where creating a unit
            // failed and the course has none.
            if (col >= 1 && col <= 4)
                item->setBackground(QColor(Qt::lightGray));
            else if (col >= 5 && col <= 7 && c.duplicate)
                item->setBackground(QColor(Qt::cyan));
            else if (col == 10 && c.unitFailed && !c.unit)
                item->setBackground(QColor(Qt::red));
            else if (col == 8)
                item->setBackground(QColor(0xA6, 0xCA, 0xF0)); // sky blue
            // A substitute teacher ("?" names) stands out until a real one is chosen.
            if (col == 6 && !c.duplicate && cells[6].starts_with('?'))
                item->setBackground(QColor(0xC0, 0xDC, 0xC0)); // money green
            // Class, teacher, subject, hours and pupils can be typed over.
            if (col < 5 || col > 9)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The table takes the item over and deletes the one that stood there.
            Kursgrid->setItem(i - 1, col, item);
        }
    }
    // Reset only after the last cell; from here on a change to a cell counts as an edit by the
    // user.
    m_filling = false;
}

void TKDKursForm::showProtocol()
{
    Protokoll->clear();
    for (const std::string& l : m_overview->protocol)
        Protokoll->addItem(q(l));
}

void TKDKursForm::neuanlegenbtnClick()
{
    // Subjects are added only when adding the teachers has succeeded.
    if (m_overview->addMissingTeachers())
        m_overview->addMissingSubjects();
    // The added entities can change which courses coincide, so the duplicates are marked again
    // before the table is shown.
    m_overview->markDuplicateCourses();
    showCourses();
}

void TKDKursForm::NeuAnlegenBtnClick()
{
    const int id = NeuGroup->checkedId();
    // Follows the button ids 0, 1 and 2. The call returns the text for the user, which is shown
    // whatever it says. The entity is created in the copy and is lost if the window is cancelled.
    const int kind = id == 0 ? EntityKind::Classes : id == 1 ? EntityKind::Subjects : EntityKind::Teachers;
    platform::dialogs().message(
        {CreateCourseEntity(*m_copy, kind, platform::fromQString(NeuEdit->text())), {}, platform::MessageIcon::Information});
}

// New units change the unit column, the hours in the statistics and the protocol, so all three are
// shown again.
void TKDKursForm::einheitenbtnClick()
{
    m_overview->createUnits();
    showCourses();
    showStatistics();
    showProtocol();
}

void TKDKursForm::bloeckebtnClick()
{
    CourseOverview& o = *m_overview;
    std::string without;
    // A course without a unit is named in the question, and the user decides whether to go on.
    // Declining leaves the groups and the list untouched.
    for (const TKdKurs& c : o.courses)
        if (c.unit == 0)
            without += c.name + "  ";
    if (!without.empty() &&
        !ConfirmYesNo("F\xFCr folgende Kurse gibt es keine Unterrichtseinheit:\r" + without + "\rDennoch fortfahren?"))
        return;
    // Each group becomes one list row in the same order. koppelnbtnClick passes back only
    // positions, so the rows must not be sorted or removed in between.
    const auto groups = o.formBlockGroups();
    showBlockTable();
    Gruppenliste->setVisible(true);
    Gruppenliste->clear();
    for (const auto& group : groups) {
        std::string text;
        for (const int c : group)
            text += " " + o.course(c).name;
        auto* item = new QListWidgetItem(q(text), Gruppenliste);
        // Every group starts ticked; the user takes the tick off those he does not want coupled.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

void TKDKursForm::koppelnbtnClick()
{
    // The marks count from 1 like the groups, with element 0 unused. Three rows with the second
    // unticked give false, true, false, true.
    std::vector<bool> checked(static_cast<std::size_t>(Gruppenliste->count()) + 1, false);
    for (int i = 0; i < Gruppenliste->count(); ++i)
        checked[static_cast<std::size_t>(i + 1)] = Gruppenliste->item(i)->checkState() == Qt::Checked;
    const std::string notes = m_overview->coupleGroups(checked);
    // The ticks are set again from the same marks after the call, so that changes made to them
    // while coupling show in the list.
    for (int i = 0; i < Gruppenliste->count(); ++i)
        Gruppenliste->item(i)->setCheckState(checked[static_cast<std::size_t>(i + 1)] ? Qt::Checked : Qt::Unchecked);
    // An empty text means there is nothing to tell the user.
    if (!notes.empty())
        platform::dialogs().message({notes, {}, platform::MessageIcon::Information});
    showCourses();
}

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
    // Switches to the protocol, which is tab 2, so that the result of the transfer is seen at
    // once.
    PageControl->setCurrentIndex(2);
}

void TKDKursForm::loeschenbtnClick()
{
    // Without a checked button checkedId is -1, which becomes choice 0.
    const int choice = LoeschGroup->checkedId() < 0 ? 0 : LoeschGroup->checkedId();
    m_overview->deleteUpperGradeUnits(choice);
    // Unit numbers changed: the courses look their units up again.
    for (TKdKurs& c : m_overview->courses)
        c.unit = c.klasse && c.teacher && c.subject ? FindNextLessonUnit(*m_copy, c.teacher, c.klasse, c.subject, 1) : 0;
    // The deletion changes the number of units, on which both the hint text and the visibility of
    // the delete button depend.
    showHints();
    showCourses();
}

void TKDKursForm::vergleichbtnClick()
{
    // The tick box is read at the moment of the click; changing it later does not alter a protocol
    // already shown.
    m_overview->compare(nurUnterschiede->isChecked());
    showProtocol();
    PageControl->setCurrentIndex(2);
}

void TKDKursForm::speichernbtnClick()
{
    // Proposes a file in the program folder; cancelling returns an empty name and nothing is
    // written.
    const QString file = ChooseExchangeFile(this, "KursProtokollSpeichern", "Protokoll speichern", {q("Text (*.TXT)")},
                                            SettingsTextFromPath(platform::programFolder() / "Kursvergleich.TXT"), true, "TXT");
    if (file.isEmpty())
        return;
    const platform::FileResult written =
        platform::writeFileAtomically(PathFromSettingsText(platform::fromQString(file)), UntisLinesFileText(m_overview->protocol));
    if (!written.ok)
        ShowWarning("Die Datei " + platform::fromQString(file) + " konnte nicht gespeichert werden:\r" + written.error);
}

void TKDKursForm::uebernehmenbtnClick()
{
    // The one place where the open plan is changed. If it fails, the window stays open with the
    // copy, so the work is not lost and the user can try again.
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
    // Set only after the plan was taken over, since the caller learns from it whether the open
    // plan was replaced. Every other way of closing leaves it unset.
    m_adopted = true;
    accept();
}

// Runs the window to its end and returns whether the open plan was replaced. The form lives on the
// stack and the handed-over function refers to it, so that function must not be kept beyond this
// call.
bool ShowCourseOverviewEvaluation(tdaten2& openPlan, int mode, QWidget* owner)
{
    TKDKursForm form(openPlan, mode, owner);
    platform::dialogs().modal({kCourseWindowName, &form, [&form] { return form.exec(); }});
    return form.adopted();
}

} // namespace korva::exchange
