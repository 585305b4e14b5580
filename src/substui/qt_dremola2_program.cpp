#include "substui/qt_dremola2_program.h"

#include "plandata/globals.h"
#include "plandata/program_settings.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_dialog_service.h"
#include "platform/qt_form_window.h"
#include "platform/qt_keychain_store.h"
#include "platform/qt_locale.h"
#include "substui/qt_kv_haupt.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPainter>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace korva {

Dremola2Arguments ParseDremola2Arguments(const QStringList& arguments)
{
    Dremola2Arguments parsed;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--programmordner") && i + 1 < arguments.size())
            parsed.programFolder = QDir(arguments[++i]).absolutePath().toStdString();
        else if (arguments[i] == QLatin1String("--screenshot") && i + 1 < arguments.size())
            parsed.screenshotFile = arguments[++i];
    }
    return parsed;
}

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
    painter.end();
    return image;
}

int RunDremola2(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dremola2"));
    static QTranslator qtTranslations;
    if (qtTranslations.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslations);
    platform::installQtDialogService();
    platform::setPendingEventsHandler([] { QCoreApplication::processEvents(); });
    platform::useGermanLocale();
    platform::installQtFormMessagePosting();
    platform::installQtClipboard();
    // The FTP and mail passwords are kept in the desktop's keychain, never in vertret0.ini.
    static platform::KeychainCredentialStore keychain("dremola2");
    platform::setCredentialStore(&keychain);
    // Gap marking in plan grids is a timetable planner's tool.
    Settings.MitLueckenmarkierung = false;

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const Dremola2Arguments parsed = ParseDremola2Arguments(arguments);
    const std::filesystem::path folder =
        parsed.programFolder.empty() ? platform::programFolder() : parsed.programFolder;
    TDremola2Haupt form(folder);
    form.show();
    if (!parsed.screenshotFile.isEmpty()) {
        // Long enough for the start step and the first paint.
        QTimer::singleShot(1500, &form, [&form, file = parsed.screenshotFile] {
            const bool saved = ComposeDremola2Screenshot(form).save(file, "PNG");
            std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "Bild gespeichert:" : "Bild nicht gespeichert:",
                         file.toLocal8Bit().constData());
            form.close();
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}

} // namespace korva
