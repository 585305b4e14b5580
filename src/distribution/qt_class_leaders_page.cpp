/*
 * Lets the user assign first and second class leaders in a class grid and a teacher grid, with
 * selection sets and options beside them that narrow the choice. A user action changes the model
 * or one of the sets; teacher availability is recalculated where needed, and UpdateLabels or
 * Refresh then redraws from the model. A press in a grid stores the chosen class and teacher, and
 * the context menu acts on that pair. The automatic and chain searches run on the GUI thread and
 * pump window events, so handlers can run in the middle of a search. The model's Running flag and
 * m_searchingChains are what those handlers check before they act.
 */
#include "distribution/qt_class_leaders_page.h"

#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"

#include "platform/qt_colors.h"
#include "platform/qt_text.h"
#include "distribution/distribution_services.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <chrono>

namespace korva {

namespace {

// RestoreSets and SaveSets share this section name; if it changes, sets stored earlier are read as
// missing and the start state stays.
constexpr const char* kClassLeadersSection = "Klassenleiter";

// Text held in std::string, including literals here that store ä as the single byte \xE4, has to
// take this route. QString's own conversion from char* assumes UTF-8 and would garble such bytes.
QString classLeadersQ(const std::string& text) { return platform::toQString(text); }

// The set labels are chosen by a double click.
class SetLabel : public QLabel {
public:
    // The callback is kept in m_on and runs on a double click. The page passes lambdas that
    // capture itself, which works because the labels are its descendants and are destroyed with
    // it.
    SetLabel(QWidget* parent, std::function<void()> onDoubleClick) : QLabel(parent), m_on(std::move(onDoubleClick))
    {
        setWordWrap(true);
        setFrameShape(QFrame::StyledPanel);
        setAlignment(Qt::AlignTop | Qt::AlignLeft);
        // A long list (hundreds of classes) must not claim the height of the fields below it:
        // each field takes its share of the column and shows at least one whole line.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        // One text line plus frame and margin on both sides and 4 spare pixels: line spacing 16,
        // frame 1 and margin 0 give 16 + 2 + 0 + 4 = 22. The frame shape must be set before this,
        // because frameWidth() depends on it. Both size hints return this height again.
        setMinimumHeight(fontMetrics().lineSpacing() + 2 * frameWidth() + 2 * margin() + 4);
    }

    // The wrapped text asks no height of its own: the column decides, the minimum holds a line.
    bool hasHeightForWidth() const override { return false; }
    // Width 0 lets the side column become narrower than the longest word, which QLabel's own hint
    // would prevent.
    QSize minimumSizeHint() const override { return {0, minimumHeight()}; }
    QSize sizeHint() const override { return {QLabel::sizeHint().width(), minimumHeight()}; }

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        // Calling an empty std::function throws, so a label without a callback ignores the double
        // click.
        if (m_on)
            m_on();
    }

private:
    std::function<void()> m_on;
};

// Shared setup for both grids: cells are display only and one cell is selected at a time, because
// changes go through the context menu and the model.
QTableWidget* grid(QWidget* parent, const char* name)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setDefaultSectionSize(48);
    g->verticalHeader()->hide();
    // With this policy the table emits customContextMenuRequested, which the constructor connects
    // to FillPopup; under the default policy that signal would not come.
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    return g;
}

// Builds a new item from the model's cell and puts it in the table. Row and column count from 0
// here, unlike the rows passed to PressClassCell and PressTeacherCell.
void setCell(QTableWidget* g, int row, int col, const ClassLeaderCell& cell)
{
    auto* item = new QTableWidgetItem(classLeadersQ(cell.text));
    // A cell in the window colour gets no brush, so the table's normal background shows through.
    if (cell.colour != colors::WindowBackground)
        item->setBackground(platform::toQColor(cell.colour));
    item->setForeground(platform::toQColor(cell.ink));
    // The press handlers read this number back to learn which class or teacher a cell stands for;
    // 0 means none.
    item->setData(Qt::UserRole, qulonglong(cell.entity));
    // A class led first and second shows both colours side by side.
    if (cell.colour2 != colors::WindowBackground) {
        // The coordinates are fractions of the painted cell, so the gradient runs from its left
        // edge to its right edge at whatever column width.
        QLinearGradient split(0, 0, 1, 0);
        split.setCoordinateMode(QGradient::ObjectBoundingMode);
        split.setColorAt(0.0, platform::toQColor(cell.colour));
        split.setColorAt(0.5, platform::toQColor(cell.colour));
        // Stops at 0.5 and 0.501 make the change look like a hard edge: in a cell 100 pixels wide
        // it happens within a tenth of a pixel.
        split.setColorAt(0.501, platform::toQColor(cell.colour2));
        split.setColorAt(1.0, platform::toQColor(cell.colour2));
        // Replaces the single brush set above, so the first colour has to be part of the gradient
        // as well.
        item->setBackground(QBrush(split));
    }
    // The table takes ownership of the item and deletes the one that was in this place before.
    g->setItem(row, col, item);
}

} // namespace

