/*
 * Shows a print layout filled with plan data page by page as an image, and prints the page on
 * view. A command changes m_logic, then showCurrentPage() sets the layout to the right starting
 * state and starts a short timer, whose renderNow() draws the image. m_rendering is set from the
 * request to the end of drawing and makes other commands return, because the renderer lets events
 * through while it works. Opened without a layout, the window owns one and adds a folder tree and
 * file list, from which OpenLayoutFile() loads. Zoom and placement are stored on closing.
 */
#include "printing/qt_print_preview.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"
#include "printing/element_tree.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/printing_services.h"
#include "printing/qt_print.h"
#include "printing/qt_print_canvas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

namespace korva {

namespace {

// Integer settings in the preview's section: the zoom setting, read with default 10000, and the
// width of the navigation panel, with default 200.
constexpr const char* kMassKey = "Mass";
constexpr const char* kSplitKey = "split1";

} // namespace

// Layout and plan are kept as pointers, so both must outlive the window. Drawing changes the state
// of the caller's layout.
Tdvor::Tdvor(QWidget* owner, tdruckformat2& layout, const tdaten2& plan) : FormWindow<QMainWindow>(owner)
{
    m_layout = &layout;
    build(plan, false);
    startPreview();
}

// The browsing form owns its layout and draws nothing until a file is opened. m_layout must be set
// before build(), as in the other constructor.
Tdvor::Tdvor(QWidget* owner, const tdaten2& plan) : FormWindow<QMainWindow>(owner)
{
    m_ownLayout = std::make_unique<tdruckformat2>();
    InitPrintLayout(*m_ownLayout);
    m_layout = m_ownLayout.get();
    build(plan, true);
    std::filesystem::path folder = std::filesystem::path(printingServices().CurrentLayoutFileName).parent_path();
    std::error_code error;
    // A bare file name has an empty parent path, which is not a directory, so the program folder
    // is taken then too. The overload with `error` reports a failed lookup without throwing.
    if (printingServices().CurrentLayoutFileName.empty() || !std::filesystem::is_directory(folder, error))
        folder = platform::programFolder();
    ShowFolder(folder);
}

Tdvor::~Tdvor() = default;

// Builds the window for both constructors. The navigation panel is created in either case and
// merely hidden without `browser`, so other methods need no null checks for it.
void Tdvor::build(const tdaten2& plan, bool browser)
{
    m_plan = &plan;
    m_run = std::make_unique<PrintRun>(plan);
    // The renderer calls this while it works. processEvents() lets a click on the abort button or
    // Escape through, but also other input, which is why the commands test m_rendering.
    m_run->abortRequested = [this] {
        QApplication::processEvents();
        return m_abortRequested;
    };
    m_browser = browser;
    setObjectName(QStringLiteral("Tdvor"));
    setWindowFlag(Qt::Window);
    // The window deletes itself after an accepted close, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    // The paper size is copied, so later changes to the shared metrics do not affect this view
    // until OpenLayoutFile() reads them again.
    m_paperWidth = printingServices().PageMetrics.PaperWidth;
    m_paperHeight = printingServices().PageMetrics.PaperHeight;

    QMenuBar* bar = menuBar();
    bar->addAction(QStringLiteral("&Beenden"), this, &QWidget::close);
    m_previous = bar->addAction(QStringLiteral("&Vorige Seite"), this, &Tdvor::PreviousPage);
    m_previous->setEnabled(false);
    m_next = bar->addAction(QStringLiteral("&N\u00E4chste Seite"), this, &Tdvor::NextPage);
    m_view = bar->addMenu(QStringLiteral("Ansicht"));
    m_view->addAction(QStringLiteral("Gr\u00F6\u00DFer"), this, &Tdvor::Larger);
    m_view->addAction(QStringLiteral("Kleiner"), this, &Tdvor::Smaller);
    m_view->addAction(QStringLiteral("Ganze Seite"), this, &Tdvor::ShowWholePage);
    m_view->addAction(QStringLiteral("Ma\u00DFstab 1:1"), this, &Tdvor::TrueSize);
    m_print = bar->addAction(QStringLiteral("Seite &Drucken"), this, &Tdvor::PrintPage);
    m_print->setEnabled(false);

    auto* central = new QWidget(this);
    auto* rows = new QHBoxLayout(central);
    rows->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, central);
    rows->addWidget(m_splitter);

