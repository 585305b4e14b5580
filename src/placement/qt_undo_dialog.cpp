#include "placement/qt_undo_dialog.h"

#include "placement/qt_window_hooks.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "platform/qt_window_title.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace korva {

namespace {

constexpr int kPanelHeight = 41;

// The lines are columns padded with blanks, so they need the fixed-pitch companion of the
// program's font, at its size.
QFont listFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(QApplication::font().pointSizeF());
    return font;
}

} // namespace

TUndoDlg::TUndoDlg(const UndoDialogContent& content, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TUndoDlg"));
    setWindowTitle(platform::toQString(content.caption));
    // The program's own font, bold as the dialog always was; a font of another platform
    // would fall back to whatever the system finds.
    QFont dialogFont = QApplication::font();
    dialogFont.setBold(true);
    setFont(dialogFont);

    UndoListBox = new QListWidget(this);
    UndoListBox->setObjectName(QStringLiteral("UndoListBox"));
    UndoListBox->setFont(listFont());
    UndoListBox->setUniformItemSizes(true);
    UndoListBox->setSelectionMode(QAbstractItemView::SingleSelection);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    OKBtn = new QPushButton(platform::toQString(content.okCaption), Panel1);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(platform::toQString(content.cancelCaption), Panel1);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    DruckBitBtn = new QPushButton(QStringLiteral("Drucken"), Panel1);
    DruckBitBtn->setObjectName(QStringLiteral("DruckBitBtn"));
    // The protocol printer lives in a higher library; without it the button stays off.
    const PlacementWindowHooks& hooks = placementWindowHooks();
    DruckBitBtn->setEnabled(hooks.printLines && hooks.canPrint && hooks.canPrint());
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);
    buttons->addWidget(DruckBitBtn);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(DruckBitBtn, &QPushButton::clicked, this, [lines = content.lines] {
        if (placementWindowHooks().printLines)
            placementWindowHooks().printLines(lines);
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    for (const std::string& line : content.lines)
        UndoListBox->addItem(platform::toQString(line));
    arrange(content);
}

// The list is as wide as its widest line (at least the column width) per column and as high as
// its lines; the buttons sit below it.
void TUndoDlg::arrange(const UndoDialogContent& content)
{
    const QFontMetrics metrics(UndoListBox->font());
    const int itemHeight = metrics.height() + 2;
    int width = content.columnWidth > 0 ? content.columnWidth
                                        : metrics.horizontalAdvance(platform::toQString(kUndoStandardLine));
    for (int i = 0; i < UndoListBox->count(); ++i)
        width = std::max(width, metrics.horizontalAdvance(UndoListBox->item(i)->text()));
    const int columns = std::max(1, content.columns);
    const int lineCount = UndoListBox->count();
    for (int i = 0; i < lineCount; ++i)
        UndoListBox->item(i)->setSizeHint(QSize(width, itemHeight));
    if (columns > 1) {
        UndoListBox->setFlow(QListView::TopToBottom);
        UndoListBox->setWrapping(true);
        UndoListBox->setGridSize(QSize(width + 1, itemHeight + 1));
    }
    const int panelWidth = Panel1->sizeHint().width();
    // A short list still leaves the long caption room in the title bar.
    const int listWidth = std::max({panelWidth, (width + 1) * columns, platform::TitleWidth(*this) - 2});
    const int listHeight = columns > 1 ? (lineCount / 2 + 1) * (itemHeight + 1)
                                       : std::max(50, (lineCount + 1) * (itemHeight + 1));
    UndoListBox->setGeometry(1, 1, listWidth, listHeight);
    Panel1->setGeometry(1, listHeight + 2, listWidth, kPanelHeight);
    setFixedSize(listWidth + 2, listHeight + kPanelHeight + 2);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TUndoDlg::execute(const UndoDialogContent& content, QWidget* parent)
{
    TUndoDlg dialog(content, parent);
    const int result = platform::dialogs().modal({kUndoDialogName, &dialog, [&dialog] { return dialog.exec(); }});
    return result == QDialog::Accepted;
}

void InstallUndoDialog()
{
    SetUndoDialogPresenter([](UndoDialogContent& content) { return TUndoDlg::execute(content); });
}

} // namespace korva
