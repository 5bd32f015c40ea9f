#pragma once

#include "client/Carvontel.Types.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// An NFS-e note as the service returns it: the RPS it came from and the city's answer.
class TCarvontelModeloNFSeNotaEletronica
{
    Q_GADGET
    KT_PROPERTY(QString, _id)
    KT_PROPERTY(QString, RP)
    KT_PROPERTY(double, numeroRPSCarvontel)
    KT_PROPERTY(double, idConta)
    KT_PROPERTY(QString, serieRP)
    KT_PROPERTY(QString, serieRPS)
    KT_PROPERTY(TCVSituacaoRP, situacaoRP)
    KT_PROPERTY(Currency, valorTotal)
    KT_PROPERTY(QString, nomeDestinatario)
    KT_PROPERTY(QString, numeroDocumentoDestinatario)
    KT_PROPERTY(QString, emailDestinatario)
    KT_PROPERTY(QString, erro)
    KT_PROPERTY(TDateTime, dataErro)
    KT_PROPERTY(QString, protocolo)
    KT_PROPERTY(QString, numeroNFSe)
    KT_PROPERTY(TDateTime, dataEmissaoNFSe)
    KT_PROPERTY(TDateTime, dataAutorizacao)
    KT_PROPERTY(TDateTime, dataCancelamento)
    KT_PROPERTY(QString, codVerificacao)
    KT_PROPERTY(QString, chaveCancelamento)
    KT_PROPERTY(TCVSituacaoNota, situacao)

public:
    bool operator==(const TCarvontelModeloNFSeNotaEletronica &) const = default;
};

// A change of the situation of an NFS-e note (cancelled or authorised elsewhere), with the
// city's XML and PDF as texts. The reason of a cancellation travels as its identifier.
class TCarvontelModeloNFSeNotaEletronicaPatchSituacao
{
    Q_GADGET
    KT_PROPERTY(QString, numeroNFSe)
    KT_PROPERTY(QString, serieRP)
    KT_PROPERTY(QString, RP)
    KT_PROPERTY(TCVSituacaoNota, situacao)
    KT_PROPERTY(TDateTime, dataCancelamento)
    KT_PROPERTY(TCVMotivoCancelamento, justificativaCancelamento)
    KT_PROPERTY(QString, xml)
    KT_PROPERTY(QString, pdf)

public:
    bool operator==(const TCarvontelModeloNFSeNotaEletronicaPatchSituacao &) const = default;
};