    m_scroll = new QScrollArea(m_splitter);
    m_scroll->setObjectName(QStringLiteral("vorschaupanel"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_pageLabel = new QLabel;
    m_pageLabel->setObjectName(QStringLiteral("Image1"));
    m_scroll->setWidget(m_pageLabel);
    // The button is a child of the viewport and belongs to no layout, so it floats over the page
    // at a fixed spot and has to be sized and moved by hand.
    m_abortButton = new QPushButton(QStringLiteral("Abbruch (Esc)"), m_scroll->viewport());
    m_abortButton->setObjectName(QStringLiteral("abbruch"));
    m_abortButton->adjustSize();
    m_abortButton->move(8, 8);
    m_abortButton->hide();
    connect(m_abortButton, &QPushButton::clicked, this, [this] { m_abortRequested = true; });
    m_splitter->addWidget(m_scroll);

    m_navi = new QWidget(m_splitter);
    m_navi->setObjectName(QStringLiteral("Navipanel"));
    auto* naviLayout = new QVBoxLayout(m_navi);
    naviLayout->setContentsMargins(0, 0, 0, 0);
    auto* naviSplit = new QSplitter(Qt::Vertical, m_navi);
    naviLayout->addWidget(naviSplit);
    m_folderModel = new QFileSystemModel(this);
    // The tree lists folders and drives; files appear in m_files, filled by ShowFolder().
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folderModel->setRootPath(QDir::rootPath());
    m_folders = new QTreeView(naviSplit);
    m_folders->setObjectName(QStringLiteral("ordner"));
    m_folders->setModel(m_folderModel);
    for (int c = 1; c < m_folderModel->columnCount(); ++c)
        m_folders->hideColumn(c);
    m_folders->setHeaderHidden(true);
    // Deep folders keep their whole names: the column grows with what is loaded and the tree
    // scrolls sideways.
    m_folders->header()->setStretchLastSection(false);
    m_folders->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The model reads folders in the background, so the width their names need is known only when
    // this signal arrives.
    connect(m_folderModel, &QFileSystemModel::directoryLoaded, m_folders, [this] {
        m_folders->resizeColumnToContents(0);
        m_folders->doItemsLayout();
    });
    connect(m_folders, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        ShowFolder(std::filesystem::path(m_folderModel->filePath(index).toStdU16String()));
    });
    m_files = new QListWidget(naviSplit);
    m_files->setObjectName(QStringLiteral("dateien"));
    m_files->setSortingEnabled(true);
    m_files->setToolTip(QStringLiteral("Mit Doppelklick wird die Druckvorschau des Druckvormats angezeigt."));
    connect(m_files, &QListWidget::itemDoubleClicked, this, &Tdvor::fileActivated);
    naviSplit->setSizes({1, 1});
    m_splitter->addWidget(m_navi);
    // Added width goes to the page, while the navigation panel keeps its own.
    m_splitter->setStretchFactor(0, 1);
    m_navi->setVisible(browser);
    setCentralWidget(central);

    m_timer = new QTimer(this);
    // While the timer is active, drawing is requested but not begun. closeEvent() relies on this
    // to tell a waiting page from one being drawn.
    m_timer->setSingleShot(true);
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &Tdvor::renderNow);

    resize(900, 700);
    m_logic.ReadZoomSetting(10000);
    if (programState().MainIniFile) {
        RestoreFormPlacement(*programState().MainIniFile, *this, kPreviewPlacementSection);
        m_logic.ReadZoomSetting(programState().MainIniFile->ReadInteger(kPreviewSection, kMassKey, 10000));
        // With a width of 900 and a stored 200, the page gets 700 and the panel 200. The page is
        // given at least 100, even if the stored panel is wider than the window.
        if (browser)
            m_splitter->setSizes({std::max(100, width() - programState().MainIniFile->ReadInteger(kPreviewSection, kSplitKey, 200)),
                                  programState().MainIniFile->ReadInteger(kPreviewSection, kSplitKey, 200)});
    } else if (browser) {
        m_splitter->setSizes({width() - 200, 200});
    }
    setWindowTitle(platform::toQString(PreviewCaption(browser ? nullptr : m_layout)));
}

