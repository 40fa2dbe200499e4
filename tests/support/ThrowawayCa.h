#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace tw::test {

// A certificate authority made for one test at run time by the openssl tool, in a temporary
// folder of its own that goes with it. It signs server certificates for the names it is given;
// nothing of it outlives the test, and nothing in the program knows it: a test that wants a
// client to trust it says so itself (`TrustOnly`).
class ThrowawayCa {
public:
    // `name`: the authority's common name, so that two of them differ.
    explicit ThrowawayCa(const QString& name = QStringLiteral("Throwaway test authority")) {
        ok_ = dir_.isValid() &&
              openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
                       "-subj", "/CN=" + name, "-keyout", path("ca.key"), "-out", path("ca.crt")});
    }

    // Whether openssl made the authority; `error()` says what went wrong otherwise.
    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    QSslCertificate certificate() const { return QSslCertificate(read("ca.crt")); }

    // A server's certificate and key for `subjectAltName` (e.g. "IP:127.0.0.1" or
    // "DNS:elsewhere.test"), signed by this authority, as a server's TLS configuration; none when
    // openssl failed.
    std::optional<QSslConfiguration> server(const QString& subjectAltName) {
        const QString stem = QStringLiteral("server%1").arg(++servers_);
        QFile extensions(path(stem + ".ext"));
        if (!extensions.open(QIODevice::WriteOnly)) return std::nullopt;
        extensions.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n"
                         "subjectAltName=" + subjectAltName.toUtf8() + "\n");
        extensions.close();
        const bool made =
            openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj",
                     "/CN=Tindlewick test server", "-keyout", path(stem + ".key"), "-out", path(stem + ".csr")}) &&
            openssl({"x509", "-req", "-in", path(stem + ".csr"), "-CA", path("ca.crt"), "-CAkey", path("ca.key"),
                     "-set_serial", QString::number(servers_ + 1), "-days", "2", "-extfile", path(stem + ".ext"),
                     "-out", path(stem + ".crt")});
        if (!made) return std::nullopt;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(read(stem + ".crt")));
        tls.setPrivateKey(QSslKey(read(stem + ".key"), QSsl::Ec));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        if (tls.localCertificate().isNull() || tls.privateKey().isNull()) return std::nullopt;
        return tls;
    }

private:
    QString path(const QString& file) const { return dir_.filePath(file); }
    QByteArray read(const QString& file) const {
        QFile f(path(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool openssl(const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral("openssl"), arguments);
        if (!tool.waitForFinished(60'000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
            error_ = QStringLiteral("openssl %1: %2 %3")
                         .arg(arguments.join(u' '), tool.errorString(), QString::fromLocal8Bit(tool.readAllStandardError()));
            return false;
        }
        return true;
    }

    QTemporaryDir dir_;
    QString error_;
    bool ok_ = false;
    int servers_ = 0;
};

// For the life of the object, Qt's process-wide TLS default trusts `authorities` and nothing
// else; the default before is put back afterwards. Only a test process ever does this.
class TrustOnly {
public:
    explicit TrustOnly(const QList<QSslCertificate>& authorities) {
        QSslConfiguration tls = before_;
        tls.setCaCertificates(authorities);
        QSslConfiguration::setDefaultConfiguration(tls);
    }
    ~TrustOnly() { QSslConfiguration::setDefaultConfiguration(before_); }
    TrustOnly(const TrustOnly&) = delete;
    TrustOnly& operator=(const TrustOnly&) = delete;

private:
    QSslConfiguration before_ = QSslConfiguration::defaultConfiguration();
};

} // namespace tw::test
