// The substitute-teacher choice opens readable at every size it remembers: the candidates'
// names, the reasons and the entry's day in the week plans whole and in view, the list as wide
// as it was left, and the scroll bars telling the truth about what lies beyond.

#include "substdialogs/qt_substitute_teacher_choice.h"

#include "dialog_fixture.h"

#include "planviews/qt_week_plan_grid.h"
#include "substui/substitution_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

using namespace korva;

namespace {

class ChoiceLayout : public ::testing::Test, public subst_dialog_tests::ExampleDay {
protected:
    SubstitutionSettings& settings() { return session->settings(); }
    std::unique_ptr<Tvertleh> open(std::size_t entry)
    {
        auto dialog = std::make_unique<Tvertleh>(nullptr, ctx(), day(), entry, false, settings(), &session->settingsFile());
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }
};

// Every text of the column shows whole inside the list's viewport (the cell margins as Qt's
// item views draw them).
void ExpectColumnWhole(const QTableWidget& grid, int column, const char* what)
{
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const int left = grid.columnViewportPosition(column);
    const int width = grid.columnWidth(column);
    EXPECT_GE(left, 0) << what;
    EXPECT_LE(left + width, grid.viewport()->width()) << what << " lies partly beyond the list's right edge";
    const QFontMetrics header(grid.horizontalHeader()->font());
    const int headerMargin = grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid.horizontalHeader());
    const QString title = grid.horizontalHeaderItem(column)->text();
    EXPECT_LE(header.horizontalAdvance(title) + 2 * headerMargin, width) << what << " header \"" << title.toStdString() << "\"";
    const QFontMetrics cells(grid.font());
    // A cell is drawn one grid line narrower than its column.
    const int line = grid.showGrid() ? 1 : 0;
    for (int r = 0; r < grid.rowCount(); ++r) {
        const QString text = grid.item(r, column)->text();
        EXPECT_LE(cells.horizontalAdvance(text) + 2 * margin + line, width)
            << what << " row " << r << " \"" << text.toStdString() << "\" is cut";
    }
}

// The plan's column of the entry's day shows every line of its cells and lies in view; when
// not every day fits, the plan can be scrolled to the others.
void ExpectDayWhole(teinfachplan3& plan, int slot, const char* what)
{
    const int col = plan.CellOfSlot(slot).col;
    ASSERT_GE(col, 1) << what;
    const GridRect rect = plan.CellRect(col, 0);
    EXPECT_GT(rect.width(), 0) << what << ": the entry's day is scrolled away";
    EXPECT_LE(rect.right, plan.ClientWidth()) << what << ": the entry's day lies partly beyond the edge";
    for (int r = 0; r < plan.GetRowCount(); ++r) {
        const QFontMetrics metrics(plan.FontOf(plan.FontIndexOf(col, r)));
        const CellTextParts parts = plan.SplitCellText(col, r);
        for (int line = 0; line < plan.TextLines(); ++line) {
            int width = 0;
            for (int part = 0; part < plan.TextParts(); ++part)
                if (!parts.at(line, part).empty())
                    width += metrics.horizontalAdvance(QString::fromLatin1(parts.at(line, part).c_str())) + 1;
            EXPECT_LE(width, plan.ColWidth(col)) << what << " row " << r << " line " << line << " is cut";
        }
    }
    int days = 0;
    for (int c = 0; c < plan.GetColCount(); ++c)
        days += plan.ColWidth(c) + plan.GridLineWidth();
    if (days > plan.ClientWidth() + plan.GridLineWidth()) {
        EXPECT_TRUE(plan.horizontalScrollBar()->isVisible()) << what << ": days beyond the edge without a scroll bar";
    }
}

void ExpectScrollBarsTrue(const QTableWidget& grid)
{
    int columns = 0;
    for (int c = 0; c < grid.columnCount(); ++c)
        columns += grid.isColumnHidden(c) ? 0 : grid.columnWidth(c);
    EXPECT_EQ(grid.horizontalScrollBar()->isVisible(), columns > grid.viewport()->width())
        << columns << " pixels of columns in a viewport of " << grid.viewport()->width();
    int rows = 0;
    for (int r = 0; r < grid.rowCount(); ++r)
        rows += grid.rowHeight(r);
    EXPECT_EQ(grid.verticalScrollBar()->isVisible(), rows > grid.viewport()->height())
        << rows << " pixels of rows in a viewport of " << grid.viewport()->height();
}

} // namespace

TEST_F(ChoiceLayout, OpensReadableAtEverySizeItRemembers)
{
    const std::size_t entry = lessonOf("Bau", "Mo 3");
    ASSERT_NE(entry, 0u);
    struct Case {
        const char* what;
        int width, height, split; // as remembered; 0 keeps the first opening's defaults
    } const cases[] = {
        {"first opening", 0, 0, 0},
        {"remembered small, list left narrow", 600, 450, 70},
        {"remembered large", 1600, 1000, 134},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.width) {
            settings().setValue("VLehrer", "Breite", c.width);
            settings().setValue("VLehrer", "H\xF6he", c.height);
            settings().setValue("VLehrer", "Split1", c.split);
        }
        auto dialog = open(entry);
        EXPECT_GE(dialog->width(), c.width ? c.width : 640);
        EXPECT_GE(dialog->height(), c.height ? c.height : 640);
        QTableWidget& grid = *dialog->grid();
        ASSERT_GT(grid.rowCount(), 3);
        ExpectColumnWhole(grid, 0, "the names");
        ExpectColumnWhole(grid, 4, "the reasons");
        ExpectScrollBarsTrue(grid);
        const int slot = day().Eintraege[entry].Slot;
        ASSERT_TRUE(dialog->teacherPlan()->isVisible());
        ExpectDayWhole(*dialog->teacherPlan(), slot, "teacher plan");
        if (dialog->classPlan()->isVisible())
            ExpectDayWhole(*dialog->classPlan(), slot, "class plan");
        dialog->reject();
    }
}