// Creates the widgets, then connects their signals, and calls SetLeadership last, because that
// call reaches the labels, captions and both grids and needs them to exist.
ClassLeadersPage::ClassLeadersPage(QWidget* parent, tdaten2& plan) : QWidget(parent), m_plan(plan), m_model(plan)
{
    setObjectName(QStringLiteral("Klassenleiter"));
    auto* layout = new QHBoxLayout(this);

    auto* centre = new QVBoxLayout;
    layout->addLayout(centre, 1);
    OptionPanel = new QWidget(this);
    // Without its own background fill the panel would not show the palette colour by which
    // SetLeadership marks the current leadership.
    OptionPanel->setAutoFillBackground(true);
    auto* ol = new QHBoxLayout(OptionPanel);
    LeadershipGroup = new QButtonGroup(this);
    for (int kind : {1, 2}) {
        auto* b = new QRadioButton(classLeadersQ(std::to_string(kind) + ". Klassenleitungen bearbeiten"), OptionPanel);
        b->setObjectName(QString::fromLatin1(kind == 1 ? "rb1kl" : "rb2kl"));
        // The button id is the leadership number itself, so idClicked can hand it straight to
        // SetLeadership.
        LeadershipGroup->addButton(b, kind);
        ol->addWidget(b);
    }
    centre->addWidget(OptionPanel);
    auto* grids = new QHBoxLayout;
    ClassGrid = grid(this, "K_grid");
    TeacherGrid = grid(this, "L_grid");
    grids->addWidget(ClassGrid, 3);
    grids->addWidget(TeacherGrid, 2);
    centre->addLayout(grids, 1);
    UnitsStatus = new QLabel(this);
    UnitsStatus->setObjectName(QStringLiteral("Label54"));
    TeacherInfo = new QLabel(this);
    TeacherInfo->setObjectName(QStringLiteral("Label56"));
    TeacherInfo->setWordWrap(true);
    centre->addWidget(UnitsStatus);
    centre->addWidget(TeacherInfo);

    ChainPanel = new QWidget(this);
    ChainPanel->setObjectName(QStringLiteral("Tauschpanel"));
    auto* cp = new QVBoxLayout(ChainPanel);
    ChainTitle = new QLabel(ChainPanel);
    ChainList = new QListWidget(ChainPanel);
    cp->addWidget(ChainTitle);
    cp->addWidget(ChainList, 1);
    auto* cb = new QHBoxLayout;
    ApplyChainButton = new QPushButton(QStringLiteral("Ausf\u00FChren"), ChainPanel);
    HideChainButton = new QPushButton(QStringLiteral("Ausblenden"), ChainPanel);
    PrintChainButton = new QPushButton(QStringLiteral("Drucken"), ChainPanel);
    cb->addWidget(ApplyChainButton);
    cb->addWidget(HideChainButton);
    cb->addWidget(PrintChainButton);
    cp->addLayout(cb);
    centre->addWidget(ChainPanel, 1, Qt::AlignRight);
    ChainPanel->hide();

    m_sidePanel = new QWidget(this);
    auto* side = new QVBoxLayout(m_sidePanel);
    layout->addWidget(m_sidePanel);
    auto* options = new QGroupBox(m_sidePanel);
    auto* opl = new QGridLayout(options);
    opl->addWidget(new QLabel(QStringLiteral("Mindeststundenzahl in Klasse"), options), 0, 0);
    MinimumSpin = new QSpinBox(options);
    MinimumSpin->setObjectName(QStringLiteral("Min_spin"));
    // Setting the range moves the spin box from 0 to 1. Its signal is not connected yet, so the
    // model keeps its own value, which SetLeadership loads into the box later.
    MinimumSpin->setRange(1, 40);
    opl->addWidget(MinimumSpin, 0, 1, Qt::AlignRight);
    BothBox = new QCheckBox(QStringLiteral("Lehrer als 1. und 2. Klassenleiter einsetzbar"), options);
    BothBox->setObjectName(QStringLiteral("Doppelt_cb"));
    opl->addWidget(BothBox, 1, 0, 1, 2);
    side->addWidget(options);

    SubjectGroup = new QGroupBox(m_sidePanel);
    auto* sgl = new QVBoxLayout(SubjectGroup);
    sgl->addWidget(new QLabel(QStringLiteral("Folgende F\u00E4cher erlauben"), SubjectGroup));
    // The second argument is chooseSet's code for the entity type (1 classes, 2 teachers, 3
    // subjects), not a leadership. The class and subject sets live in the distribution services,
    // while the teacher set belongs to the model.
    SubjectLabel = new SetLabel(SubjectGroup, [this] { chooseSet(distributionServices().K2Faecher, 3); });
    SubjectLabel->setObjectName(QStringLiteral("Label53"));
    sgl->addWidget(SubjectLabel, 1);
    side->addWidget(SubjectGroup);

    ClassGroup = new QGroupBox(m_sidePanel);
    auto* cgl = new QVBoxLayout(ClassGroup);
    cgl->addWidget(new QLabel(QStringLiteral("Folgende Klassen beachten"), ClassGroup));
    ClassLabel = new SetLabel(ClassGroup, [this] { chooseSet(distributionServices().K2Klassen, 1); });
    ClassLabel->setObjectName(QStringLiteral("Label52"));
    cgl->addWidget(ClassLabel, 1);
    HideClassesButton = new QPushButton(ClassGroup);
    HideClassesButton->setObjectName(QStringLiteral("Button37"));
    cgl->addWidget(HideClassesButton);
    side->addWidget(ClassGroup, 1);

    TeacherGroup = new QGroupBox(m_sidePanel);
    auto* tgl = new QVBoxLayout(TeacherGroup);
    tgl->addWidget(new QLabel(QStringLiteral("Folgende Lehrkr\u00E4fte verwenden"), TeacherGroup));
    TeacherLabel = new SetLabel(TeacherGroup, [this] { chooseSet(m_model.Teachers, 2); });
    TeacherLabel->setObjectName(QStringLiteral("Label51"));
    tgl->addWidget(TeacherLabel, 1);
    AllTeachersButton = new QPushButton(QStringLiteral("Alle erlauben"), TeacherGroup);
    AllTeachersButton->setObjectName(QStringLiteral("allebtn"));
    tgl->addWidget(AllTeachersButton);
    HideFirstBox = new QCheckBox(QStringLiteral("1. Klassenleiter ausblenden"), TeacherGroup);
    HideFirstBox->setObjectName(QStringLiteral("cb_1kl"));
    HideSecondBox = new QCheckBox(QStringLiteral("2. Klassenleiter ausblenden"), TeacherGroup);
    HideSecondBox->setObjectName(QStringLiteral("cb_2kl"));
    ShowAllBox = new QCheckBox(QStringLiteral("Alle in der Liste anzeigen"), TeacherGroup);
    ShowAllBox->setObjectName(QStringLiteral("CheckBox2"));
    tgl->addWidget(HideFirstBox);
    tgl->addWidget(HideSecondBox);
    tgl->addWidget(ShowAllBox);
    side->addWidget(TeacherGroup);

    DeleteAllButton = new QPushButton(m_sidePanel);
    DeleteAllButton->setObjectName(QStringLiteral("Button35"));
    AutomaticButton = new QPushButton(QStringLiteral("Automatik starten"), m_sidePanel);
    AutomaticButton->setObjectName(QStringLiteral("Button33"));
    ImproveButton = new QPushButton(QStringLiteral("Vorschl\u00E4ge f\u00FCr 2.Klassleiteroptimierung"), m_sidePanel);
    ImproveButton->setObjectName(QStringLiteral("kl2_optbtn"));
    side->addWidget(DeleteAllButton);
    side->addWidget(AutomaticButton);
    side->addWidget(ImproveButton);

    connect(LeadershipGroup, &QButtonGroup::idClicked, this, [this](int id) { SetLeadership(id); });
    connect(MinimumSpin, &QSpinBox::valueChanged, this, [this](int v) {
        m_model.MinimumHours = v;
        Refresh();
    });
    connect(BothBox, &QCheckBox::toggled, this, [this](bool on) {
        m_model.BothLeaderships = on;
        Refresh();
    });
    // One handler serves three boxes and copies every state, so it need not know which box
    // changed. It captures only the page pointer, and connect keeps a copy, so the local variable
    // may go out of scope.
    auto freeChanged = [this] {
        m_model.HideFirstLeaders = HideFirstBox->isChecked();
        m_model.HideSecondLeaders = HideSecondBox->isChecked();
        m_model.ShowAllTeachers = ShowAllBox->isChecked();
        m_model.UpdateAvailableClassLeaders();
        UpdateLabels();
    };
    for (QCheckBox* box : {HideFirstBox, HideSecondBox, ShowAllBox})
        connect(box, &QCheckBox::toggled, this, freeChanged);
    connect(HideClassesButton, &QPushButton::clicked, this, [this] {
        m_model.HideClassesWithLeader();
        UpdateLabels();
    });
    connect(AllTeachersButton, &QPushButton::clicked, this, [this] {
        FillSet(m_model.Teachers);
        m_model.UpdateAvailableClassLeaders();
        UpdateLabels();
    });
    connect(DeleteAllButton, &QPushButton::clicked, this, [this] {
        m_model.DeleteAllLeaders();
        leadersChanged();
    });
    connect(AutomaticButton, &QPushButton::clicked, this, [this] { StartOrStopAutomatic(); });
    connect(ImproveButton, &QPushButton::clicked, this, [this] {
        // The search below pumps events, so a second click can arrive while the first is still on
        // the call stack; this test ends it at once.
        if (m_searchingChains || m_model.Running)
            return;
        // Old chains leave the list and the model before the new search starts.
        HideChains();
        m_searchingChains = true;
        m_model.SearchImprovementsOfSecondLeaders(SearchEvents([] { QCoreApplication::processEvents(); },
                                                               std::chrono::milliseconds(100)));
        m_searchingChains = false;
        ShowChains("Vorschl\xE4ge zur Optimierung der 2. Klassenleitungen");
    });
    connect(ApplyChainButton, &QPushButton::clicked, this, [this] { ApplyChosenChain(); });
    connect(HideChainButton, &QPushButton::clicked, this, [this] { HideChains(); });
    connect(PrintChainButton, &QPushButton::clicked, this, [this] {
        // The button's enabled state is fixed once, when the page is built, so the handler tests
        // the service again at the moment of the click.
        if (viewServices().printProtocol)
            viewServices().printProtocol(m_model.ChainLines);
    });
    // Qt counts rows from 0 and the press handlers from 1, while columns stay 0-based: a press in
    // the top row arrives as row 1 and is turned back into item row 0.
    connect(ClassGrid, &QTableWidget::cellPressed, this, [this](int row, int col) { PressClassCell(row + 1, col); });
    connect(TeacherGrid, &QTableWidget::cellPressed, this, [this](int row, int col) { PressTeacherCell(row + 1, col); });
    for (QTableWidget* g : {ClassGrid, TeacherGrid})
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            // Leaders must not change under a running search.
            if (m_model.Running || m_searchingChains)
                return;
            // A right press emits cellPressed before the menu is requested, so the chosen class
            // and teacher already match the cell under the mouse. exec() blocks, so this local
            // menu lives until the chosen action has finished, even a chain search.
            QMenu menu(this);
            FillPopup(menu);
            // For a scroll area such as a table the position is relative to the viewport; mapping
            // it through the table itself would shift the menu by the header.
            menu.exec(g->viewport()->mapToGlobal(at));
        });

    PrintChainButton->setEnabled(static_cast<bool>(viewServices().printProtocol));
    // idClicked reports user clicks only, so checking the button in code does not run
    // SetLeadership; the next line does.
    LeadershipGroup->button(2)->setChecked(true);
    SetLeadership(2);
}

