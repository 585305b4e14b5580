/*
 * Edits the planner's options on tabbed pages, mostly writing each change into the session or the
 * program state as soon as a field changes. Each build method makes one page and connects its
 * widgets to logic functions; the rebuild methods refill the grids from the data after an edit,
 * and m_filling tells a refill from the user's typing. Colours differ: they are edited in a copy
 * that done() puts back, together with the comment column widths, the option tables and the last
 * page. With weightsOnly just the weights page is built, so shared code must not touch the widgets
 * of other pages.
 */
#include "substui/qt_options_dialog.h"

#include "plandata/display_colors.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_colors.h"
#include "platform/qt_folder_dialog.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"
#include "substdata/grid_columns.h"
#include "substdata/option_lists.h"
#include "substdata/timetables.h"
#include "substui/dremola2_session.h"
#include "substui/options_dialog_logic.h"
#include "substui/options_tables_logic.h"
#include "substui/qt_subst_file_choice.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {
namespace {

constexpr const char* kOptionenSection = "Optionen";

// Program texts cross to Qt and back through these two helpers. Literals spelled as UTF-8 bytes in
// this dialog go through QString::fromUtf8 instead, and the two ways must not be mixed.
QString qView(std::string_view text) { return platform::toQString(text); }
std::string s(const QString& text) { return platform::fromQString(text); }

QTableWidget* makeGrid(QWidget* parent, const QStringList& headers, const char* name)
{
    // The parent owns the grid. It has no rows yet; the rebuild method of the page sets their
    // number and fills them.
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setColumnCount(static_cast<int>(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    return grid;
}

// Raises each column to what its header and cells need; widths the user gave more room stay.
void widenToTexts(QTableWidget& grid)
{
    // QTableWidget inherits sizeHintForColumn() as a protected member, while the base class
    // QAbstractItemView has it public, so the call goes through a base reference.
    QAbstractItemView& view = grid;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QTableWidgetItem* header = grid.horizontalHeaderItem(c);
        // A column without a title asks for no width of its own here.
        const int title = header && !header->text().isEmpty() ? grid.horizontalHeader()->sectionSizeHint(c) : 0;
        // The present width takes part in the maximum, so a column never shrinks: with width 100,
        // title 80 and cells needing 130 it becomes 130, while one already at 200 stays at 200.
        grid.setColumnWidth(c, std::max({grid.columnWidth(c), title, view.sizeHintForColumn(c)}));
    }
}

void setCell(QTableWidget* grid, int row, int column, const std::string& text, bool editable = true)
{
    // Each call makes a new item; setItem() takes ownership of it and deletes the one it replaces.
    // It also emits itemChanged, which is why the refills of grids with a commit handler run under
    // m_filling.
    auto* item = new QTableWidgetItem(qView(text));
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    grid->setItem(row, column, item);
}

// The layout a tab of the page "Spalten" edits: the tabs run A, DA, V, DV.
std::size_t layoutOfTab(int tab) { return static_cast<std::size_t>(std::clamp(tab, 0, 3)); }

} // namespace

TOptionen::TOptionen(QWidget* owner, Dremola2Session& session, bool weightsOnly)
    : platform::FormWindow<QDialog>(owner)
    , m_session(session)
    , m_weightsOnly(weightsOnly)
{
    setObjectName(QStringLiteral("TOptionen"));
    setWindowTitle(QStringLiteral("Optionen"));
    setMinimumSize(480, 400);
    resize(720, 560);
    // The dialog speaks in the font of the windows' labels.
    ApplyLabelFont(*this);
    // Follows resize() so that a stored placement can override the default size set above.
    RestoreFormPlacement(session.settingsFile(), *this, kOptionenSection);
    // This flag does not nest. The rebuild methods that use it clear it when they finish, so it
    // may already be false while later pages are built, and a page that fills an editable grid has
    // to raise it for itself.
    m_filling = true;
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages, 1);
    for (const OptionsPageInfo& page : OptionsPagesInTabOrder()) {
        if (weightsOnly && page.number != OptionsPage::Weights)
            continue;
        QWidget* widget = nullptr;
        // The result is used directly after the switch, so a page number added to
        // OptionsPagesInTabOrder() needs its own case here.
        switch (page.number) {
        case OptionsPage::Weights: widget = buildWeights(); break;
        case OptionsPage::Fonts: widget = buildFonts(); break;
        case OptionsPage::Colours: widget = buildColours(); break;
        case OptionsPage::Other: widget = buildOther(); break;
        case OptionsPage::Comments: widget = buildComments(); break;
        case OptionsPage::ExtraWork: widget = buildExtraWork(); break;
        case OptionsPage::Printing: widget = buildPrinting(); break;
        case OptionsPage::AbsenceReasons: widget = buildReasons(); break;
        case OptionsPage::Columns: widget = buildColumns(); break;
        case OptionsPage::FineReasons: widget = buildFine(); break;
        case OptionsPage::Rules: widget = buildRules(); break;
        default: break;
        }
        // Tab index and page number are different things: with weightsOnly the weights page is at
        // index 0 whatever its number. Lookups therefore read this property and not the index.
        widget->setProperty("pageNumber", page.number);
        m_pages->addTab(widget, qView(page.caption));
    }
    auto* bar = new QHBoxLayout;
    // The literal is split because a hex escape takes in all following hex digits, and the "e" of
    // "en" would be read as part of it.
    auto* close = new QPushButton(QString::fromUtf8("Schlie\xC3\x9F" "en"), this);
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    m_insert = new QPushButton(QString::fromUtf8("&Einf\xC3\xBCgen"), this);
    m_delete = new QPushButton(QString::fromUtf8("&L\xC3\xB6schen"), this);
    m_fontButton = new QPushButton(QString::fromUtf8("Zeichensatz \xC3\xA4ndern"), this);
    for (QPushButton* b : {close, help, m_insert, m_delete, m_fontButton})
        bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [this] {
        // The help topic follows the page on top at the moment of the click.
        if (const OptionsPageInfo* page = FindOptionsPage(currentPageNumber()))
            ShowManualTopic(page->helpTopic);
    });
    BindManualKey(*this, *help);
    connect(m_insert, &QPushButton::clicked, this, [this] { insertRow(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteRow(); });
    connect(m_fontButton, &QPushButton::clicked, this, [this] {
        // The fonts page may not have been built. Without a current row currentRow() is -1, and
        // the first font is taken.
        if (m_fonts)
            changeFont(std::max(0, m_fonts->currentRow()));
    });
    m_filling = false;

    // Read before the weights-only branch below overwrites the stored page.
    const int start = OptionsStartPage(session.settings().value("Optionen", "Seite"), weightsOnly);
    // done() does not store the page in this mode, so it is recorded here, and the next opening
    // finds Weights as the last page.
    if (weightsOnly)
        session.settings().setValue("Optionen", "Seite", OptionsPage::Weights);
    showPageNumber(start);
    // Connected after the start page is shown, so the one direct call below sets the buttons. That
    // call is needed in any case, because no signal comes when the start page is already the
    // current tab.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
    pageChanged();
}

