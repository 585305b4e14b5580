#include "substui/qt_kv_haupt.h"

#include "plandata/form_placement.h"
#include "plandata/inidatei.h"
#include "planviews/qt_manual_window.h"
#include "platform/qt_text.h"
#include "substui/qt_day_layout_editor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace korva {

namespace {

ScreenSize screenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    return {area.width(), area.height()};
}

} // namespace

TDremola2Haupt::TDremola2Haupt(const std::filesystem::path& programFolder, SessionEnvironment environment)
{
    setWindowTitle(QStringLiteral("Dremola2"));
    resize(1000, 680);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_readOnlyPanel = new QPlainTextEdit(central);
    m_readOnlyPanel->setReadOnly(true);
    m_readOnlyPanel->setObjectName(QStringLiteral("ReadonlyPanel"));
    m_readOnlyPanel->setStyleSheet(QStringLiteral("background: #ffff80; color: black;"));
    m_readOnlyPanel->setMaximumHeight(84);
    m_readOnlyPanel->hide();
    layout->addWidget(m_readOnlyPanel);
    m_startPanel = new QLabel(central);
    m_startPanel->setAlignment(Qt::AlignCenter);
    QFont big = m_startPanel->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    m_startPanel->setFont(big);
    layout->addWidget(m_startPanel, 1);
    m_pages = new QTabWidget(central);
    // The grids and texts of the pages come with the day's editing; until then the pages show
    // nothing and cannot be chosen.
    for (const char* caption : {"&Abwesende", "&Vertretungen", "&Freier Text", "&Mehrarbeit", "&Zweiter Text"}) {
        const int index = m_pages->addTab(new QWidget(m_pages), QString::fromUtf8(caption));
        m_pages->setTabEnabled(index, false);
    }
    m_pages->hide();
    layout->addWidget(m_pages, 1);
    setCentralWidget(central);

    m_toolBar = addToolBar(QStringLiteral("Werkzeuge"));
    m_toolBar->setMovable(false);
    buildMenus();
    m_toolBar->hide();
    statusBar()->hide();

    environment.programFolder = programFolder;
    environment.screen = screenSize();
    environment.modalOpen = [] { return QApplication::activeModalWidget() != nullptr; };
    environment.showLockState = [this](int state) { showLockState(state); };
    environment.dataReloaded = [this] { showDay(); };
    m_session = std::make_unique<Dremola2Session>(std::move(environment));
    RestoreFormPlacement(m_session->settingsFile(), *this, "Haupt");

    m_lockTimer = new QTimer(this);
    m_lockTimer->setInterval(kLockHeartbeatSeconds * 1000);
    connect(m_lockTimer, &QTimer::timeout, this, [this] { LockTimerTick(); });
    m_lockTimer->start();
    // A takeover that waits for a modal dialog is tried again soon after it closed.
    m_takeoverRetry = new QTimer(this);
    m_takeoverRetry->setInterval(1000);
    connect(m_takeoverRetry, &QTimer::timeout, this, [this] {
        m_session->lock().RetryTakeover();
        if (!m_session->lock().takeoverPending())
            m_takeoverRetry->stop();
    });
    showLockState(m_session->lock().state());
    QTimer::singleShot(10, this, [this] {
        if (!m_started)
            RunStartStep();
    });
}

TDremola2Haupt::~TDremola2Haupt() = default;

QAction* TDremola2Haupt::disabledAction(QMenu* menu, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setEnabled(false);
    return action;
}