// Replaces the class, teacher and subject sets with the stored ones, each on its own, so one
// missing key does not affect the other two.
void ClassLeadersPage::RestoreSets(const tnewinifile& ini)
{
    const std::pair<const char*, std::pair<TAuswahlMenge*, TKLRArt>> sets[] = {
        {"K2_Klassen", {&distributionServices().K2Klassen, EntityKind::Classes}},
        {"K2_Lehrer", {&m_model.Teachers, EntityKind::Teachers}},
        {"K2_Faecher", {&distributionServices().K2Faecher, EntityKind::Subjects}}};
    // A missing key keeps the start state; a stored empty set stays empty.
    static const std::string kMissing = "\x01";
    for (const auto& [key, target] : sets) {
        const std::string text = ini.ReadString(kClassLeadersSection, key, kMissing);
        if (text == kMissing)
            continue;
        // Cleared first so that nothing of the earlier choice can survive the decoding.
        ClearSet(*target.first);
        DecodeSelectionSet(m_plan, text, target.second, *target.first);
    }
    // Runs once after the loop, since the teacher set may have been replaced, and before the
    // labels that describe it.
    m_model.UpdateAvailableClassLeaders();
    UpdateLabels();
}

// Keys and entity kinds must stay paired as in RestoreSets, or a set would be decoded as the wrong
// kind. Empty sets are written too, which keeps them distinct from a missing key.
void ClassLeadersPage::SaveSets(tnewinifile& ini) const
{
    ini.WriteString(kClassLeadersSection, "K2_Klassen", EncodeSelectionSet(m_plan, distributionServices().K2Klassen, EntityKind::Classes));
    ini.WriteString(kClassLeadersSection, "K2_Lehrer", EncodeSelectionSet(m_plan, m_model.Teachers, EntityKind::Teachers));
    ini.WriteString(kClassLeadersSection, "K2_Faecher", EncodeSelectionSet(m_plan, distributionServices().K2Faecher, EntityKind::Subjects));
}

