#pragma once

#include "client/Carvontel.Types.h"
#include "platform/Properties.h"

#include <QString>

// The company's parameters of NF-e and NFC-e issuing: what enters the tax bases, how long a note
// may still be cancelled, and whether notes are sent synchronously.
class TCarvontelModeloProdutoParametros
{
    Q_GADGET
    KT_PROPERTY(QString, _idRegraNaoTributada)
    KT_PROPERTY(int, timeout)
    KT_PROPERTY(QString, observacaoNFe)
    KT_PROPERTY(QString, observacaoNFCe)
    KT_PROPERTY(QString, emailDestCcPadrao)
    KT_PROPERTY(bool, somaOutrosValoresNaBase)
    KT_PROPERTY(bool, somaFreteNaBase)
    KT_PROPERTY(bool, somaSeguroNaBase)
    KT_PROPERTY(bool, deduzICMSBasePisCofins)
    KT_PROPERTY(TCVTipoPeriodo, tipoPrazoCancelamentoNFCe)
    KT_PROPERTY(int, prazoCancelamentoNFCe)
    KT_PROPERTY(TCVTipoPeriodo, tipoPrazoCancelamentoNFe)
    KT_PROPERTY(int, prazoCancelamentoNFe)
    KT_PROPERTY(TCVTipoEnvio, tipoEnvioNFe)
    KT_PROPERTY(TCVTipoEnvio, tipoEnvioNFCe)

public:
    bool operator==(const TCarvontelModeloProdutoParametros &) const = default;
};
