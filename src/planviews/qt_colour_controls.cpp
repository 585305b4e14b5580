/*
 * Lets the user pick colours, either from a combo box with painted swatches or in a table of names
 * and colours. The combo box leaves its entries and selection to m_choice and passes entries
 * through OnGetColor before they are shown or chosen. The table borrows one combo box as editor
 * and lays it over the clicked colour cell. The editor's clicked signal or its loss of focus leads
 * to EditorExit, which stores the colour. Init has to supply rows and editor before a colour can
 * be edited.
 */
#include "planviews/qt_colour_controls.h"

#include "plandata/plain_message.h"
#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QColorDialog>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace korva {

namespace {

// The way through QColor turns a system colour into the plain colour value it currently stands
// for; m_choice receives this function as its resolver.
Color resolveSystemColor(Color color)
{
    return platform::fromQColor(platform::toQColor(color));
}

// Paints the entries of the list. The combo box is the delegate's parent and so outlives it, which
// keeps the reference valid.
class ColorItemDelegate final : public QStyledItemDelegate {
public:
    explicit ColorItemDelegate(TCustomColorComboBox& box) : QStyledItemDelegate(&box), m_box(box) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        QRect r = option.rect.adjusted(3, 0, -3, 0);
        Color color = 0;
        std::string name;
        // Asking the box rather than the model lets an OnGetColor handler change colour and name
        // at each paint.
        m_box.GetItemColor(index.row(), color, name);
        const int last = m_box.count() - 1;
        // The last entry opens the colour dialog, so it shows a swatch only while highlighted.
        if (m_box.PictureWidth() > 0 && (index.row() != last || selected)) {
            const QRect swatch(r.left(), r.top() + 2, m_box.PictureWidth(), r.height() - 4);
            // Entries past index 22, except the last, get a white box instead of their colour
            // value.
            const bool plain = index.row() > 22 && index.row() != last;
            painter->fillRect(swatch, plain ? QColor(Qt::white) : platform::toQColor(color));
            painter->setPen(option.palette.color(QPalette::Text));
            // drawRect draws its right and bottom edge one pixel outside the rectangle, hence the
            // reduction.
            painter->drawRect(swatch.adjusted(0, 0, -1, -1));
            // With a width of 20 and the row starting at 0, the swatch covers 3 to 22 and the text
            // begins at 26.
            r.setLeft(swatch.right() + 4);
        }
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, platform::toQString(name));
    }

private:
    TCustomColorComboBox& m_box;
};

} // namespace

TCustomColorComboBox::TCustomColorComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new ColorItemDelegate(*this));
    setMaxVisibleItems(10);
    fillItems();
    // Qt sends activated for a choice by the user, also when the same entry is chosen again, and
    // not for setCurrentIndex.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) { ChooseItem(index); });
}

void TCustomColorComboBox::fillItems()
{
    const QSignalBlocker block(this);
    clear();
    for (int i = 0; i < m_choice.ItemCount(); ++i) {
        Color color = 0;
        std::string name;
        GetItemColor(i, color, name);
        addItem(platform::toQString(name));
    }
    // Qt makes the first entry added to an empty box current; this takes that choice back.
    setCurrentIndex(-1);
}

bool TCustomColorComboBox::GetItemColor(int index, Color& color, std::string& name) const
{
    // The result tells whether m_choice knew the entry, whatever the handler changes afterwards.
    const bool known = m_choice.GetItemColor(index, color, name);
    if (OnGetColor)
        OnGetColor(index, color, name);
    return known;
}

// Sets the colour from code: the signals are blocked and clicked is not sent.
void TCustomColorComboBox::SetSelectedColor(Color color)
{
    m_choice.SetSelectedColor(color, resolveSystemColor);
    const QSignalBlocker block(this);
    setCurrentIndex(m_choice.SelectedIndex());
    update();
}

void TCustomColorComboBox::SetPictureWidth(int width)
{
    if (width == m_pictureWidth)
        return;
    m_pictureWidth = width;
    update();
}

void TCustomColorComboBox::SetMitFachFarbe(bool on)
{
    m_choice.SetWithPseudoColors(on);
    // The setting changes the entries, so the list is built anew, and no entry is current
    // afterwards.
    fillItems();
    update();
}

// Ordinary entries supply their colour directly, while the last one opens the dialog. In each case
// clicked is sent at the end, even after Cancel or for an index out of range.
void TCustomColorComboBox::ChooseItem(int index)
{
    if (index >= 0 && index < count()) {
        if (index != count() - 1) {
            Color color = 0;
            std::string name;
            GetItemColor(index, color, name);
            m_choice.SetSelectedColor(color, resolveSystemColor);
            const QSignalBlocker block(this);
            // The chosen row itself becomes current, instead of a row looked up from the colour.
            setCurrentIndex(index);
        } else {
            QColorDialog dialog(platform::toQColor(SelectedColor()), this);
            dialog.setOption(QColorDialog::DontUseNativeDialog);
            platform::ModalRequest request;
            request.name = "Farbdialog";
            request.window = &dialog;
            // The dialog is a local object captured by reference, so the request must be finished
            // before this block ends.
            request.run = [&dialog] { return dialog.exec(); };
            if (platform::dialogs().modal(request) == QDialog::Accepted)
                m_choice.SetSelectedColor(platform::fromQColor(dialog.currentColor()), resolveSystemColor);
            // Also needed after Cancel: the box still stands on the dialog entry and has to return
            // to the entry of the colour held.
            SetSelectedColor(SelectedColor());
        }
    }
    emit clicked();
}

