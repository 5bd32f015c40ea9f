/*
 * Holds one R-1000 registration as a flat value type: its validity window, the tax profile flags,
 * the contact and software house details, and the bookkeeping of its inclusion and exclusion
 * sends. Inclusion and exclusion each keep their own protocol, receipt, sending date and
 * processing date, while the record has one situacao and one erro for both.
 */
#pragma once

#include "client/Carvontel.Types.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// The taxpayer's registration in EFD-Reinf (record R-1000) for its period of validity, with the
// contact person, the software house, and the sending, protocol and receipt of its inclusion and
// exclusion.
class TCarvontelModeloReinfTransmissaoR1000
{
    // Q_GADGET exposes the fields, the enum-typed ones included, through Qt's meta-object data
    // without making this a QObject.
    Q_GADGET
    KT_PROPERTY(QString, id)
    KT_PROPERTY(QString, idEvento)
    KT_PROPERTY(int, sequencial)
    KT_PROPERTY(TDateTime, validadeInicio)
    KT_PROPERTY(TDateTime, validadeFim)
    KT_PROPERTY(TCVReinfClassificacaoTributariaTabela08, classificacaoTributaria)
    KT_PROPERTY(bool, obrigaEscrituracao)
    KT_PROPERTY(bool, desoneracaoFolhaPagamento)
    KT_PROPERTY(bool, acordoIsencaoMulta)
    KT_PROPERTY(TCVReinfSituacaoPessoaJuridica, situacaoPessoaJuridica)
    KT_PROPERTY(bool, entidadeVinculadaUniao)
    KT_PROPERTY(QString, contatoNome)
    KT_PROPERTY(QString, contatoCPF)
    KT_PROPERTY(QString, contatoFoneFixo)
    KT_PROPERTY(QString, contatoFoneCel)
    KT_PROPERTY(QString, contatoEmail)
    KT_PROPERTY(QString, softwareHouseCnpj)
    KT_PROPERTY(QString, softwareHouseRazaoSocial)
    KT_PROPERTY(QString, softwareHouseNomeContato)
    KT_PROPERTY(QString, softwareHouseFone)
    KT_PROPERTY(QString, softwareHouseEmail)
    KT_PROPERTY(QString, protocoloInclusao)
    KT_PROPERTY(QString, reciboInclusao)
    KT_PROPERTY(TCVReinfSituacaoTransmissao, situacao)
    KT_PROPERTY(TDateTime, dataEnvioInclusao)
    KT_PROPERTY(TDateTime, dataProcessamentoInclusao)
    KT_PROPERTY(QString, erro)
    KT_PROPERTY(QString, protocoloExclusao)
    KT_PROPERTY(QString, reciboExclusao)
    KT_PROPERTY(TDateTime, dataEnvioExclusao)
    KT_PROPERTY(TDateTime, dataProcessamentoExclusao)

public:
    // Equality compares every field, the dates and contact texts included.
    bool operator==(const TCarvontelModeloReinfTransmissaoR1000 &) const = default;
};
