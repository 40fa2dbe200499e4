#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tw::test {

// Everything a file holds now, or nothing when it cannot be read.
inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tw::test
