// A music player's MPRIS properties, as any connection on the bus may send them, read into a
// report: the first bytes pick the playback status, then each entry picks a metadata key and a
// value type and takes its value from the bytes. Whatever comes in, the texts are bounded and
// free of controls, the numbers finite and never negative where they must not be, and the same
// properties read the same way twice.
#include "toys/NowPlaying.h"
#include "Fuzzing.h"

#include <QDBusObjectPath>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>

using tw::fuzz::require;

namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool empty() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    QString text() {
        const std::size_t n = std::min<std::size_t>(byte() * 4, size - std::min(at, size));
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
        return s;
    }
    template <class T>
    T number() {
        T v{};
        const std::size_t n = std::min(sizeof(T), size - std::min(at, size));
        std::memcpy(&v, data + at, n);
        at += n;
        return v;
    }
};

QVariant value(Reader& r) {
    switch (r.byte() % 10) {
    case 0: return r.text();
    case 1: return QStringList{r.text(), r.text(), r.text()};
    case 2: return r.number<qint64>();
    case 3: return r.number<quint64>();
    case 4: return r.number<qint32>();
    case 5: return r.number<double>();
    case 6: return QVariant::fromValue(QDBusObjectPath(r.text()));
    case 7: return r.byte() % 2 == 0;
    case 8: return QVariantMap{{r.text(), r.text()}};
    default: return QVariant();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    tw::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const keys[] = {"xesam:title", "xesam:artist", "xesam:album", "mpris:length",
                                       "mpris:trackid", "mpris:artUrl", "xesam:url"};
    Reader r{data, size};
    const bool spotify = r.byte() % 2 == 0;
    QVariantMap properties;
    properties.insert(QStringLiteral("PlaybackStatus"), value(r));
    if (r.byte() % 2) properties.insert(QStringLiteral("Position"), value(r));
    QVariantMap meta;
    while (!r.empty()) {
        const char* key = keys[r.byte() % std::size(keys)];
        meta.insert(QString::fromLatin1(key), value(r));
    }
    properties.insert(QStringLiteral("Metadata"), r.byte() % 8 == 0 ? value(r) : QVariant(meta));

    const auto report = tw::NowPlaying::report(properties, spotify);
    for (const QString* t : {&report.title, &report.artist, &report.album}) {
        require(t->size() <= tw::NowPlaying::maxGraphemes * 32);
        for (QChar c : *t) require(c != QLatin1Char('\n') && c != QLatin1Char('\r') && c.unicode() >= 0x20);
        // Shown texts are already as shown: reading them again changes nothing.
        require(tw::NowPlaying::shownText(*t) == *t);
    }
    require(std::isfinite(report.duration) && report.duration >= 0);
    if (report.position) require(std::isfinite(*report.position));
    if (report.id.startsWith(QLatin1String("spotify:"))) require(spotify);
    const auto again = tw::NowPlaying::report(properties, spotify);
    require(again.title == report.title && again.id == report.id && again.duration == report.duration);
    return 0;
}