void ClassLeadersPage::SetLeadership(int kind)
{
    // The model switches first, because the captions and the minimum hours read below come from
    // it.
    m_model.SetLeadership(kind);
    QPalette palette = OptionPanel->palette();
    palette.setColor(QPalette::Window, platform::toQColor(kind == 1 ? colors::Lime : colors::Yellow));
    OptionPanel->setPalette(palette);
    // The improvement search deals with second leaders only.
    ImproveButton->setEnabled(kind == 2);
    HideClassesButton->setText(classLeadersQ(m_model.HideButtonCaption()));
    DeleteAllButton->setText(classLeadersQ(m_model.DeleteButtonCaption()));
    {
        // Without the blocker, setValue would run the valueChanged handler, which redraws the
        // grids an extra time and writes the value back, cut to 1..40 if the model's number lies
        // outside. The inner scope ends the blocking before UpdateLabels.
        const QSignalBlocker block(MinimumSpin);
        MinimumSpin->setValue(m_model.MinimumHours);
    }
    UpdateLabels();
}

// Common redraw after a change to sets or leaders: set descriptions and group titles first, then
// the grids through Refresh. It does not recalculate teacher availability, so callers that affect
// it must do that beforehand.
void ClassLeadersPage::UpdateLabels()
{
    SubjectLabel->setText(classLeadersQ(DescribeSelectionSet(m_plan, EntityKind::Subjects, distributionServices().K2Faecher)));
    ClassLabel->setText(classLeadersQ(DescribeSelectionSet(m_plan, EntityKind::Classes, distributionServices().K2Klassen)));
    TeacherLabel->setText(classLeadersQ(DescribeSelectionSet(m_plan, EntityKind::Teachers, m_model.Teachers)));
    TeacherGroup->setTitle(classLeadersQ(m_model.TeacherGroupCaption()));
    ClassGroup->setTitle(classLeadersQ(m_model.ClassGroupCaption()));
    SubjectGroup->setTitle(classLeadersQ(m_model.SubjectGroupCaption()));
    Refresh();
}

