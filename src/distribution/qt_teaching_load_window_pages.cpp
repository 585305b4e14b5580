// The teaching-load window's pages built: the unit list with its filters, the teacher choice,
// the matrix and the info panel of the distribution page, the teacher data and the settings.
#include "distribution/qt_teaching_load_window.h"
#include "distribution/qt_teaching_load_window_parts.h"

#include "distribution/qt_class_leaders_page.h"
#include "distribution/qt_lesson_creation_page.h"
#include "distribution/qt_teacher_wishes_page.h"
#include "distribution/qt_teaching_load_grid.h"
#include "distribution/qt_unit_list_box.h"
#include "distribution/teaching_load_figures.h"
#include "distribution/teaching_load_settings_page_model.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_single_plan_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "printing/qt_protocol_print.h"
#include "printing/qt_string_grid_print.h"

#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <optional>

namespace korva {

using namespace teaching_load_window;

namespace {

// A label that reports clicks: the filter and set labels are chosen that way.
class TeachingLoadClickLabel : public QLabel {
public:
    // onClick may be empty: the label then just shows text, as both mouse handlers test it before
    // calling. doubleOnly is fixed for the label's lifetime and decides which of the two handlers
    // acts.
    TeachingLoadClickLabel(QWidget* parent, std::function<void()> onClick, bool doubleOnly)
        : QLabel(parent), m_onClick(std::move(onClick)), m_doubleOnly(doubleOnly)
    {
        setWordWrap(true);
        setFrameShape(QFrame::StyledPanel);
        // A label without text would shrink to almost nothing. The minimum keeps a target for the
        // mouse, for instance when ChosenLabel has been cleared and the next choice has to start
        // from it.
        setMinimumHeight(20);
    }

    // Lets the callback be set after construction, for callbacks that need the label's own
    // pointer. buildTeacherChoice creates its filter labels with an empty callback and fills it in
    // here.
    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }

protected:
    // Acts on the release for single-click labels. With m_doubleOnly set it does nothing, so the
    // releases that belong to a double click do not fire the callback a second time.
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (!m_doubleOnly && m_onClick)
            m_onClick();
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (m_doubleOnly && m_onClick)
            m_onClick();
    }

private:
    // Empty means the label ignores clicks.
    std::function<void()> m_onClick;
    // True: only a double click calls m_onClick. False: the release of a click does.
    bool m_doubleOnly;
};

// The hours the scale over the unit list counts.
constexpr int kUnitListScaleHours = 12;

