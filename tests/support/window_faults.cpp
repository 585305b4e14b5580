/*
 * Measures the widgets of a live window and returns one German line per layout fault, or an empty
 * list. The control checks compare the width worked out from text, font and style with the width
 * the widget has; the item view checks do the same for header sections and cells, and accept a
 * tooltip with the full text instead. Further checks hold the window's frame against its screen
 * and its title. The two filters take such a list afterwards and print what is known instead of
 * returning it; the one for cut views searches the wording built here, so the two must change
 * together.
 */
#include "support/window_faults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTreeView>
#include <QToolButton>
#include <QWidget>

#include <cstdio>

namespace testing_support {

namespace {

// Gives the class, a blank and the object name, as in "QTableView ?". WithoutKnownCuts searches
// for the blank, the name and a colon, so this form has to stay.
QString nameOf(const QWidget& w)
{
    return QString::fromLatin1(w.metaObject()->className()) + QLatin1Char(' ')
           + (w.objectName().isEmpty() ? QStringLiteral("?") : w.objectName());
}

// The width a control needs for its text, 0 for controls without one.
int neededWidth(const QWidget& w)
{
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        // A wrapping label can spread its text over several lines and one with a picture is not
        // judged by words, so neither is held to a single width.
        if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
            return 0;
        return label->sizeHint().width();
    }
    // Only a tool button that shows text and has no icon is measured.
    if (const auto* tool = qobject_cast<const QToolButton*>(&w))
        return tool->toolButtonStyle() == Qt::ToolButtonIconOnly || tool->text().isEmpty() || !tool->icon().isNull()
                   ? 0
                   : tool->sizeHint().width();
    if (const auto* push = qobject_cast<const QPushButton*>(&w)) {
        // The style's size hint holds a minimum width for looks; what counts is the text.
        if (push->text().isEmpty())
            return 0;
        const QString text = push->text();
        const int margin = push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push);
        const int frame = push->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push);
        const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
        // TextShowMnemonic keeps the ampersand of a shortcut out of the width. A text of 60
        // without icon, a margin of 6 and a frame of 2 give 60 + 0 + 6 + 4 = 70 pixels.
        return push->fontMetrics().size(Qt::TextShowMnemonic, text).width() + icon + margin + 2 * frame;
    }
    // Check boxes, radio buttons and the like. Tool and push buttons share this base class, so
    // their branches have to come first.
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w))
        return button->text().isEmpty() ? 0 : button->sizeHint().width();
    if (const auto* box = qobject_cast<const QComboBox*>(&w)) {
        if (box->currentText().isEmpty())
            return 0;
        // The style turns the size of the text into that of the whole box, adding its own frame
        // and arrow. Only the current entry counts; longer ones in the list are not looked at.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QSize text(box->fontMetrics().horizontalAdvance(box->currentText()), box->fontMetrics().height());
        return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) {
        // A read-only field is a label that must show its words whole and from the start.
        if (!edit->isReadOnly() || edit->text().isEmpty())
            return 0;
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        return edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * frame + 4 + 2;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&w))
        return group->title().isEmpty() ? 0 : group->fontMetrics().horizontalAdvance(group->title()) + 16;
    // To isTextControl 0 also means that the widget is no text control, which keeps it out of the
    // parent and overlap checks too.
    return 0;
}

// The widest line of a text in the font, and its number of lines.
QSize textExtent(const QFontMetrics& metrics, const QString& text)
{
    // An empty text still splits into one part, so the height is at least one line. "ab\ncd" at a
    // line spacing of 15 gives a height of 30.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return {widest, static_cast<int>(lines.size()) * metrics.lineSpacing()};
}

// A tooltip that holds the whole text shows what the cell or header cuts.
bool tooltipShows(const QVariant& tooltip, const QString& text)
{
    // Both sides are simplified, so a tooltip that breaks its lines differently from the cell
    // still counts.
    const QString tip = tooltip.toString().simplified();
    return !tip.isEmpty() && tip.contains(text.simplified());
}