TOptionen::~TOptionen() = default;

int TOptionen::currentPageNumber() const
{
    QWidget* page = m_pages->currentWidget();
    // With no current tab the answer is 0.
    return page ? page->property("pageNumber").toInt() : 0;
}

void TOptionen::showPageNumber(int number)
{
    // A number that no tab carries leaves the current tab as it is, for example another page's
    // number in a weights-only dialog.
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->widget(i)->property("pageNumber").toInt() == number)
            m_pages->setCurrentIndex(i);
}

QSpinBox* TOptionen::weightField(const char* key) const
{
    for (const auto& [k, box] : m_weightFields)
        if (std::string_view(k) == key)
            return box;
    return nullptr;
}

QCheckBox* TOptionen::optionBox(const char* key) const
{
    for (const auto& [k, box] : m_boxes)
        if (std::string_view(k) == key)
            return box;
    return nullptr;
}

// Knows only the fields that were built: "MaxSchZahl" is on the weights page and is found in both
// modes, while "Entfallgrenze" is on the rules page and gives null in a weights-only dialog.
QSpinBox* TOptionen::optionSpin(const char* key) const
{
    for (const auto& [k, box] : m_spins)
        if (std::string_view(k) == key)
            return box;
    return nullptr;
}

QCheckBox* TOptionen::checkBox(QWidget* parent, const char* section, const char* key)
{
    // A key without an entry in the field table is shown under the key itself.
    const OptionField* field = FindOptionField(section, key);
    auto* box = new QCheckBox(qView(field ? field->caption : key), parent);
    box->setObjectName(QString::fromLatin1(key));
    // The state is set before the signal is connected, so showing the stored value does not write
    // it back.
    box->setChecked(OptionValue(m_session.context(), m_session.settings(), section, key) != 0);
    // The lambda keeps the two pointers and not the texts, so section and key must be literals or
    // table entries that live as long as the box.
    connect(box, &QCheckBox::toggled, this, [this, section, key](bool on) {
        SetOptionValue(m_session.context(), m_session.settings(), section, key, on ? 1 : 0);
    });
    m_boxes.emplace_back(key, box);
    return box;
}

QWidget* TOptionen::buildWeights()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    const auto fields = WeightFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const WeightField& f = fields[i];
        // The first 11 fields fill grid columns 0 and 1, the rest columns 2 and 3: field 10 lands
        // in row 10 on the left, field 11 in row 0 on the right.
        const int column = i < 11 ? 0 : 2;
        const int row = static_cast<int>(i < 11 ? i : i - 11);
        auto* spin = new QSpinBox(page);
        spin->setObjectName(QString::fromLatin1(f.key));
        // The range has to precede the value, because a spin box cuts a value to the range it has
        // at that moment. A stored value outside low to high is shown cut, but is not written back
        // until the user changes the field.
        spin->setRange(f.low, f.high);
        spin->setValue(WeightFieldValue(m_session.context(), f));
        auto* label = new QLabel(qView(f.caption), page);
        label->setBuddy(spin);
        grid->addWidget(label, row, column);
        grid->addWidget(spin, row, column + 1);
        // The handler keeps the address of the table entry, so the entries behind WeightFields()
        // must live as long as the dialog.
        const WeightField* field = &f;
        connect(spin, &QSpinBox::valueChanged, this,
                [this, field](int value) { SetWeightFieldValue(m_session.context(), *field, value); });
        m_weightFields.emplace_back(f.key, spin);
    }
    layout->addLayout(grid);
    layout->addWidget(checkBox(page, "Optionen", "MitZusammen"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8("Maximale Sch\xC3\xBClerzahl"), page));
    auto* max = new QSpinBox(page);
    max->setObjectName(QStringLiteral("MaxSchZahl"));
    // A new spin box ends at 99. Without this line first, a stored 120 would be shown as 99.
    max->setRange(0, 250);
    max->setValue(OptionValue(m_session.context(), m_session.settings(), "Optionen", "MaxSchZahl"));
    connect(max, &QSpinBox::valueChanged, this,
            [this](int v) { SetOptionValue(m_session.context(), m_session.settings(), "Optionen", "MaxSchZahl", v); });
    m_spins.emplace_back("MaxSchZahl", max);
    row->addWidget(max);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}

QWidget* TOptionen::buildFonts()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    m_fonts = makeGrid(page, {QString(), QString()}, "FontGrid");
    m_fonts->horizontalHeader()->hide();
    m_fonts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fonts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_fonts);
    connect(m_fonts, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { changeFont(row); });
    // The grid has no text to commit: a double click or the button opens the font dialog, and
    // changeFont() then refills the rows.
    rebuildFonts();
    return page;
}

void TOptionen::rebuildFonts()
{
    const auto rows = FontRows();
    m_fonts->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        setCell(m_fonts, static_cast<int>(i), 0, rows[i].caption, false);
        // The row table holds pointers to members of Fonts, so this reads the font as it is now,
        // and a refill after a change needs no copy.
        setCell(m_fonts, static_cast<int>(i), 1, DescribeFont(programState().Fonts.*rows[i].font), false);
    }
    m_fonts->resizeColumnsToContents();
}

