#pragma once

// Desktop entries read back by the Desktop Entry Specification's own rules, written apart from
// the program's code, so that what the program writes is checked against the rules and not
// against itself. Used by the autostart entry's tests and its fuzz target.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tw::test {

// An entry as a desktop that starts it reads it: the groups' keys, each value with the string
// escapes undone.
using Group = QMap<QString, QString>;
using Entry = QMap<QString, Group>;

inline QString unescapeString(const QString& raw) {
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != u'\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const QChar next = raw[++i];
        if (next == u's') out += u' ';
        else if (next == u'n') out += u'\n';
        else if (next == u't') out += u'\t';
        else if (next == u'r') out += u'\r';
        else if (next == u'\\') out += u'\\';
        else out += QString(u'\\') + next; // not an escape of string values: left to the Exec rules
    }
    return out;
}

inline Entry parseEntry(const QByteArray& text) {
    Entry groups;
    QString group;
    for (const QString& line : QString::fromUtf8(text).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) continue;
        groups[group][line.left(equals).trimmed()] = unescapeString(line.mid(equals + 1).trimmed());
    }
    return groups;
}

// The Exec key's arguments: split on spaces outside double quotes; inside them a backslash
// escapes ", `, $ and \ (any other escape, or a reserved character outside quotes, is invalid);
// then the field codes, of which only %% (a literal %) may appear here.
inline std::optional<QStringList> execArguments(const QString& value) {
    const QString reserved = QStringLiteral("\"'\\><~|&;$*?#()`");
    QStringList args;
    QString arg;
    bool inArg = false, quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\') {
                if (i + 1 == value.size() || !QStringLiteral("\"`$\\").contains(value[i + 1])) return std::nullopt;
                arg += value[++i];
            } else {
                arg += c;
            }
        } else if (c == u' ') {
            if (inArg) args << arg;
            arg.clear();
            inArg = false;
        } else if (c == u'"') {
            quoted = inArg = true;
        } else {
            if (reserved.contains(c)) return std::nullopt;
            arg += c;
            inArg = true;
        }
    }
    if (quoted) return std::nullopt;
    if (inArg) args << arg;
    for (QString& a : args) {
        QString expanded;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i] != u'%') {
                expanded += a[i];
            } else if (i + 1 < a.size() && a[i + 1] == u'%') {
                expanded += u'%';
                ++i;
            } else {
                return std::nullopt; // a field code
            }
        }
        a = expanded;
    }
    return args;
}

} // namespace tw::test
