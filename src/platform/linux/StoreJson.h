#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

namespace tw {

// JSON documents as the stores read them. A number no double can hold (1e400, 1e-400) is legal
// JSON, but Qt's parser refuses the whole document for it; here it reads as null instead, so it
// spoils only the value it stands for, as a value of the wrong type does.
namespace StoreJson {

// The document, or a null document with `error` set to why the bytes hold none.
QJsonDocument parse(const QByteArray& bytes, QString* error = nullptr);

// The bytes with every number outside the range of a double, outside strings, replaced by null;
// everything else is left byte for byte.
QByteArray nullOutOfRangeNumbers(const QByteArray& bytes);

} // namespace StoreJson

} // namespace tw