void ClassLeadersPage::Refresh()
{
    // The model has to recalculate before the two fill methods fetch their rows from it.
    m_model.Refresh();
    fillClassGrid();
    fillTeacherGrid();
}

// Rebuilds the whole grid from the model's rows, which also undoes the two-column layout left by
// showSearchView.
void ClassLeadersPage::fillClassGrid()
{
    const std::vector<ClassLeaderRow> rows = m_model.ClassGrid();
    // clear() removes items and header texts but keeps the table's size, so columns, rows and
    // headers are set again below.
    ClassGrid->clear();
    ClassGrid->setColumnCount(m_model.ClassGridColumns());
    ClassGrid->setRowCount(static_cast<int>(rows.size()));
    QStringList headers{QStringLiteral("Klasse"), QStringLiteral("1."), QStringLiteral("2.")};
    // Qt shows the column number where a header has no label, so the columns after the first three
    // get empty texts: with 6 columns, three blanks are added.
    for (int c = 3; c < ClassGrid->columnCount(); ++c)
        headers << QString();
    ClassGrid->setHorizontalHeaderLabels(headers);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c)
            setCell(ClassGrid, static_cast<int>(r), static_cast<int>(c), rows[r].cells[c]);
}

// Works like fillClassGrid, but only the first column has a caption; with 8 columns, seven blanks
// follow it.
void ClassLeadersPage::fillTeacherGrid()
{
    const std::vector<ClassLeaderRow> rows = m_model.TeacherGrid();
    TeacherGrid->clear();
    TeacherGrid->setColumnCount(m_model.TeacherGridColumns());
    TeacherGrid->setRowCount(static_cast<int>(rows.size()));
    QStringList headers{QStringLiteral("Lehrer")};
    for (int c = 1; c < TeacherGrid->columnCount(); ++c)
        headers << QString();
    TeacherGrid->setHorizontalHeaderLabels(headers);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c)
            setCell(TeacherGrid, static_cast<int>(r), static_cast<int>(c), rows[r].cells[c]);
}