// Keeps a fault on one line: line breaks become blanks, and a text of 41 characters ends after 40
// with three dots.
QString shortText(const QString& text)
{
    const QString line = text.simplified();
    return line.size() > 40 ? line.left(40) + QStringLiteral("...") : line;
}

// Works along the x axis with the viewport's width, which suits the horizontal headers that
// ItemViewFaults hands over.
void headerFaults(const QAbstractItemView& view, const QHeaderView& header, std::vector<std::string>& faults)
{
    const QAbstractItemModel* model = view.model();
    if (!model || !header.isVisibleTo(view.window()))
        return;
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section) || header.sectionSize(section) <= 0)
            continue;
        const int position = header.sectionViewportPosition(section);
        // Skips sections scrolled wholly out of view: one of 80 pixels at position -80 ends at 0,
        // so nothing of it shows.
        if (position + header.sectionSize(section) <= 0 || position >= header.viewport()->width())
            continue;
        const QString text = model->headerData(section, header.orientation(), Qt::DisplayRole).toString();
        if (text.trimmed().isEmpty())
            continue;
        QFont font = header.font();
        // The model may set a font for a single section; a bold one makes the same text wider than
        // the header's own font would.
        if (const QVariant f = model->headerData(section, header.orientation(), Qt::FontRole); f.isValid())
            font = qvariant_cast<QFont>(f);
        const QSize extent = textExtent(QFontMetrics(font), text);
        // A text of 70 with a margin of 4 needs 78 pixels, and 94 with a sort arrow. While the
        // header shows an arrow, its room is asked of every section, not just the sorted one.
        const int needed = extent.width() + 2 * margin + (header.isSortIndicatorShown() ? 2 * margin + 8 : 0);
        if (needed <= header.sectionSize(section) ||
            tooltipShows(model->headerData(section, header.orientation(), Qt::ToolTipRole), text))
            continue;
        faults.push_back((nameOf(view) + QStringLiteral(": Kopf \"%1\" braucht %2, hat %3 Pixel")
                                              .arg(shortText(text))
                                              .arg(needed)
                                              .arg(header.sectionSize(section)))
                             .toStdString());
    }
}

// The cells of the model in the view's viewport: table rows and columns, tree and list items
// with their children.
void visibleIndexes(const QAbstractItemView& view, const QModelIndex& parent, std::vector<QModelIndex>& out)
{
    const QAbstractItemModel* model = view.model();
    const QRect area = view.viewport()->rect();
    // The limit keeps huge models from taking too long. It is tested before each row, so a row
    // once begun is finished and the list may end slightly above 4000.
    for (int r = 0; r < model->rowCount(parent) && out.size() < 4000; ++r)
        for (int c = 0; c < model->columnCount(parent); ++c) {
            const QModelIndex index = model->index(r, c, parent);
            const QRect rect = view.visualRect(index);
            // Hidden cells and those under a closed branch have an empty rectangle, which ends the
            // descent here as well.
            if (rect.isEmpty())
                continue;
            if (rect.intersects(area))
                out.push_back(index);
            // Children hang on column 0 by Qt's convention, so each row is descended into once.
            // This does not depend on the test above: a parent scrolled out at the top can have
            // children in view.
            if (c == 0 && model->hasChildren(index))
                visibleIndexes(view, index, out);
        }
}