// CMake runs this once more on a screen of 1280 x 800, where the window has the room.
TEST_F(ChoiceLayout, TheFirstOpeningShowsTheWholeWeekWhereTheScreenHasRoom)
{
    const std::size_t entry = lessonOf("Bau", "Mo 3");
    ASSERT_NE(entry, 0u);
    auto dialog = open(entry);
    const QRect screen = dialog->screen()->availableGeometry();
    SCOPED_TRACE("screen " + std::to_string(screen.width()) + " x " + std::to_string(screen.height()) + ", window " + std::to_string(dialog->frameGeometry().width()) + ", class plan " + std::to_string(dialog->classPlan()->width()) + ", teacher plan " + std::to_string(dialog->teacherPlan()->width()));
    ExpectColumnWhole(*dialog->grid(), 0, "the names");
    ExpectColumnWhole(*dialog->grid(), 4, "the reasons");
    if (dialog->frameGeometry().width() < screen.width()) {
        for (teinfachplan3* plan : {dialog->teacherPlan(), dialog->classPlan()}) {
            if (!plan->isVisible())
                continue;
            for (int c = 1; c < plan->GetColCount(); ++c)
                ExpectDayWhole(*plan, plan->SlotOfCell(c, 1), plan == dialog->teacherPlan() ? "teacher plan" : "class plan");
        }
    } else {
        // No room for the week: the window takes the screen's width, and the entry's day shows.
        EXPECT_GE(dialog->frameGeometry().width(), screen.width());
    }
    dialog->reject();
}

TEST_F(ChoiceLayout, OpeningAgainKeepsTheListsWidth)
{
    const std::size_t entry = lessonOf("Bau", "Mo 3");
    ASSERT_NE(entry, 0u);
    settings().setValue("VLehrer", "Breite", 900);
    settings().setValue("VLehrer", "H\xF6he", 600);
    settings().setValue("VLehrer", "Split1", 420);
    std::vector<int> widths;
    for (int round = 0; round < 4; ++round) {
        auto dialog = open(entry);
        widths.push_back(dialog->grid()->width());
        dialog->reject();
        EXPECT_EQ(settings().value("VLehrer", "Split1"), widths.back()) << "round " << round;
    }
    EXPECT_EQ(widths, std::vector<int>(4, 420));
}

TEST_F(ChoiceLayout, EntfaelltSaysWhyItIsRefused)
{
    int refused = 0;
    int allowed = 0;
    for (std::size_t e = 1; e <= day().EintragZahl; ++e) {
        const TVertretungseintrag& x = day().Eintraege[e];
        if (x.isAbsence() || x.Slot == 0 || x.Lehrer == 0)
            continue;
        Tvertleh dialog(nullptr, ctx(), day(), e, false, settings(), &session->settingsFile());
        if (!dialog.valid())
            continue;
        const QPushButton& button = *dialog.cancelLessonButton();
        (button.isEnabled() ? allowed : refused) += 1;
        EXPECT_EQ(button.toolTip().isEmpty(), button.isEnabled()) << "entry " << e << ": " << button.toolTip().toStdString();
    }
    EXPECT_GT(refused, 0) << "the example Monday has lessons that may not be dropped";
    EXPECT_GT(allowed, 0) << "and lessons that may";
}

// With the weight "Verlegungskette" set, the list names the teachers who start a relocation
// chain of the entry's day (" Kette" among the reasons, whole in view) and ranks the first of
// them above the others. Instead lessons count only late on the same day here, so that the
// chain is what some teachers offer (as in the logic's test).
TEST_F(ChoiceLayout, TheReasonsNameTheChainsItsTeachersStart)
{
    for (const char* key : {"G_STATT11", "G_STATT01", "G_STATT06"})
        ctx().Gewichte[key] = 0;
    ctx().Gewichte["G_KETTE"] = 5;
    const std::size_t entry = lessonOf("Web", "Mo 2");
    ASSERT_NE(entry, 0u);
    settings().setValue("VLehrer", "Breite", 1280);
    settings().setValue("VLehrer", "H\xF6he", 800);
    auto dialog = open(entry);
    QTableWidget& grid = *dialog->grid();
    int chainRow = -1;
    for (int r = 0; r < grid.rowCount() && chainRow < 0; ++r)
        if (grid.item(r, 4)->text().contains(QStringLiteral(" Kette")))
            chainRow = r;
    ASSERT_GE(chainRow, 0) << "a teacher who starts a chain is listed with it";
    EXPECT_LE(chainRow, 2) << "the weight ranks him near the top";
    ExpectColumnWhole(grid, 4, "the reasons");
    if (const char* shots = std::getenv("KORVA_SCREENSHOT_DIR")) {
        dialog->resize(1280, 800);
        grid.selectRow(chainRow);
        QApplication::processEvents();
        dialog->grab().scaled(1280, 800).save(QString::fromLocal8Bit(shots) + QStringLiteral("/h102a-kette.png"));
    }
    dialog->reject();
}
