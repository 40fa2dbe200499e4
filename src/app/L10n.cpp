/*
 * Decides which language the interface speaks and turns English source text into it.
 * Lang::current() picks the language, localized() uses it to find the English text's row and cell
 * in the table, and fill() puts values into a translated format. English is the fallback
 * throughout: for a session that names no known language, a text without a row and an empty cell.
 */
#include "app/L10n.h"

#include "app/Strings.h"
#include "platform/Defaults.h"

#include <algorithm>

namespace tw {

QLocale locale(Language language) {
    switch (language) {
    // These two are pinned to a script or a region; the other languages pass their bare code, such
    // as "de", and leave the territory to Qt.
    case Language::chinese: return QLocale(QStringLiteral("zh_Hans"));
    case Language::portuguese: return QLocale(QStringLiteral("pt_BR"));
    default: return QLocale(rawValue(language));
    }
}

Language systemLanguage(const QStringList& preferred) {
    for (const QString& tag : preferred) {
        // Only the first two letters count, in either case, so "pt-PT" and "pt-BR" both give
        // portuguese.
        if (auto language = fromRaw<Language>(tag.left(2).toLower())) return *language;
    }
    return Language::english;
}

QStringList preferredLanguages() {
    // Read anew on each call (Qt's system locale is read once, at start), so that a change of the
    // session's language is seen.
    return sessionLanguages(qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"),
                              qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG"));
}

QStringList sessionLanguages(const QString& language, const QString& lcAll, const QString& lcMessages,
                               const QString& lang) {
    auto tag = [](QString t) {
        t = t.section(u'.', 0, 0).section(u'@', 0, 0);
        return t.replace(u'_', u'-');
    };
    // An empty variable counts as unset.
    const QString locale = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
    const QString base = tag(locale);
    // Tested once the encoding is cut, so "C.UTF-8" counts as "C" too.
    if (base == QLatin1String("C") || base == QLatin1String("POSIX")) return {QStringLiteral("en")};
    QStringList out;
    for (const QString& entry : language.split(u':', Qt::SkipEmptyParts)) out << tag(entry);
    // The locale backs up LANGUAGE's list: "fr:de" with LANG "es_ES.UTF-8" gives fr, de, es-ES.
    // With every variable empty the list is empty.
    if (!base.isEmpty()) out << base;
    return out;
}

QString nativeName(Language language) {
    switch (language) {
    case Language::english: return QStringLiteral("English");
    case Language::spanish: return QStringLiteral("Español");
    case Language::portuguese: return QStringLiteral("Português");
    case Language::french: return QStringLiteral("Français");
    case Language::german: return QStringLiteral("Deutsch");
    case Language::italian: return QStringLiteral("Italiano");
    case Language::japanese: return QStringLiteral("日本語");
    case Language::korean: return QStringLiteral("한국어");
    case Language::chinese: return QStringLiteral("简体中文");
    }
    return QStringLiteral("English");
}

Lang::Lang(Defaults& defaults, Preferred preferred) : defaults_(defaults), preferred_(std::move(preferred)) {
    chosen.setWillChange(&willChange);
    trial.setWillChange(&willChange);
    // Installed before the constructor assigns `chosen`, since that assignment relies on it to
    // rewrite the stored key. `trial` gets no such handler, which keeps it out of the store.
    chosen.didSet = [this](const std::optional<Language>&) {
        if (chosen())
            defaults_.set(QStringLiteral("language"), rawValue(*chosen()));
        else
            defaults_.remove(QStringLiteral("language"));
    };
    // The stored key is normalised at once: a valid code is written back, anything else removed.
    std::optional<Language> stored;
    if (auto code = defaults_.string(QStringLiteral("language"))) stored = fromRaw<Language>(*code);
    chosen = stored;
}

Lang& Lang::shared() {
    static Lang lang(Defaults::shared());
    return lang;
}

Language Lang::current() const {
    if (trial()) return *trial();
    if (chosen()) return *chosen();
    return systemLanguage(preferred_());
}

QString localized(const QString& english, Language language) {
    // English never touches (or builds) the table.
    if (language == Language::english) return english;
    const auto& table = Strings::table();
    auto row = table.constFind(english);
    if (row == table.constEnd()) return english;
    // A row's cells follow Strings::order, so a language's position there is its column. The order
    // must hold each language that gets this far, or the index would be the order's size, past its
    // last position.
    const auto column = std::find(Strings::order.begin(), Strings::order.end(), language) - Strings::order.begin();
    const QString& cell = (*row)[column];
    return cell.isEmpty() ? english : cell;
}

QString localized(const QString& english) { return localized(english, Lang::shared().current()); }

QString fill(const QString& format, const QStringList& texts, const QList<long long>& numbers, Language language) {
    QLocale loc = locale(language);
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QString out;
    out.reserve(format.size() + 16);
    qsizetype nextText = 0, nextNumber = 0;
    // One pass over the format; inserted text is not scanned again, so a text that holds "%d"
    // stays as it is. A placeholder without a value left vanishes, and surplus values are ignored.
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size()) {
            const QChar kind = format[i + 1];
            if (kind == u'@') {
                out += nextText < texts.size() ? texts[nextText++] : QString();
                ++i;
                continue;
            }
            if (kind == u'd') {
                out += nextNumber < numbers.size() ? loc.toString(numbers[nextNumber++]) : QString();
                ++i;
                continue;
            }
        }
        // Any other percent sign is copied, also one that ends the format. There is no escape:
        // "%%d" with 5 gives "%5".
        out += format[i];
    }
    return out;
}

} // namespace tw
