#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <optional>

namespace tw {

// Plain GET requests without any stored state (no cookies, no cache): http and https only, also
// for every redirect (at most 5, never from https to http), a transfer timeout (8 seconds unless
// the caller gives another), the header "User-Agent: Tindlewick" and a capped body. Certificates
// are checked against the system's trust store.
class Http {
public:
    static constexpr int maxRedirects = 5;
    static constexpr double timeout = 8.0;

    // The body of a 200 answer, else nothing (another status, a transport error, a refused URL or
    // redirect, a body over `maxBytes`). `done` runs once on the main thread, never inside `get`.
    using Done = std::function<void(std::optional<QByteArray> body)>;
    virtual ~Http() = default;
    virtual void get(const QUrl& url, qint64 maxBytes, Done done, double timeout = Http::timeout) = 0;

    // Whether a URL may be requested at all: http or https, a host, no user or password.
    static bool allowed(const QUrl& url);

    static Http& shared();
    static void install(Http* http);
};

} // namespace tw