// Judges each visible cell by width and by number of lines. Six faults of a view are spelled out
// and the rest counted: nine cut cells give six lines and one more that says 3.
void cellFaults(const QAbstractItemView& view, std::vector<std::string>& faults)
{
    std::vector<QModelIndex> indexes;
    visibleIndexes(view, view.rootIndex(), indexes);
    // Qt's standard delegate leaves the style's focus margin plus one pixel on either side of the
    // text.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    // The base class has no accessor for this, so it is read as a property; a view without it
    // yields false.
    const bool wraps = view.property("wordWrap").toBool();
    int reported = 0;
    int more = 0;
    for (const QModelIndex& index : indexes) {
        const QString text = index.data(Qt::DisplayRole).toString();
        // A widget set on the cell covers its text; TextControlFaults finds that widget among the
        // window's children.
        if (text.trimmed().isEmpty() || view.indexWidget(index))
            continue;
        QRect rect = view.visualRect(index);
        // Without a scroll bar to reach it, what lies past the viewport's edge is cut as well.
        if (!view.horizontalScrollBar()->isVisible())
            rect = rect.intersected(QRect(0, rect.top(), view.viewport()->width(), rect.height()));
        QFont font = view.font();
        if (const QVariant f = index.data(Qt::FontRole); f.isValid())
            font = qvariant_cast<QFont>(f);
        const QFontMetrics metrics(font);
        // What the item needs besides its text: icon and check box, as the delegate sizes them.
        int others = 0;
        // The size hint covers everything in the cell, so taking off text and margins leaves the
        // icon and box: 100 - 60 - 2 * 3 = 34. The outer max stops a hint smaller than the text
        // from adding room.
        if (index.data(Qt::DecorationRole).isValid() || index.data(Qt::CheckStateRole).isValid())
            others = std::max(0, view.sizeHintForIndex(index).width() - metrics.horizontalAdvance(text) - 2 * margin);
        const int room = rect.width() - 2 * margin - others;
        // A row lower than one line is still credited with one, so a tight row alone is no fault.
        // At a spacing of 15 a row of 34 holds two lines, and a text of three, 45 high, counts as
        // cut.
        const int linesThatFit = std::max(1, rect.height() / std::max(1, metrics.lineSpacing()));
        const QSize extent = textExtent(metrics, text);
        bool cut = extent.width() > room || extent.height() / std::max(1, metrics.lineSpacing()) > linesThatFit;
        // A wrapping view shows a long line whole when its row holds the wrapped lines.
        if (cut && wraps && !text.contains(QLatin1Char('\n'))) {
            // The large height lets the text grow downwards freely, so the result shows how many
            // lines it takes in this width. A single word wider than the room cannot be broken and
            // stays cut.
            const QRect wrapped = metrics.boundingRect(QRect(0, 0, std::max(1, room), 100000), Qt::TextWordWrap, text);
            cut = wrapped.width() > room || wrapped.height() / std::max(1, metrics.lineSpacing()) > linesThatFit;
        }
        if (!cut || tooltipShows(index.data(Qt::ToolTipRole), text))
            continue;
        if (reported++ < 6)
            faults.push_back((nameOf(view) + QStringLiteral(": Zelle %1/%2 \"%3\" braucht %4, hat %5 Pixel")
                                                  .arg(index.row() + 1)
                                                  .arg(index.column() + 1)
                                                  .arg(shortText(text))
                                                  .arg(metrics.horizontalAdvance(text) + 2 * margin + others)
                                                  .arg(rect.width()))
                                 .toStdString());
        else
            ++more;
    }
    // Begins with the same name and colon as the single faults, so WithoutKnownCuts recognises
    // this line for a known view too.
    if (more > 0)
        faults.push_back((nameOf(view) + QStringLiteral(": %1 weitere Zellen abgeschnitten").arg(more)).toStdString());
}

// Columns beyond the right edge that no scroll bar reaches.
void overflowFaults(const QAbstractItemView& view, const QHeaderView* header, std::vector<std::string>& faults)
{
    // Lists have no header to measure, and a visible scroll bar makes the columns reachable.
    if (!header || view.horizontalScrollBar()->isVisible())
        return;
    const int length = header->length();
    // One pixel is tolerated: 401 in a viewport of 400 passes, 402 is reported.
    if (length > view.viewport()->width() + 1)
        faults.push_back((nameOf(view) + QStringLiteral(": Spalten von %1 Pixel in %2 Pixel ohne Rollbalken")
                                              .arg(length)
                                              .arg(view.viewport()->width()))
                             .toStdString());
}

bool isTextControl(const QWidget& w)
{
    return neededWidth(w) > 0;
}

} // namespace

