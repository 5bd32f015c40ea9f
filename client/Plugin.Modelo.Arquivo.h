#pragma once

#include "platform/Properties.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// A file as the service carries it inside JSON: {"fileName", "content"}, the content in Base64
// (standard alphabet, padded, on one line). Also the conversions between files, streams, texts
// and that Base64 form that the models and resource clients share.
class TPluginModeloArquivo
{
    Q_GADGET
    KT_PROPERTY(QString, fileName)
    KT_PROPERTY(QString, content)

public:
    bool operator==(const TPluginModeloArquivo &) const = default;

    // Decodes Value and writes the bytes to AFileName, creating or replacing it.
    static void Base64ToFile(const QString &Value, const QString &AFileName);
    // The decoded bytes.
    static QByteArray Base64ToStream(const QString &Value);
    // A model whose content is the Base64 of Content in the ANSI code page; no file name.
    static TPluginModeloArquivo ContentToBase64(const QString &Content);
    // A model of the file (its name without the folder); the file is deleted afterwards when
    // bDeleteFile is set, quietly if that fails. A missing file raises EFileNotFoundException.
    static TPluginModeloArquivo LoadFromFile(const QString &AFileName, bool bDeleteFile);
    // A model of the stream's bytes from its current position to its end; no file name.
    static TPluginModeloArquivo LoadFromStream(QIODevice *Value);
    // The Base64 of the stream's bytes from its current position to its end; empty for no stream.
    static QString StreamToBase64(QIODevice *Value);
    // The Base64 of the whole file. A missing file raises EFileNotFoundException.
    static QString ToBase64(const QString &AFileName);
    // Writes Value as a text file in the ANSI code page, every line ended by CR LF.
    static void ToFile(const QString &Value, const QString &AFileName);

    // The Base64 of raw bytes, in the one-line form above.
    static QString BytesToBase64(const QByteArray &bytes);

    // The content as text (ANSI code page) with every CR and LF removed.
    QString decode() const;
    // Writes the decoded content to AFileName, or to fileName when AFileName is empty.
    void saveToFile(const QString &AFileName = QString()) const;
};
