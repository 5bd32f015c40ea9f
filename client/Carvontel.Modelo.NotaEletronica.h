#pragma once

#include "client/Carvontel.Modelo.ItemNota.h"
#include "client/Carvontel.Modelo.NotaEletronica.Manifesto.h"
#include "client/Carvontel.Types.h"
#include "client/Plugin.Modelo.Arquivo.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QList>
#include <QString>
#include <optional>

// The goods-receipt check of a received note and who made it.
class TCarvontelModeloNotaEletronicaConferencia
{
    Q_GADGET
    KT_PROPERTY(bool, conferido)
    KT_PROPERTY(QString, chaveEletronica)
    KT_PROPERTY(TDateTime, data)
    KT_PROPERTY(QString, idUsuario)
    KT_PROPERTY(QString, nomeUsuario)
    KT_PROPERTY(QString, emailUsuario)
    KT_PROPERTY(QString, observacao)
    KT_PROPERTY(TCVStatusConferencia, status)
    KT_PROPERTY(QList<TCarvontelModeloItemConferencia>, itens)

public:
    bool operator==(const TCarvontelModeloNotaEletronicaConferencia &) const = default;

    // Appends the check of one item.
    void AddItem(int ANumeroItem, Currency AQuantidadeConferida, const QString &AUnidadeConferida,
                 TDateTime ADataValidade, const QString &AObservacao);
};

// The return registered for a received note and who registered it.
class TCarvontelModeloNotaEletronicaDevolucao
{
    Q_GADGET
    KT_PROPERTY(TCVSituacaoDevolucao, situacao)
    KT_PROPERTY(TDateTime, data)
    KT_PROPERTY(QString, idUsuario)
    KT_PROPERTY(QString, nomeUsuario)
    KT_PROPERTY(QString, emailUsuario)

public:
    bool operator==(const TCarvontelModeloNotaEletronicaDevolucao &) const = default;
};

// An electronic note as the service keeps it: issued NFC-e and NF-e, and notes received from
// suppliers with their manifest, check and return. A new note is an outgoing one.
class TCarvontelModeloNotaEletronica
{
    Q_GADGET
    KT_PROPERTY(QString, RP)
    KT_PROPERTY(double, numeroNota)
    KT_PROPERTY(QString, serie)
    KT_PROPERTY(double, idConta)
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, integrationCode)
    KT_PROPERTY(TDateTime, dataEmissao)
    KT_PROPERTY(TDateTime, dataEmissaoSefaz)
    KT_PROPERTY(Currency, valorTotal)
    KT_PROPERTY(QString, nomeEmitente)
    KT_PROPERTY(QString, numeroDocumentoEmitente)
    KT_PROPERTY(QString, inscricaoEstadualEmitente)
    KT_PROPERTY(QString, nomeDestinatario)
    KT_PROPERTY(QString, numeroDocumentoDestinatario)
    KT_PROPERTY(QString, emailDestinatario)
    KT_PROPERTY(TCVFormaEmissao, formaEmissao)
    Q_PROPERTY(TCVTipoOperacao tipoOperacao MEMBER tipoOperacao)
    KT_PROPERTY(TCVSituacaoNota, situacao)
    KT_PROPERTY(QString, protocolo)
    KT_PROPERTY(QString, chaveEletronica)
    KT_PROPERTY(QString, chaveDevolvida)
    KT_PROPERTY(QString, numeroRecibo)
    KT_PROPERTY(QString, nsu)
    KT_PROPERTY(TDateTime, dataCancelamento)
    KT_PROPERTY(QString, protocoloCancelamento)
    KT_PROPERTY(QString, justificativaCancelamento)
    KT_PROPERTY(QString, erro)
    KT_PROPERTY(TDateTime, dataErro)
    // The service's own status code of the note.
    KT_PROPERTY(int, status)
    KT_PROPERTY(QString, hook)
    KT_PROPERTY(TCarvontelModeloNotaEletronicaConferencia, conferencia)
    KT_PROPERTY(TCarvontelModeloNotaEletronicaDevolucao, devolucao)
    KT_PROPERTY(TCarvontelModeloNotaEletronicaManifesto, manifesto)
    KT_PROPERTY(QList<TCarvontelModeloItemNota>, itens)
    KT_PROPERTY(TCVModeloEmissao, modelo)
    KT_PROPERTY(QString, xmlContent)
    KT_PROPERTY(bool, integrado)

public:
    TCVTipoOperacao tipoOperacao = TCVTipoOperacao::toSaida;

    bool operator==(const TCarvontelModeloNotaEletronica &) const = default;

    // The note's XML as a file named by its access key, xmlContent taken as the file's Base64
    // content; none while there is no xmlContent.
    std::optional<TPluginModeloArquivo> XmlDestinatario() const;
};
