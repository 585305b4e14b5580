// The base-data editor's commands on whole classes (split, merge, duplicate), on the groups and
// on the base data that no lesson unit uses. Each opens its own dialog or calls its plain operation and
// then fills the page again.

#include "basedata/qt_base_data_editor.h"
#include "basedata/qt_coupling_list_page.h"
#include "basedata/qt_unit_sheet_page.h"

#include "basedata/base_data_sheet_model.h"
#include "basedata/class_duplicate.h"
#include "basedata/qt_base_data_grid.h"
#include "basedata/qt_unused_base_data_dialog.h"
#include "basedata/qt_class_split_dialog.h"
#include "basedata/qt_class_merge_dialog.h"
#include "basedata/qt_groups_window.h"
#include "basedata/qt_school_type_panel.h"
#include "basedata/school_types_logic.h"
#include "basedata/unit_commands.h"
#include "basedata/unused_base_data_logic.h"

#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

#include <algorithm>
#include <functional>

namespace korva {

namespace {

// The school-type pick list: Enter or a double click chooses, Escape or leaving closes.
class SchoolTypePickList : public QListWidget {
public:
    // The callback receives true when the current item is to be taken and false when the list is
    // left without a choice. The list never hides itself, that is left to the callback.
    SchoolTypePickList(QWidget* parent, std::function<void(bool)> done) : QListWidget(parent), m_done(std::move(done))
    {
        setObjectName(QStringLiteral("schartlistbox"));
        connect(this, &QListWidget::itemDoubleClicked, this, [this] { finish(true); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            finish(true);
        else if (event->key() == Qt::Key_Escape)
            finish(false);
        else
            QListWidget::keyPressEvent(event);
    }
    // Clicking elsewhere counts as leaving without a choice. The visibility test skips a focus
    // loss that arrives once the list is already hidden, when there is nothing left to close.
    void focusOutEvent(QFocusEvent* event) override
    {
        QListWidget::focusOutEvent(event);
        if (isVisible())
            finish(false);
    }

private:
    // Every way out of the list ends here, so the callback runs once per closing.
    void finish(bool choose)
    {
        // Hiding moves the focus, which would finish a second time.
        if (m_finishing)
            return;
        m_finishing = true;
        m_done(choose);
        m_finishing = false;
    }

    std::function<void(bool)> m_done;
    // True while the callback runs. It is cleared afterwards because the same list object is shown
    // again for the next cell.
    bool m_finishing = false;
};

} // namespace

// Sheet rows count from 1 here, grid columns from 0. The list is built on first use as a child of
// the grid, then kept and filled anew on each call, so it follows the plan's current school types.
void TGrundform::showSchoolTypeList(int row, int column)
{
    BaseDataGrid* g = grid(SheetKind::Classes);
    if (!g)
        return;
    if (!m_schoolTypeList)
        m_schoolTypeList = new SchoolTypePickList(g, [this](bool choose) { closeSchoolTypeList(choose); });
    // Kept until the list closes, since the callback carries no row of its own.
    m_schoolTypeRow = row;
    QListWidget& list = *m_schoolTypeList;
    list.clear();
    std::vector<std::string> items = SchoolTypeChoiceItems(m_plan);
    // An item's position is the school-type number written on closing, so the first place must
    // stay reserved for 0, no type. The items must not be empty, as front() needs one.
    items.front() = "Kein Eintrag";
    int width = 0;
    for (const std::string& item : items) {
        list.addItem(platform::toQString(item));
        width = std::max(width, list.fontMetrics().horizontalAdvance(platform::toQString(item)));
    }
    const int itemHeight = list.sizeHintForRow(0);
    // One extra pixel per item plus the frame at top and bottom: 5 items of 16 pixels with a frame
    // of 1 give 5 * 17 + 2 = 87.
    const int height = list.count() * (itemHeight + 1) + 2 * list.frameWidth();
    const QRect cell = g->visualRect(g->model()->index(row - 1, column));
    // visualRect answers in viewport coordinates, but the list is a child of the grid itself, so
    // the point is mapped past the headers.
    const QPoint at = g->viewport()->mapTo(g, cell.bottomLeft());
    list.setGeometry(at.x(), at.y(), std::max(cell.width(), width + 24), height);
    // Preselects the first real type, so Enter at once gives type 1. With "Kein Eintrag" as the
    // only item, min(1, 0) selects that.
    list.setCurrentRow(std::min(1, list.count() - 1));
    list.show();
    list.raise();
    // Without the focus the list would get neither Enter and Escape nor the focus loss that closes
    // it.
    list.setFocus();
}

// Does nothing when the list is not open. Otherwise the choice is written to the plan first, then
// the list is hidden and the sheet refilled, which also happens when nothing was chosen.
void TGrundform::closeSchoolTypeList(bool choose)
{
    if (!m_schoolTypeList || !m_schoolTypeList->isVisible())
        return;
    BaseDataGrid* g = grid(SheetKind::Classes);
    const int item = m_schoolTypeList->currentRow();
    // A row without a short name gets no type, even if an item was chosen. Item 0 is a valid
    // choice and removes the type.
    if (choose && g && item >= 0 && g->sheet().rowHasShortName(m_schoolTypeRow))
        SetClassSchoolType(m_plan, g->sheet().entryOfRow(m_schoolTypeRow), static_cast<std::size_t>(item));
    m_schoolTypeList->hide();
    refillClassSheet();
}

void TGrundform::addClassCommands(QToolBar& tools)
{
    // The object name is the key by which updateClassCommands finds the action again, so both
    // places must use the same spelling.
    auto add = [&](const char* name, const char* caption, const char* hint, void (TGrundform::*run)()) {
        QAction* a = tools.addAction(platform::toQString(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(platform::toQString(hint));
        connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    };
    add("KlasseTeilenButton", "Klasse teilen", "Aktuelle Klasse in Teilklassen zerlegen", &TGrundform::splitCurrentClass);
    add("KlassenZusammenButton", "Klassen zusammenlegen", "Mehrere Klassen zu einer zusammenlegen", &TGrundform::mergeClasses);
    add("GruppenButton", "Klassengruppe anlegen", "Lehrergruppen anlegen und bearbeiten", &TGrundform::editGroups);
}

void TGrundform::editGroups()
{
    const int kind = m_page == EditorPage::Classes    ? 1
                     : m_page == EditorPage::Teachers ? 2
                     : m_page == EditorPage::Rooms    ? 3
                                                      : 0;
    // The page is tested first, so on other pages the command returns without committing the
    // pending cell. A refused commit stops it before the dialog opens.
    if (kind == 0 || !GrundChanging())
        return;
    ShowGroupsDialog(this, m_plan, kind);
    GrundChange();
}

// Shows the commands that fit the given page. An action that is not found is skipped.
void TGrundform::updateClassCommands(EditorPage page)
{
    if (QAction* copy = action(QStringLiteral("Unterrichtseinheitenkopieren1")))
        copy->setVisible(page == EditorPage::Classes);
    for (const char* name : {"KlasseTeilenButton", "KlassenZusammenButton", "Schultyp1"})
        if (QAction* a = action(QString::fromLatin1(name)))
            a->setVisible(page == EditorPage::Classes);
    if (page != EditorPage::Classes && m_schoolTypePanel)
        m_schoolTypePanel->hide();
    if (QAction* groups = action(QStringLiteral("GruppenButton"))) {
        groups->setVisible(page == EditorPage::Classes || page == EditorPage::Teachers || page == EditorPage::Rooms);
        groups->setText(platform::toQString(page == EditorPage::Teachers ? "Lehrergruppe anlegen"
                                            : page == EditorPage::Rooms  ? "Raumgruppe anlegen"
                                                                         : "Klassengruppe anlegen"));
    }
}

// Gives 0 for another page, a row without a short name or a number the plan has no class for, so
// callers need to test only for 0.
std::size_t TGrundform::currentClassOfSheet() const
{
    BaseDataGrid* g = grid(SheetKind::Classes);
    if (!g || m_page != EditorPage::Classes)
        return 0;
    // The grid counts rows from 0 and the sheet from 1: grid row 4 is sheet row 5.
    const int row = g->currentRow() + 1;
    if (!g->sheet().rowHasShortName(row))
        return 0;
    const std::size_t k = g->sheet().entryOfRow(row);
    return m_plan.schoolClass(k) ? k : 0;
}

// Refilling alone would leave the focus where the dialog or pick list put it, so the grid takes it
// back for further typing.
void TGrundform::refillClassSheet()
{
    GrundChange();
    if (BaseDataGrid* g = grid(SheetKind::Classes))
        g->setFocus();
}

void TGrundform::deleteUnusedBaseData()
{
    const int kind = m_page == EditorPage::Classes      ? kUnusedClasses
                     : m_page == EditorPage::Teachers     ? kUnusedTeachers
                     : m_page == EditorPage::Subjects     ? kUnusedSubjects
                     : m_page == EditorPage::SpecialHours ? kUnusedSpecialHours
                                                          : 0;
    // Pages without a kind of their own end here, before anything is committed.
    if (kind == 0 || !GrundChanging())
        return;
    ShowUnusedBaseDataDialog(this, m_plan, kind);
    GrundChange();
}

void TGrundform::splitCurrentClass()
{
    const std::size_t klasse = currentClassOfSheet();
    // Splitting needs room for a further class, so a plan already holding kMaxKlassen classes is
    // turned away before the page is left.
    if (klasse == 0 || m_plan.KlassenZahl >= kMaxKlassen || !GrundChanging())
        return;
    ShowClassSplitDialog(this, m_plan, klasse);
    refillClassSheet();
}

// Unlike splitting, this also runs without a current class. The dialog is then given 0.
void TGrundform::mergeClasses()
{
    if (m_page != EditorPage::Classes)
        return;
    const std::size_t klasse = currentClassOfSheet();
    if (!GrundChanging())
        return;
    ShowClassMergeDialog(this, m_plan, klasse);
    refillClassSheet();
}

void TGrundform::duplicateClass(int row)
{
    BaseDataGrid* g = grid(SheetKind::Classes);
    if (!g || !g->sheet().rowHasShortName(row) || m_plan.KlassenZahl >= kMaxKlassen || !GrundChanging())
        return;
    const std::size_t klasse = g->sheet().entryOfRow(row);
    bool named = false;
    const std::size_t added = DuplicateClass(m_plan, klasse, named);
    // The new class stays in the plan even when no short name could be formed for it; the message
    // only informs the user.
    if (added != 0 && !named) {
        platform::Message message;
        message.text = "Automatische Erzeugung des Klassenbezeichners nicht m\xF6glich";
        platform::dialogs().message(message);
    }
    GrundChange();
    // The cursor can move only after the refill has given the new class its row. Class 12 stands
    // in grid row 11.
    if (added != 0)
        g->setCurrentCell(static_cast<int>(added) - 1, 1);
}

// Acts on the shown page alone; marks on the other pages stay.
void TGrundform::clearAllMarks()
{
    if (m_page == EditorPage::Units && m_unitPage) {
        m_unitPage->clearMarks();
    } else if (m_page == EditorPage::CouplingList && m_couplingPage) {
        m_couplingPage->clearMarks();
    } else if (m_page == EditorPage::Classes) {
        if (BaseDataGrid* g = grid(SheetKind::Classes)) {
            g->sheet().setMarkedEntry(0);
            showClassMark();
            g->viewport()->update();
        }
    }
}

void TGrundform::toggleClassMark(int row)
{
    BaseDataGrid* g = grid(SheetKind::Classes);
    if (!g || !g->sheet().rowHasShortName(row))
        return;
    BaseDataSheet& sheet = g->sheet();
    const std::size_t klasse = sheet.entryOfRow(row);
    // The sheet holds one mark at a time. With class 3 marked, choosing class 5 moves the mark to
    // 5, and choosing 5 again sets it to 0, no mark.
    sheet.setMarkedEntry(sheet.markedEntry() == klasse ? 0 : klasse);
    showClassMark();
    g->viewport()->update();
}

// Must follow each change of the mark, as the label does not update by itself. Without a marked
// class it is emptied.
void TGrundform::showClassMark()
{
    BaseDataGrid* g = grid(SheetKind::Classes);
    const tkla2* marked = g ? m_plan.schoolClass(g->sheet().markedEntry()) : nullptr;
    m_status[1]->setText(marked ? platform::toQString("Markiert: " + marked->Kuerzel.str()) : QString());
}

void TGrundform::copyUnitsOfMarkedClass()
{
    BaseDataGrid* g = grid(SheetKind::Classes);
    if (!g || m_page != EditorPage::Classes)
        return;
    const std::size_t source = g->sheet().markedEntry();
    const std::size_t target = currentClassOfSheet();
    const tkla2* from = m_plan.schoolClass(source);
    // Needs a marked class with a short name and a different current class, so a class is never
    // copied onto itself.
    if (!from || from->Kuerzel.str().empty() || target == 0 || target == source)
        return;
    // The class numbers stay as they are: only the pending cell is committed, no empty row dropped.
    if (!g->commitPending())
        return;
    if (!ConfirmYesNo("Sollen die Unterrichtseinheiten von " + from->Kuerzel.str() + "\r\nnach " +
                      m_plan.schoolClass(target)->Kuerzel.str() + " kopiert werden?"))
        return;
    // The target comes first, the source second.
    CopyClassUnits(m_plan, target, source);
    // The page was never left, so refreshing the grid is enough and GrundChange is not needed.
    g->refresh();
    showClassMark();
}

// exec blocks until the menu closes, so the menu can live on the stack and the row captured by the
// action stays valid. The position is in screen coordinates.
void TGrundform::classShortNameMenu(int row, const QPoint& where)
{
    QMenu menu(this);
    QAction* duplicate = menu.addAction(QStringLiteral("Klasse duplizieren(Raster,Parameter)"), this,
                                        [this, row] { duplicateClass(row); });
    duplicate->setObjectName(QStringLiteral("Klasseduplizieren1"));
    menu.exec(where);
}

} // namespace korva
