/*
 * Runs the work in a second thread while a local event loop keeps the calling thread answering.
 * Four atomics link them: the worker stores byte counts and reads the cancel flag, a 30 ms timer
 * does the reverse and quits the loop once finished is set. The join precedes the return, so the
 * captured locals outlive the worker.
 */
#include "substpublish/qt_network_progress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <thread>

namespace korva {

void RunNetworkWork(QWidget* owner, const QString& label, const std::function<void(const NetworkProgress&)>& work)
{
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    const NetworkProgress progress = [&](std::uint64_t d, std::uint64_t t) {
        done = d;
        total = t;
        return !cancelled.load();
    };
    std::thread worker([&] {
        work(progress);
        finished = true;
    });

    QProgressDialog window(label, QStringLiteral("Abbrechen"), 0, 1000, owner);
    window.setObjectName(QStringLiteral("NetzwerkFortschritt"));
    // The literal is split because the b would otherwise be read as another hex digit of the
    // escape.
    window.setWindowTitle(QString::fromUtf8("Daten\xC3\xBC" "bertragung"));
    window.setWindowModality(Qt::WindowModal);
    window.setMinimumDuration(400);
    window.setAutoClose(false);
    window.setAutoReset(false);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (window.wasCanceled())
            cancelled = true;
        const std::uint64_t t = total.load();
        // 512 of 2048 bytes give 250; a total of 0 leaves the bar alone.
        if (t > 0)
            window.setValue(static_cast<int>(std::min<std::uint64_t>(1000, done.load() * 1000 / t)));
        if (finished.load())
            loop.quit();
    });
    poll.start(30);
    if (!finished.load())
        loop.exec();
    poll.stop();
    worker.join();
    window.hide();
}

} // namespace korva
