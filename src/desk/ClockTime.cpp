/*
 * Turns a moment into what the clock shows: hour and minute texts, the day line, the colon's
 * opacity and the second hand's angle. The hour texts go from the device's locale to an ICU hour
 * pattern, and `make` reads from that pattern whether to count twelve hours and whether to pad.
 * The day line takes its own path, through an ICU formatter kept for the current language. Hour
 * patterns and that formatter live in function statics changed without a lock, so calls belong on
 * one thread.
 */
#include "desk/ClockTime.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <memory>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

namespace tw {
namespace {

// The pattern's fields without its quoted literals ("HH 'Uhr'" reads as "HH ").
QString fields(const QString& pattern) {
    // A quoted literal may hold letters such as "a" or "hh", which `make` would otherwise take for
    // fields.
    static const QRegularExpression quoted(QStringLiteral("'[^']*'"));
    return QString(pattern).remove(quoted);
}

} // namespace

QString ClockTime::hourPattern(const QString& name) {
    static QHash<QString, QString> cache;
    if (auto it = cache.constFind(name); it != cache.constEnd()) return *it;
    QString pattern;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale(name.toLatin1().constData()), status));
    if (generator && U_SUCCESS(status)) {
        const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString(u"j"), status);
        // The length is passed because ICU's buffer need not end in a null.
        if (U_SUCCESS(status)) pattern = QString(reinterpret_cast<const QChar*>(best.getBuffer()), best.length());
    }
    // After an ICU failure hours are shown as 24 and padded, and this fallback is cached like a
    // real pattern.
    if (pattern.isEmpty()) pattern = QStringLiteral("HH");
    // A handful of locales at most in a run.
    if (cache.size() < 64) cache.insert(name, pattern);
    return pattern;
}

QString ClockTime::deviceLocale() {
    // The first variable that isn't empty wins, so an empty LC_ALL counts as unset and lets
    // LC_TIME speak.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        QString value = qEnvironmentVariable(variable);
        if (value.isEmpty()) continue;
        // "de_DE.UTF-8@euro" names the locale "de_DE".
        value = value.section(u'.', 0, 0).section(u'@', 0, 0);
        if (value == QLatin1String("C") || value == QLatin1String("POSIX")) return QStringLiteral("en_US_POSIX");
        return value;
    }
    return QLocale::system().name();
}

ClockTime ClockTime::make(int hour, int minute, const QString& pattern, const QLocale& symbols) {
    const QString f = fields(pattern);
    const bool twelve = f.contains(u'a');
    const int h = std::clamp(hour, 0, 23), m = std::clamp(minute, 0, 59);
    // Maps 0 to 12, 12 to 12 and 13 to 1: for 13, (13 + 11) % 12 + 1 = 1. A plain h % 12 would
    // show midnight and noon as 0.
    const int shown = twelve ? (h + 11) % 12 + 1 : h;
    ClockTime t;
    const bool padded = f.contains(QLatin1String("HH")) || f.contains(QLatin1String("hh"));
    t.hour = padded ? QStringLiteral("%1").arg(shown, 2, 10, QLatin1Char('0')) : QString::number(shown);
    t.minute = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    if (twelve) {
        const QString symbol = h > 11 ? symbols.pmText() : symbols.amText();
        if (!symbol.isEmpty()) t.ampm = symbol;
    }
    return t;
}

// An invalid time is shown as midnight.
ClockTime::ClockTime(const QTime& local, Language language)
    : ClockTime(make(local.isValid() ? local.hour() : 0, local.isValid() ? local.minute() : 0, hourPattern(deviceLocale()),
                     locale(language))) {}

QString ClockTime::dayLine(double wallSeconds, Language language) {
    if (!std::isfinite(wallSeconds) || std::abs(wallSeconds) > 1e12) return QString();
    const QLocale loc = locale(language);
    struct Formatter {
        QString name;
        std::unique_ptr<icu::SimpleDateFormat> format;
    };
    // One formatter for the language in use; made again only when the language changes.
    static Formatter kept;
    // The kept formatter is replaced only after the new one is complete, so a failure returns an
    // empty line and the next call tries again.
    if (!kept.format || kept.name != loc.name()) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale where(loc.name().toLatin1().constData());
        std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(where, status));
        if (!generator || U_FAILURE(status)) return QString();
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"EEEEMMMMd"), status);
        // ICU calls do nothing once the status holds a failure, so the one check after this also
        // covers the pattern.
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, where, status);
        if (U_FAILURE(status)) return QString();
        kept = {loc.name(), std::move(format)};
    }
    icu::UnicodeString text;
    kept.format->format(static_cast<UDate>(std::floor(wallSeconds) * 1000.0), text);
    return loc.toUpper(QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length()));
}

double colonOpacity(double wallSeconds) {
    // Rounding down keeps one opacity for a whole second: 3.7 seconds after the reference date
    // gives 3, which is odd, so 0.35.
    const double whole = std::floor(wallSeconds - referenceDate);
    return std::fmod(whole, 2.0) == 0 ? 1.0 : 0.35;
}

bool SecondHand::moveTo(double seconds) {
    if (!std::isfinite(seconds)) return false;
    // Clamped first, since casting a double beyond the integer's range is undefined; it also
    // leaves room for the + 1 below.
    const long long whole = static_cast<long long>(std::floor(std::clamp(seconds, -1e15, 1e15)));
    // From 59 to 60 is a tick, and the angle goes on from 354° to 360°. With nothing shown yet
    // there is no tick.
    const bool tick = shown_ && whole == *shown_ + 1;
    shown_ = whole;
    return tick;
}

double localSeconds(double wallSeconds, const QTimeZone& zone) {
    if (!std::isfinite(wallSeconds)) return 0;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(std::clamp(wallSeconds, -1e12, 1e12))) * 1000, Qt::UTC);
    // Only the offset's lookup uses whole seconds, so the fraction survives: half a second past
    // the reference date at UTC+1 gives 3600.5.
    return wallSeconds - referenceDate + zone.offsetFromUtc(at);
}

} // namespace tw
