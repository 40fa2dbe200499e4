#include "platform/linux/QtMainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <cmath>

namespace tw {

void QtMainQueue::async(Job job) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::QueuedConnection);
}

void QtMainQueue::after(double seconds, Job job) {
    int ms = seconds > 0 && std::isfinite(seconds) ? static_cast<int>(std::lround(std::min(seconds, 2.0e6) * 1000.0)) : 0;
    QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), std::move(job));
}

void QtMainQueue::background(Job work, Job done) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // No application, no worker: nothing would hand `done` back.
        work();
        done();
        return;
    }
    // One thread, so jobs run in order. A child of the application: the application's end waits
    // for the job under way, and a job that ends after that hands nothing back.
    static QPointer<QThreadPool> worker;
    if (!worker || worker->parent() != app) {
        worker = new QThreadPool(app);
        worker->setMaxThreadCount(1);
    }
    worker->start([work = std::move(work), done = std::move(done)]() mutable {
        work();
        if (QCoreApplication* to = QCoreApplication::instance())
            QMetaObject::invokeMethod(to, std::move(done), Qt::QueuedConnection);
    });
}

} // namespace tw