// The unit list: drags its entries to the matrix and takes blocks dragged back from it.
class UnitListWidget : public TUVListbox {
public:
    // onPress(row, true) before the list handles a press, onPress(-1, false) after it.
    UnitListWidget(QWidget* parent, std::function<void(std::size_t)> onDrop, std::function<void(int, bool)> onPress)
        : TUVListbox(parent), m_onDrop(std::move(onDrop)), m_onPress(std::move(onPress))
    {
        setDragEnabled(true);
        setAcceptDrops(true);
        // DragDrop rather than InternalMove, because entries leave for another widget and blocks
        // arrive from it. The overrides below decide what is really accepted.
        setDragDropMode(QAbstractItemView::DragDrop);
        // With this policy a right click emits customContextMenuRequested, which buildUnitPanel
        // connects to UnitListPopup. The press arrives first, so the popup can rely on what
        // onPress recorded.
        setContextMenuPolicy(Qt::CustomContextMenu);
    }

protected:
    // The popup acts on the line under the mouse when it was pressed, or on none.
    void mousePressEvent(QMouseEvent* event) override
    {
        // indexAt gives row -1 below the last entry, so (-1, true) is a press on empty space. The
        // flag, not the row, tells it apart from the closing call (-1, false).
        if (m_onPress)
            m_onPress(indexAt(event->pos()).row(), true);
        // The base class may change the current item here and emit currentItemChanged in the
        // middle of the call. That is why the two m_onPress calls bracket it: the owner can tell a
        // change made by the mouse from one made by keys.
        TUVListbox::mousePressEvent(event);
        if (m_onPress)
            m_onPress(-1, false);
    }
    // Replaces the view's own startDrag, which would pack the item model's data and, after a move,
    // remove the dragged rows itself. Here only the unit number travels, and the list's rows are
    // left alone.
    void startDrag(Qt::DropActions) override
    {
        const QListWidgetItem* item = currentItem();
        // The unit number is kept in the item's UserRole. 0 stands for "no unit", both for a
        // missing current item and for a line that carries none, and such a line cannot be
        // dragged.
        const std::size_t unit = item ? static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()) : 0;
        if (unit == 0)
            return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        // The payload is the unit number, a colon and the source: unit 17 travels as "17:l" from
        // this list. Blocks from the matrix end in ":m". The suffix is what keeps the list from
        // accepting its own entries, so both sides must hold to the format.
        data->setData(QString::fromLatin1(kTeachingLoadUnitMimeType), QByteArray::number(qulonglong(unit)) + ":l");
        drag->setMimeData(data);
        // exec blocks until the drop or its cancellation. The result is not needed, as the widget
        // receiving the drop does the work. The QDrag owns the mime data and Qt disposes of the
        // QDrag afterwards.
        drag->exec(Qt::MoveAction);
    }
    // Only blocks from the matrix may be dropped here.
    bool fromMatrix(const QMimeData* data) const
    {
        // For a foreign drag without this format data() returns an empty array, which does not end
        // in ":m", so files or text dragged in from elsewhere are refused by the same test.
        return data->data(QString::fromLatin1(kTeachingLoadUnitMimeType)).endsWith(":m");
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Refusing at the enter event already shows the "not allowed" cursor over the list. The
        // base class is not asked, since it would judge by the item formats it knows.
        if (fromMatrix(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // Move events need their own answer, as QAbstractItemView's handler would otherwise apply
        // its own rules about drop positions. The position does not matter here: a block may be
        // dropped anywhere on the list.
        if (fromMatrix(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent* event) override
    {
        if (!fromMatrix(event->mimeData()))
            return;
        event->acceptProposedAction();
        const QByteArray d = event->mimeData()->data(QString::fromLatin1(kTeachingLoadUnitMimeType));
        // "17:m" is split at the colon and gives unit 17. Text that is not a number turns into 0.
        // The row under the mouse is not passed on; the receiver gets the unit alone.
        if (m_onDrop)
            m_onDrop(static_cast<std::size_t>(d.split(':').value(0).toULongLong()));
    }

private:
    // Called with the unit number of a block dropped from the matrix.
    std::function<void(std::size_t)> m_onDrop;
    // Called twice for each mouse press, around the base class's handling; see the constructor for
    // the arguments.
    std::function<void(int, bool)> m_onPress;
};

// Adds one button to both a group and a layout. The id is what idClicked reports later, and the
// pages pass it on as their mode number, so ids must match what the page model expects. The button
// is returned so the caller can check it; setChecked does not emit idClicked, so a preset choice
// runs no handler.
QRadioButton* radio(QWidget* parent, QButtonGroup* group, const char* caption, int id, QLayout* layout)
{
    auto* b = new QRadioButton(teachingLoadQ(caption), parent);
    group->addButton(b, id);
    layout->addWidget(b);
    return b;
}

} // namespace

// Builds the three columns of the page. The panels add themselves to PageSplitter, so it has to
// exist before the build calls, and the order of those calls is the order on screen: unit list 0,
// matrix 1, info panel 2.
QWidget* TDeputatform::buildDistributionPage()
{
    auto* page = new QWidget(this);
    auto* row = new QHBoxLayout(page);
    PageSplitter = new QSplitter(Qt::Horizontal, page);
    PageSplitter->setObjectName(QStringLiteral("PageSplitter"));
    // Without this a column could be dragged to width zero; now the minimum widths set in the
    // panels hold.
    PageSplitter->setChildrenCollapsible(false);
    row->addWidget(PageSplitter);

    buildUnitPanel(page);
    buildMatrixPanel(page);
    buildInfoPanel(page);

    // The filter labels are created empty in buildUnitPanel, so their first text can be set only
    // after that call. Later texts come through chooseSet.
    SubjectFilterLabel->setText(teachingLoadQ(DescribeSelectionSet(m_plan, EntityKind::Subjects, m_page.SubjectFilter)));
    ClassFilterLabel->setText(teachingLoadQ(DescribeSelectionSet(m_plan, EntityKind::Classes, m_page.ClassFilter)));
    return page;
}

// Left: the unit list and its filters.
void TDeputatform::buildUnitPanel(QWidget* page)
{
    auto* left = new QWidget(page);
    auto* ll = new QVBoxLayout(left);
    auto* choice = new QGroupBox(QStringLiteral("Auswahl der Unterrichte"), left);
    auto* cl = new QGridLayout(choice);
    cl->addWidget(new QLabel(QStringLiteral("F\u00E4cher"), choice), 0, 0);
    // The callback captures this and reads SubjectFilterLabel when clicked. Capturing the
    // pointer's value here would take it before the assignment has happened. The inner lambda is
    // handed to chooseSet so that the list can follow the changed filter.
    SubjectFilterLabel = new TeachingLoadClickLabel(choice, [this] {
        chooseSet(m_page.SubjectFilter, EntityKind::Subjects, SubjectFilterLabel, [this] { RefillUnitList(); });
    }, false);
    cl->addWidget(SubjectFilterLabel, 0, 1);
    cl->addWidget(new QLabel(QStringLiteral("Klassen"), choice), 1, 0);
    ClassFilterLabel = new TeachingLoadClickLabel(choice, [this] {
        chooseSet(m_page.ClassFilter, EntityKind::Classes, ClassFilterLabel, [this] { RefillUnitList(); });
    }, false);
    cl->addWidget(ClassFilterLabel, 1, 1);
    AlsoAssignedBox = new QCheckBox(QStringLiteral("Auch schon vergebene Unterrichte"), choice);
    cl->addWidget(AlsoAssignedBox, 2, 0, 1, 2);
    auto* modeBox = new QGroupBox(QStringLiteral("Auswahl durch"), choice);
    auto* ml = new QVBoxLayout(modeBox);
    // Ids 1 and 2 go straight into m_page.Listenmodus. Neither button is checked here.
    ListModeGroup = new QButtonGroup(modeBox);
    // The literal is split after \xE4 because a hex escape runs on over all hex digits: "\xE4cher"
    // would be read as \xE4c, which does not fit a char.
    radio(modeBox, ListModeGroup, "F\xE4" "cher-, Klassenfilter", 1, ml);
    radio(modeBox, ListModeGroup, "Aktuelle Lehrkraft", 2, ml);
    cl->addWidget(modeBox, 3, 0, 1, 2);
    ll->addWidget(choice);
    RemarkLabel = new QLabel(left);
    RemarkLabel->setWordWrap(true);
    ll->addWidget(RemarkLabel);
    UnitList = new UnitListWidget(left, [this](std::size_t unit) { DropOnUnitList(unit); },
                                  [this](int row, bool before) {
                                      // m_pressingList is raised before PressUnitList and stays up
                                      // while the base class handles the press, so the
                                      // currentItemChanged handler below keeps quiet and the press
                                      // is dealt with once. The closing call lowers it again.
                                      m_pressingList = before;
                                      if (before)
                                          PressUnitList(row);
                                  });
    connect(UnitList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { UnitListPopup(at); });
    UnitList->setObjectName(QStringLiteral("UnitList"));
    // The hour scale over the bars, one section per hour as wide as the matrix's hours.
    UnitListHeader = new QHeaderView(Qt::Horizontal, left);
    UnitListHeader->setObjectName(QStringLiteral("UnitListHeader"));
    // The model has no rows, just 12 columns whose headers read 1 to 12, since a header view takes
    // its sections from a model. The header does not own the model it is given, so it is made the
    // model's parent.
    auto* scale = new QStandardItemModel(0, kUnitListScaleHours, UnitListHeader);
    for (int h = 0; h < kUnitListScaleHours; ++h)
        scale->setHeaderData(h, Qt::Horizontal, QString::number(h + 1));
    UnitListHeader->setModel(scale);
    UnitListHeader->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum section width can be larger than an hour column. Lowering it to 1
    // lets narrow hour widths through, so scale and bars stay in step.
    UnitListHeader->setMinimumSectionSize(1);
    // Same width as an hour in the matrix, read once here. Code that changes Stundenbreite later
    // has to resize these sections too, or the scale no longer fits.
    UnitListHeader->setDefaultSectionSize(m_page.grid().Stundenbreite);
    // The header stands in a layout by itself and not inside a table, so nothing else holds it to
    // one line of height.
    UnitListHeader->setFixedHeight(UnitListHeader->sizeHint().height());
    ll->addWidget(UnitListHeader);
    ll->addWidget(UnitList, 1);
    ListTotalLabel = new QLabel(left);
    ListTotalLabel->setObjectName(QStringLiteral("ListTotal"));
    UnitStatusLabel = new QLabel(QStringLiteral("---"), left);
    UnitStatusLabel->setWordWrap(true);
    ll->addWidget(ListTotalLabel);
    ll->addWidget(UnitStatusLabel);
    left->setMinimumWidth(120);
    UnitPanel = left;
    PageSplitter->addWidget(left);

    connect(AlsoAssignedBox, &QCheckBox::toggled, this, [this](bool on) {
        // The flag is stored even while m_creating is set; just the refill is held back then.
        // toggled also fires when code sets the box, not only on a click.
        m_page.AlsoAssigned = on;
        if (!m_creating)
            RefillUnitList();
    });
    connect(ListModeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        // The mode is stored before the checks below, so it stands even when the list is not
        // refilled.
        m_page.Listenmodus = id;
        if (m_creating)
            return;
        // Mode 2 lists by the current teacher, so it needs a matrix row with one. TeacherOfRow
        // gives 0 for a row without a teacher; the user is told and the list stays as it was.
        if (id == 2 && m_page.grid().TeacherOfRow(m_page.CurrentRow) == 0) {
            ShowPlainMessage("Zuerst einen Lehrer in der Matrix anw\xE4hlen!");
            return;
        }
        RefillUnitList();
    });
    // Keys move the current line; the mouse acts through PressUnitList on every press, also on
    // the line that is current already.
    connect(UnitList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // While the mouse is pressed PressUnitList has already acted, and showing the unit again
        // would do the work twice. When the current item disappears, item is null and ShowListUnit
        // receives 0.
        if (!m_pressingList)
            ShowListUnit(item ? static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()) : 0);
    });
}

