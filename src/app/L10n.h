#pragma once

#include "app/Published.h"
#include "app/RawEnum.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tw {

class Defaults;

enum class Language { english, spanish, portuguese, french, german, italian, japanese, korean, chinese };

template <>
struct RawNames<Language> {
    static constexpr std::array names{"en", "es", "pt", "fr", "de", "it", "ja", "ko", "zh"};
};

// The locale that formats numbers and dates in a language.
QLocale locale(Language language);
// The first of `preferred` (language tags, most wanted first) that the program speaks; english
// when none is.
Language systemLanguage(const QStringList& preferred);
// The user's preferred languages as the desktop session gives them (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG), read anew on each call.
QStringList preferredLanguages();
// The same from the values of those variables, as gettext reads them: the locale is the first
// set of LC_ALL, LC_MESSAGES and LANG; LANGUAGE's colon-separated list comes before it unless the
// locale is "C" or "POSIX" (which speak English alone). Tags lose their encoding and modifier
// ("de_DE.UTF-8@euro" is "de-DE").
QStringList sessionLanguages(const QString& language, const QString& lcAll, const QString& lcMessages,
                               const QString& lang);
// The language's own name for itself ("Deutsch"), shown untranslated.
QString nativeName(Language language);

// The language in force: the per-run trial, else the user's choice, else the system's.
class Lang {
public:
    using Preferred = std::function<QStringList()>;

    explicit Lang(Defaults& defaults, Preferred preferred = preferredLanguages);
    static Lang& shared();

    Signal<> willChange;
    // The user's choice, stored under "language"; none means the system decides.
    Published<std::optional<Language>> chosen;
    // A choice for this run only, never stored.
    Published<std::optional<Language>> trial;

    Language current() const;

private:
    Defaults& defaults_;
    Preferred preferred_;
};

// `english` in the given language, from the translation table; the text itself when the table
// has no translation for it.
QString localized(const QString& english, Language language);
// `english` in the language in force.
QString localized(const QString& english);

// Fills the placeholders of a translated format in order: each %@ takes the next text, each %d
// the next number, written with the language's locale and without grouping.
QString fill(const QString& format, const QStringList& texts, const QList<long long>& numbers, Language language);

} // namespace tw
