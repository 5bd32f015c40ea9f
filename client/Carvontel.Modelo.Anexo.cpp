/*
 * Moves an attachment's bytes in and out of content64 through the Base64 helpers of
 * TPluginModeloArquivo.
 */
#include "client/Carvontel.Modelo.Anexo.h"

#include "client/Plugin.Modelo.Arquivo.h"

#include <QIODevice>

std::optional<QByteArray> TCarvontelModeloAnexo::GetStream() const
{
    if (content64.isEmpty())
        return std::nullopt;
    return TPluginModeloArquivo::Base64ToStream(content64);
}

void TCarvontelModeloAnexo::SetStream(QIODevice *AValue)
{
    // A null stream skips the rewind but is still passed to the encoder.
    if (AValue)
        AValue->seek(0);
    content64 = TPluginModeloArquivo::StreamToBase64(AValue);
}
