#include "platform/linux/QtMainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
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

} // namespace tw