void TOptionen::changeFont(int row)
{
    const auto rows = FontRows();
    // Guards the lookup below against a row outside the table, including row 0 when the table is
    // empty.
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    // A reference into the program state: an accepted choice takes effect at once, and closing the
    // options dialog does not take it back. A cancelled font dialog leaves it untouched.
    DisplayFont& font = programState().Fonts.*rows[static_cast<std::size_t>(row)].font;
    QFontDialog dialog(platform::toQFont(font.name, font.size), this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (platform::dialogs().modal({"Zeichensatz", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    font.name = s(chosen.family());
    // pointSize() is -1 for a font whose size was given in pixels; the old size is kept then.
    font.size = chosen.pointSize() > 0 ? chosen.pointSize() : font.size;
    // A new label font shows at once.
    ApplyLabelFont(*this);
    rebuildFonts();
}

QWidget* TOptionen::buildColours()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    m_colours = makeGrid(page, {QStringLiteral("Farbe"), QString()}, "ColourGrid");
    m_colours->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Copies the colours in the order of ColourRows(), and grid row, copy and table entry share
    // one index from here on. Changing the order in one place would assign colours to the wrong
    // entries in done().
    for (const ColourRow& row : ColourRows())
        m_colourValues.push_back(programState().SubstColors.*row.colour);
    layout->addWidget(m_colours);
    connect(m_colours, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { changeColour(row); });
    rebuildColours();
    return page;
}

void TOptionen::rebuildColours()
{
    const auto rows = ColourRows();
    m_colours->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        setCell(m_colours, static_cast<int>(i), 0, rows[i].name, false);
        auto* swatch = new QTableWidgetItem;
        // Paints from the copy, so the grid shows colours that the program state does not have
        // yet.
        swatch->setBackground(platform::toQColor(m_colourValues[i]));
        swatch->setFlags(swatch->flags() & ~Qt::ItemIsEditable);
        m_colours->setItem(static_cast<int>(i), 1, swatch);
    }
    widenToTexts(*m_colours);
}

void TOptionen::changeColour(int row)
{
    // The index comes from the grid and is checked against the copy, which is what the lines below
    // use.
    if (row < 0 || row >= static_cast<int>(m_colourValues.size()))
        return;
    QColorDialog dialog(platform::toQColor(m_colourValues[static_cast<std::size_t>(row)]), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (platform::dialogs().modal({"Farbwahl", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted)
        return;
    // Changes the copy only. The program state receives it in done().
    m_colourValues[static_cast<std::size_t>(row)] = platform::fromQColor(dialog.selectedColor());
    rebuildColours();
}

QLineEdit* TOptionen::selectionEdit(QWidget* parent, const SelectionField& field)
{
    auto* edit = new QLineEdit(qView(DescribeSelectionField(m_session.context(), field)), parent);
    edit->setObjectName(QString::fromLatin1(field.key));
    edit->setReadOnly(true);
    edit->setToolTip(qView(field.hint));
    edit->installEventFilter(this);
    // The property links the line to its SelectionField. eventFilter() reads it to learn which set
    // a double click should open, so a line without it gets no selection window.
    edit->setProperty("selectionKey", QString::fromLatin1(field.key));
    return edit;
}

// Shows one caption above one or two lines. A field passed as beside has no caption of its own and
// shares the row of the first.
QWidget* TOptionen::selectionField(QWidget* parent, const SelectionField& field, const SelectionField* beside)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(qView(field.caption), box));
    auto* row = new QHBoxLayout;
    row->addWidget(selectionEdit(box, field));
    if (beside)
        row->addWidget(selectionEdit(box, *beside));
    layout->addLayout(row);
    return box;
}

QWidget* TOptionen::buildOther()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    // "Mitsicherung" is left out because the folder panel below places it next to the backup
    // folder it controls; otherwise the option would have two boxes.
    for (const OptionField& f : OptionFields())
        if (f.page == OptionsPage::Other && f.isCheckBox && std::string_view(f.key) != "Mitsicherung")
            layout->addWidget(checkBox(page, f.section, f.key));
    const std::span<const SelectionField> fields = SelectionFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // An empty caption marks a field that belongs beside the one before it, so it does not
        // start a row of its own.
        if (fields[i].page != OptionsPage::Other || !*fields[i].caption)
            continue;
        // With captions "X" and "" at i and i + 1, the first pass puts both fields in one row and
        // the next pass skips the second. Only one field can be paired, so two empty captions in a
        // row would leave the latter without a place.
        const bool paired = i + 1 < fields.size() && !*fields[i + 1].caption;
        layout->addWidget(selectionField(page, fields[i], paired ? &fields[i + 1] : nullptr));
    }
    auto* folders = new QWidget(page);
    folders->setObjectName(QStringLiteral("FolderPanel"));
    auto* grid = new QGridLayout(folders);
    grid->addWidget(new QLabel(QString::fromUtf8("Pfad f\xC3\xBCr Vertretungsdateien:"), folders), 0, 0);
    // The path travels as UTF-16, so letters outside ASCII do not depend on the system's narrow
    // encoding.
    m_dataFolder = new QLineEdit(QString::fromStdU16String(m_session.settings().configuredDataFolder.u16string()), folders);
    m_dataFolder->setReadOnly(true);
    m_dataFolder->setToolTip(QString::fromUtf8("Doppelklick zur Pfad\xC3\xA4nderung"));
    grid->addWidget(m_dataFolder, 0, 1);
    auto* change = new QPushButton(QString::fromUtf8("Pfad \xC3\xA4ndern"), folders);
    grid->addWidget(change, 0, 2);
    QCheckBox* backup = checkBox(folders, "Optionen", "Mitsicherung");
    grid->addWidget(backup, 1, 0);
    m_backupFolder =
        new QLineEdit(QString::fromStdU16String(m_session.context().Optionen.vtpfadsic.u16string()), folders);
    m_backupFolder->setReadOnly(true);
    m_backupFolder->installEventFilter(this);
    // toggled reports changes only, so the starting visibility is set by hand before the
    // connection below takes over.
    m_backupFolder->setVisible(backup->isChecked());
    grid->addWidget(m_backupFolder, 1, 1, 1, 2);
    connect(backup, &QCheckBox::toggled, m_backupFolder, &QWidget::setVisible);
    // The line is read-only; a double click on it goes through eventFilter() to the same
    // chooseDataFolder() as the button.
    m_dataFolder->installEventFilter(this);
    connect(change, &QPushButton::clicked, this, [this] { chooseDataFolder(); });
    // The sandbox works on a copy: the folders are the real data's business.
    folders->setEnabled(!m_session.context().Sandkastenmodus);
    layout->addWidget(folders);
    layout->addStretch(1);
    return page;
}

QWidget* TOptionen::buildComments()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    m_comments = makeGrid(page,
                          {QStringLiteral("Nr"), QStringLiteral("Kommentartext"), QStringLiteral("Abwesende"),
                           QStringLiteral("Vertretungen"), QStringLiteral("kein Unterr."), QStringLiteral("Vert.art L")},
                          "KomGrid");
    const auto& widths = m_session.settings().widths("Optionen", "Kom_Spalten");
    // The stored list may hold fewer than six widths; the remaining columns keep the grid's
    // default.
    for (int c = 0; c < 6 && c < static_cast<int>(widths.size()); ++c)
        m_comments->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    auto* hint = new QLabel(page);
    layout->addWidget(m_comments, 1);
    layout->addWidget(hint);
    connect(m_comments, &QTableWidget::currentCellChanged, this,
            [hint](int, int column) { hint->setText(qView(CommentColumnHint(column))); });
    // Commits one edited cell. The option lists count rows from 1 and the grid from 0, so grid row
    // 0 is entry 1. Signals raised by a refill are turned away by m_filling.
    connect(m_comments, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling)
            return;
        CommitCommentCell(m_session.context().Listen, item->row() + 1, item->column(), s(item->text()));
        // The refill deletes the very item this signal is about, so it is queued until the view
        // has finished with the cell. Being tied to this dialog, a call still waiting is dropped
        // when the dialog is destroyed.
        QMetaObject::invokeMethod(this, [this] { rebuildComments(); }, Qt::QueuedConnection);
    });
    connect(m_comments, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // The kind is chosen from a menu, while a double click in another column is passed on as a
        // toggle for that cell.
        if (column == CommentColumn::Kind) {
            QMenu menu(this);
            // Each entry carries the character of its kind as data, so the choice does not depend
            // on the text shown.
            for (const TCodeEintrag& kind : Vertretungsarten)
                menu.addAction(qView(kind.Text.view()))->setData(QChar::fromLatin1(kind.Zeichen));
            // exec() gives null when the menu is dismissed, and the comment keeps its kind. The
            // action belongs to the menu and must be read before the menu goes out of scope.
            if (QAction* chosen = menu.exec(QCursor::pos()))
                SetCommentKind(m_session.context().Listen, row + 1, chosen->data().toChar().toLatin1());
        } else {
            ToggleCommentCell(m_session.context().Listen, row + 1, column);
        }
        rebuildComments();
    });
    rebuildComments();
    return page;
}

