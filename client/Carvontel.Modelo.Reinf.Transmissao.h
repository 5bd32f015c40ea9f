#pragma once

#include "client/Carvontel.Modelo.Reinf.TransmissaoEvento.h"
#include "client/Carvontel.Types.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QList>
#include <QString>

// The period to transmit, close or reopen.
class TCarvontelModeloReinfTransmissaoEnvio
{
    Q_GADGET
    KT_PROPERTY(int, mes)
    KT_PROPERTY(int, ano)

public:
    bool operator==(const TCarvontelModeloReinfTransmissaoEnvio &) const = default;
};

// The transmission of a period: per record (R-2010, R-2020, R-2055, R-4010, R-4020) its
// situation, protocol, message and events.
//
// ano and mes are the period of data, computed: they are written to JSON for the service's
// sake, and whatever an answer carries in them is not read (data is the one source).
class TCarvontelModeloReinfTransmissao
{
    Q_GADGET
    KT_PROPERTY(QString, id)
    KT_PROPERTY(QString, idEmpresa)
    KT_PROPERTY(TCVAmbiente, ambiente)
    KT_PROPERTY(QString, idEvento)
    KT_PROPERTY(TDateTime, data)
    KT_PROPERTY(QString, filialNumeroDocumento)
    Q_PROPERTY(int ano READ ano)
    Q_PROPERTY(int mes READ mes)
    KT_PROPERTY(int, sequencial)
    KT_PROPERTY(TCVReinfSituacaoTransmissao, situacaoR2010)
    KT_PROPERTY(QString, protocoloR2010)
    KT_PROPERTY(QString, mensagemR2010)
    KT_PROPERTY(TCVReinfSituacaoTransmissao, situacaoR2020)
    KT_PROPERTY(QString, protocoloR2020)
    KT_PROPERTY(QString, mensagemR2020)
    KT_PROPERTY(TCVReinfSituacaoTransmissao, situacaoR2055)
    KT_PROPERTY(QString, protocoloR2055)
    KT_PROPERTY(QString, mensagemR2055)
    KT_PROPERTY(TCVReinfSituacaoTransmissao, situacaoR4010)
    KT_PROPERTY(QString, protocoloR4010)
    KT_PROPERTY(QString, mensagemR4010)
    KT_PROPERTY(TCVReinfSituacaoTransmissao, situacaoR4020)
    KT_PROPERTY(QString, protocoloR4020)
    KT_PROPERTY(QString, mensagemR4020)
    KT_PROPERTY(TDateTime, dataEnvio)
    KT_PROPERTY(QList<TCarvontelModeloReinfTransmissaoEvento>, eventosR2010)
    KT_PROPERTY(QList<TCarvontelModeloReinfTransmissaoEvento>, eventosR2020)
    KT_PROPERTY(QList<TCarvontelModeloReinfTransmissaoEvento>, eventosR2055)
    KT_PROPERTY(QList<TCarvontelModeloReinfTransmissaoEvento>, eventosR4010)
    KT_PROPERTY(QList<TCarvontelModeloReinfTransmissaoEvento>, eventosR4020)

public:
    bool operator==(const TCarvontelModeloReinfTransmissao &) const = default;

    int ano() const;
    int mes() const;

    // That record's situation is stEmProcessamento.
    bool R2010EmProcessamento() const { return situacaoR2010 == TCVReinfSituacaoTransmissao::stEmProcessamento; }
    bool R2020EmProcessamento() const { return situacaoR2020 == TCVReinfSituacaoTransmissao::stEmProcessamento; }
    bool R2055EmProcessamento() const { return situacaoR2055 == TCVReinfSituacaoTransmissao::stEmProcessamento; }
    bool R4010EmProcessamento() const { return situacaoR4010 == TCVReinfSituacaoTransmissao::stEmProcessamento; }
    bool R4020EmProcessamento() const { return situacaoR4020 == TCVReinfSituacaoTransmissao::stEmProcessamento; }
    // That record's situation is stTransmitido.
    bool R2010Transmitido() const { return situacaoR2010 == TCVReinfSituacaoTransmissao::stTransmitido; }
    bool R2020Transmitido() const { return situacaoR2020 == TCVReinfSituacaoTransmissao::stTransmitido; }
    bool R2055Transmitido() const { return situacaoR2055 == TCVReinfSituacaoTransmissao::stTransmitido; }
    bool R4010Transmitido() const { return situacaoR4010 == TCVReinfSituacaoTransmissao::stTransmitido; }
    bool R4020Transmitido() const { return situacaoR4020 == TCVReinfSituacaoTransmissao::stTransmitido; }
};