// Centre: the teacher choice, the search and the matrix.
void TDeputatform::buildMatrixPanel(QWidget* page)
{
    auto* centre = new QWidget(page);
    auto* cv = new QVBoxLayout(centre);
    buildTeacherChoice(centre, cv);
    buildTeacherSearch(centre, cv);
    // The widget works on the page model's own grid. Handlers therefore change m_page first and
    // then call Matrix->Rebuild() to bring the widget up to date.
    Matrix = new TDepuGrid(centre, m_page.grid());
    auto* scroll = new QScrollArea(centre);
    scroll->setWidget(Matrix);
    // The matrix keeps its own size and is scrolled. If it were resizable, the scroll area would
    // stretch it to the viewport, away from the size it sets itself.
    scroll->setWidgetResizable(false);
    cv->addWidget(scroll, 1);
    Matrix->onPress = [this](int col, int r, Qt::MouseButton button, const QPoint& global) {
        matrixPressed(col, r, button, global);
    };
    Matrix->onRelease = [this](int col, int r) { matrixReleased(col, r); };
    // The column does not matter: a double click anywhere in a row opens the obligation of that
    // row's teacher.
    Matrix->onDoubleClick = [this](int, int r) { EditObligationOfRow(r); };
    Matrix->onDrop = [this](std::size_t unit, int r, bool fromMatrix) { DropOnMatrix(unit, r, fromMatrix); };
    // Asked with the unit before a drag out of the matrix. A unit whose teacher assignment is
    // fixed is refused, and the message tells the user to lift the fixing first.
    Matrix->canDrag = [this](std::size_t unit) {
        if (!IsTeacherAssignmentFixed(m_plan, unit))
            return true;
        ShowPlainMessage("Diese Lehrerzuordnung ist fixiert.\r\nL\xF6schen Sie zuerst die Fixierung!");
        return false;
    };
    Matrix->hintOf = [this](int col, int r) { return matrixHint(col, r); };

    auto* bottom = new QHBoxLayout;
    auto* freePanel = new QVBoxLayout;
    FreeTeachersLabel = new QLabel(centre);
    FreeTeachersLabel->setObjectName(QStringLiteral("FreeTeachers"));
    FreeTeachersLabel->setWordWrap(true);
    auto* refresh = new QPushButton(QStringLiteral("Gitter aktualisieren"), centre);
    freePanel->addWidget(FreeTeachersLabel);
    freePanel->addWidget(refresh);
    bottom->addLayout(freePanel, 1);
    auto* widthBox = new QGroupBox(QStringLiteral("Zeilenbreite auf Basis der ...."), centre);
    auto* wl = new QVBoxLayout(widthBox);
    WidthBasisGroup = new QButtonGroup(widthBox);
    radio(widthBox, WidthBasisGroup, "gespeicherten Werte (Sollwochenstunden)", 1, wl);
    // Checking the button shows basis 2 but does not call SetRowWidthBasis, since no idClicked
    // follows. The page model has to start with the same basis by itself.
    radio(widthBox, WidthBasisGroup, "aus der UPZ berechneten Werte (nicht bei UPZ=0)", 2, wl)->setChecked(true);
    bottom->addWidget(widthBox, 1);
    cv->addLayout(bottom);
    connect(refresh, &QPushButton::clicked, this, [this] { RefreshDistribution(); });
    connect(WidthBasisGroup, &QButtonGroup::idClicked, this, [this](int id) {
        // The model must know the new basis before Rebuild, which draws the rows from it.
        m_page.SetRowWidthBasis(id);
        Matrix->Rebuild();
    });
    PageSplitter->addWidget(centre);
}