// Marks the folder in the tree and lists its layout files. The list is cleared first, so an empty
// path leaves it empty.
void Tdvor::ShowFolder(const std::filesystem::path& folder)
{
    m_files->clear();
    if (folder.empty())
        return;
    const QString path = QString::fromStdU16String(folder.u16string());
    m_folders->setCurrentIndex(m_folderModel->index(path));
    m_folders->scrollTo(m_folders->currentIndex());
    const QDir dir(path);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name))
        if (IsLayoutFileName(info.fileName().toStdString())) {
            auto* item = new QListWidgetItem(info.fileName(), m_files);
            // The visible text is the bare name; fileActivated() takes the full path from here.
            item->setData(Qt::UserRole, info.absoluteFilePath());
        }
}

void Tdvor::fileActivated(QListWidgetItem* item)
{
    if (item)
        OpenLayoutFile(std::filesystem::path(item->data(Qt::UserRole).toString().toStdU16String()));
}

// Loads a file into the window's layout and starts its preview; false if loading fails or a page
// is being drawn. The refusal matters because a double click can arrive through processEvents()
// while the renderer still reads the layout.
bool Tdvor::OpenLayoutFile(const std::filesystem::path& file)
{
    if (m_rendering)
        return false;
    // Set before loading and kept if loading fails; the browsing constructor takes its starting
    // folder from this name.
    printingServices().CurrentLayoutFileName = file.string();
    bool loaded = false;
    try {
        loaded = LoadPrintLayout(*m_plan, *m_layout, file);
    } catch (const std::exception&) {
        loaded = false;
    }
    if (loaded) {
        // The orientation is set before the paper size is read, so that a change it makes to the
        // shared metrics reaches m_paperWidth and m_paperHeight.
        if (const tvformatelement2* root = m_layout->element(0))
            SetPrinterOrientationForLayout(*root);
        m_paperWidth = printingServices().PageMetrics.PaperWidth;
        m_paperHeight = printingServices().PageMetrics.PaperHeight;
        m_previous->setEnabled(false);
        m_next->setEnabled(false);
        m_run->layoutFileName = file.filename().string();
        startPreview();
    } else {
        // After a failed load this stops NextPage(), PrintPage() and showCurrentPage() from
        // working with the layout.
        m_showing = false;
        platform::dialogs().message({kPreviewLayoutNotOpened, {}, platform::MessageIcon::Warning});
    }
    setWindowTitle(platform::toQString(PreviewCaption(loaded ? m_layout : nullptr)));
    return loaded;
}

// Begins again at the first page. The measures and record index left by an earlier output are
// dropped so that they do not carry over into this one. A layout without element 0 shows nothing.
void Tdvor::startPreview()
{
    m_toldNoRoom = false;
    m_logic.Start(*m_layout);
    m_run->grid = GridMeasure{};
    m_run->recordIndex.reset(); // the plan may have changed since the last output
    SetRunClockNow(*m_run);
    m_showing = m_layout->element(0) != nullptr;
    m_previous->setEnabled(false);
    if (m_showing)
        showCurrentPage(false);
}

