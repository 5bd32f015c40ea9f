/*
 * Loads the NFS-e logo from a file and keeps a list of extra key-value parameters whose keys are
 * matched without regard to case.
 */
#include "client/Carvontel.Modelo.NFSeParametros.h"

#include "client/Plugin.Modelo.Arquivo.h"
#include "platform/Text.h"

#include <QFileInfo>
#include <algorithm>

void TCarvontelModeloNFSeParametros::SetLogotipo(const QString &AFileName)
{
    // A folder is no file: reading it would fail halfway rather than leave the logo alone.
    if (!QFileInfo(AFileName).isFile())
        return;
    FLogotipo = TPluginModeloArquivo::LoadFromFile(AFileName, false).content;
}

void TCarvontelModeloNFSeParametros::AddExtra(const QString &AChave, const QString &AValor)
{
    const QString chave = Trim(AChave).toLower();
    // A key that is empty after Trim adds nothing.
    if (chave.isEmpty())
        return;
    const auto sameKey = [&chave](const TCarvontelModeloNFSeParametrosExtra &extra) {
        return Trim(extra.chave).toLower() == chave;
    };
    // An existing key keeps its first value and the new one is dropped: with "Cidade" stored,
    // AddExtra("CIDADE", "x") changes nothing.
    if (std::any_of(extras.cbegin(), extras.cend(), sameKey))
        return;
    TCarvontelModeloNFSeParametrosExtra extra;
    // The key is stored as given, not trimmed or lowercased.
    extra.chave = AChave;
    extra.valor = AValor;
    extras.append(extra);
}