TFarbAUswahl::TFarbAUswahl(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int col) { CellClick(row, col); });
    // Scrolling moves the cells away under the editor, so it has to be placed again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEditor(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEditor(); });
}

// May be called again with other lists or another editor. A null editor gives a table whose
// colours cannot be edited.
void TFarbAUswahl::Init(TColorComboBox* editor, const std::vector<std::string>& names, const std::vector<Color>& colors)
{
    const QFontMetrics metrics(font());
    int nameWidth = 100;
    for (const std::string& n : names)
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(platform::toQString(n.substr(0, 70))) + 30);
    // The name column stays between 100 and 300 pixels: a text of 200 gives 230, one of 290 is
    // limited to 300.
    nameWidth = std::min(nameWidth, 300);
    setColumnCount(2);
    setColumnWidth(0, nameWidth);
    setColumnWidth(1, 150);
    setFixedWidth(nameWidth + 150 + 1 + 2 * frameWidth());
    // The shortest limit wins: 12 names with 10 colours give 10 rows, and more than 30 are not
    // taken.
    const int rows = static_cast<int>(std::min<std::size_t>({names.size(), colors.size(), 30}));
    setRowCount(rows);
    for (int i = 0; i < rows; ++i) {
        m_names[static_cast<std::size_t>(i)] = names[static_cast<std::size_t>(i)].substr(0, 70);
        m_colors[static_cast<std::size_t>(i)] = colors[static_cast<std::size_t>(i)];
        setItem(i, 0, new QTableWidgetItem(platform::toQString(m_names[static_cast<std::size_t>(i)])));
        setItem(i, 1, new QTableWidgetItem(platform::toQString(ColorToShortName(m_colors[static_cast<std::size_t>(i)]))));
    }
    // A former editor must no longer report its focus events to this table.
    if (m_editor)
        m_editor->removeEventFilter(this);
    m_editor = editor;
    if (m_editor) {
        m_editor->installEventFilter(this);
        m_editor->hide();
        verticalHeader()->setDefaultSectionSize(m_editor->sizeHint().height());
    }
}

void TFarbAUswahl::GetColors(std::vector<Color>& dest, int lastIndex) const
{
    // A negative lastIndex yields -1 at most, and then nothing is copied.
    const int last = std::min<int>(lastIndex, static_cast<int>(m_colors.size()) - 1);
    // The destination grows when needed but is not shortened, so further entries keep their
    // values.
    if (static_cast<int>(dest.size()) < last + 1)
        dest.resize(static_cast<std::size_t>(std::max(last + 1, 0)));
    for (int i = 0; i <= last; ++i)
        dest[static_cast<std::size_t>(i)] = m_colors[static_cast<std::size_t>(i)];
}

Color TFarbAUswahl::StoredColor(int row) const
{
    return row >= 0 && row < static_cast<int>(m_colors.size()) ? m_colors[static_cast<std::size_t>(row)] : 0;
}

void TFarbAUswahl::CellClick(int row, int col)
{
    // The current cell comes first, because placeEditor and EditorExit take their row from it.
    setCurrentCell(row, col);
    if (col == 0) {
        ShowPlainMessage("Zeile=" + std::to_string(row));
    } else if (col == 1 && m_editor && row >= 0 && row < rowCount()) {
        // Must come before placeEditor, which does nothing for a hidden editor.
        m_editor->show();
        placeEditor();
        m_editor->SetSelectedColor(StoredColor(row));
        // Without this, each click would add a connection, and after three clicks one choice would
        // run EditorExit three times.
        disconnect(m_editor, &TCustomColorComboBox::clicked, this, nullptr);
        connect(m_editor, &TCustomColorComboBox::clicked, this, [this] { EditorExit(); });
        m_editor->setFocus();
    }
}

void TFarbAUswahl::placeEditor()
{
    if (!m_editor || m_editor->isHidden() || currentColumn() != 1)
        return;
    const QRect cell = visualRect(model()->index(currentRow(), 1));
    QWidget* parent = m_editor->parentWidget();
    // The cell position is relative to the viewport, while setGeometry expects coordinates of the
    // editor's parent.
    const QPoint topLeft = viewport()->mapTo(parent ? parent : window(), cell.topLeft());
    m_editor->setGeometry(QRect(topLeft + QPoint(1, 1), cell.size()));
}

bool TFarbAUswahl::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the editor ends the edit; its own drop-down list does not count as leaving.
    if (watched == m_editor && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !m_editor->isHidden())
        EditorExit();
    // The event is passed on in either case, so the combo box still handles its own focus loss.
    return QTableWidget::eventFilter(watched, event);
}

// Ends the edit and stores the colour in the current row. Hiding the editor first keeps a
// following focus loss from ending the edit again in eventFilter.
void TFarbAUswahl::EditorExit()
{
    if (!m_editor)
        return;
    m_editor->hide();
    const int row = currentRow();
    if (row < 0 || row >= rowCount())
        return;
    m_colors[static_cast<std::size_t>(row)] = m_editor->SelectedColor();
    item(row, 1)->setText(platform::toQString(ColorToShortName(m_colors[static_cast<std::size_t>(row)])));
}

} // namespace korva
