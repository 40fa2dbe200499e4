#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

namespace tw::test {

// A small HTTP server on 127.0.0.1 for the tests, answering on the event loop of the thread
// that made it: `answer` gives the bytes to write for a request's path (the target as the request
// line gives it, query included). The connection is closed after them, unless they are a
// partial answer (`stalled`), which then stays open without another byte. Given a TLS
// configuration (a certificate and its key) it speaks HTTPS instead; a connection whose
// handshake fails never reaches `answer`.
class LocalHttpServer {
public:
    struct Reply {
        QByteArray bytes;
        bool stalled = false;
    };
    using Answer = std::function<Reply(const QByteArray& path)>;

    explicit LocalHttpServer(Answer answer) : answer_(std::move(answer)), server_(std::make_unique<QTcpServer>()) {
        listen();
    }
    LocalHttpServer(Answer answer, const QSslConfiguration& tls)
        : answer_(std::move(answer)), tls_(true) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(tls);
        // A TLS server hands a connection over only once its handshake is done.
        QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, [this] { take(); });
        server_ = std::move(server);
        listen();
    }

    QString url(const QString& path = QString()) const {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(tls_ ? "https" : "http").arg(port()).arg(path);
    }
    quint16 port() const { return server_->serverPort(); }
    // No further connection is taken; the port is free again.
    void close() { server_->close(); }
    // Every request's head, as it came.
    QList<QByteArray> requests;

    static Reply reply(const char* status, const QByteArray& headers, const QByteArray& body) {
        return {QByteArray("HTTP/1.1 ") + status + "\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body};
    }
    static Reply redirect(const QByteArray& to) { return reply("302 Found", "Location: " + to + "\r\n", {}); }
    static Reply notFound() { return reply("404 Not Found", {}, "no"); }

private:
    void listen() {
        server_->listen(QHostAddress::LocalHost);
        QObject::connect(server_.get(), &QTcpServer::newConnection, [this] { take(); });
    }
    void take() {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (!buffer->contains("\r\n\r\n")) return;
                requests << *buffer;
                const Reply reply = answer_(buffer->split(' ').value(1));
                socket->write(reply.bytes);
                if (!reply.stalled) socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    Answer answer_;
    bool tls_ = false;
    std::unique_ptr<QTcpServer> server_;
};

} // namespace tw::test
