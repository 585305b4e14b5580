/*
 * Edits the entries of a print menu in a four-column grid over the working list m_logic. The
 * constructor loads the list and fills the grid; a typed cell then goes through cellEdited() into
 * the list, and its row is redrawn from what the list holds. A file picked by double click is
 * written into its cell and takes the same path, while a type picked in sortlistbox goes to the
 * list directly. Grid rows count from 0 and entries from 1, hence the +1 and -1 where they meet.
 * Entries reach the settings when nderungenbernehmen1Click() saves, which EditPrintMenu() reports
 * to its caller.
 */
#include "printing/qt_print_menu_editor.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "planviews/qt_manual_key.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

// The values are the grid's column numbers and also the positions in the header labels and in
// texts[] of fillRow(), so all three must keep the same order.
enum Column { NrColumn = 0, CaptionColumn = 1, FileColumn = 2, TypeColumn = 3 };

QString menuQ(const std::string& s) { return platform::toQString(s); }

} // namespace

// The folder is used twice: m_logic is declared before m_folder and so is built from programFolder
// before the move empties it. Swapping the two members would hand m_logic a moved-from path.
Tdmenu::Tdmenu(QWidget* owner, tnewinifile& ini, int mode, std::filesystem::path programFolder,
               std::function<void()> showHelp)
    : FormWindow<QDialog>(owner), m_ini(ini), m_logic(mode, programFolder), m_folder(std::move(programFolder)),
      m_showHelp(std::move(showHelp))
{
    setObjectName(QString::fromLatin1(kPrintMenuEditorFormName));
    setWindowTitle(menuQ("Anpassung des Druckmen\xFCs"));
    // Must come before fillGrid() and the Count() test at the end of the constructor, which read
    // the loaded entries.
    m_logic.Load(ini);

    auto* box = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    box->setMenuBar(bar);
    auto add = [this](QMenu* menu, const char* name, const char* caption, void (Tdmenu::*run)()) {
        QAction* a = menu->addAction(menuQ(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    QMenu* end = bar->addMenu(QStringLiteral("&Ende"));
    // The literal is split after \xFC because a hex escape takes in all hex digits that follow;
    // the "be" of "bernehmen" would otherwise become part of the character code.
    add(end, "nderungenbernehmen1", "\xC4nderungen \xFC" "bernehmen", &Tdmenu::nderungenbernehmen1Click);
    add(end, "Abbrechen1", "Abbrechen", &Tdmenu::Abbrechen1Click);
    QMenu* entry = bar->addMenu(menuQ("&Men\xFCpunkt"));
    add(entry, "Lschen1", "&L\xF6schen", &Tdmenu::Lschen1Click);
    add(entry, "Einfgen1", "&Einf\xFCgen", &Tdmenu::Einfgen1Click);
    add(entry, "Anhngen1", "&Anh\xE4ngen", &Tdmenu::Anhngen1Click);
    QAction* help = bar->addAction(QStringLiteral("Hilfe"));
    help->setObjectName(QStringLiteral("Hilfe1"));
    // Without a help callback the item stays visible but disabled; the lambda tests the callback
    // again because calling an empty std::function throws.
    help->setEnabled(static_cast<bool>(m_showHelp));
    connect(help, &QAction::triggered, this, [this] {
        if (m_showHelp)
            m_showHelp();
    });
    BindManualKey(*this, *help);

    dmenugrid = new QTableWidget(0, 4, this);
    dmenugrid->setObjectName(QStringLiteral("dmenugrid"));
    dmenugrid->setHorizontalHeaderLabels(
        {QStringLiteral("Nr"), menuQ("Men\xFCpunkt"), QStringLiteral("Druckformatdatei"), QStringLiteral("Auswahlart")});
    dmenugrid->verticalHeader()->hide();
    dmenugrid->setShowGrid(true);
    dmenugrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // DoubleClicked is left out of the triggers because a double click opens the file dialog or
    // the type list instead of a cell editor.
    dmenugrid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                               | QAbstractItemView::SelectedClicked);
    // cellChanged also fires when the program itself sets an item, not just after typing;
    // m_filling lets cellEdited() tell the two apart.
    connect(dmenugrid, &QTableWidget::cellChanged, this, &Tdmenu::cellEdited);
    connect(dmenugrid, &QTableWidget::cellDoubleClicked, this, &Tdmenu::dmenugridDblClick);
    box->addWidget(dmenugrid, 1);

    // The type list floats over the grid below the cell it edits.
    sortlistbox = new QListWidget(dmenugrid->viewport());
    sortlistbox->setObjectName(QStringLiteral("sortlistbox"));
    for (const std::string& name : m_logic.SelectionNames())
        sortlistbox->addItem(menuQ(name));
    sortlistbox->hide();
    // The filter lets the dialog see the list's keys and loss of focus without a subclass of
    // QListWidget.
    sortlistbox->installEventFilter(this);
    connect(sortlistbox, &QListWidget::itemDoubleClicked, this, [this] { sortlistboxChoose(); });

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(menuQ("\xC4nderungen \xFC" "bernehmen und schlie\xDF" "en"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(menuQ("Abbrechen ohne \xDC" "bernahme"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter belongs to the grid's cells: it must not save and close the dialog on its way.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &Tdmenu::nderungenbernehmen1Click);
    connect(Button2, &QPushButton::clicked, this, &Tdmenu::Abbrechen1Click);
    buttons->addWidget(Button1, 4);
    buttons->addWidget(Button2, 3);
    box->addLayout(buttons);

    resize(640, 420);
    platform::centreBelowStrip(*this);
    // Size and centring come first as defaults, so that a stored placement can replace them.
    RestoreFormPlacement(m_ini, *this, kPrintMenuEditorPlacementSection);
    fillGrid();
    // Typing goes into the first caption at once, not into the number column.
    if (m_logic.Count() > 0)
        dmenugrid->setCurrentCell(0, CaptionColumn);
    dmenugrid->setFocus();
}

Tdmenu::~Tdmenu() = default;

// Rebuilds the grid from the working list. With three entries it sets three rows and fills rows 0
// to 2 from entries 1 to 3. Needed after inserting or deleting, since the entries behind the
// changed one move.
void Tdmenu::fillGrid()
{
    m_filling = true;
    dmenugrid->setRowCount(m_logic.Count());
    for (int i = 1; i <= m_logic.Count(); ++i)
        fillRow(i);
    m_filling = false;
    sizeColumns();
}

// Replaces the four items of one row with the list's present values; `entry` counts from 1.
void Tdmenu::fillRow(int entry)
{
    // The earlier flag is put back rather than cleared: fillGrid() calls this with the flag
    // already set, and clearing it after the first row would send the following rows through
    // cellEdited() as if typed.
    const bool wasFilling = m_filling;
    m_filling = true;
    const PrintMenuEditorRow row = m_logic.Row(entry);
    const std::string texts[] = {row.number, row.caption, row.layoutFile, row.selectionName};
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(menuQ(texts[c]));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Number and type cannot be typed; the type changes through the list that a double click
        // opens.
        if (c == CaptionColumn || c == FileColumn)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        // The table takes ownership and deletes the item that was in the cell, so item pointers
        // fetched before this call are no longer valid.
        dmenugrid->setItem(entry - 1, c, item);
    }
    m_filling = wasFilling;
}

// Fits number, caption and type to their widest text, header included, and leaves the remaining
// width to the file column.
void Tdmenu::sizeColumns()
{
    const QFontMetrics metrics(dmenugrid->font());
    const QFontMetrics head(dmenugrid->horizontalHeader()->font());
    int used = 0;
    for (int c : {NrColumn, CaptionColumn, TypeColumn}) {
        int widest = head.horizontalAdvance(dmenugrid->horizontalHeaderItem(c)->text()) + 12;
        for (int r = 0; r < dmenugrid->rowCount(); ++r)
            if (const QTableWidgetItem* item = dmenugrid->item(r, c))
                widest = std::max(widest, metrics.horizontalAdvance(item->text()) + 4 + 8);
        dmenugrid->setColumnWidth(c, widest);
        used += widest;
    }
    // With a viewport of 600 and 360 used, the file column gets 236. If the rest is narrower than
    // its own header plus 12, the header decides and the grid scrolls sideways.
    const int rest = dmenugrid->viewport()->width() - used - 4;
    dmenugrid->setColumnWidth(FileColumn, std::max(rest, head.horizontalAdvance(QStringLiteral("Druckformatdatei")) + 12));
}

void Tdmenu::warn(const std::string& text)
{
    platform::dialogs().message({text, {}, platform::MessageIcon::Warning});
}

// Takes a typed or programmatically set cell into the working list. Changes made while the grid is
// being filled are ignored, otherwise fillRow() below would call this method again.
void Tdmenu::cellEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= m_logic.Count())
        return;
    const QTableWidgetItem* item = dmenugrid->item(row, column);
    if (!item)
        return;
    // The text is copied out first because fillRow() deletes this item.
    const std::string text = platform::fromQString(item->text());
    std::string warning;
    if (column == CaptionColumn)
        warning = m_logic.SetCaption(row + 1, text);
    else if (column == FileColumn)
        warning = m_logic.SetLayoutFile(row + 1, text);
    else
        return;
    // The row shows what the working list holds: a refused caption springs back.
    fillRow(row + 1);
    // The grid is brought up to date before the warning, so the user sees the value that holds
    // while reading the message.
    sizeColumns();
    if (!warning.empty())
        warn(warning);
}

void Tdmenu::dmenugridDblClick(int row, int column)
{
    if (row < 0 || row >= m_logic.Count())
        return;
    if (column == FileColumn) {
        QFileDialog dialog(this);
        dialog.setObjectName(QString::fromLatin1(kPrintMenuEditorFileDialogName));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("Druckformate (*.ft)"));
        dialog.setDefaultSuffix(QStringLiteral("ft"));
        dialog.setDirectory(QString::fromStdString(m_folder.string()));
        // The dialog runs through the dialog service under its own name; the lambda may hold a
        // reference because `dialog` lives until the call returns.
        const int result = platform::dialogs().modal(
            {kPrintMenuEditorFileDialogName, &dialog, [&dialog] { return dialog.exec(); }});
        if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        const std::filesystem::path chosen(dialog.selectedFiles().first().toStdString());
        // Setting the cell commits it as if typed, with the same warning.
        dmenugrid->item(row, FileColumn)->setText(menuQ(m_logic.ChosenFileText(chosen)));
        return;
    }
    if (column != TypeColumn)
        return;
    // Remembered as an entry number for sortlistboxChoose(), which runs later, when the user has
    // picked a type.
    m_listRow = row + 1;
    const QString present = dmenugrid->item(row, TypeColumn)->text();
    const QList<QListWidgetItem*> found = sortlistbox->findItems(present, Qt::MatchExactly);
    sortlistbox->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    if (found.isEmpty())
        sortlistbox->clearSelection();
    // The rectangle is in viewport coordinates, which suit setGeometry() because the list is a
    // child of the viewport.
    const QRect cell = dmenugrid->visualRect(dmenugrid->model()->index(row, column));
    const int line = sortlistbox->sizeHintForRow(0) + 1;
    const int wanted = line * sortlistbox->count() + 2 * sortlistbox->frameWidth();
    const int height = std::min(wanted, std::max(line * 3, dmenugrid->viewport()->height() - cell.bottom()));
    sortlistbox->setGeometry(cell.left(), cell.bottom() + 1, std::max(cell.width(), 140), height);
    sortlistbox->show();
    sortlistbox->raise();
    // The list needs the focus for its keys to arrive and for the later FocusOut that closes it.
    sortlistbox->setFocus();
}

// Takes over the marked type for the entry remembered in m_listRow. Without a marked type, or with
// an entry number outside the list, nothing changes and the list just closes.
void Tdmenu::sortlistboxChoose()
{
    if (m_listRow >= 1 && m_listRow <= m_logic.Count() && sortlistbox->currentItem()) {
        m_logic.SetSelectionByName(m_listRow, platform::fromQString(sortlistbox->currentItem()->text()));
        fillRow(m_listRow);
        sizeColumns();
    }
    sortlistbox->hide();
    dmenugrid->setFocus();
}

// Enter chooses and Escape closes the type list. Returning true keeps these keys from travelling
// on to the dialog, where Escape would cancel the whole edit.
bool Tdmenu::eventFilter(QObject* object, QEvent* event)
{
    if (object == sortlistbox) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                sortlistboxChoose();
                return true;
            }
            if (key == Qt::Key_Escape) {
                sortlistbox->hide();
                dmenugrid->setFocus();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut
                   && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
                   && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // Leaving the list for another control closes it; the window losing focus does not.
            sortlistbox->hide();
        }
    }
    return FormWindow<QDialog>::eventFilter(object, event);
}