void TOptionen::rebuildComments()
{
    // Must stay raised until the last cell is set. Otherwise every setCell() would look like an
    // edit, commit its text and queue another refill.
    m_filling = true;
    const OptionLists& lists = m_session.context().Listen;
    const int rows = CommentGridRows(lists);
    m_comments->setRowCount(rows);
    for (int r = 1; r <= rows; ++r) {
        // The row texts are asked for by position from 1, the grid is filled from 0. Column 0, the
        // number, cannot be edited.
        const auto texts = CommentRowTexts(lists, r);
        for (int c = 0; c < 6; ++c)
            setCell(m_comments, r - 1, c, texts[static_cast<std::size_t>(c)], c != 0);
    }
    // Stored widths may be older than the headers; no column cuts its title or its texts.
    widenToTexts(*m_comments);
    m_filling = false;
}

QWidget* TOptionen::buildReasons()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    m_reasons = makeGrid(page, {QStringLiteral("kurz"), QString::fromUtf8("Abwesenheitsgrund")}, "FehlGrid");
    m_reasons->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_reasons);
    connect(m_reasons, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling)
            return;
        // Grid row 0 is reason 1 in the list. The commit decides what becomes of the text, and the
        // refill after it shows the result, so the cell need not keep what was typed.
        CommitAbsenceReasonCell(m_session.context().Listen, item->row() + 1, item->column(), s(item->text()));
        // Queued for the same reason as in the comments grid: the changed item must not be deleted
        // inside its own signal.
        QMetaObject::invokeMethod(this, [this] { rebuildReasons(); }, Qt::QueuedConnection);
    });
    rebuildReasons();
    return page;
}

void TOptionen::rebuildReasons()
{
    m_filling = true;
    const OptionLists& lists = m_session.context().Listen;
    const int rows = AbsenceReasonGridRows(lists);
    m_reasons->setRowCount(rows);
    for (int r = 1; r <= rows; ++r) {
        const auto texts = AbsenceReasonRowTexts(lists, r);
        // The first four reasons are fixed in both columns: r = 4 is read-only, r = 5 is the first
        // row that can be edited.
        setCell(m_reasons, r - 1, 0, texts[0], r >= 5);
        setCell(m_reasons, r - 1, 1, texts[1], r >= 5);
    }
    m_filling = false;
}

QWidget* TOptionen::buildFine()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Liste in Datei speichern"), page);
    auto* load = new QPushButton(QStringLiteral("Liste aus Datei laden"), page);
    bar->addWidget(new QLabel(QStringLiteral("Liste der Feinerhebungskategorien:"), page));
    bar->addWidget(save);
    bar->addWidget(load);
    bar->addStretch(1);
    layout->addLayout(bar);
    m_fine = makeGrid(page,
                      {QStringLiteral("Ebene"), QStringLiteral("kurz"), QStringLiteral("Feinerhebungsgrund B"),
                       QStringLiteral("Gruppierung")},
                      "FeinGrid");
    // The reason text takes the width left over by the other columns.
    m_fine->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(m_fine);
    connect(m_fine, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling)
            return;
        CommitFineReasonCell(m_session.context().Listen.Feingruende, item->row() + 1, item->column(), s(item->text()));
        QMetaObject::invokeMethod(this, [this] { rebuildFine(); }, Qt::QueuedConnection);
    });
    connect(m_fine, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        tfeingruende& reasons = m_session.context().Listen.Feingruende;
        // Only the group column has a menu, and only for stored reasons: with Zahl = 7, grid row 6
        // is the last one accepted. Rows shown beyond that have no reason to assign a group to.
        if (column != 3 || row + 1 > reasons.Zahl)
            return;
        QMenu menu(this);
        const auto items = FineReasonGroupChoices(reasons, row + 1);
        // The entry's place in the list is its data and goes back to ChooseFineReasonGroup(), so
        // both functions must number the choices alike from 0.
        for (std::size_t k = 0; k < items.size(); ++k)
            menu.addAction(qView(items[k]))->setData(static_cast<int>(k));
        if (QAction* chosen = menu.exec(QCursor::pos()))
            ChooseFineReasonGroup(reasons, row + 1, chosen->data().toInt());
        rebuildFine();
    });
    // Worked out once and copied into both handlers, so saving and loading start from the same
    // file in the program folder.
    const QString start = QString::fromStdU16String((m_session.context().Programmordner / "feingruendeb.txt").u16string());
    connect(save, &QPushButton::clicked, this, [this, start] {
        const QString file = ChooseSubstFile(this, "Feingruendesave", QStringLiteral("Liste in Datei speichern"),
                                             QStringLiteral("Textdateien (*.txt)"), start, true, "txt");
        // An empty name means that no file was chosen. The test comes first, so giving up neither
        // writes a file nor brings the warning.
        if (!file.isEmpty() && !SaveFineReasonList(m_session.context().Listen.Feingruende,
                                                   std::filesystem::path(file.toStdU16String())))
            ShowWarning("Die Liste konnte nicht gespeichert werden.");
        rebuildFine();
    });
    connect(load, &QPushButton::clicked, this, [this, start] {
        const QString file = ChooseSubstFile(this, "Feingruendeload", QStringLiteral("Liste aus Datei laden"),
                                             QStringLiteral("Textdateien (*.txt)"), start, false, "txt", true);
        // Loads straight into the list of the session; the refill below shows what it holds
        // afterwards. Without a chosen file the list stays as it is.
        if (!file.isEmpty())
            LoadFineReasonList(m_session.context().Listen.Feingruende, std::filesystem::path(file.toStdU16String()));
        rebuildFine();
    });
    rebuildFine();
    return page;
}

