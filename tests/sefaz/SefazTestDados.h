#pragma once

#include <QFile>
#include <QString>

// Files of the tests (tests/sefaz/data) and the official schemas the program ships.
inline QString SefazTestArquivo(const char *nome)
{
    return QStringLiteral(SEFAZ_TEST_DATA "/") + QLatin1String(nome);
}

inline QString SefazTestEsquemas()
{
    return QStringLiteral(SEFAZ_ESQUEMAS);
}

inline QString SefazTestLer(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The sample NFC-e (valid against nfe_v4.00.xsd) and its key.
inline QString SefazTestNFCe()
{
    return SefazTestLer(SefazTestArquivo("nfce.xml"));
}
inline const QString SefazTestChave = QStringLiteral("35240112345678000195650010000001239123456780");