// The teachers the matrix shows: chosen directly, by filter or all, and their order.
void TDeputatform::buildTeacherChoice(QWidget* centre, QVBoxLayout* cv)
{
    // TeacherGroup is a member so that code outside this method can reach the whole box. The
    // buttons inside replace the matrix's teachers through loadMatrix; the sort order only
    // rearranges those already there.
    TeacherGroup = new QGroupBox(centre);
    TeacherGroup->setObjectName(QStringLiteral("TeacherGroup"));
    auto* tl = new QGridLayout(TeacherGroup);
    auto* direct = new QPushButton(QStringLiteral("Direkte Lehrerauswahl"), TeacherGroup);
    auto* byFilter = new QPushButton(QStringLiteral("Auswahl \u00FCber Filter"), TeacherGroup);
    auto* all = new QPushButton(QStringLiteral("Alle"), TeacherGroup);
    tl->addWidget(direct, 0, 0);
    tl->addWidget(byFilter, 1, 0);
    tl->addWidget(all, 2, 0);
    auto* filters = new QGroupBox(QStringLiteral("Die Filter werden UND verkn\u00FCpft"), TeacherGroup);
    auto* fl = new QGridLayout(filters);
    // One row of the filter box. set points into m_page, which outlives the labels' callbacks.
    struct FilterSpec {
        const char* caption;
        TAuswahlMenge* set;
        TKLRArt kind;
    };
    const FilterSpec specs[] = {{"Fach-Filter1", &m_page.SubjectFilter1, EntityKind::Subjects},
                                {"Fach-Filter2", &m_page.SubjectFilter2, EntityKind::Subjects},
                                {"Klassen-Filter", &m_page.TeacherClassFilter, EntityKind::Classes}};
    for (int i = 0; i < 3; ++i) {
        fl->addWidget(new QLabel(teachingLoadQ(specs[i].caption), filters), i, 0);
        // Pointer and kind are copied out of specs because the callback runs long after this
        // method has returned, when the array is gone.
        TAuswahlMenge* set = specs[i].set;
        const TKLRArt kind = specs[i].kind;
        // Created without a callback, as the callback needs the label's pointer to rewrite its
        // text.
        auto* label = new TeachingLoadClickLabel(filters, {}, false);
        label->setText(teachingLoadQ(DescribeSelectionSet(m_plan, kind, *set)));
        // The empty last argument means that choosing a filter does not touch the matrix. The
        // three filters take effect together when "Auswahl über Filter" is pressed and
        // TeachersByFilter evaluates them.
        label->setOnClick([this, set, kind, label] { chooseSet(*set, kind, label, {}); });
        fl->addWidget(label, i, 1);
    }
    tl->addWidget(filters, 0, 1, 3, 1);
    auto* sortBox = new QGroupBox(QStringLiteral("Sortiert nach"), TeacherGroup);
    auto* sl = new QVBoxLayout(sortBox);
    SortGroup = new QButtonGroup(sortBox);
    radio(sortBox, SortGroup, "Lehrerliste", 1, sl)->setChecked(true);
    radio(sortBox, SortGroup, "offenem Deputat", 2, sl);
    tl->addWidget(sortBox, 0, 2, 3, 1);
    cv->addWidget(TeacherGroup);

    connect(direct, &QPushButton::clicked, this, [this] {
        // The dialog starts from a copy of the teachers now shown. If it is cancelled the copy is
        // dropped and the matrix is not loaded again.
        TAuswahlMenge set = m_page.grid().Lehrermenge();
        if (SelectEntitySet(m_plan, EntityKind::Teachers, set))
            loadMatrix(set);
    });
    connect(byFilter, &QPushButton::clicked, this, [this] { loadMatrix(m_page.TeachersByFilter()); });
    connect(all, &QPushButton::clicked, this, [this] {
        TAuswahlMenge set;
        FillSet(set);
        loadMatrix(set);
    });
    connect(SortGroup, &QButtonGroup::idClicked, this, [this](int id) {
        // Sorting moves the teachers to other rows. The grid's active row is therefore read after
        // the sort and taken over as CurrentRow before the widget is rebuilt and the captions are
        // written; a row number from before the sort could point to another teacher.
        m_page.SetSortOrder(id);
        m_page.CurrentRow = m_page.grid().AktiveZeile;
        Matrix->Rebuild();
        updateCaptions();
    });
}

