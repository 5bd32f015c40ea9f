#pragma once

#include <QByteArray>
#include <QString>

// XML signatures of NF-e as issuers make them (enveloped, C14N, RSA-SHA1, a reference to the Id
// of infNFe), made and checked with the xmlsec1 command-line tool.

// The note with its signature placeholder replaced by a real signature made with the key and
// certificate of the PKCS#12 file. Raises std::runtime_error, with xmlsec1's words, when it cannot.
QByteArray SefazTestAssinarNFe(const QString &xmlNFe, const QString &arquivoPfx, const QString &senha);

// Checks the signature of the NFe in the document (an NFe or an nfeProc) against its certificate,
// which must have been issued by the authority given (PEM). Empty text when it verifies; what
// xmlsec1 said otherwise.
QString SefazTestFalhaDaAssinatura(const QByteArray &documento, const QByteArray &autoridadePem);