void TOptionen::rebuildFine()
{
    // Guards the refill as in the comments grid: the cells set below would otherwise be committed
    // to the list they come from.
    m_filling = true;
    const tfeingruende& reasons = m_session.context().Listen.Feingruende;
    const int rows = FineReasonGridRows(reasons);
    m_fine->setRowCount(rows);
    for (int r = 1; r <= rows; ++r) {
        const auto texts = FineReasonRowTexts(reasons, r);
        for (int c = 0; c < 4; ++c)
            setCell(m_fine, r - 1, c, texts[static_cast<std::size_t>(c)], c != 0);
    }
    m_filling = false;
}

QWidget* TOptionen::buildColumns()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    m_columnTabs = new QTabBar(page);
    for (const char* tab : {"Abwesende", "Dauerabwesende", "Vertretungen", "Dauervertretungen"})
        m_columnTabs->addTab(QString::fromLatin1(tab));
    // Starts on "Vertretungen". This runs before the tab signal is connected, because
    // rebuildColumns() needs the grid that is created further down.
    m_columnTabs->setCurrentIndex(2);
    layout->addWidget(m_columnTabs);
    m_columns = makeGrid(page, {QString(), QStringLiteral("Breite"), QStringLiteral("Spalteninhalt")}, "SpaltenGrid");
    m_columns->setColumnWidth(0, 40);
    m_columns->setColumnWidth(1, 142);
    m_columns->setColumnWidth(2, 186);
    m_columns->setContextMenuPolicy(Qt::CustomContextMenu);
    m_columns->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Mouse events in the cells go to the viewport and not to the table itself, so the row
    // dragging in eventFilter() has to listen there.
    m_columns->viewport()->installEventFilter(this);
    layout->addWidget(m_columns);
    // One grid serves all four layouts; changing the tab only refills it from another one.
    connect(m_columnTabs, &QTabBar::currentChanged, this, [this] { rebuildColumns(); });
    connect(m_columns, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Column 1, the width, is the only one typed into. The number is fixed and the content
        // comes from a menu.
        if (m_filling || item->column() != 1)
            return;
        // The layout is looked up by the tab at the time of the edit, as nothing remembers which
        // layout the grid was filled from.
        CommitColumnWidth(m_session.settings().layouts[layoutOfTab(m_columnTabs->currentIndex())], item->row() + 1,
                          s(item->text()));
        QMetaObject::invokeMethod(this, [this] { rebuildColumns(); }, Qt::QueuedConnection);
    });
    connect(m_columns, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column != 2)
            return;
        // Settled once, so the menu's codes and the layout that receives the choice belong to the
        // same tab.
        const std::size_t kind = layoutOfTab(m_columnTabs->currentIndex());
        QMenu menu(this);
        // The menu shows titles but carries the one-character codes, and these are what the layout
        // stores.
        for (char code : ColumnCodesFor(kind))
            menu.addAction(qView(Spaltencodes[FindColumnByCode(code)].Titel.view()))->setData(QChar::fromLatin1(code));
        if (QAction* chosen = menu.exec(QCursor::pos()))
            SetColumnCode(m_session.settings().layouts[kind], row + 1, chosen->data().toChar().toLatin1());
        rebuildColumns();
    });
    connect(m_columns, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The point is in viewport coordinates, as rowAt() expects. The second row gives 1 + 1 =
        // 2; below the last row rowAt() gives -1, so both helpers can be called with 0.
        const int row = m_columns->rowAt(at.y()) + 1;
        GridLayout& layout = m_session.settings().layouts[layoutOfTab(m_columnTabs->currentIndex())];
        QMenu menu(this);
        QAction* insert = menu.addAction(QString::fromUtf8("Spalte einf\xC3\xBCgen"));
        QAction* remove = menu.addAction(QString::fromUtf8("Spalte l\xC3\xB6schen"));
        // A dismissed menu gives null, which matches neither action, so the layout stays
        // unchanged.
        QAction* chosen = menu.exec(m_columns->viewport()->mapToGlobal(at));
        if (chosen == insert)
            InsertColumn(layout, row);
        else if (chosen == remove)
            DeleteColumn(layout, row);
        rebuildColumns();
    });
    rebuildColumns();
    return page;
}

void TOptionen::rebuildColumns()
{
    m_filling = true;
    const GridLayout& layout = m_session.settings().layouts[layoutOfTab(m_columnTabs->currentIndex())];
    const int rows = ColumnGridRows(layout);
    m_columns->setRowCount(rows);
    for (int r = 1; r <= rows; ++r) {
        // The first text is the width and the second the content. The number in column 0 is just
        // the position, so it is counted afresh on every refill and cannot be edited.
        const auto texts = ColumnRowTexts(layout, r);
        setCell(m_columns, r - 1, 0, std::to_string(r), false);
        setCell(m_columns, r - 1, 1, texts[0], true);
        setCell(m_columns, r - 1, 2, texts[1], false);
    }
    m_filling = false;
}

