#pragma once

#include "platform/Http.h"

#include <memory>

class QNetworkAccessManager;

namespace tw {

// GET requests through Qt's network layer, with every redirect checked here.
class NetworkHttp final : public Http {
public:
    NetworkHttp();
    ~NetworkHttp() override;
    void get(const QUrl& url, qint64 maxBytes, Done done, double timeout = Http::timeout) override;

private:
    void hop(const QUrl& url, qint64 maxBytes, double timeout, int hops, std::shared_ptr<Done> done);
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace tw