void Tdmenu::Lschen1Click()
{
    const int row = dmenugrid->currentRow();
    if (row < 0 || row >= m_logic.Count())
        return;
    m_logic.Delete(row + 1);
    fillGrid();
    // The mark stays on the same row, or moves to the new last one: deleting row 4 of five entries
    // leaves four, and min(4, 3) selects row 3.
    if (m_logic.Count() > 0)
        dmenugrid->setCurrentCell(std::min(row, m_logic.Count() - 1), CaptionColumn);
}

// Needs a current row, so it does nothing on an empty grid; Anhngen1Click() works there too.
void Tdmenu::Einfgen1Click()
{
    const int row = dmenugrid->currentRow();
    if (row < 0 || row >= m_logic.Count())
        return;
    const int entry = m_logic.Insert(row + 1);
    fillGrid();
    // The new entry's caption takes typing at once.
    dmenugrid->setCurrentCell(entry - 1, CaptionColumn);
    dmenugrid->setFocus();
}

void Tdmenu::Anhngen1Click()
{
    const int entry = m_logic.Append();
    fillGrid();
    // The new entry's caption takes typing at once.
    dmenugrid->setCurrentCell(entry - 1, CaptionColumn);
    dmenugrid->setFocus();
}

void Tdmenu::nderungenbernehmen1Click()
{
    // A cell still being typed into counts as entered.
    // (moving the current cell away commits the open editor).
    dmenugrid->setCurrentIndex(QModelIndex());
    m_logic.Save(m_ini);
    // Set before accept(), which ends the modal loop, after which EditPrintMenu() reads the flag.
    m_saved = true;
    accept();
}

void Tdmenu::Abbrechen1Click() { reject(); }

void Tdmenu::resizeEvent(QResizeEvent* event)
{
    FormWindow<QDialog>::resizeEvent(event);
    // The file column takes up the width that the dialog has gained or lost.
    sizeColumns();
}

void Tdmenu::closeEvent(QCloseEvent* event)
{
    SaveFormPlacement(m_ini, *this, kPrintMenuEditorPlacementSection);
    FormWindow<QDialog>::closeEvent(event);
}

bool EditPrintMenu(QWidget* owner, tnewinifile& ini, int mode, const std::filesystem::path& programFolder,
                   std::function<void()> showHelp)
{
    // Only the two programs have a print menu of their own.
    if (mode != 0 && mode != 1)
        return false;
    Tdmenu dialog(owner, ini, mode, programFolder, std::move(showHelp));
    platform::dialogs().modal({kPrintMenuEditorFormName, &dialog, [&dialog] { return dialog.exec(); }});
    // accept() and reject() end the dialog without a call of closeEvent(), so the placement is
    // stored here as well, while the dialog still exists.
    SaveFormPlacement(ini, dialog, kPrintMenuEditorPlacementSection);
    return dialog.saved();
}

} // namespace korva