void TDeputatform::buildTeacherSearch(QWidget* centre, QVBoxLayout* cv)
{
    auto* search = new QGroupBox(QStringLiteral("Suche Lehrer"), centre);
    auto* sh = new QHBoxLayout(search);
    sh->addWidget(new QLabel(QStringLiteral("Klasse"), search));
    SearchClass = new QComboBox(search);
    // The empty entry takes index 0, so that the combo index equals the 1-based number in the
    // plan: class 3 stands at index 3, and 0 means no class chosen. The subject box works the same
    // way.
    SearchClass->addItem(QString());
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        SearchClass->addItem(teachingLoadQ(m_plan.schoolClass(k)->Kuerzel.str()));
    sh->addWidget(SearchClass);
    sh->addWidget(new QLabel(QStringLiteral("Fach"), search));
    SearchSubject = new QComboBox(search);
    SearchSubject->addItem(QString());
    for (std::size_t f = 1; f <= m_plan.FaecherZahl; ++f)
        SearchSubject->addItem(teachingLoadQ(m_plan.subject(f)->Kuerzel.str()));
    sh->addWidget(SearchSubject);
    SearchResult = new QLabel(search);
    SearchResult->setObjectName(QStringLiteral("SearchResult"));
    sh->addWidget(SearchResult, 1);
    cv->addWidget(search);
    auto searchNow = [this] {
        // currentIndex is -1 when nothing is selected. Limiting it to 0 before the cast matters,
        // as -1 would become a huge std::size_t.
        SearchResult->setText(teachingLoadQ(m_page.SearchTeachers(static_cast<std::size_t>(std::max(0, SearchClass->currentIndex())),
                                                      static_cast<std::size_t>(std::max(0, SearchSubject->currentIndex())))));
    };
    // Connected after both boxes are filled. The first addItem changes the index of an empty box
    // and would start a search while SearchSubject or SearchResult is not yet there.
    connect(SearchClass, &QComboBox::currentIndexChanged, this, searchNow);
    connect(SearchSubject, &QComboBox::currentIndexChanged, this, searchNow);
}

