/*
 * Client of register Z4. The setters store the issue period, and Listar sends it as a query
 * through ListarRegistros on the route base, returning the answer's array as models. ListarOle
 * turns that list into a data packet. The scope guard clears the period when Listar ends, on
 * return or on throw, so each call needs its own setter calls.
 */
#include "client/PAF/Carvontel.Client.PAF.TotalizacaoVendasZ4.h"

#include "client/Carvontel.Client.DataPacket.h"

#include <QScopeGuard>

TCarvontelClientPAFTotalizacaoVendasZ4::TCarvontelClientPAFTotalizacaoVendasZ4(TCarvontelClient *AParent)
    : TCarvontelClientPAFRegistro(AParent, QStringLiteral("paf/v1/empresa/%s/totalizacaoVendasZ4"),
                                  TAmbienteRegistro::NFSe)
{
}

TCarvontelClientPAFTotalizacaoVendasZ4 &TCarvontelClientPAFTotalizacaoVendasZ4::DataEmissaoInicio(TDateTime Value)
{
    FDataEmissaoInicio = Value;
    return *this;
}

TCarvontelClientPAFTotalizacaoVendasZ4 &TCarvontelClientPAFTotalizacaoVendasZ4::DataEmissaoFim(TDateTime Value)
{
    FDataEmissaoFim = Value;
    return *this;
}

QList<TCarvontelModeloPAFTotalizacaoVendasZ4> TCarvontelClientPAFTotalizacaoVendasZ4::Listar()
{
    const auto reset = qScopeGuard([this] {
        FDataEmissaoInicio = 0;
        FDataEmissaoFim = 0;
    });
    // Unlike Z9, these dates go through AddQueryDate, not AddQueryDay.
    return ListarRegistros<TCarvontelModeloPAFTotalizacaoVendasZ4>([this](const auto &ARequest) {
        AddQueryDate(ARequest, QStringLiteral("dataEmissaoInicio"), FDataEmissaoInicio);
        AddQueryDate(ARequest, QStringLiteral("dataEmissaoFim"), FDataEmissaoFim);
    });
}

TKTClientDataSet TCarvontelClientPAFTotalizacaoVendasZ4::ListarOle()
{
    using T = TCarvontelModeloPAFTotalizacaoVendasZ4;
    // Static, so the field list is built on the first call and reused afterwards.
    static const QList<TCarvontelDataPacketField<T>> fields = {
        {"numeroCpfCnpj", TKTFieldType::ftString, 20, &T::numeroCpfCnpj},
        {"dataInicial", TKTFieldType::ftDateTime, 0, &T::dataInicial},
        {"dataFinal", TKTFieldType::ftDateTime, 0, &T::dataFinal},
        {"dataGeracaoRelatorio", TKTFieldType::ftDateTime, 0, &T::dataGeracaoRelatorio},
        {"totalizacaoMensal", TKTFieldType::ftCurrency, 0, &T::totalizacaoMensal},
    };
    // Calling Listar here sends and then clears whatever period was set before ListarOle.
    return ToDataPacket(fields, Listar());
}
