#pragma once

#include "client/Carvontel.Modelo.Anexo.h"
#include "client/Carvontel.Modelo.RegraFiscal.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QList>
#include <QString>

// The check of one item of a received note: what was counted against what the note says.
// dataValidade is a date without time.
class TCarvontelModeloItemConferencia
{
    Q_GADGET
    KT_PROPERTY(bool, conferido)
    KT_PROPERTY(int, numeroItem)
    KT_PROPERTY(Currency, quantidade)
    KT_PROPERTY(Currency, quantidadeConferida)
    KT_PROPERTY(QString, unidadeConferida)
    KT_PROPERTY(TDateTime, dataValidade)
    KT_PROPERTY(Currency, diferenca)
    KT_PROPERTY(TDateTime, data)
    KT_PROPERTY(QString, idUsuario)
    KT_PROPERTY(QString, nomeUsuario)
    KT_PROPERTY(QString, observacao)

public:
    bool operator==(const TCarvontelModeloItemConferencia &) const = default;
};

// An item of a note, with its check, its attachments and the tax rule it was issued under.
class TCarvontelModeloItemNota
{
    Q_GADGET
    KT_PROPERTY(int, numeroItem)
    KT_PROPERTY(QString, codigoProduto)
    KT_PROPERTY(QString, descricaoProduto)
    KT_PROPERTY(QString, codigoNCM)
    KT_PROPERTY(QString, codigoCEST)
    KT_PROPERTY(QString, codigoEAN)
    KT_PROPERTY(QString, codigoNBS)
    KT_PROPERTY(QString, unidadeMedida)
    KT_PROPERTY(double, quantidade)
    KT_PROPERTY(Currency, valorUnitario)
    KT_PROPERTY(Currency, valorFrete)
    KT_PROPERTY(Currency, valorSeguro)
    KT_PROPERTY(Currency, outrosValores)
    KT_PROPERTY(Currency, valorDesconto)
    KT_PROPERTY(QString, chaveNFCe)
    KT_PROPERTY(Currency, valorIssRetido)
    KT_PROPERTY(TCarvontelModeloItemConferencia, conferencia)
    KT_PROPERTY(QList<TCarvontelModeloAnexo>, anexos)
    KT_PROPERTY(TCarvontelModeloRegraFiscal, regraFiscal)

public:
    bool operator==(const TCarvontelModeloItemNota &) const = default;
};
