#pragma once

#include "client/Carvontel.Types.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Properties.h"

#include <QString>

// A social-security withholding entry of EFD-Reinf (services taken or rendered, R-2010/R-2020,
// and rural production, R-2055). Its situacao follows the entry's transmission. The record has no
// default of its own: a new entry starts at the first one, and the caller says which it is.
class TCarvontelModeloReinfLancamentoPrevidenciario
{
    Q_GADGET
    KT_PROPERTY(QString, id)
    KT_PROPERTY(QString, idOrigem)
    KT_PROPERTY(QString, idEmpresa)
    KT_PROPERTY(QString, numeroDocumento)
    KT_PROPERTY(QString, serie)
    KT_PROPERTY(TDateTime, dataEmissao)
    KT_PROPERTY(TDateTime, dataApuracao)
    KT_PROPERTY(QString, observacao)
    KT_PROPERTY(TCVTipoDocumento, pessoaTipoDocumento)
    KT_PROPERTY(QString, pessoaNumeroDocumento)
    KT_PROPERTY(QString, pessoaNome)
    KT_PROPERTY(TCVReinfRegistro, registro)
    KT_PROPERTY(TCVReinfTipoServicoTabela06, tipoServico)
    KT_PROPERTY(TCVReinfIndicativoCprb, indicativoCprb)
    KT_PROPERTY(TCVReinfIndicativoObra, indicativoObra)
    KT_PROPERTY(Currency, aliquota)
    KT_PROPERTY(Currency, valorBruto)
    KT_PROPERTY(Currency, valorBaseRetencao)
    KT_PROPERTY(Currency, valorRetencao)
    KT_PROPERTY(Currency, valorRetencaoSub)
    KT_PROPERTY(Currency, valorNaoRetidoPrincipal)
    KT_PROPERTY(Currency, valorServicos15)
    KT_PROPERTY(Currency, valorServicos20)
    KT_PROPERTY(Currency, valorServicos25)
    KT_PROPERTY(Currency, valorAdicional)
    KT_PROPERTY(Currency, valorNaoRetidoAdicional)
    KT_PROPERTY(QString, idTransmissao)
    KT_PROPERTY(QString, idEvento)
    KT_PROPERTY(QString, protocolo)
    KT_PROPERTY(TCVReinfSituacaoTransmissao, situacao)
    KT_PROPERTY(QString, recibo)
    KT_PROPERTY(QString, erro)
    KT_PROPERTY(bool, integrado)
    KT_PROPERTY(QString, protocoloExclusao)
    KT_PROPERTY(QString, reciboExclusao)
    KT_PROPERTY(TDateTime, dataProcessamentoExclusao)
    KT_PROPERTY(Currency, valorGiilRat)
    KT_PROPERTY(Currency, valorSenar)
    KT_PROPERTY(QString, filialNumeroDocumento)
    KT_PROPERTY(QString, filialNome)

public:
    bool operator==(const TCarvontelModeloReinfLancamentoPrevidenciario &) const = default;
};
