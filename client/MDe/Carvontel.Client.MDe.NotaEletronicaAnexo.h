#pragma once

#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Modelo.Anexo.h"

#include <QString>
#include <optional>

// Files attached to one item of a received note: insert, change, read and delete.
class TCarvontelClientMDeNotaEletronicaAnexo : public TCarvontelClientPadrao
{
public:
    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    // Posts the attachment and stores in its _id the id the service gave it (an answer without
    // one leaves _id as it was).
    void Inserir(const QString &AChaveEletronica, int ANumeroItem, TCarvontelModeloAnexo &AAnexo);
    // Replaces the attachment named by its _id.
    void Alterar(const QString &AChaveEletronica, int ANumeroItem, const TCarvontelModeloAnexo &AAnexo);
    TCarvontelModeloAnexo Consultar(const QString &AChaveEletronica, int ANumeroItem, const QString &AIdAnexo);
    void Excluir(const QString &AChaveEletronica, int ANumeroItem, const QString &AIdAnexo);

private:
    // "mde/v1/empresa/<company>/notaEletronica/<key>/itemNotaFiscal/<item>/anexo", then "/<id>"
    // when AIdAnexo is given.
    QString Rota(const QString &AChaveEletronica, int ANumeroItem, const std::optional<QString> &AIdAnexo) const;
};
