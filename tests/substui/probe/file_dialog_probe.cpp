// The date column of Qt's own file dialog as the substitution planner starts it: the German
// system dates set up around the application object, the German default locale afterwards.
//
//   file_dialog_probe FOLDER
// prints the modification date shown for the first file of FOLDER, then the C library's locale
// and LC_TIME as the program goes on with them, one per line.

#include "platform/qt_locale.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    auto germanDates = std::make_unique<platform::GermanSystemDates>();
    QApplication app(argc, argv);
    germanDates.reset();
    platform::useGermanLocale();
    QFileDialog dialog(nullptr, QStringLiteral("Datei"), QString::fromLocal8Bit(argv[1]));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return 3;
    QEventLoop loop;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a safety net, not a measurement
    dialog.show();
    loop.exec();
    const QModelIndex folder = model->index(QString::fromLocal8Bit(argv[1]));
    QString shown;
    for (int row = 0; row < model->rowCount(folder) && shown.isEmpty(); ++row)
        if (!model->isDir(model->index(row, 0, folder)))
            shown = model->index(row, 3, folder).data().toString();
    const char* time = std::getenv("LC_TIME");
    std::printf("%s\n%s\n%s\n", shown.toUtf8().constData(), std::setlocale(LC_ALL, nullptr), time ? time : "-");
    return 0;
}