// Right: the info box, and below it the week plans of the current class and teacher.
void TDeputatform::buildInfoPanel(QWidget* page)
{
    // RightPanel holds two nested splitters: the info box over PlanViewsPanel, and in that the
    // class plan over the teacher plan. The panels are members so that each can be reached as a
    // whole.
    RightPanel = new QWidget(page);
    RightPanel->setObjectName(QStringLiteral("Pa2"));
    auto* rightLayout = new QVBoxLayout(RightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    RightSplitter = new QSplitter(Qt::Vertical, RightPanel);
    RightSplitter->setObjectName(QStringLiteral("RightSplitter"));
    rightLayout->addWidget(RightSplitter);
    auto* right = new QWidget(RightSplitter);
    auto* rl = new QVBoxLayout(right);
    auto* infoModes = new QGroupBox(right);
    auto* il = new QVBoxLayout(infoModes);
    InfoModeGroup = new QButtonGroup(infoModes);
    // These ids start at 0, unlike the other groups of the page, and follow the order of the
    // captions: 0 is "Alle Lehr.Wünsche", 4 is "Fachstatistik". Moving a caption changes the
    // meaning of the ids.
    int id = 0;
    for (const char* caption :
         {"Alle Lehr.W\xFCnsche", "offene Lehr.W\xFCnsche", "Kl.w\xFCnsche", "Klasseninfo", "Fachstatistik"})
        radio(infoModes, InfoModeGroup, caption, id++, il);
    InfoModeGroup->button(0)->setChecked(true);
    rl->addWidget(infoModes);
    InfoBox = new QListWidget(right);
    InfoBox->setObjectName(QStringLiteral("InfoBox"));
    rl->addWidget(InfoBox, 1);
    auto* printInfo = new QPushButton(QStringLiteral("Drucken"), right);
    rl->addWidget(printInfo);
    RightSplitter->addWidget(right);
    PlanViewsPanel = new QWidget(RightSplitter);
    PlanViewsPanel->setObjectName(QStringLiteral("Pa3"));
    auto* pv = new QVBoxLayout(PlanViewsPanel);
    pv->setContentsMargins(0, 0, 0, 0);
    PlanSplitter = new QSplitter(Qt::Vertical, PlanViewsPanel);
    PlanSplitter->setObjectName(QStringLiteral("PlanSplitter"));
    ClassPlan = new teinfachplan3(PlanSplitter);
    ClassPlan->setObjectName(QStringLiteral("ClassPlan"));
    TeacherPlan = new teinfachplan3(PlanSplitter);
    TeacherPlan->setObjectName(QStringLiteral("TeacherPlan"));
    PlanSplitter->addWidget(ClassPlan);
    PlanSplitter->addWidget(TeacherPlan);
    pv->addWidget(PlanSplitter);
    RightSplitter->addWidget(PlanViewsPanel);
    RightSplitter->setStretchFactor(0, 1);
    RightPanel->setMinimumWidth(100);
    PageSplitter->addWidget(RightPanel);
    // Index 1 is the matrix column, which gets the extra width when the window grows. This has to
    // wait until the columns are in the splitter, because a factor for an index that does not
    // exist is ignored.
    PageSplitter->setStretchFactor(1, 1);
    // Classes and teachers are numbered from 1, so a plan without any has no number 1 to attach
    // and the view stays without data.
    if (m_plan.KlassenZahl >= 1)
        ClassPlan->AttachPlanData(&m_plan, EntityKind::Classes, nullptr, nullptr, 1, 1);
    if (m_plan.LehrerZahl >= 1)
        TeacherPlan->AttachPlanData(&m_plan, EntityKind::Teachers, nullptr, nullptr, 1, 1);
    connect(InfoModeGroup, &QButtonGroup::idClicked, this, [this] { RefreshInfoBox(); });
    connect(printInfo, &QPushButton::clicked, this, [this] {
        // Prints the lines as they stand in the box, so the printout follows the info mode last
        // shown.
        std::vector<std::string> text;
        for (int i = 0; i < InfoBox->count(); ++i)
            text.push_back(platform::fromQString(InfoBox->item(i)->text()));
        PrintProtocol(text);
    });
}

QWidget* TDeputatform::buildTeacherDataPage()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    auto* inner = new QTabWidget(page);
    DataTabs = inner;
    outer->addWidget(inner);
    auto* data = new QWidget(inner);
    inner->addTab(data, QStringLiteral("Lehrerdaten"));
    auto* row = new QHBoxLayout(data);
    // Starts without rows; this method sets up the columns only.
    TeacherData = new QTableWidget(0, kTeacherDataColumns, data);
    TeacherData->setObjectName(QStringLiteral("TeacherData"));
    QStringList headers;
    for (int c = 0; c < kTeacherDataColumns; ++c)
        headers << teachingLoadQ(TeacherDataPageModel::Header(c));
    TeacherData->setHorizontalHeaderLabels(headers);
    // Wide enough for a full name and for the header "SollWS".
    TeacherData->setColumnWidth(0, 140);
    for (int c = 1; c < kTeacherDataColumns; ++c)
        TeacherData->setColumnWidth(c, c == 3 ? 48 : 35);
    TeacherData->verticalHeader()->hide();
    TeacherData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    row->addWidget(TeacherData, 1);
    connect(TeacherData, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // itemChanged also fires when code fills the table. Without the m_writingData test,
        // writing the cells would be taken for user input and committed back to the data.
        if (m_writingData || !item)
            return;
        // Table rows count from 0, the number handed on from 1: an edit in the top row is
        // committed for 1. The double click on the name column converts in the same way.
        CommitTeacherData(static_cast<std::size_t>(item->row() + 1), item->column(), item->text());
    });
    connect(TeacherData, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        // The name column opens the obligation dialog; the others are edited in place.
        if (c == 0)
            EditObligationOfDataRow(r + 1);
    });

    auto* panel = new QWidget(data);
    auto* pl = new QVBoxLayout(panel);
    auto* rebuild = new QPushButton(QStringLiteral("Gitter neu schreiben"), panel);
    pl->addWidget(rebuild);
    connect(rebuild, &QPushButton::clicked, this, [this] { RebuildTeacherData(); });
    // Builds a titled box with a double-click label. The label comes in as a reference to the
    // member pointer, so the call also sets ReducibleLabel and its like. The lambda holds local
    // variables by reference and is fit for use only inside this method.
    auto group = [&](const char* caption, QLabel*& label, std::function<void()> onDouble) {
        auto* box = new QGroupBox(teachingLoadQ(caption), panel);
        auto* bl = new QVBoxLayout(box);
        label = new TeachingLoadClickLabel(box, std::move(onDouble), true);
        bl->addWidget(label);
        pl->addWidget(box, 1);
    };
    group("Lehrer mit reduzierbarer UPZ", ReducibleLabel, [this] {
        // The dialog edits a copy. It is written back, and the table rebuilt, only when the dialog
        // is confirmed.
        TAuswahlMenge set = m_data.ReducibleTeachers();
        if (SelectEntitySet(m_plan, EntityKind::Teachers, set)) {
            m_data.SetReducibleTeachers(set);
            RebuildTeacherData();
        }
    });
    group("Wissenschaftliche F\xE4" "cher", UpperLevelLabel, [this] {
        TAuswahlMenge set = m_data.UpperLevelSubjects();
        if (SelectEntitySet(m_plan, EntityKind::Subjects, set)) {
            m_data.SetUpperLevelSubjects(set);
            RebuildTeacherData();
        }
    });
    // No callback: this box only displays, and a double click on it does nothing.
    group("Arbeitszeitkonto", AccountLabel, {});
    auto* print = new QPushButton(QStringLiteral("Gitter drucken"), panel);
    pl->addWidget(print);
    connect(print, &QPushButton::clicked, this, [this] {
        platform::GridSnapshot grid;
        grid.columns = TeacherData->columnCount();
        // One row more than the table, because the header becomes row 0 of the print: 30 teachers
        // give 31 rows, and table row r lands in print row r + 1.
        grid.rows = TeacherData->rowCount() + 1;
        grid.fixedColumns = 1;
        grid.fixedRows = 1;
        // The cells are stored by column first, then row. All start as empty strings, so a table
        // cell without an item needs no special treatment below.
        grid.cells.assign(static_cast<std::size_t>(grid.columns), std::vector<std::string>(static_cast<std::size_t>(grid.rows)));
        for (int c = 0; c < grid.columns; ++c) {
            grid.columnWidths.push_back(TeacherData->columnWidth(c));
            grid.cells[static_cast<std::size_t>(c)][0] = TeacherDataPageModel::Header(c);
            for (int r = 0; r < TeacherData->rowCount(); ++r)
                if (const QTableWidgetItem* item = TeacherData->item(r, c))
                    grid.cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(r + 1)] = platform::fromQString(item->text());
        }
        grid.rowHeights.assign(static_cast<std::size_t>(grid.rows), 18);
        const platform::FileResult result = PrintStringGrid(grid, 0);
        // A failure that carries no text ends without a message.
        if (!result.ok && !result.error.empty())
            ShowPlainMessage(result.error);
    });
    auto* defaults = new QPushButton(QStringLiteral("Defaultwerte setzen"), panel);
    pl->addWidget(defaults);
    DefaultsPanel = new QWidget(panel);
    auto* dl = new QVBoxLayout(DefaultsPanel);
    auto* set28 = new QPushButton(QStringLiteral("Reduzierte UPZ auf 28 setzen"), DefaultsPanel);
    auto* set24 = new QPushButton(QStringLiteral("Alle UPZ's auf 24 setzen"), DefaultsPanel);
    dl->addWidget(set28);
    dl->addWidget(set24);
    DefaultsPanel->hide();
    pl->addWidget(DefaultsPanel);
    // isVisible is false for a child of a hidden page too, but the button can be clicked only
    // while the page is shown, so here it tells the panel's own state.
    connect(defaults, &QPushButton::clicked, this, [this] { DefaultsPanel->setVisible(!DefaultsPanel->isVisible()); });
    connect(set28, &QPushButton::clicked, this, [this] {
        // The value the caption names.
        m_data.SetReducibleObligations(28);
        RebuildTeacherData();
    });
    connect(set24, &QPushButton::clicked, this, [this] {
        m_data.SetAllObligations(24);
        RebuildTeacherData();
    });
    auto* year = new QHBoxLayout;
    year->addWidget(new QLabel(QStringLiteral("Ab Jahrgangsstufe "), panel));
    YearSpin = new QSpinBox(panel);
    YearSpin->setObjectName(QStringLiteral("YearSpin"));
    YearSpin->setRange(0, 255);
    // The value lives in the program settings and not in the page's model. The range of 0 to 255
    // fits the 16-bit field it is cast to on the way back.
    YearSpin->setValue(programState().Settings.WissJgst);
    year->addWidget(YearSpin);
    pl->addLayout(year);
    auto* yearNote = new QLabel(QStringLiteral("wird jeder Unterricht wissenschaftlich gewertet."), panel);
    yearNote->setWordWrap(true);
    pl->addWidget(yearNote);
    // editingFinished comes on Enter or when the box loses the focus, so the figures typed on the
    // way to a value are not stored.
    connect(YearSpin, &QSpinBox::editingFinished, this,
            [this] { programState().Settings.WissJgst = static_cast<std::uint16_t>(YearSpin->value()); });
    auto* echt = new QPushButton(QStringLiteral("ECHT-> L.Deputat"), panel);
    pl->addWidget(echt);
    connect(echt, &QPushButton::clicked, this, [this] {
        m_data.CopyComputedTargets();
        RebuildTeacherData();
    });
    AsvButton = new QPushButton(QStringLiteral("Lehrer-UPZ aus ASV"), panel);
    // The import is an optional hook. Whether it is there is looked up once, when the page is
    // built; a hook installed afterwards does not enable the button by itself.
    AsvButton->setEnabled(static_cast<bool>(TeachingLoadAsvImport()));
    pl->addWidget(AsvButton);
    connect(AsvButton, &QPushButton::clicked, this, [this] {
        // Asked again at the click, as the hook could have been taken away since the button was
        // enabled. The table is rebuilt in either case.
        if (TeachingLoadAsvImport())
            TeachingLoadAsvImport()(m_plan, this);
        RebuildTeacherData();
    });
    auto* fixBox = new QGroupBox(QStringLiteral("UPZ festlegen"), panel);
    auto* fb = new QVBoxLayout(fixBox);
    // Unlike the other choice labels, cancelling here empties the choice instead of keeping the
    // old one, and the label is cleared with it. Set and label text always change together.
    ChosenLabel = new TeachingLoadClickLabel(fixBox, [this] {
        TAuswahlMenge set = m_chosenTeachers;
        if (SelectEntitySet(m_plan, EntityKind::Teachers, set)) {
            m_chosenTeachers = set;
            ChosenLabel->setText(teachingLoadQ(DescribeSelectionSet(m_plan, EntityKind::Teachers, set)));
        } else {
            ClearSet(m_chosenTeachers);
            ChosenLabel->clear();
        }
    }, true);
    fb->addWidget(ChosenLabel);
    auto* value = new QHBoxLayout;
    value->addWidget(new QLabel(QStringLiteral("UPZ-Wert festlegen"), fixBox));
    ObligationSpin = new QSpinBox(fixBox);
    ObligationSpin->setRange(0, 35);
    ObligationSpin->setValue(23);
    value->addWidget(ObligationSpin);
    fb->addLayout(value);
    auto* take = new QPushButton(QStringLiteral("UPZ f\u00FCr ausgew\u00E4hlte Lehrkr\u00E4fte \u00FCbernehmen"), fixBox);
    fb->addWidget(take);
    connect(take, &QPushButton::clicked, this, [this] {
        // Applies to the teachers last confirmed in ChosenLabel. The choice is kept afterwards, so
        // another value can be given to the same teachers.
        m_data.SetObligationFor(m_chosenTeachers, ObligationSpin->value());
        RebuildTeacherData();
    });
    pl->addWidget(fixBox, 2);
    row->addWidget(panel);
    // Entering the inner pages forgets the teachers chosen for "UPZ festlegen".
    connect(inner, &QTabWidget::currentChanged, this, [this] {
        // The connection is made at the end of the build on purpose of order: adding the first tab
        // already emits currentChanged, and at that time ChosenLabel does not exist.
        ClearSet(m_chosenTeachers);
        ChosenLabel->clear();
    });
    return page;
}