// Calls must come in pairs: the override cursor is a stack, and a missing setBusy(false) would
// leave the wait cursor on the whole application. "Next" is decided on release, when drawing has
// brought the layout to its state after the page.
void Tdvor::setBusy(bool busy)
{
    m_rendering = busy;
    m_next->setEnabled(!busy && PreviewHasAnotherPage(*m_layout));
    m_view->setEnabled(!busy);
    m_print->setEnabled(!busy && m_showing);
    m_abortButton->setVisible(busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Drawing moves the layout's state on. With `keepState` the state reached becomes the start of the
// page to draw, which is how NextPage() continues; without it the stored start is restored, so
// zooming draws the same page again.
void Tdvor::showCurrentPage(bool keepState)
{
    if (!m_showing)
        return;
    if (keepState)
        m_logic.StoreStart(*m_layout);
    else
        m_logic.RestoreStart(*m_layout);
    // Cleared before drawing, otherwise an earlier abort would stop this page too.
    m_abortRequested = false;
    setBusy(true);
    m_next->setEnabled(false);
    // The window paints before the renderer takes over.
    m_timer->start();
}

// Draws a requested page at once instead of waiting for the timer; without a waiting request it
// does nothing.
void Tdvor::RenderPending()
{
    if (m_timer->isActive()) {
        m_timer->stop();
        renderNow();
    }
}

void Tdvor::renderNow()
{
    const QSize client = m_scroll->viewport()->size();
    const PreviewImageBox box = m_logic.ImageBox(m_paperWidth, m_paperHeight, client.width(), client.height(),
                                                 logicalDpiX());
    // The paper size goes into a local copy, so drawing does not alter the shared metrics.
    PageMetricsRecord metrics = printingServices().PageMetrics;
    metrics.PaperWidth = static_cast<std::int16_t>(m_paperWidth);
    metrics.PaperHeight = static_cast<std::int16_t>(m_paperHeight);
    bool oversized = false;
    // A bitmap beyond a gigabyte is refused before it is tried.
    if (static_cast<qint64>(box.width) * box.height * 4 > (qint64{1} << 30)) {
        // At four bytes per pixel, 16384 x 16384 is exactly 2^30 bytes and still allowed, while
        // 20000 x 14000 needs 1.12 billion and ends here. The cast makes the product 64 bits wide,
        // so it cannot overflow an int.
        platform::dialogs().message({kPreviewTooMuchMemory, {}, platform::MessageIcon::Warning});
        // closeEvent() stores the zoom setting; without this step the next preview would start
        // with the same excessive size.
        m_logic.TrueSize();
        // Must precede close(): with m_rendering set and the timer stopped, closeEvent() would
        // refuse to close.
        setBusy(false);
        close();
        return;
    }
    QtPreviewOutput output(QSize(box.width, box.height), metrics);
    RenderPreviewPage(*m_run, output.canvas(), *m_layout, oversized);
    m_image = output.finish();
    // A null image means that the bitmap could not be created although it passed the size test; it
    // ends the same way.
    if (m_image.isNull()) {
        platform::dialogs().message({kPreviewTooMuchMemory, {}, platform::MessageIcon::Warning});
        m_logic.TrueSize();
        setBusy(false);
        close();
        return;
    }
    // Frame and ticks are painted onto the finished image, so they appear in the preview but not
    // in PrintPage().
    drawFrame();
    m_pageLabel->setPixmap(QPixmap::fromImage(m_image));
    m_pageLabel->resize(m_image.size());
    setBusy(false);
    // Messages wait until setBusy(false) has given back the normal cursor.
    if (oversized)
        platform::dialogs().message({kGridTooLargeMessage, {}, platform::MessageIcon::Warning});
    // A box without room shows an empty page: said once for the layout on view.
    if (!m_toldNoRoom) {
        m_toldNoRoom = true;
        if (const ElementWithoutRoom cramped = FindElementWithoutRoom(*m_layout); cramped.index > 0)
            platform::dialogs().message({ElementWithoutRoomText(*m_layout, cramped)
                                             + " Das Druckformat im Druckformateditor pr\xFC" "fen.",
                                         {}, platform::MessageIcon::Warning});
    }
}

// Scales paper units to pixels: 1000 pixels for a paper width of 2000 give sx 0.5. The lower bound
// of 1 avoids dividing by zero. Ticks carry negative y values down the page, so a y of -100 at sy
// 0.5 lands on pixel 50.
void Tdvor::drawFrame()
{
    QPainter painter(&m_image);
    const double sx = static_cast<double>(m_image.width()) / std::max(1, m_paperWidth);
    const double sy = static_cast<double>(m_image.height()) / std::max(1, m_paperHeight);
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(Qt::NoBrush);
    // One pixel less in width and height keeps the right and lower edges inside the image: at
    // width 800 the last column is 799.
    painter.drawRect(QRectF(0, 0, m_image.width() - 1, m_image.height() - 1));
    for (const PreviewTick& t : PreviewTicks(m_paperWidth, m_paperHeight))
        painter.drawLine(QPointF(t.x1 * sx, -t.y1 * sy), QPointF(t.x2 * sx, -t.y2 * sy));
}

// Relies on the current page having been drawn, since the new page starts from the state that
// drawing left in the layout.
void Tdvor::NextPage()
{
    if (m_rendering || !m_showing)
        return;
    m_logic.NextPage();
    m_previous->setEnabled(true);
    showCurrentPage(true);
}

void Tdvor::PreviousPage()
{
    if (m_rendering)
        return;
    m_logic.PreviousPage();
    m_previous->setEnabled(m_logic.PreviousEnabled());
    // Goes back by restoring a stored start, not by keeping the state the layout is in now.
    showCurrentPage(false);
}

// Draws the page anew at the next zoom step instead of stretching the image; the other zoom
// commands work the same way.
void Tdvor::Larger()
{
    if (m_rendering)
        return;
    m_logic.Larger();
    showCurrentPage(false);
}

void Tdvor::Smaller()
{
    if (m_rendering)
        return;
    m_logic.Smaller();
    showCurrentPage(false);
}

void Tdvor::ShowWholePage()
{
    if (m_rendering)
        return;
    m_logic.WholePage();
    showCurrentPage(false);
}

void Tdvor::TrueSize()
{
    if (m_rendering)
        return;
    m_logic.TrueSize();
    showCurrentPage(false);
}

// Draws the page on view again, this time onto the printer and directly, without the timer.
void Tdvor::PrintPage()
{
    if (m_rendering || !m_showing)
        return;
    // Remembered because "Next" depends on whether another page follows, unlike the other two
    // items, which are simply enabled again.
    const bool nextWasEnabled = m_next->isEnabled();
    m_next->setEnabled(false);
    m_view->setEnabled(false);
    m_print->setEnabled(false);
    m_abortButton->show();
    m_abortRequested = false;
    m_rendering = true;
    // Rewinds to the start of the page on view; otherwise the page after it would be printed.
    // Drawing then moves the state on again as the preview did.
    m_logic.RestoreStart(*m_layout);
    bool asked = false;
    if (PrepareProgramPrinter(this, m_run->layoutFileName, asked)) {
        QtPrinterOutput output(ProgramPrinter());
        if (output.isOpen()) {
            bool oversized = false;
            RenderPreviewPage(*m_run, output.canvas(), *m_layout, oversized);
            output.finish();
        } else {
            platform::dialogs().message(
                {"Der Drucker konnte nicht ge\xF6""ffnet werden.", {}, platform::MessageIcon::Warning});
        }
    }
    // Runs on each path, also when the printer was not prepared or did not open, and is told
    // through `asked` what PrepareProgramPrinter() reported.
    ForgetAskedPdfFile(asked);
    m_rendering = false;
    m_next->setEnabled(nextWasEnabled);
    m_view->setEnabled(true);
    m_print->setEnabled(true);
    m_abortButton->hide();
}

// Escape stops a page in progress and otherwise closes the window. Scroll bars limit setValue() to
// their range, so the steps need no bounds check.
void Tdvor::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* h = m_scroll->horizontalScrollBar();
    QScrollBar* v = m_scroll->verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_rendering)
            m_abortRequested = true;
        else
            close();
        return;
    case Qt::Key_Right: h->setValue(h->value() + 20); return;
    case Qt::Key_Left: h->setValue(h->value() - 20); return;
    case Qt::Key_Down: v->setValue(v->value() + 20); return;
    case Qt::Key_Up: v->setValue(v->value() - 20); return;
    case Qt::Key_PageDown: v->setValue(v->value() + m_scroll->viewport()->height()); return;
    case Qt::Key_PageUp: v->setValue(v->value() - m_scroll->viewport()->height()); return;
    default: break;
    }
    FormWindow<QMainWindow>::keyPressEvent(event);
}

void Tdvor::closeEvent(QCloseEvent* event)
{
    // A page being drawn is stopped first; the window closes afterwards.
    if (m_rendering && !m_timer->isActive()) {
        m_abortRequested = true;
        event->ignore();
        return;
    }
    // Here a page is at most waiting, not being drawn. Its timer is stopped and setBusy(false)
    // gives back the wait cursor that showCurrentPage() had set.
    m_timer->stop();
    if (m_rendering)
        setBusy(false);
    if (programState().MainIniFile) {
        SaveFormPlacement(*programState().MainIniFile, *this, kPreviewPlacementSection);
        programState().MainIniFile->WriteInteger(kPreviewSection, kMassKey, m_logic.ZoomSetting());
        // Without the browser the panel is hidden, and its width would overwrite the one the user
        // chose there.
        if (m_browser)
            programState().MainIniFile->WriteInteger(kPreviewSection, kSplitKey, m_navi->width());
    }
    FormWindow<QMainWindow>::closeEvent(event);
}

} // namespace korva
