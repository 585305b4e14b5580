#pragma once
// The print preview `Tdvor` ("Druckvorschau"): a layout rendered with the plan's data one page
// at a time on a bitmap, with a red page frame and centimetre ticks. Pages go forward and back
// (the start words of each page are kept by print_preview_logic), the view zooms, the page on
// view can be printed. The second form carries a browser of ".ft" layout files; a double click
// previews one. Both programs use it.

#include "printing/print_preview_logic.h"
#include "platform/qt_form_window.h"

#include <QImage>
#include <QMainWindow>

#include <filesystem>
#include <memory>

class QAction;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTimer;
class QTreeView;

namespace korva {

struct tdaten2;

class Tdvor : public platform::FormWindow<QMainWindow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tdvor)
public:
    // The caller's layout; it must outlive the window.
    Tdvor(QWidget* owner, tdruckformat2& layout, const tdaten2& plan);
    // With the file browser and a layout of its own; nothing is shown until a file is chosen.
    Tdvor(QWidget* owner, const tdaten2& plan);
    ~Tdvor() override;

    void NextPage();
    void PreviousPage();
    void Larger();
    void Smaller();
    void ShowWholePage();
    void TrueSize();
    // "Seite &Drucken": the page on view to the program's printer.
    void PrintPage();
    // The browser's double click; false (and the warning) when the file could not be loaded.
    bool OpenLayoutFile(const std::filesystem::path& file);
    // The files the browser lists for a folder.
    void ShowFolder(const std::filesystem::path& folder);

    bool rendering() const { return m_rendering; }
    // Runs a page render that waits for its timer at once.
    void RenderPending();
    const QImage& pageImage() const { return m_image; }
    const PrintPreviewLogic& logic() const { return m_logic; }

    QAction* nextAction() const { return m_next; }
    QAction* previousAction() const { return m_previous; }
    QAction* printAction() const { return m_print; }
    QMenu* viewMenu() const { return m_view; }
    QListWidget* fileList() const { return m_files; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build(const tdaten2& plan, bool browser);
    void startPreview();
    void showCurrentPage(bool keepState);
    void renderNow();
    void drawFrame();
    void fileActivated(QListWidgetItem* item);
    void setBusy(bool busy);

    tdruckformat2* m_layout = nullptr;
    std::unique_ptr<tdruckformat2> m_ownLayout;
    const tdaten2* m_plan = nullptr;
    std::unique_ptr<PrintRun> m_run;
    PrintPreviewLogic m_logic;
    bool m_browser = false;
    bool m_rendering = false;
    bool m_abortRequested = false;
    bool m_showing = false; // a layout is on view
    bool m_toldNoRoom = false; // a box without room of the layout on view was named
    int m_paperWidth = 2100;
    int m_paperHeight = 2970;
    QImage m_image;
    QAction* m_next = nullptr;
    QAction* m_previous = nullptr;
    QAction* m_print = nullptr;
    QMenu* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageLabel = nullptr;
    QPushButton* m_abortButton = nullptr;
    QWidget* m_navi = nullptr;
    QSplitter* m_splitter = nullptr;
    QTreeView* m_folders = nullptr;
    QFileSystemModel* m_folderModel = nullptr;
    QListWidget* m_files = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace korva