QWidget* TOptionen::buildExtraWork()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(checkBox(page, "Optionen", "MitMeMinus"));
    layout->addWidget(checkBox(page, "Optionen", "AutoLoeschMe"));
    static const char* const kCaptions[3] = {" Vertretungslehrkraft: Anzeige in der ersten  Spalte",
                                             " Vertretungslehrkraft: Anzeige in der zweiten  Spalte",
                                             " Vertretungslehrkraft: Anzeige in der dritten  Spalte"};
    const auto choices = StatisticColumnChoices();
    for (int column = 1; column <= 3; ++column) {
        layout->addWidget(new QLabel(QString::fromLatin1(kCaptions[column - 1]), page));
        auto* list = new QComboBox(page);
        list->setObjectName(QStringLiteral("Spalte%1").arg(column));
        for (const StatisticColumnChoice& c : choices)
            list->addItem(qView(c.caption));
        auto* label = new QLabel(page);
        // The settings store a code per column while the list works with positions, so the code is
        // translated before an entry is selected.
        const std::size_t position = StatisticColumnPosition(StatisticColumnCode(m_session.settings(), column));
        list->setCurrentIndex(static_cast<int>(position));
        // The list is not connected yet, so the description of the starting entry has to be set by
        // hand.
        label->setText(qView(choices[position].description));
        connect(list, &QComboBox::currentIndexChanged, this, [this, column, label](int index) {
            const auto all = StatisticColumnChoices();
            // A combo box without a selection reports -1, which is treated as the first choice.
            const std::size_t at = index < 0 ? 0 : static_cast<std::size_t>(index);
            SetStatisticColumnPosition(m_session.settings(), column, at);
            label->setText(qView(all[std::min(at, all.size() - 1)].description));
        });
        layout->addWidget(list);
        layout->addWidget(label);
        m_statisticLists[static_cast<std::size_t>(column - 1)] = list;
        m_statisticLabels[static_cast<std::size_t>(column - 1)] = label;
    }
    // The older week count lives on only as the default of the third column; its panel is kept,
    // never shown, so that the stored value stays what it was.
    m_weekCountPanel = new QWidget(page);
    m_weekCountPanel->setObjectName(QStringLiteral("WeekCountPanel"));
    auto* weekLayout = new QVBoxLayout(m_weekCountPanel);
    weekLayout->addWidget(new QLabel(
        QString::fromUtf8("Vertretungsstunden der Lehrkraft in der laufenden Woche z\xC3\xA4hlen"), m_weekCountPanel));
    m_weekCount = new QComboBox(m_weekCountPanel);
    for (const char* option : WeekCountOptions())
        m_weekCount->addItem(qView(option));
    m_weekCountSupervisions =
        new QCheckBox(QString::fromUtf8("Vertretungen von Aufsichten und Sonderstunden mitz\xC3\xA4hlen"), m_weekCountPanel);
    weekLayout->addWidget(m_weekCount);
    weekLayout->addWidget(m_weekCountSupervisions);
    // Splits the stored number into the option and the tick. Both widgets are set before they are
    // connected, so opening the dialog does not rewrite the value.
    const WeekCountMode mode = DecodeWeekCountMode(m_session.settings().value("Optionen", "Vtwmodus"));
    m_weekCount->setCurrentIndex(mode.option);
    m_weekCountSupervisions->setChecked(mode.withSupervisions);
    // Both widgets share one stored number, so a change in either encodes the state of both. The
    // old number is passed along as well.
    auto storeWeekCount = [this] {
        SubstitutionSettings& settings = m_session.settings();
        settings.setValue("Optionen", "Vtwmodus",
                          EncodeWeekCountMode(settings.value("Optionen", "Vtwmodus"),
                                              {m_weekCount->currentIndex(), m_weekCountSupervisions->isChecked()}));
    };
    connect(m_weekCount, &QComboBox::currentIndexChanged, this, storeWeekCount);
    connect(m_weekCountSupervisions, &QCheckBox::toggled, this, storeWeekCount);
    m_weekCountPanel->setVisible(false);
    layout->addWidget(m_weekCountPanel);
    layout->addStretch(1);
    return page;
}

