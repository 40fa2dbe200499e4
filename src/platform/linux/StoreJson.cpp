#include "platform/linux/StoreJson.h"

#include <charconv>

namespace tw::StoreJson {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNumberByte(char c) { return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// Whether [begin, end) is exactly one number as JSON writes them: -?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?
bool isJsonNumber(const char* begin, const char* end) {
    const char* p = begin;
    if (p != end && *p == '-') ++p;
    if (p == end || !isDigit(*p)) return false;
    if (*p++ == '0') {
        if (p != end && isDigit(*p)) return false;
    } else {
        while (p != end && isDigit(*p)) ++p;
    }
    if (p != end && *p == '.') {
        if (++p == end || !isDigit(*p)) return false;
        while (p != end && isDigit(*p)) ++p;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        if (++p != end && (*p == '+' || *p == '-')) ++p;
        if (p == end || !isDigit(*p)) return false;
        while (p != end && isDigit(*p)) ++p;
    }
    return p == end;
}

bool outOfRange(const char* begin, const char* end) {
    double value = 0;
    return std::from_chars(begin, end, value).ec == std::errc::result_out_of_range;
}

} // namespace

QByteArray nullOutOfRangeNumbers(const QByteArray& bytes) {
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    QByteArray out;
    qsizetype copied = 0; // bytes[0, copied) are in `out` already
    qsizetype i = 0;
    while (i < size) {
        const char c = data[i];
        if (c == '"') {
            // A string, to its closing quote: an escaped quote or backslash does not end it.
            for (++i; i < size && data[i] != '"'; ++i)
                if (data[i] == '\\') ++i;
            ++i;
        } else if (isNumberByte(c)) {
            // The whole run of bytes a number is made of, so that a run that merely ends in a
            // number (".5e400", "1e400e5") is left whole for the parser to refuse.
            qsizetype end = i;
            while (end < size && isNumberByte(data[end])) ++end;
            if (isJsonNumber(data + i, data + end) && outOfRange(data + i, data + end)) {
                if (out.isEmpty()) out.reserve(size);
                out.append(data + copied, i - copied);
                out.append("null");
                copied = end;
            }
            i = end;
        } else {
            ++i;
        }
    }
    if (copied == 0) return bytes;
    out.append(data + copied, size - copied);
    return out;
}

QJsonDocument parse(const QByteArray& bytes, QString* error) {
    QJsonParseError parseError{};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    // Only a document refused for a number is looked at again: the usual one is parsed once.
    if (parseError.error == QJsonParseError::IllegalNumber)
        doc = QJsonDocument::fromJson(nullOutOfRangeNumbers(bytes), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error) *error = parseError.errorString() + QStringLiteral(" at byte ") + QString::number(parseError.offset);
        return QJsonDocument();
    }
    return doc;
}

} // namespace tw::StoreJson
