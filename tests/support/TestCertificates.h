#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport
{
// A small certificate authority made for one test run: a CA, a server certificate for 127.0.0.1
// and "localhost", and a client certificate (PEM files, and the client's key and certificate
// as a PKCS#12 file), all EC P-256 and signed by the CA, in a temporary folder removed with the
// object.
class TTestCertificates
{
public:
    TTestCertificates();
    TTestCertificates(const TTestCertificates &) = delete;
    TTestCertificates &operator=(const TTestCertificates &) = delete;

    QString Folder() const { return FFolder.path(); }
    QString CAFile() const { return Path("ca.pem"); }
    QString ServerCertificateFile() const { return Path("server.pem"); }
    QString ServerKeyFile() const { return Path("server.key"); }
    QString ClientCertificateFile() const { return Path("client.pem"); }
    QString ClientKeyFile() const { return Path("client.key"); }
    QString ClientPkcs12File() const { return Path("client.p12"); }
    static QString Pkcs12Password() { return QStringLiteral("test-password"); }
    // Subject common names.
    static QString ServerName() { return QStringLiteral("Test Server"); }
    static QString ClientName() { return QStringLiteral("Test Client"); }

private:
    QString Path(const char *AName) const { return FFolder.filePath(QString::fromLatin1(AName)); }

    QTemporaryDir FFolder;
};
} // namespace testsupport
