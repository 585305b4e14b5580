/*
 * Shows manual pages in the desktop's browser or in one window of the program. OpenManualPage
 * finds the address and picks the way; a launcher that fails calls back into browserFailed, which
 * turns the rest of the run over to the program's window. There Navigate shows local files
 * directly, while a web page is loaded on a worker thread and handed back through the
 * application's event queue. A counter raised by each navigation tells a late answer from the
 * wanted one. The global window pointer is cleared when the window closes.
 */
#include "planviews/qt_manual_window.h"

#include "planviews/manual_window_logic.h"
#include "plandata/form_placement.h"
#include "plandata/program_state.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "platform/open_address.h"
#include "platform/qt_text.h"
#include "platform/web_page.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStringConverter>
#include <QTextDocument>
#include <QThread>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QApplication>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace korva {

namespace {

THandbuch* g_manualWindow = nullptr;
const std::string kSection = "Handbuch";
ManualBrowserLauncher g_launcher;
// The desktop's browser failed in this run: the pages go to the manual window at once, instead
// of waiting seconds for a browser that will fail again.
bool g_browserFailed = false;

// One window serves all pages: closing it clears the pointer, and the next page creates a new one.
void showInManualWindow(const std::string& address)
{
    if (!g_manualWindow)
        g_manualWindow = new THandbuch();
    g_manualWindow->Navigate(address);
    g_manualWindow->ShowInFront();
}

// The desktop's browser could not show the page: the program's own window shows it.
void browserFailed(const std::string& address)
{
    // The message first: closed, it hands the focus back to the window it came from, which
    // would then cover the manual.
    if (!g_browserFailed) {
        // Set before the message, so that help asked for while it is still open goes to the manual
        // window without a second message.
        g_browserFailed = true;
        ShowPlainMessage("Der Standardbrowser konnte nicht gestartet werden.\r\nDas Handbuch wird deshalb im "
                         "programmeigenen Fenster \"Handbuch\" angezeigt.");
    }
    showInManualWindow(address);
}

QUrl toUrl(const std::string& address)
{
    // Strict parsing makes a malformed address an invalid URL instead of repairing it, so Navigate
    // shows its message for it.
    return QUrl(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
}

std::string fromUrl(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded).toStdString();
}

// The page of a local manual that the start page would load for the topic.
QUrl localPage(const QUrl& address)
{
    // For start.html?page.html#part the query names page.html. If that file lies beside start.html
    // it is opened itself, at the anchor part; otherwise start.html is returned without query and
    // fragment.
    QUrl page = address;
    page.setQuery(QString());
    page.setFragment(QString());
    const QString topic = QUrl::fromPercentEncoding(address.query(QUrl::FullyEncoded).toUtf8());
    // The topic is decoded before this test, so an encoded slash (%2F) counts as one too. A topic
    // with a path in it leads to the start page.
    if (!topic.isEmpty() && !topic.contains(QLatin1Char('/')) && !topic.contains(QLatin1Char('\\'))) {
        const QFileInfo start(page.toLocalFile());
        const QFileInfo target(start.dir(), topic);
        if (target.isFile()) {
            QUrl direct = QUrl::fromLocalFile(target.absoluteFilePath());
            direct.setFragment(address.fragment());
            return direct;
        }
    }
    return page;
}

bool isWebUrl(const QUrl& url)
{
    // The host is tested as well, because http:page has the right scheme but names no server.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The page's text as its server or its own head names the character set; UTF-8 otherwise.
QString decodePage(const std::string& body, const std::string& contentType)
{
    // Latin-1 gives each byte a character, so the ASCII names can be searched before the encoding
    // is known. A declaration beyond the first 2048 bytes is not seen here.
    const std::string head = QString::fromLatin1(body.substr(0, 2048)).toLower().toStdString();
    QString type = QString::fromStdString(contentType).toLower();
    for (const char* latin : {"windows-1252", "iso-8859-1", "iso-8859-15", "latin1"})
        if (type.contains(QLatin1String(latin)) || head.find(std::string("charset=") + latin) != std::string::npos
            || head.find(std::string("charset=\"") + latin) != std::string::npos)
            return platform::toQString(body);
    const QByteArray bytes(body.data(), static_cast<qsizetype>(body.size()));
    // encodingForHtml gives an empty result when the page names a character set the decoder does
    // not support; such a page is read as UTF-8 too.
    QStringDecoder decode(QStringConverter::encodingForHtml(bytes).value_or(QStringConverter::Utf8));
    return decode(bytes);
}

QString pageMessage(const QString& text, const QUrl& url)
{
    const QString link = url.toString(QUrl::FullyEncoded).toHtmlEscaped();
    // Both values go in with one call of arg. Two calls in a row could take a percent sequence in
    // the text or the address, such as %20, for a placeholder.
    return QStringLiteral("<p>%1</p><p><a href=\"%2\">%2</a></p>").arg(text.toHtmlEscaped(), link);
}

} // namespace

THandbuch::THandbuch(QWidget* parent) : FormWindow<QWidget>(parent), m_browser(new QTextBrowser(this))
{
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Handbuch"));
    m_browser->setObjectName(QStringLiteral("browser"));
    // The browser follows no link by itself; it reports the click, and followLink decides what
    // opens and where.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &THandbuch::followLink);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(800, 600);
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kSection);
}

