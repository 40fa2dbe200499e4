#include "panel/Updates.h"

#include "platform/Http.h"
#include "platform/MainQueue.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

#ifndef TINDLEWICK_SITE
#define TINDLEWICK_SITE ""
#endif
#ifndef TINDLEWICK_BUILD
#define TINDLEWICK_BUILD ""
#endif

namespace tw {

Updates::Updates(Http& http, MainQueue& queue, const QString& site, qint64 running)
    : http_(http), queue_(queue), running_(running) {
    if (const auto base = siteFrom(site)) address_ = documentAt(*base);
}

Updates& Updates::shared() {
    static Updates updates(Http::shared(), MainQueue::shared(), QStringLiteral(TINDLEWICK_SITE), build());
    return updates;
}

void Updates::start() {
    if (started_ || !address_) return;
    started_ = true;
    // After the turn that finishes start-up: the first frame never waits on it.
    std::weak_ptr<Updates*> self = self_;
    queue_.async([self] {
        if (auto s = self.lock()) (*s)->check();
    });
    daily();
}

void Updates::daily() {
    std::weak_ptr<Updates*> self = self_;
    queue_.after(interval, [self] {
        if (auto s = self.lock()) {
            (*s)->check();
            (*s)->daily();
        }
    });
}

void Updates::check() {
    if (!address_) return;
    std::weak_ptr<Updates*> self = self_;
    http_.get(
        *address_, maxBytes,
        [self](std::optional<QByteArray> body) {
            if (auto s = self.lock()) (*s)->answered(body);
        },
        timeout);
}

void Updates::answered(const std::optional<QByteArray>& body) {
    // No answer, or one that cannot be read: nothing changes and nothing is said.
    if (!body) return;
    const std::optional<Release> release = decode(*body);
    if (!release) return;
    const std::optional<Release> candidate = running_ < release->build ? release : std::nullopt;
    if (candidate != available()) available = candidate;
}

qint64 Updates::build() { return buildFrom(QStringLiteral(TINDLEWICK_BUILD)); }

qint64 Updates::buildFrom(const QString& text) {
    if (text.isEmpty()) return 0;
    const qsizetype digits = (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    if (digits == text.size()) return 0;
    for (qsizetype i = digits; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9') return 0;
    bool ok = false;
    // QString's own reading takes the leading "+" too; beyond 64 bits it fails.
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? n : 0;
}

std::optional<QUrl> Updates::siteFrom(const QString& text) {
    qsizetype from = 0, to = text.size();
    const auto trimmed = [](QChar c) { return c.isSpace() || c == u'/'; };
    while (from < to && trimmed(text[from])) ++from;
    while (to > from && trimmed(text[to - 1])) --to;
    const QUrl url(text.mid(from, to - from), QUrl::StrictMode);
    // The web seam refuses a user name or password in any address: such a site is none.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !Http::allowed(url))
        return std::nullopt;
    return url;
}

QUrl Updates::documentAt(const QUrl& site) {
    QUrl url = site;
    QString path = site.path(QUrl::FullyEncoded);
    if (!path.endsWith(u'/')) path += u'/';
    url.setPath(path + QStringLiteral("version.json"), QUrl::StrictMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

bool Updates::openable(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && Http::allowed(url) &&
           url.toString(QUrl::FullyEncoded).size() <= maxUrl;
}

std::optional<Updates::Release> Updates::decode(const QByteArray& body) {
    if (body.size() > maxBytes) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject o = document.object();

    const QJsonValue version = o.value(QStringLiteral("version"));
    const QJsonValue build = o.value(QStringLiteral("build"));
    const QJsonValue download = o.value(QStringLiteral("download"));
    const QJsonValue notes = o.value(QStringLiteral("notes"));
    if (!version.isString() || !build.isDouble() || !download.isString()) return std::nullopt;
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString()) return std::nullopt;

    // A whole number that fits 64 bits: not 42.5, not 1e300. Beyond 2^53 a double holds no odd
    // numbers, but what it holds is still the document's number as JSON reads it.
    const double b = build.toDouble();
    if (!std::isfinite(b) || b != std::trunc(b) || std::abs(b) >= 9.2e18) return std::nullopt;

    const QString address = download.toString();
    if (address.size() > maxUrl) return std::nullopt;
    const QUrl url(address, QUrl::StrictMode);
    // The scheme exactly as written, lower case.
    if (!address.startsWith(QLatin1String("https:")) || !openable(url)) return std::nullopt;

    Release r;
    r.version = version.toString();
    r.build = build.toInteger(qint64(b));
    r.download = url;
    if (notes.isString()) r.notes = notes.toString();
    return r;
}

} // namespace tw
