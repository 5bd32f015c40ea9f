/*
 * Client of register Z9. The setters store the issue period, and Buscar sends it through
 * BuscarRegistro on the route base with no segments, returning the single totals object. BuscarOle
 * wraps that one result in a data packet of three fields. A scope guard zeroes both dates once
 * Buscar ends, whether it returns or throws.
 */
#include "client/PAF/Carvontel.Client.PAF.TotalizacaoArquivoZ9.h"

#include "client/Carvontel.Client.DataPacket.h"

#include <QScopeGuard>

TCarvontelClientPAFTotalizacaoArquivoZ9::TCarvontelClientPAFTotalizacaoArquivoZ9(TCarvontelClient *AParent)
    : TCarvontelClientPAFRegistro(AParent, QStringLiteral("paf/v1/empresa/%s/totalizacaoArquivoZ9"),
                                  TAmbienteRegistro::NFSe)
{
}

TCarvontelClientPAFTotalizacaoArquivoZ9 &TCarvontelClientPAFTotalizacaoArquivoZ9::DataEmissaoInicio(TDateTime AValue)
{
    FDataEmissaoInicio = AValue;
    return *this;
}

TCarvontelClientPAFTotalizacaoArquivoZ9 &TCarvontelClientPAFTotalizacaoArquivoZ9::DataEmissaoFim(TDateTime AValue)
{
    FDataEmissaoFim = AValue;
    return *this;
}

TCarvontelModeloPAFTotalizacaoArquivoZ9 TCarvontelClientPAFTotalizacaoArquivoZ9::Buscar()
{
    const auto reset = qScopeGuard([this] {
        FDataEmissaoInicio = 0;
        FDataEmissaoFim = 0;
    });
    // AddQueryDay sends both dates even when unset, so a date left at 0 goes out as 1899-12-30.
    return BuscarRegistro<TCarvontelModeloPAFTotalizacaoArquivoZ9>({}, [this](const auto &ARequest) {
        AddQueryDay(ARequest, QStringLiteral("dataEmissaoInicio"), FDataEmissaoInicio);
        AddQueryDay(ARequest, QStringLiteral("dataEmissaoFim"), FDataEmissaoFim);
    });
}

TKTClientDataSet TCarvontelClientPAFTotalizacaoArquivoZ9::BuscarOle()
{
    using T = TCarvontelModeloPAFTotalizacaoArquivoZ9;
    // Static, so the field list is built on the first call and shared by every later one.
    static const QList<TCarvontelDataPacketField<T>> fields = {
        {"cnpj", TKTFieldType::ftString, 20, &T::cnpj},
        {"inscricaoEstadual", TKTFieldType::ftString, 20, &T::inscricaoEstadual},
        {"totalRegistrosZ4", TKTFieldType::ftInteger, 0, &T::totalRegistrosZ4},
    };
    // The one model is passed as a one-element list; calling Buscar here also consumes and clears
    // the period.
    return ToDataPacket(fields, {Buscar()});
}