THandbuch::~THandbuch()
{
    if (g_manualWindow == this)
        g_manualWindow = nullptr;
}

void THandbuch::Navigate(const std::string& address)
{
    m_address = address;
    // Raised for local pages and messages too, so that a web page still on its way cannot replace
    // them when it arrives.
    ++m_request;
    const QUrl url = toUrl(address);
    if (url.isLocalFile()) {
        // An empty m_webPage makes followLink resolve links against the browser's source instead.
        m_webPage = QUrl();
        m_browser->setSource(localPage(url));
        return;
    }
    if (isWebUrl(url)) {
        fetch(url);
        return;
    }
    m_webPage = QUrl();
    m_browser->setHtml(pageMessage(QStringLiteral("Diese Adresse kann das Handbuch nicht anzeigen:"), url));
}

void THandbuch::fetch(const QUrl& url)
{
    m_webPage = url;
    m_browser->setHtml(pageMessage(QStringLiteral("Die Seite des Handbuchs wird geladen ..."), url));
    // The window may be closed, or show another page, before the server answers.
    QPointer<THandbuch> self(this);
    const unsigned request = m_request;
    const std::string address = fromUrl(url);
    // The worker only carries the guarded pointer along. Whether the window still exists is tested
    // in the inner function, which runs on the user-interface thread, where the window is also
    // destroyed; a test on the worker could be outdated at once.
    QThread* worker = QThread::create([self, request, url, address] {
        const platform::WebPage page = platform::FetchWebPage(address);
        // The call is queued on the application object, which does not depend on the window being
        // still open.
        QMetaObject::invokeMethod(
            qApp,
            [self, request, url, page] {
                if (self)
                    self->showFetched(request, page.finalUrl.empty() ? url : toUrl(page.finalUrl), page.body,
                                      page.contentType, page.ok ? std::string() : page.error);
            },
            Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void THandbuch::showFetched(unsigned request, const QUrl& url, const std::string& body,
                            const std::string& contentType, const std::string& error)
{
    if (request != m_request)
        return;
    if (!error.empty()) {
        // The link in the message leads to the address asked for, so for an address without an
        // anchor a click on it loads the page again.
        m_browser->setHtml(pageMessage(QStringLiteral("Die Seite des Handbuchs konnte nicht geladen werden: ")
                                           + platform::toQString(error),
                                       m_webPage));
        return;
    }
    // After a redirect this is the final address. followLink resolves links against it, and the
    // document looks up relative resources such as images from the same base.
    m_webPage = url;
    m_browser->document()->setBaseUrl(url);
    m_browser->setHtml(decodePage(body, contentType));
    if (!url.fragment().isEmpty())
        m_browser->scrollToAnchor(url.fragment());
}

void THandbuch::ShowInFront()
{
    QWidget* modal = QApplication::activeModalWidget();
    // Without a modal window the owner is nullptr, which also frees the manual from an earlier
    // owner.
    belongTo(modal && modal != this ? modal : nullptr);
    show();
    raise();
    activateWindow();
}

void THandbuch::belongTo(QWidget* owner)
{
    if (parentWidget() == owner)
        return;
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    // setParent hides the window, and a new parent can move it, so place and visibility are noted
    // first and restored afterwards.
    const QRect where = geometry();
    const bool wasVisible = isVisible();
    setParent(owner, windowFlags() | Qt::Window);
    setGeometry(where);
    if (owner)
        owner->installEventFilter(this);
    if (wasVisible)
        show();
}

// Letting go when the owner is hidden also decides about lifetime: a modal window destroyed after
// that no longer takes the manual with it as its child.
bool THandbuch::eventFilter(QObject* watched, QEvent* event)
{
    // The modal window is done: the manual stays open on its own.
    if (watched == parentWidget() && event->type() == QEvent::Hide)
        belongTo(nullptr);
    return FormWindow<QWidget>::eventFilter(watched, event);
}

void THandbuch::followLink(const QUrl& url)
{
    if (!m_webPage.isEmpty()) {
        // On the page /a/b.html the link c.html leads to /a/c.html and is loaded, while #d leads
        // to /a/b.html#d and scrolls.
        const QUrl target = m_webPage.resolved(url);
        // The web manual is browsed in the window; an anchor of the page only scrolls.
        if (target.adjusted(QUrl::RemoveFragment) == m_webPage.adjusted(QUrl::RemoveFragment) && target.hasFragment())
            m_browser->scrollToAnchor(target.fragment());
        else if (isWebUrl(target))
            Navigate(fromUrl(target));
        // A link of another kind on a web page, such as mailto, does nothing.
        return;
    }
    const QUrl target = m_browser->source().resolved(url);
    if (target.isLocalFile()) {
        m_browser->setSource(target);
        return;
    }
    // Links leave the program only as checked web addresses.
    if (isWebUrl(target))
        platform::openAddress(fromUrl(target));
}

void THandbuch::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the manual as it closes the program's dialogs.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    FormWindow<QWidget>::keyPressEvent(event);
}

void THandbuch::closeEvent(QCloseEvent* event)
{
    if (programState().MainIniFile)
        SaveFormPlacement(*programState().MainIniFile, *this, kSection);
    // Deletion on close waits for the event loop. With the pointer cleared already here, a page
    // asked for in between gets a new window instead of the one about to vanish.
    if (g_manualWindow == this)
        g_manualWindow = nullptr;
    FormWindow<QWidget>::closeEvent(event);
}

THandbuch* ManualWindow()
{
    return g_manualWindow;
}

void OpenManualPage(int program, std::string_view topic)
{
    if (program != 1 && program != 2)
        return;
    const std::optional<std::string> address = CurrentManualAddress(program, topic);
    if (!address) {
        ShowWarning("Die Adresse des Handbuchs ist ung\xFCltig:\r"
                    + (viewServices().HandbuchAdresse.empty() ? DefaultManualAddress() : viewServices().HandbuchAdresse));
        return;
    }
    if (programState().Settings.BrowserIntern || g_browserFailed) {
        showInManualWindow(*address);
        return;
    }
    // The launcher may report the failure long after this function has returned, so the callback
    // keeps its own copy of the address.
    const std::function<void()> failed = [page = *address] { browserFailed(page); };
    if (g_launcher)
        g_launcher(*address, failed);
    else if (!platform::openAddress(*address))
        failed();
}

ManualBrowserLauncher SetManualBrowserLauncher(ManualBrowserLauncher launcher)
{
    g_browserFailed = false;
    return std::exchange(g_launcher, std::move(launcher));
}

void LaunchInDesktopBrowser(const std::string& address, std::function<void()> failed)
{
    const QUrl url = toUrl(address);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's own open request reports only that xdg-open started, not that a browser
    // showed the page; its exit status says that.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Where xdg-open is not installed, the request falls through to Qt's own at the end.
    if (!opener.isEmpty()) {
        // No parent: a browser still open when the program ends is left running.
        auto* process = new QProcess();
        process->setProgram(opener);
        process->setArguments({url.toString(QUrl::FullyEncoded)});
        // Output sent to the null device is not gathered in the process object, which lives as
        // long as the command runs.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::finished, process,
                         [process, failed](int code, QProcess::ExitStatus status) {
                             if (status != QProcess::NormalExit || code != 0)
                                 failed();
                             process->deleteLater();
                         });
        // A command that cannot be started reports this error but never finished, so it is handled
        // and deleted here. A crash reports both signals; it is left to the handler above, or
        // failed would run twice.
        QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                failed();
                process->deleteLater();
            }
        });
        // Started after both connections are made, since a failed start may be reported at once.
        process->start();
        return;
    }
#endif
    if (!QDesktopServices::openUrl(url))
        failed();
}

void ShowManualTopic(std::string_view topic)
{
    OpenManualPage(programState().ProgrammArt, topic);
}

} // namespace korva