// The automatic search calls this through its status hook to show progress; leadersChanged brings
// the normal grid back at the end.
void ClassLeadersPage::showSearchView()
{
    // One row per class of the plan with its leader of the leadership searched for.
    ClassGrid->clear();
    ClassGrid->setColumnCount(2);
    ClassGrid->setRowCount(static_cast<int>(m_plan.KlassenZahl));
    const int kind = m_model.Leadership();
    // Classes are numbered from 1, so class k goes into table row k - 1.
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k) {
        const tkla2& c = *m_plan.schoolClass(k);
        const std::size_t t = kind == 1 ? c.Klassenleiter : c.Klassenleiter2;
        // The colour lists are indexed by class number, so 10 classes need 11 entries. A class
        // beyond the end, or a list still empty, gets the default colour.
        ClassLeaderCell name{c.Kuerzel.str(), k < m_model.SearchNameColours.size() ? m_model.SearchNameColours[k]
                                                                                  : colors::MoneyGreen};
        // Leader number 0 means the class has none; the teacher is then not looked up and the text
        // stays empty.
        ClassLeaderCell lead{t ? m_plan.teacher(t)->Kuerzel.str() : std::string(),
                             k < m_model.SearchLeaderColours.size() ? m_model.SearchLeaderColours[k]
                                                                    : colors::WindowBackground};
        setCell(ClassGrid, static_cast<int>(k) - 1, 0, name);
        setCell(ClassGrid, static_cast<int>(k) - 1, 1, lead);
    }
}

// Expects a row from 1 and a column from 0. Column 0 identifies the class of the row, and the
// other columns carry a teacher.
void ClassLeadersPage::PressClassCell(int row, int col)
{
    const QTableWidgetItem* rowItem = ClassGrid->item(row - 1, 0);
    // During the automatic search the grid shows the search view, so presses must not change the
    // chosen pair.
    if (!rowItem || m_model.Running)
        return;
    ChosenClass = static_cast<std::size_t>(rowItem->data(Qt::UserRole).toULongLong());
    const QTableWidgetItem* item = ClassGrid->item(row - 1, col);
    // A press on the class name in column 0 chooses no teacher, as does a cell without an item.
    // The popup then leaves its entries for setting the chosen teacher disabled.
    ChosenTeacher = col >= 1 && item ? static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()) : 0;
    UnitsStatus->setText(classLeadersQ(m_model.UnitsStatus(ChosenTeacher, ChosenClass)));
    if (ChosenTeacher != 0)
        TeacherInfo->setText(classLeadersQ(m_model.TeacherLeadershipInfo(ChosenTeacher)));
}

