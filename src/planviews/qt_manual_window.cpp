#include "planviews/qt_manual_window.h"

#include "planviews/manual_window_logic.h"
#include "plandata/form_placement.h"
#include "plandata/globals.h"
#include "plandata/kn_io.h"
#include "plandata/program_settings.h"
#include "platform/open_address.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace korva {

namespace {

THandbuch* g_manualWindow = nullptr;
const std::string kSection = "Handbuch";

QUrl toUrl(const std::string& address)
{
    return QUrl(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
}

std::string fromUrl(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded).toStdString();
}

// The page of a local manual that the start page would load for the topic.
QUrl localPage(const QUrl& address)
{
    QUrl page = address;
    page.setQuery(QString());
    page.setFragment(QString());
    const QString topic = QUrl::fromPercentEncoding(address.query(QUrl::FullyEncoded).toUtf8());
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

} // namespace

THandbuch::THandbuch(QWidget* parent) : FormWindow<QWidget>(parent), m_browser(new QTextBrowser(this))
{
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Handbuch"));
    m_browser->setObjectName(QStringLiteral("browser"));
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &THandbuch::followLink);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(800, 600);
    if (MainIniFile)
        RestoreFormPlacement(*MainIniFile, *this, kSection);
}

THandbuch::~THandbuch()
{
    if (g_manualWindow == this)
        g_manualWindow = nullptr;
}

void THandbuch::Navigate(const std::string& address)
{
    m_address = address;
    const QUrl url = toUrl(address);
    if (url.isLocalFile()) {
        m_browser->setSource(localPage(url));
        return;
    }
    const QString link = url.toString(QUrl::FullyEncoded).toHtmlEscaped();
    m_browser->setHtml(QStringLiteral("<p>Diese Seite des Handbuchs wird im Standardbrowser ge\u00F6ffnet:</p>"
                                      "<p><a href=\"%1\">%1</a></p>")
                           .arg(link));
}

void THandbuch::followLink(const QUrl& url)
{
    const QUrl target = m_browser->source().resolved(url);
    if (target.isLocalFile()) {
        m_browser->setSource(target);
        return;
    }
    // Links leave the program only as checked web addresses.
    const QString scheme = target.scheme().toLower();
    if (target.isValid() && !target.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        platform::openAddress(fromUrl(target));
}

void THandbuch::closeEvent(QCloseEvent* event)
{
    if (MainIniFile)
        SaveFormPlacement(*MainIniFile, *this, kSection);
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
                    + (HandbuchAdresse.empty() ? DefaultManualAddress() : HandbuchAdresse));
        return;
    }
    if (!Settings.BrowserIntern) {
        platform::openAddress(*address);
        return;
    }
    if (!g_manualWindow)
        g_manualWindow = new THandbuch();
    g_manualWindow->Navigate(*address);
    g_manualWindow->show();
    g_manualWindow->raise();
    g_manualWindow->activateWindow();
}

void ShowManualTopic(std::string_view topic)
{
    OpenManualPage(ProgrammArt, topic);
}

} // namespace korva