QWidget* TOptionen::buildPrinting()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QString::fromUtf8("Hervorhebung der Nachtr\xC3\xA4ge beim Druck"), page));
    m_bold = new QCheckBox(QStringLiteral("Fettgedruckt"), page);
    m_textColoured = new QCheckBox(QStringLiteral("Schrift farbig"), page);
    m_backColoured = new QCheckBox(QStringLiteral("Hintergrund farbig"), page);
    m_highlightColour = new QPushButton(QStringLiteral("Farbe ..."), page);
    for (QWidget* w : std::initializer_list<QWidget*>{m_bold, m_textColoured, m_backColoured, m_highlightColour})
        layout->addWidget(w);
    // Weight, text, background and colour of the highlighting share one stored number. Each
    // handler reads it afresh, changes its own part and stores it, so two clicks in a row do not
    // undo each other.
    auto value = [this] { return m_session.settings().value("Optionen", "NachtragsHervorhebung"); };
    auto store = [this](std::int32_t v) {
        m_session.settings().setValue("Optionen", "NachtragsHervorhebung", v);
        updateHighlightControls();
    };
    // Uses clicked and not toggled: updateHighlightControls() calls setChecked(), which emits
    // toggled but not clicked, so the refresh cannot set off another store. The lambdas copy value
    // and store because those locals are gone when a click arrives.
    connect(m_bold, &QCheckBox::clicked, this, [=](bool on) { store(SetHighlightBold(value(), on)); });
    connect(m_textColoured, &QCheckBox::clicked, this, [=](bool on) { store(SetHighlightTextColoured(value(), on)); });
    connect(m_backColoured, &QCheckBox::clicked, this,
            [=](bool on) { store(SetHighlightBackgroundColoured(value(), on)); });
    connect(m_highlightColour, &QPushButton::clicked, this, [=, this] {
        // The mask removes the highlighting bits, so only the colour part reaches the colour
        // dialog.
        QColorDialog dialog(platform::toQColor(static_cast<std::uint32_t>(value()) & Highlight::ColourMask), this);
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (platform::dialogs().modal({"Farbwahl", &dialog, [&dialog] { return dialog.exec(); }}) == QDialog::Accepted)
            store(SetHighlightColour(value(), platform::fromQColor(dialog.selectedColor())));
    });
    updateHighlightControls();

    SubstitutionSettings& settings = m_session.settings();
    layout->addWidget(new QLabel(QStringLiteral("HTML-Doctype (<!DOCTYPE HTML ... >"), page));
    m_doctype = new QLineEdit(qView(settings.htmlDoctype), page);
    layout->addWidget(m_doctype);
    layout->addWidget(new QLabel(QStringLiteral("HTML-Head (<head> ... </head>)"), page));
    m_head = new QPlainTextEdit(qView(settings.htmlKopf), page);
    m_head->setObjectName(QStringLiteral("htmlKopf"));
    m_head->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_head, 1);
    layout->addWidget(new QLabel(QStringLiteral("HTML-Body-Tag (<body>)"), page));
    m_body = new QLineEdit(qView(settings.htmlBody), page);
    layout->addWidget(m_body);
    auto* defaults = new QPushButton(QStringLiteral("Defaultwerte"), page);
    layout->addWidget(defaults);
    // Connected after the fields have received their texts. From here on every keystroke goes
    // straight into the settings, with no step for taking it back.
    connect(m_doctype, &QLineEdit::textChanged, this,
            [this](const QString& t) { SetHtmlText(m_session.settings(), HtmlText::Doctype, s(t)); });
    connect(m_body, &QLineEdit::textChanged, this,
            [this](const QString& t) { SetHtmlText(m_session.settings(), HtmlText::Body, s(t)); });
    connect(m_head, &QPlainTextEdit::textChanged, this,
            [this] { SetHtmlText(m_session.settings(), HtmlText::Head, s(m_head->toPlainText())); });
    connect(defaults, &QPushButton::clicked, this, [this] {
        // The settings are reset first and the fields then read them. Each new text runs through
        // its handler and stores the same value again.
        ResetHtmlTexts(m_session.settings());
        m_doctype->setText(qView(m_session.settings().htmlDoctype));
        m_head->setPlainText(qView(m_session.settings().htmlKopf));
        m_body->setText(qView(m_session.settings().htmlBody));
    });
    connect(m_head, &QPlainTextEdit::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* def = menu.addAction(QStringLiteral("Defaultwert"));
        QAction* remove = menu.addAction(QStringLiteral("<style> entfernen"));
        QAction* insert = menu.addAction(QString::fromUtf8("<style> aus korva.css einf\xC3\xBCgen"));
        QAction* chosen = menu.exec(m_head->viewport()->mapToGlobal(at));
        // A copy, because setPlainText() below runs the textChanged handler, which replaces
        // htmlKopf while its old text would still be in use.
        const std::string head = m_session.settings().htmlKopf;
        if (chosen == def) {
            m_head->setPlainText(qView(kDefaultHtmlHead));
        } else if (chosen == remove) {
            m_head->setPlainText(qView(RemoveStyleBlock(head)));
        } else if (chosen == insert) {
            const QString file = ChooseSubstFile(this, "CssDatei", QString::fromUtf8("CSS-Datei \xC3\xB6" "ffnen"),
                                                 QStringLiteral("CSS-Dateien (*.css)"), QStringLiteral("korva.css"),
                                                 false, "css", true);
            // No file chosen: the head keeps its text and its style block.
            if (file.isEmpty())
                return;
            const auto css = platform::readWholeFile(std::filesystem::path(file.toStdU16String()), 1u << 20);
            // An unreadable file stops here, before the question about the old block, so the head
            // is not changed.
            if (!css) {
                ShowWarning("Die Datei " + s(file) + " konnte nicht gelesen werden.");
                return;
            }
            std::string text = head;
            // The question comes only if there is a block to remove. Answering no keeps the old
            // block, and the new one is inserted in addition.
            if (HasStyleBlock(text) && ConfirmYesNo("Soll die bisherige <style>-Direktive entfernt werden?"))
                text = RemoveStyleBlock(text);
            // If no insertion is possible the text stays as it is at this point, without the old
            // block when its removal was confirmed.
            if (const auto with = InsertStyleBlock(text, *css))
                text = *with;
            m_head->setPlainText(qView(text));
        }
    });
    return page;
}

void TOptionen::updateHighlightControls()
{
    // Taken as unsigned so that the flag and colour masks work on plain bits. With only Bold set,
    // the first box is ticked and the other two are cleared.
    const std::uint32_t v = static_cast<std::uint32_t>(m_session.settings().value("Optionen", "NachtragsHervorhebung"));
    m_bold->setChecked(v & Highlight::Bold);
    m_textColoured->setChecked(v & Highlight::Text);
    m_backColoured->setChecked(v & Highlight::Background);
    // The palette is changed as a copy and handed back, so that only the button colour differs.
    QPalette palette = m_highlightColour->palette();
    palette.setColor(QPalette::Button, platform::toQColor(v & Highlight::ColourMask));
    m_highlightColour->setPalette(palette);
}

QWidget* TOptionen::buildRules()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    for (const SelectionField& f : SelectionFields()) {
        // Selection fields are listed for all pages together; the other pages' fields are passed
        // over.
        if (f.page != OptionsPage::Rules)
            continue;
        QWidget* field = selectionField(page, f);
        // Who gets no extra work is part of the real data, not of a sandbox.
        if (std::string_view(f.key) == "KeineMehrarbeit")
            field->setEnabled(!m_session.context().Sandkastenmodus);
        layout->addWidget(field);
    }
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8("Jahrgangsstufe, ab der auch Zwischenstunden entfallen d\xC3\xBCrfen"),
                              page));
    auto* limit = new QSpinBox(page);
    limit->setObjectName(QStringLiteral("Entfallgrenze"));
    // Set ahead of the value, since the default upper end of 99 would cut a larger limit.
    limit->setRange(0, 255);
    limit->setValue(OptionValue(m_session.context(), m_session.settings(), "Optionen", "Entfallgrenze"));
    connect(limit, &QSpinBox::valueChanged, this,
            [this](int v) { SetOptionValue(m_session.context(), m_session.settings(), "Optionen", "Entfallgrenze", v); });
    m_spins.emplace_back("Entfallgrenze", limit);
    row->addWidget(limit);
    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}

void TOptionen::chooseDataFolder()
{
    // The panel is disabled in the sandbox as well; this test also holds when the method is called
    // some other way.
    if (m_session.context().Sandkastenmodus)
        return;
    std::string folder = s(m_dataFolder->text());
    // The folder is set only after one has been selected. If either step says no, line and
    // settings stay as they were and no message appears.
    if (platform::SelectFolderOrProgramFolder(folder) &&
        SetConfiguredDataFolder(m_session.context(), m_session.settings(), folder)) {
        // Shows what the settings hold now and not the text that was selected.
        m_dataFolder->setText(QString::fromStdU16String(m_session.settings().configuredDataFolder.u16string()));
        ShowPlainMessage(kDataFolderChangedText);
    }
}