// Mirror image of PressClassCell: column 0 holds the teacher and the other columns a class, so a
// press on the teacher's name sets the chosen class to 0.
void ClassLeadersPage::PressTeacherCell(int row, int col)
{
    const QTableWidgetItem* rowItem = TeacherGrid->item(row - 1, 0);
    if (!rowItem || m_model.Running)
        return;
    ChosenTeacher = static_cast<std::size_t>(rowItem->data(Qt::UserRole).toULongLong());
    const QTableWidgetItem* item = TeacherGrid->item(row - 1, col);
    ChosenClass = col >= 1 && item ? static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()) : 0;
}

void ClassLeadersPage::FillPopup(QMenu& menu)
{
    // Six captions are read, in pairs for first and second leader: 0 and 1 for setting, 2 and 3
    // for choosing, 4 and 5 for deleting. For kind 2 the indices are 1, 3 and 5.
    const std::vector<std::string> captions = m_model.PopupCaptions(ChosenClass, ChosenTeacher);
    const bool klasse = ChosenClass != 0;
    const bool both = klasse && ChosenTeacher != 0;
    for (int kind : {1, 2}) {
        // The lambda copies kind, since the loop variable is gone when the action fires, but reads
        // the chosen class and teacher through the page only at that moment.
        QAction* set = menu.addAction(classLeadersQ(captions[static_cast<std::size_t>(kind - 1)]), this, [this, kind] {
            m_model.SetLeader(ChosenClass, kind, ChosenTeacher);
            leadersChanged();
        });
        set->setObjectName(QString::fromLatin1(kind == 1 ? "k1_setzen" : "k2_setzen"));
        set->setEnabled(both);
    }
    for (int kind : {1, 2}) {
        QAction* choose = menu.addAction(classLeadersQ(captions[static_cast<std::size_t>(kind + 1)]), this, [this, kind] {
            std::uint16_t teacher = 0;
            // A cancelled window or teacher 0 changes nothing here; removing a leader has its own
            // entry below.
            if (SelectOneEntity(m_plan, EntityKind::Teachers, teacher) && teacher != 0) {
                m_model.SetLeader(ChosenClass, kind, teacher);
                leadersChanged();
            }
        });
        choose->setObjectName(QString::fromLatin1(kind == 1 ? "k1_auswahl" : "K2_auswahl"));
        choose->setEnabled(klasse);
    }
    for (int kind : {1, 2}) {
        QAction* del = menu.addAction(classLeadersQ(captions[static_cast<std::size_t>(kind + 3)]), this, [this, kind] {
            // Teacher number 0 takes the leader away.
            m_model.SetLeader(ChosenClass, kind, 0);
            leadersChanged();
        });
        del->setObjectName(QString::fromLatin1(kind == 1 ? "K1_loeschen" : "K2_loeschen"));
        del->setEnabled(klasse);
    }
    menu.addSeparator();
    // The two chain entries stay enabled without a chosen class; searchChains then simply returns.
    menu.addAction(QStringLiteral("1. Klassenleiter \u00FCber Tauschkette suchen"), this, [this] {
        searchChains(1, 5, -5, "Tauschketten f\xFCr 1. Klassenleitung in Klasse ");
    })->setObjectName(QStringLiteral("KlassenleiterberTauschkettesuchen1"));
    menu.addAction(QStringLiteral("2. Klassenleiter \u00FCber Tauschkette suchen"), this, [this] {
        searchChains(2, 5, -4, "Tauschketten f\xFCr 2. Klassenleitung in Klasse ");
    })->setObjectName(QStringLiteral("N2KlassenleiterberTauschkettesuchen1"));
}

// Searches swap chains for the chosen class. The panel opens afterwards even if nothing was found,
// with the title above an empty list.
void ClassLeadersPage::searchChains(int kind, int depth, int minimumValue, const std::string& title)
{
    if (ChosenClass == 0 || m_searchingChains)
        return;
    // The search lets window events through; a second search must not start meanwhile.
    m_searchingChains = true;
    m_model.SearchChains(kind, ChosenClass, depth, minimumValue,
                         SearchEvents([] { QCoreApplication::processEvents(); }, std::chrono::milliseconds(100)));
    m_searchingChains = false;
    ShowChains(title + m_plan.schoolClass(ChosenClass)->Kuerzel.str());
}