// Builds the controls and wires them; plan information, wish file and column width are handled by
// SetPlanInfo, ChooseWishFile and ApplyColumnWidth.
QWidget* TDeputatform::buildSettingsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Einstellungen"));
    auto* layout = new QVBoxLayout(page);
    auto* actions = new QGroupBox(QStringLiteral("Stundenplanaktionen"), page);
    auto* al = new QVBoxLayout(actions);
    PlanInfoBox = new QCheckBox(QStringLiteral("Stundenplaninformationen anzeigen"), actions);
    PlanInfoBox->setObjectName(QStringLiteral("stpinfo_cb"));
    RemoveFromPlanBox = new QCheckBox(
        QStringLiteral("Beim L\u00F6schen einer Unterrichtszuteilung gesetzte Stunden aus dem Plan l\u00F6schen"), actions);
    RemoveFromPlanBox->setObjectName(QStringLiteral("aus_plan_cb"));
    // Set before toggled is connected, so showing the stored value does not run the handler.
    RemoveFromPlanBox->setChecked(m_page.StundenAusPlanLoeschen);
    al->addWidget(PlanInfoBox);
    al->addWidget(RemoveFromPlanBox);
    layout->addWidget(actions);

    auto* wishes = new QGroupBox(QStringLiteral("Datei mit Lehrerw\u00FCnschen"), page);
    auto* wl = new QGridLayout(wishes);
    WishFolderLabel = new QLabel(wishes);
    WishFolderLabel->setObjectName(QStringLiteral("Label57"));
    WishFileEdit = new QLineEdit(wishes);
    WishFileEdit->setObjectName(QStringLiteral("wunschdatei_edit"));
    // The name cannot be typed; a file is chosen through the button next to it.
    WishFileEdit->setReadOnly(true);
    WishFileButton = new QPushButton(QStringLiteral("..."), wishes);
    WishFileButton->setObjectName(QStringLiteral("Button41"));
    wl->addWidget(WishFolderLabel, 0, 0, 1, 2);
    wl->addWidget(WishFileEdit, 1, 0);
    wl->addWidget(WishFileButton, 1, 1);
    layout->addWidget(wishes);

    auto* width = new QHBoxLayout;
    width->addWidget(new QLabel(QStringLiteral("Spaltenbreite im Deputatsgitter (in pixel z.B 20)"), page));
    ColumnWidthSpin = new QSpinBox(page);
    ColumnWidthSpin->setObjectName(QStringLiteral("SpinEdit1"));
    // The limits keep the spin box from offering a width outside the range for hour columns. The
    // box gets no starting value from the grid here.
    ColumnWidthSpin->setRange(kMinHourColumnWidth, kMaxHourColumnWidth);
    width->addWidget(ColumnWidthSpin);
    ApplyWidthButton = new QPushButton(QStringLiteral("\u00DCbernehmen"), page);
    ApplyWidthButton->setObjectName(QStringLiteral("Button9"));
    width->addWidget(ApplyWidthButton);
    width->addStretch();
    layout->addLayout(width);
    layout->addStretch();

    connect(RemoveFromPlanBox, &QCheckBox::toggled, this, [this](bool on) { m_page.StundenAusPlanLoeschen = on; });
    connect(PlanInfoBox, &QCheckBox::toggled, this, [this](bool on) { SetPlanInfo(on); });
    connect(WishFileButton, &QPushButton::clicked, this, [this] { ChooseWishFile(); });
    // The new width is taken over at the button, not while the spin box is being turned.
    connect(ApplyWidthButton, &QPushButton::clicked, this, [this] { ApplyColumnWidth(); });
    return page;
}

} // namespace korva
