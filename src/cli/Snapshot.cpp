#include "cli/Snapshot.h"

#include "app/L10n.h"
#include "cli/SettingsCopy.h"
#include "desk/NotesStore.h"
#include "platform/linux/SystemLog.h"

#include <QTextStream>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <unistd.h>

namespace tw::Snapshot {

std::optional<qsizetype> Args::indexOf(const QString& option) const {
    const qsizetype i = list_.indexOf(option);
    if (i < 0) return std::nullopt;
    return i;
}

std::optional<QString> Args::value(const QString& option) const {
    auto i = indexOf(option);
    if (!i) return std::nullopt;
    return at(*i + 1);
}

std::optional<QString> Args::extra(const QString& option) const {
    auto i = indexOf(option);
    if (!i) return std::nullopt;
    auto v = at(*i + 2);
    if (!v || v->startsWith(QLatin1String("--"))) return std::nullopt;
    return v;
}

std::optional<QString> Args::at(qsizetype index) const {
    if (index < 0 || index >= list_.size()) return std::nullopt;
    return list_[index];
}

namespace {

const QStringList tolerated{QStringLiteral("--dark"), QStringLiteral("--light"), QStringLiteral("--idle"),
                            QStringLiteral("--lang"), QStringLiteral("--2x")};

void applyLanguage(const Args& args) {
    auto code = args.value(QStringLiteral("--lang"));
    if (!code) return;
    // A code that names no language is ignored without a word.
    if (auto language = fromRaw<Language>(*code)) Lang::shared().trial = language;
}

} // namespace

Request readArguments(const QStringList& arguments) {
    const Args args(arguments);
    Request request;
    for (const Mode& mode : modes()) {
        if (auto job = mode.read(args)) {
            request.mode = &mode;
            request.job = std::move(*job);
            return request;
        }
    }
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!a.startsWith(QLatin1String("--")) || tolerated.contains(a)) continue;
        request.unknown = a;
        break;
    }
    return request;
}

std::optional<int> runIfRequested(const QStringList& arguments) {
    const Request request = readArguments(arguments);
    if (request.mode) {
        // A mode works with a copy of the user's settings, made before anything reads them (the
        // language below included): nothing it or the models under it do reaches the file, and
        // an unreadable file is left where it is, as it is.
        useSettingsCopy();
        // A mode looks at the user's notes at most: it never writes them or moves them aside.
        NotesStore::readOnly = true;
        // What the program logs on the way (which store holds the desktop's picture...) goes to
        // the system log alone: a mode's standard error is the unknown option's.
        SystemLog::standardError = false;
    }
    applyLanguage(Args(arguments));
    if (request.mode) return request.job.run();
    if (!request.unknown) return std::nullopt;
    const QByteArray line = QByteArrayLiteral("Tindlewick: unknown option ") + request.unknown->toUtf8() + '\n';
    // One unbuffered write, so the line is never split or lost at exit.
    ssize_t ignored = ::write(STDERR_FILENO, line.constData(), static_cast<size_t>(line.size()));
    (void)ignored;
    return 2;
}

bool asksForMode(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.startsWith(QLatin1String("--")) && !tolerated.contains(a)) return true;
    }
    return false;
}

std::optional<double> decimalNumber(const QString& word) {
    // Digits, signs, a point and exponents only, so that no spelling of a non-number gets in.
    if (word.isEmpty() || !std::all_of(word.begin(), word.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
        }))
        return std::nullopt;
    const QByteArray text = word.toLatin1();
    // Read in the C locale whatever the user's: the point is always the decimal point.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double v = strtod_l(text.constData(), &end, c);
    if (end != text.constData() + text.size()) return std::nullopt;
    return v;
}

std::optional<long long> integerNumber(const QString& word) {
    const qsizetype digits = word.startsWith(u'+') || word.startsWith(u'-') ? 1 : 0;
    if (word.size() == digits || !std::all_of(word.begin() + digits, word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    // Only the minus goes to the reader, which takes no plus.
    const QByteArray text = word.mid(word.startsWith(u'+') ? 1 : 0).toLatin1();
    long long v = 0;
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), v);
    if (error != std::errc() || end != text.constData() + text.size()) return std::nullopt;
    return v;
}

void printWrote(const QString& path) {
    QTextStream out(stdout);
    out << "wrote " << path << Qt::endl;
}

} // namespace tw::Snapshot