// List rows follow ChainLines one to one, and ApplyChosenChain relies on that when it passes the
// row number to the model as an index.
void ClassLeadersPage::ShowChains(const std::string& title)
{
    ChainTitle->setText(classLeadersQ(title));
    ChainList->clear();
    for (const std::string& line : m_model.ChainLines)
        ChainList->addItem(classLeadersQ(line));
    ChainPanel->show();
}

void ClassLeadersPage::ApplyChosenChain()
{
    const int row = ChainList->currentRow();
    // currentRow() is -1 when nothing is selected; the test comes before the cast, which would
    // turn -1 into a huge index. If the model refuses the chain, the panel stays open.
    if (row < 0 || !m_model.ApplyChain(static_cast<std::size_t>(row)))
        return;
    Refresh();
    // Must follow ApplyChain, because hiding also clears the chains in the model.
    HideChains();
}

// Empties the list and the model together, so no visible row can point to a chain that is gone.
void ClassLeadersPage::HideChains()
{
    ChainPanel->hide();
    ChainList->clear();
    m_model.ClearChains();
}

// Common last step after leaders were set, removed or searched. Availability comes first, because
// UpdateLabels describes the teacher set and redraws the grids.
void ClassLeadersPage::leadersChanged()
{
    m_model.UpdateAvailableClassLeaders();
    UpdateLabels();
}

// The set is edited in place through the reference. Codes other than 1 and 2 select subjects.
void ClassLeadersPage::chooseSet(TAuswahlMenge& set, int kind)
{
    if (m_model.Running)
        return;
    const TKLRArt k = kind == 1 ? EntityKind::Classes : kind == 2 ? EntityKind::Teachers : EntityKind::Subjects;
    if (!SelectEntitySet(m_plan, k, set))
        return;
    // Only a changed teacher selection needs availability worked out again; for classes and
    // subjects the redraw is enough.
    if (kind == 2)
        m_model.UpdateAvailableClassLeaders();
    UpdateLabels();
}

// The same button starts and stops the search. The stopping click arrives through the event pump,
// so that call runs nested inside the one that started the search.
void ClassLeadersPage::StartOrStopAutomatic()
{
    if (m_searchingChains)
        return;
    // The nested call only raises the stop flags and returns; widgets and cursor are restored by
    // the outer call once RunAutomaticSearch comes back.
    if (m_model.Running) {
        // The running step returns at its next check; the search then ends as usual.
        m_model.Stop = true;
        distributionServices().KLKettenAbbruch = true;
        AutomaticButton->setText(QStringLiteral("Automatik starten"));
        return;
    }
    AutomaticButton->setText(QStringLiteral("Anhalten"));
    // While the search lets window events through only its own button stays usable.
    const std::vector<QWidget*> waiting = {OptionPanel, SubjectGroup, ClassGroup, TeacherGroup, DeleteAllButton,
                                           ImproveButton, MinimumSpin, BothBox, ChainPanel};
    // Earlier states are remembered by position, because not every widget was enabled: for
    // leadership 1 the improvement button is off and must stay off afterwards.
    std::vector<bool> wasEnabled;
    for (QWidget* w : waiting) {
        wasEnabled.push_back(w->isEnabled());
        w->setEnabled(false);
    }
    ClassLeaderSearchHooks hooks;
    hooks.poll = [] { QCoreApplication::processEvents(); };
    hooks.status = [this](const std::string& text) {
        UnitsStatus->setText(classLeadersQ(text));
        showSearchView();
        // repaint() draws the status text at once instead of waiting for the next round of events.
        UnitsStatus->repaint();
    };
    hooks.message = [](const std::string& text) { ShowPlainMessage(text); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With the name colours empty, the search view shows the default colour for each class until
    // the search supplies its own.
    m_model.SearchNameColours.clear();
    const std::string report = m_model.RunAutomaticSearch(hooks);
    // Restored before the report appears, so that the message does not come up under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!report.empty())
        ShowPlainMessage(report);
    for (std::size_t i = 0; i < waiting.size(); ++i)
        waiting[i]->setEnabled(wasEnabled[i]);
    AutomaticButton->setText(QStringLiteral("Automatik starten"));
    leadersChanged();
}

} // namespace korva