std::vector<std::string> TextControlFaults(QWidget& window)
{
    std::vector<std::string> faults;
    std::vector<QWidget*> controls;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control shows once the window does, so the window itself
        // need not be on screen; controls on a hidden page are left out.
        if (!w->isVisibleTo(&window) || !isTextControl(*w))
            continue;
        controls.push_back(w);
        const int needed = neededWidth(*w);
        if (needed > w->width())
            faults.push_back((nameOf(*w) + QStringLiteral(" \"%1\" braucht %2, hat %3 Pixel")
                                               .arg(w->property("text").toString())
                                               .arg(needed)
                                               .arg(w->width()))
                                 .toStdString());
        // geometry() is in the parent's coordinates, which is why it is compared with the parent's
        // rect() and not with the window's.
        if (QWidget* parent = w->parentWidget(); parent && !parent->rect().contains(w->geometry()))
            faults.push_back((nameOf(*w) + QStringLiteral(" ragt aus ") + nameOf(*parent)).toStdString());
    }
    // k starts behind i, so each pair is tested once. Only siblings are compared, as their
    // positions share one origin. Touching is allowed: a control 50 wide at x 0 ends at 49 and
    // does not meet one that begins at 50.
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t k = i + 1; k < controls.size(); ++k)
            if (controls[i]->parentWidget() == controls[k]->parentWidget()
                && controls[i]->geometry().intersects(controls[k]->geometry()))
                faults.push_back((nameOf(*controls[i]) + QStringLiteral(" liegt \u00FCber ") + nameOf(*controls[k]))
                                     .toStdString());
    return faults;
}

std::vector<std::string> ItemViewFaults(QWidget& window)
{
    std::vector<std::string> faults;
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        // A header is an item view itself and turns up in this search; it is judged together with
        // its table or tree instead.
        if (qobject_cast<QHeaderView*>(view) || !view->isVisibleTo(&window) || !view->model() ||
            view->viewport()->width() <= 0)
            continue;
        // A view of the file system shows this machine's folders as they come and go (other
        // programs' temporary folders among them), laid out by Qt as they arrive: not the
        // program's own texts.
        if (qobject_cast<const QFileSystemModel*>(view->model()))
            continue;
        // Stays null for lists, which then have just their cells checked.
        const QHeaderView* header = nullptr;
        if (auto* table = qobject_cast<QTableView*>(view))
            header = table->horizontalHeader();
        else if (auto* tree = qobject_cast<QTreeView*>(view))
            header = tree->header();
        if (header)
            headerFaults(*view, *header, faults);
        cellFaults(*view, faults);
        overflowFaults(*view, header, faults);
    }
    return faults;
}

std::vector<std::string> WithoutKnownCuts(const QWidget& window, std::vector<std::string> faults,
                                          std::span<const KnownCutView> known)
{
    const std::string windowClass = window.metaObject()->className();
    std::vector<std::string> left;
    for (std::string& fault : faults) {
        const KnownCutView* match = nullptr;
        // Window class and view name must both fit. "QTableView liste: Kopf" fits an entry for
        // "liste" but not one for "list", because of the colon. When several entries fit, the last
        // one gives the printed reason.
        for (const KnownCutView& k : known)
            if (windowClass == k.window && fault.find(std::string(" ") + k.view + ":") != std::string::npos)
                match = &k;
        if (match)
            std::printf("bekannt (%s): %s\n", match->reason, fault.c_str());
        else
            left.push_back(std::move(fault));
    }
    return left;
}