void TDremola2Haupt::buildMenus()
{
    auto* bars = new QWidget(this);
    auto* barsLayout = new QVBoxLayout(bars);
    barsLayout->setContentsMargins(0, 0, 0, 0);
    barsLayout->setSpacing(0);
    m_fullMenu = new QMenuBar(bars);
    m_startMenu = new QMenuBar(bars);
    barsLayout->addWidget(m_fullMenu);
    barsLayout->addWidget(m_startMenu);
    setMenuWidget(bars);

    QMenu* file = m_fullMenu->addMenu(QStringLiteral("&Datei"));
    m_saveAll = file->addAction(QStringLiteral("Alles &speichern"));
    connect(m_saveAll, &QAction::triggered, this, [this] { saveAll(); });
    file->addSeparator();
    for (const char* text : {"Neues Schuljahr", "Schuljahr/Stundenplanorganisation", "Stundenplanwechsel",
                             "Sicherung importieren", "Sicherung exportieren", "Sandkasten schlie\xC3\x9F" "en"})
        disabledAction(file, QString::fromUtf8(text));
    file->addSeparator();
    connect(file->addAction(QStringLiteral("&Beenden")), &QAction::triggered, this, &QWidget::close);

    QMenu* date = m_fullMenu->addMenu(QStringLiteral("Da&tum"));
    for (const char* text : {"N\xC3\xA4" "chster Tag", "Vortag", "Heute", "Datum \xC3\xA4ndern"})
        disabledAction(date, QString::fromUtf8(text));
    QMenu* switchTo = m_fullMenu->addMenu(QStringLiteral("&Wechseln zu"));
    disabledAction(switchTo, QStringLiteral("Dauervertretungen"));
    disabledAction(switchTo, QStringLiteral("Tagesvertretungen"));
    QMenu* extras = m_fullMenu->addMenu(QStringLiteral("E&xtras"));
    disabledAction(extras, QStringLiteral("Einstellungen"));
    disabledAction(extras, QStringLiteral("Mehrarbeitsstatistik"));
    QMenu* printing = m_fullMenu->addMenu(QStringLiteral("&Drucken"));
    connect(printing->addAction(QStringLiteral("Druckformatdetails")), &QAction::triggered, this,
            [this] { ShowDayLayoutEditor(this, *m_session); });
    QMenu* help = m_fullMenu->addMenu(QStringLiteral("&Hilfe"));
    QAction* manual = help->addAction(QStringLiteral("&Handbuch"));
    manual->setShortcut(QKeySequence(Qt::Key_F1));
    connect(manual, &QAction::triggered, this, [] { ShowManualTopic(kStartHelpPage); });

    QMenu* start = m_startMenu->addMenu(QStringLiteral("&Datei"));
    for (const char* text : {"&Neues Schuljahr", "Schuljahr/Stundenplanorganisation", "Sicherung importieren"})
        disabledAction(start, QString::fromUtf8(text));
    start->addSeparator();
    connect(start->addAction(QStringLiteral("&Beenden")), &QAction::triggered, this, &QWidget::close);
    m_fullMenu->hide();

    m_saveAllButton = m_toolBar->addAction(QStringLiteral("Alles speichern"));
    connect(m_saveAllButton, &QAction::triggered, this, [this] { saveAll(); });
    for (const char* text : {"Vortag", "N\xC3\xA4" "chster Tag", "Heute"})
        m_toolBar->addAction(QString::fromUtf8(text))->setEnabled(false);
}

void TDremola2Haupt::RunStartStep()
{
    m_started = true;
    m_startPanel->setText(QStringLiteral("Vertretungsplan DREMOLA2"));
    m_startPanel->repaint();
    m_session->Start();
    showDay();
    showLockState(m_session->lock().state());
}

void TDremola2Haupt::showDay()
{
    const bool open = m_session->openDay() != nullptr;
    m_startPanel->setVisible(!open);
    m_pages->setVisible(open);
    m_toolBar->setVisible(open);
    statusBar()->setVisible(open);
    m_fullMenu->setVisible(open);
    m_startMenu->setVisible(!open);
    if (open) {
        m_pages->setCurrentIndex(std::clamp(m_session->page(), 0, m_pages->count() - 1));
        statusBar()->showMessage(platform::toQString(m_session->planFileName()));
    }
    setWindowTitle(platform::toQString(m_session->Caption()));
}

void TDremola2Haupt::showLockState(int state)
{
    if (!m_readOnlyPanel)
        return;
    const bool owner = state == LockState::Owner;
    if (!owner) {
        QString text;
        for (const std::string& line : LockStateLines(state))
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + platform::toQString(line);
        m_readOnlyPanel->setPlainText(text);
    }
    m_readOnlyPanel->setVisible(!owner);
    const bool canSave = owner && !(m_session && m_session->context().Sandkastenmodus);
    if (m_saveAllButton)
        m_saveAllButton->setVisible(canSave);
    if (m_saveAll)
        m_saveAll->setEnabled(canSave);
}

void TDremola2Haupt::saveAll()
{
    m_session->SaveAll();
}

void TDremola2Haupt::LockTimerTick()
{
    m_session->LockTick();
    if (m_session->lock().takeoverPending() && !m_takeoverRetry->isActive())
        m_takeoverRetry->start();
}

void TDremola2Haupt::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        m_lockTimer->stop();
        m_takeoverRetry->stop();
        m_session->setPage(m_pages->currentIndex());
        SaveFormPlacement(m_session->settingsFile(), *this, "Haupt");
        hide();
        m_session->Shutdown();
    }
    event->accept();
}

} // namespace korva
