/*
 * Starts the program: it answers a call for help, sets up Qt and the platform services, builds the
 * main window and runs the event loop. Services are installed first because the window built
 * afterwards, and what it calls, may use them. The argument list is parsed once QApplication has
 * removed Qt's own options, and a refused call ends before any window exists. With a screenshot
 * file named, a timer takes the picture of the shown window and ends the event loop with a
 * matching exit code.
 */
#include "substui/qt_dremola2_program.h"

#include "plandata/program_state.h"
#include "plandata/program_settings.h"
#include "planviews/qt_manual_window.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/project_version.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_dialog_service.h"
#include "platform/qt_form_window.h"
#include "platform/qt_image_file.h"
#include "platform/qt_keychain_store.h"
#include "platform/qt_locale.h"
#include "platform/qt_open_address.h"
#include "platform/qt_text.h"
#include "substui/qt_substitution_main_window.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPainter>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <memory>

namespace korva {

// Expects the list without the program name. Reading stops at the first error, so later arguments
// stay unread. A value is taken as it stands, even when it looks like an option: "--screenshot
// --help" names a file "--help" here.
Dremola2Arguments ParseDremola2Arguments(const QStringList& arguments)
{
    Dremola2Arguments parsed;
    for (int i = 0; i < arguments.size() && parsed.error.isEmpty(); ++i) {
        const QString& a = arguments[i];
        const bool takesValue = a == QLatin1String("--programmordner") || a == QLatin1String("--screenshot");
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            parsed.help = true;
        else if (takesValue && i + 1 >= arguments.size())
            parsed.error = QStringLiteral("dremola2: %1 erwartet einen Wert.").arg(a);
        else if (a == QLatin1String("--programmordner"))
            parsed.programFolder = QDir(arguments[++i]).absolutePath().toStdString();
        else if (a == QLatin1String("--screenshot"))
            parsed.screenshotFile = arguments[++i];
        else
            parsed.error = QStringLiteral("dremola2: unbekannte Angabe %1.").arg(a);
    }
    return parsed;
}

QString Dremola2Usage()
{
    return platform::toQString("Aufruf:\n"
                               "  dremola2 [--programmordner ORDNER] [--screenshot DATEI]\n"
                               "      --programmordner ORDNER  der Ordner mit vertret0.ini statt des Programmordners\n"
                               "      --screenshot DATEI       speichert ein Bild des gestarteten Programms und endet\n"
                               "  dremola2 --help\n"
                               "      zeigt diese Hilfe\n");
}

// The grabbed picture holds the widget's contents without the desktop's frame, so the caption is
// painted onto an added strip. A window 600 pixels high gives an image 628 high, with the window
// starting at row 28.
QImage ComposeDremola2Screenshot(TDremola2Haupt& form)
{
    const QPixmap window = form.grab();
    const int strip = 28;
    QImage image(window.width(), window.height() + strip, QImage::Format_RGB32);
    image.fill(QColor(54, 92, 140));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(10, 0, window.width() - 20, strip), Qt::AlignVCenter | Qt::AlignLeft, form.windowTitle());
    painter.drawPixmap(0, strip, window);
    // The painter has to release the image before it is returned.
    painter.end();
    return image;
}

// Returns 0 for help and for a saved picture, 2 for refused arguments, 1 when the picture could
// not be saved, and otherwise the event loop's code.
int RunDremola2(int argc, char** argv)
{
    // Asked for help, the program answers without a window, and so also without a display.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Dremola2Usage().toLocal8Bit().constData(), stdout);
            return 0;
        }
    // Held just while QApplication is constructed and released directly after it.
    auto germanDates = std::make_unique<platform::GermanSystemDates>();
    QApplication app(argc, argv);
    germanDates.reset();
    QApplication::setApplicationName(QStringLiteral("Dremola2"));
    QCoreApplication::setApplicationVersion(QString::fromStdString(platform::projectVersionText()));
    // Installing a translator does not hand over ownership; being static, it stays valid as long
    // as the application uses it.
    static QTranslator qtTranslations;
    if (qtTranslations.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslations);
    platform::installQtDialogService();
    platform::setPendingEventsHandler([] { QCoreApplication::processEvents(); });
    platform::useGermanLocale();
    platform::installQtFormMessagePosting();
    platform::installQtClipboard();
    platform::installQtAddressOpener();
    // The manual falls back on its own window when the desktop's browser does not start.
    SetManualBrowserLauncher(LaunchInDesktopBrowser);
    // The FTP and mail passwords are kept in the desktop's keychain, never in vertret0.ini.
    static platform::KeychainCredentialStore keychain("dremola2");
    // The store is passed by address, so the object must outlive its users; it is static for that
    // reason.
    platform::setCredentialStore(&keychain);
    // Gap marking in plan grids is a timetable planner's tool.
    programState().Settings.MitLueckenmarkierung = false;

    // The first entry is the program's own name, which the parser would refuse as unknown.
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    // Qt has taken its own options (-platform ...) from the list; anything else unknown is refused.
    const Dremola2Arguments parsed = ParseDremola2Arguments(arguments);
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", parsed.error.toLocal8Bit().constData(), Dremola2Usage().toLocal8Bit().constData());
        return 2;
    }
    const std::filesystem::path folder =
        parsed.programFolder.empty() ? platform::programFolder() : parsed.programFolder;
    SessionEnvironment environment;
    // The note that lets the next start after a crash take this computer's own lock at once.
    environment.sessionNotes = DefaultSessionNoteFolder();
    TDremola2Haupt form(folder, std::move(environment));
    form.show();
    // The form is the timer's context object, so the picture is not attempted once the form is
    // gone.
    if (!parsed.screenshotFile.isEmpty()) {
        // Long enough for the start step and the first paint.
        QTimer::singleShot(1500, &form, [&form, file = parsed.screenshotFile] {
            const bool saved = platform::writePngFile(ComposeDremola2Screenshot(form), std::filesystem::path(file.toStdString())).ok;
            std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "Bild gespeichert:" : "Bild nicht gespeichert:",
                         file.toLocal8Bit().constData());
            // The code is given explicitly so that a script can tell a failed picture (1) from a
            // saved one (0).
            form.close();
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}

} // namespace korva
