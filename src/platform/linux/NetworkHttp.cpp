/*
 * Fetches a URL with GET, follows redirects itself, and hands over the body only for a final
 * status of 200 within the size limit. get() turns away an address that is not allowed and creates
 * the network manager on first use. hop() makes one request and calls itself for the next address,
 * passing the caller's function along in a shared pointer until the last hop calls it.
 */
#include "platform/linux/NetworkHttp.h"

#include "platform/MainQueue.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tw {

// Both are defined here because the header only declares QNetworkAccessManager, and the unique_ptr
// needs the full type to delete it.
NetworkHttp::NetworkHttp() = default;
NetworkHttp::~NetworkHttp() = default;

void NetworkHttp::get(const QUrl& url, qint64 maxBytes, Done done, double timeout) {
    auto shared = std::make_shared<Done>(std::move(done));
    if (!allowed(url)) {
        // The refusal goes through the queue, so the caller's function does not run inside get().
        MainQueue::shared().async([shared] { (*shared)(std::nullopt); });
        return;
    }
    if (!manager_) {
        manager_ = std::make_unique<QNetworkAccessManager>();
        // No cache is set, and no cookie is sent or kept (see the request's attributes).
        manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    hop(url, maxBytes, timeout, 0, shared);
}

void NetworkHttp::hop(const QUrl& url, qint64 maxBytes, double timeout, int hops, std::shared_ptr<Done> done) {
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Tindlewick");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(int(timeout * 1000));
    QNetworkReply* reply = manager_->get(request);
    auto body = std::make_shared<QByteArray>();
    auto failed = std::make_shared<bool>(false);
    // The whole answer, not only each pause in it, must come within the timeout.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    // The flag is set before abort(), because abort() emits finished and the handler below must
    // already see the failure.
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, failed] {
        *failed = true;
        reply->abort();
    });
    // Each hop starts a new deadline: with a timeout of 10 seconds and two redirects, the whole
    // fetch may take up to 30. The timer is a child of the reply and is deleted with it.
    deadline->start(int(timeout * 1000));
    auto over = [reply, failed, maxBytes, body] {
        if (*failed) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit ends the request before its body is read. The header
        // may be absent, so the bytes are counted as well.
        if (length.isValid() && length.toLongLong() > maxBytes) {
            *failed = true;
            reply->abort();
            return;
        }
        // Asks for one byte more than is allowed, as that byte proves the excess. With a limit of
        // 100 and 60 bytes held, at most 41 are read.
        body->append(reply->read(maxBytes + 1 - body->size()));
        if (body->size() > maxBytes) {
            *failed = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, over);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, over);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, url, maxBytes, timeout, hops, done, body, failed, over] {
        reply->deleteLater();
        // Takes in what is still buffered when the reply ends; this may itself set the flag, so
        // the flag is tested again below.
        if (!*failed && reply->error() == QNetworkReply::NoError) over();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!*failed && status >= 300 && status < 400) {
            // Qt's parsed header takes absolute addresses only; a relative one is resolved here.
            const QUrl location(QString::fromUtf8(reply->rawHeader("Location").left(8192)), QUrl::StrictMode);
            const QUrl next = url.resolved(location);
            const bool downgrade = url.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https");
            // A missing Location header gives an empty URL, which is not valid, so the fetch ends
            // with nothing. hops starts at 0, so exactly maxRedirects redirects are followed and
            // the next one fails.
            if (location.isValid() && allowed(next) && !downgrade && hops < maxRedirects)
                return hop(next, maxBytes, timeout, hops + 1, done);
            return (*done)(std::nullopt);
        }
        // Other success codes count as failures too: a 204 or a 206 gives nothing.
        if (*failed || reply->error() != QNetworkReply::NoError || status != 200) return (*done)(std::nullopt);
        (*done)(*body);
    });
}

} // namespace tw
