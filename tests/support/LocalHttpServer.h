#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

namespace tw::test {

// A small HTTP server on 127.0.0.1 for the tests, answering on the event loop of the thread
// that made it: `answer` gives the bytes to write for a request's path (the target as the request
// line gives it, query included). The connection is closed after them, unless they are a
// partial answer (`stalled`), which then stays open without another byte.
class LocalHttpServer {
public:
    struct Reply {
        QByteArray bytes;
        bool stalled = false;
    };
    using Answer = std::function<Reply(const QByteArray& path)>;

    explicit LocalHttpServer(Answer answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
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
        });
    }

    QString url(const QString& path = QString()) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    // Every request's head, as it came.
    QList<QByteArray> requests;

    static Reply reply(const char* status, const QByteArray& headers, const QByteArray& body) {
        return {QByteArray("HTTP/1.1 ") + status + "\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body};
    }
    static Reply redirect(const QByteArray& to) { return reply("302 Found", "Location: " + to + "\r\n", {}); }
    static Reply notFound() { return reply("404 Not Found", {}, "no"); }

private:
    Answer answer_;
    QTcpServer server_;
};

} // namespace tw::test
