#pragma once

#include "app/Published.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace tw {

class Http;
class MainQueue;

// The daily update check: once after start-up and then once a day, one GET of "version.json"
// under the site the build names, compared with the running build. A newer build is published
// in `available` for the Home page's notice. Nothing is downloaded or run, and a failure of any
// kind changes nothing and says nothing. A build that names no usable site never asks at all.
class Updates {
public:
    // What the site offers. The download address is https with a host, no user or password and
    // at most 2,048 characters; the texts are plain text, shown as they are.
    struct Release {
        QString version;
        qint64 build = 0;
        QUrl download;
        std::optional<QString> notes;
        bool operator==(const Release&) const = default;
    };

    // `site`: the base address as the build names it (empty: no check).
    Updates(Http& http, MainQueue& queue, const QString& site, qint64 running);
    static Updates& shared();

    // Schedules the first check for after start-up and one a day from then on; a second start,
    // or a build without a site, schedules nothing.
    void start();
    // One request and comparison; the answer arrives later.
    void check();
    // Whether the daily checks are scheduled.
    bool running() const { return started_; }
    // The address asked, none without a site.
    const std::optional<QUrl>& address() const { return address_; }

    // The newer release the site offers; none when there is none or nothing was learnt yet.
    // Observers hear only of a change.
    Signal<> willChange;
    Published<std::optional<Release>> available{std::nullopt, &willChange};

    // The running build: the build's compiled number read by `buildFrom`.
    static qint64 build();
    // Digits with an optional leading sign, as a 64-bit number; 0 for anything else.
    static qint64 buildFrom(const QString& text);
    // The site's base address: spaces and slashes trimmed from both ends, then https with a
    // host, or none.
    static std::optional<QUrl> siteFrom(const QString& text);
    // "version.json" appended to the base's path as a path component.
    static QUrl documentAt(const QUrl& site);
    // The update document read field by field; none when any required field is missing or of
    // the wrong type, or the download address is not one a browser may be handed.
    static std::optional<Release> decode(const QByteArray& body);
    // Whether an address from outside may be handed to the browser.
    static bool openable(const QUrl& url);

    static constexpr int interval = 86'400;
    static constexpr double timeout = 15;
    static constexpr qint64 maxBytes = 64 * 1024;
    static constexpr int maxUrl = 2048;

private:
    void daily();
    void answered(const std::optional<QByteArray>& body);

    Http& http_;
    MainQueue& queue_;
    std::optional<QUrl> address_;
    qint64 running_;
    bool started_ = false;
    // Scheduled steps and answers hold this weakly: one that outlives the checker does nothing.
    std::shared_ptr<Updates*> self_ = std::make_shared<Updates*>(this);
};

} // namespace tw
