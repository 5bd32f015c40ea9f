#include "client/Carvontel.Modelo.CertificadoDigital.h"

#include "client/Plugin.Modelo.Arquivo.h"
#include "platform/Exceptions.h"

#include <QDir>

void TCarvontelModeloCertificadoDigital::ToBase64()
{
    certificado = TPluginModeloArquivo::ToBase64(fileName);
}

void TCarvontelModeloCertificadoDigital::SaveToFile(const QString &AFileName) const
{
    const QString folder = AFileName.left(AFileName.lastIndexOf(u'/') + 1);
    // An empty folder cannot be created: a bare name is refused rather than landing in whatever
    // the current folder happens to be.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Unable to create directory"));
    TPluginModeloArquivo::Base64ToFile(certificado, AFileName);
}