bool TOptionen::eventFilter(QObject* watched, QEvent* event)
{
    // A row of the column grid dragged onto another row moves its code and width there.
    if (m_columns && watched == m_columns->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        // m_columns is tested first above because lines on other pages install this filter before
        // the column grid exists, and a weights-only dialog never builds it.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const int row = m_columns->rowAt(mouse->position().toPoint().y());
            if (event->type() == QEvent::MouseButtonPress) {
                // A press outside the rows gives -1, and the release then moves nothing.
                m_dragRow = row;
            } else if (m_dragRow >= 0 && row >= 0 && row != m_dragRow) {
                // The layout counts from 1: pressing on grid row 0 and releasing on row 2 calls
                // MoveColumn() with 1 and 3. A release on the same row or outside the rows is an
                // ordinary click.
                MoveColumn(m_session.settings().layouts[layoutOfTab(m_columnTabs->currentIndex())], m_dragRow + 1,
                           row + 1);
                m_dragRow = -1;
                // The view has not handled the release yet, so its items are replaced only
                // afterwards.
                QMetaObject::invokeMethod(this, [this] { rebuildColumns(); }, Qt::QueuedConnection);
            } else {
                m_dragRow = -1;
            }
        }
        // Press and release are always passed on, so selecting rows and opening menus by double
        // click keep working.
        return platform::FormWindow<QDialog>::eventFilter(watched, event);
    }
    if (event->type() != QEvent::MouseButtonDblClick)
        return platform::FormWindow<QDialog>::eventFilter(watched, event);
    if (watched == m_dataFolder) {
        chooseDataFolder();
        return true;
    }
    if (watched == m_backupFolder) {
        std::string folder = s(m_backupFolder->text());
        // In the sandbox the folder window does not even open, because that test comes first.
        if (!m_session.context().Sandkastenmodus && platform::SelectFolderOrProgramFolder(folder)) {
            SetBackupFolder(m_session.context(), folder);
            m_backupFolder->setText(QString::fromStdU16String(m_session.context().Optionen.vtpfadsic.u16string()));
        }
        return true;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Anything that is not a line edit, or carries no key, ends with an empty text and gets the
    // normal handling.
    const QString key = edit ? edit->property("selectionKey").toString() : QString();
    if (key.isEmpty())
        return platform::FormWindow<QDialog>::eventFilter(watched, event);
    SubstContext& ctx = m_session.context();
    for (const SelectionField& field : SelectionFields()) {
        if (key != QString::fromLatin1(field.key))
            continue;
        TAuswahlMenge* set = SelectionSetOf(ctx, field);
        // The names to choose from come from the timetable valid on the working date. Without a
        // timetable or a set for the field, the double click is consumed and no window opens.
        tdaten2* plan = ctx.planOf(GetPlanIndexForDate(ctx, ctx.Arbeitsdatum));
        if (!set || !plan)
            return true;
        // Confirmed or not, the setting takes the set as the window leaves it.
        SelectEntitySetOwned(this, *plan, *set, field.kind);
        // Stored before the line is described again, so the text matches the setting.
        StoreSelectionField(ctx, field);
        edit->setText(qView(DescribeSelectionField(ctx, field)));
        return true;
    }
    return true;
}

void TOptionen::pageChanged()
{
    const int page = currentPageNumber();
    m_fontButton->setVisible(page == OptionsPage::Fonts);
    // Only comments and fine reasons have rows that insertRow() and deleteRow() handle, so the two
    // buttons are hidden elsewhere. A page added here needs a branch in both methods.
    const bool rows = page == OptionsPage::Comments || page == OptionsPage::FineReasons;
    m_insert->setVisible(rows);
    m_delete->setVisible(rows);
}

void TOptionen::insertRow()
{
    if (currentPageNumber() == OptionsPage::Comments) {
        // Positions count from 1: current grid row 2 gives position 3. Without a current row, -1
        // is raised to 0 and the position is 1.
        InsertComment(m_session.context().Listen, std::max(0, m_comments->currentRow()) + 1);
        rebuildComments();
    } else if (currentPageNumber() == OptionsPage::FineReasons) {
        InsertFineReason(m_session.context().Listen.Feingruende, std::max(0, m_fine->currentRow()) + 1);
        rebuildFine();
    }
}

void TOptionen::deleteRow()
{
    if (currentPageNumber() == OptionsPage::Comments) {
        // Uses the same count from 1 as insertRow(), and the refill afterwards closes the gap in
        // the grid.
        DeleteComment(m_session.context().Listen, std::max(0, m_comments->currentRow()) + 1);
        rebuildComments();
    } else if (currentPageNumber() == OptionsPage::FineReasons) {
        DeleteFineReason(m_session.context().Listen.Feingruende, std::max(0, m_fine->currentRow()) + 1);
        rebuildFine();
    }
}

// Accepting and rejecting a QDialog both end here, so this one place saves for every way of
// closing. Options that were written during editing are not taken back by a rejection.
void TOptionen::done(int result)
{
    // Keeps a repeated call from saving twice; the base class is still called each time.
    if (!m_closed) {
        m_closed = true;
        SaveFormPlacement(m_session.settingsFile(), *this, kOptionenSection);
        // The grids and colours used below exist only in the full dialog.
        if (!m_weightsOnly) {
            const auto rows = ColourRows();
            // Bounded by both lengths, as the copy was filled from the same table when the page
            // was built.
            for (std::size_t i = 0; i < rows.size() && i < m_colourValues.size(); ++i)
                programState().SubstColors.*rows[i].colour = m_colourValues[i];
            auto& widths = m_session.settings().widths("Optionen", "Kom_Spalten");
            // Brings the list to exactly six entries, so the loop below can write each one: a
            // stored list of four gains two, a longer one is cut.
            widths.resize(6, 10);
            for (int c = 0; c < 6; ++c)
                widths[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(m_comments->columnWidth(c));
            // Leaving the cell commits an edit still open in it.
            for (QTableWidget* grid : {m_comments, m_reasons, m_fine, m_columns})
                grid->setCurrentItem(nullptr);
            // Must follow the loop above. The edit closed there reaches the lists through
            // itemChanged, and storing earlier would miss it.
            StoreOptionTables(m_session.context(), m_session.settings());
            // Read again by the constructor to choose the start page.
            m_session.settings().setValue("Optionen", "Seite", currentPageNumber());
        }
    }
    platform::FormWindow<QDialog>::done(result);
}

void ShowOptionsDialog(QWidget* owner, Dremola2Session& session, bool weightsOnly)
{
    // The dialog lives only for this call. Its result is not needed, because the dialog has
    // already put the changes into the session and program state by the time it closes.
    TOptionen dialog(owner, session, weightsOnly);
    platform::dialogs().modal({"TOptionen", &dialog, [&dialog] { return dialog.exec(); }});
}

} // namespace korva