std::vector<std::string> ScreenFaults(const QWidget& window, int stripBottom)
{
    std::vector<std::string> faults;
    const QScreen* screen = window.screen();
    if (!screen)
        return faults;
    // Moving the top keeps the bottom, so the area gets shorter: rows 0 to 799 with a strip bottom
    // of 60 leave 740. A value at or above the area's top changes nothing.
    QRect area = screen->availableGeometry();
    if (stripBottom > area.top())
        area.setTop(stripBottom);
    const QRect frame = window.frameGeometry();
    if (area.contains(frame))
        return faults;
    const auto rect = [](const QRect& r) {
        return QStringLiteral("%1x%2 bei %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    };
    QString text = nameOf(window) + QStringLiteral(": Rahmen ") + rect(frame) + QStringLiteral(" auf der Fl\u00E4che ")
                   + rect(area);
    if (frame.width() > area.width())
        text += QStringLiteral(", %1 Pixel zu breit").arg(frame.width() - area.width());
    if (frame.height() > area.height())
        text += QStringLiteral(", %1 Pixel zu hoch").arg(frame.height() - area.height());
    // The same condition that moved the top of the area, so the text names the strip just when the
    // strip is the limit.
    const bool belowStrip = stripBottom > screen->availableGeometry().top();
    // Pixels past each edge; zero or less means inside and is not printed. QRect's right and
    // bottom are the last pixels within, so both sides compare directly: a frame 300 wide at x
    // 1000 ends at 1299 and passes an area ending at 1279 by 20.
    const std::pair<int, QString> edges[] = {
        {area.left() - frame.left(), QStringLiteral("links")},
        {frame.right() - area.right(), QStringLiteral("rechts")},
        {area.top() - frame.top(), belowStrip ? QStringLiteral("oben \u00FCber die Leiste") : QStringLiteral("oben")},
        {frame.bottom() - area.bottom(), QStringLiteral("unten")},
    };
    for (const auto& [pixels, edge] : edges)
        if (pixels > 0)
            text += QStringLiteral(", ragt %1 Pixel %2 hinaus").arg(pixels).arg(edge);
    // Everything wrong with the placement goes into a single entry, so the result holds one line
    // or none.
    faults.push_back(text.toStdString());
    return faults;
}

std::vector<std::string> WithoutKnownOffScreen(const QWidget& window, std::vector<std::string> faults,
                                               std::span<const KnownOffScreenWindow> known)
{
    const QScreen* screen = window.screen();
    // The whole screen, not the available area that ScreenFaults uses, since the entries name full
    // screen sizes. Without a screen the size is invalid, -1 x -1, and fits no real entry.
    const QSize size = screen ? screen->geometry().size() : QSize();
    const std::string windowClass = window.metaObject()->className();
    const std::string name = window.objectName().toStdString();
    // The first entry that fits takes the whole list, whatever its lines say, so the list should
    // hold results of ScreenFaults alone.
    for (const KnownOffScreenWindow& k : known)
        if ((windowClass == k.window || name == k.window) && size == QSize(k.screenWidth, k.screenHeight)) {
            for (const std::string& fault : faults)
                std::printf("bekannt (%s): %s\n", k.reason, fault.c_str());
            return {};
        }
    return faults;
}

std::vector<std::string> TitleFaults(const QWidget& window)
{
    std::vector<std::string> faults;
    const QString title = window.windowTitle();
    const Qt::WindowType type = window.windowType();
    // Child widgets, popups, tool windows and frameless windows are left out: only ordinary
    // windows and dialogs with a title are measured.
    if (!window.isWindow() || title.trimmed().isEmpty() || (type != Qt::Window && type != Qt::Dialog) ||
        window.windowFlags().testFlag(Qt::FramelessWindowHint))
        return faults;
    // Title bars draw their text in bold; the icon and the buttons to minimise, maximise and
    // close are about as wide as the bar is high.
    QFont font = QApplication::font();
    font.setBold(true);
    // The larger of the two heights counts, because it also stands for the width of each button:
    // too low a value would let a narrow window pass.
    const int bar = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window),
                             QFontMetrics(font).height() + 8);
    // Four bar heights cover the icon and three buttons. A title of 200 with a bar of 30 needs 200
    // + 120 + 16 = 336 pixels.
    const int needed = QFontMetrics(font).horizontalAdvance(title) + 4 * bar + 16;
    const int width = window.frameGeometry().width();
    if (width < needed)
        faults.push_back((nameOf(window) + QStringLiteral(": Titel \"%1\" braucht %2, hat %3 Pixel")
                                                .arg(title)
                                                .arg(needed)
                                                .arg(width))
                             .toStdString());
    return faults;
}

// Each fault is preceded by a line break and two blanks, which sets the list off from a message
// before it. No faults give an empty string.
std::string JoinedFaults(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

} // namespace testing_support
