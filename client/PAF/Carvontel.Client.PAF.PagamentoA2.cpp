/*
 * Lists register A2 (payments by means of payment) through the registro base. Chained setters
 * store a period and a means of payment, and Listar sends them and then clears them, whether it
 * returns or throws. ListarOle goes through Listar, so the filters apply to it and are cleared by
 * it in the same way.
 */
#include "client/PAF/Carvontel.Client.PAF.PagamentoA2.h"

#include "client/Carvontel.Client.DataPacket.h"

#include <QScopeGuard>

TCarvontelClientPAFPagamentoA2::TCarvontelClientPAFPagamentoA2(TCarvontelClient *AParent)
    : TCarvontelClientPAFRegistro(AParent, QStringLiteral("paf/v1/empresa/%s/pagamentoA2"), TAmbienteRegistro::NFSe)
{
}

TCarvontelClientPAFPagamentoA2 &TCarvontelClientPAFPagamentoA2::DataInicio(TDateTime Value)
{
    // The value is kept as given, time of day included. Unlike the file client, the date is not
    // trimmed to the day here.
    FDataInicio = Value;
    return *this;
}

TCarvontelClientPAFPagamentoA2 &TCarvontelClientPAFPagamentoA2::DataFim(TDateTime Value)
{
    FDataFim = Value;
    return *this;
}

TCarvontelClientPAFPagamentoA2 &TCarvontelClientPAFPagamentoA2::MeioPagamento(TCVFormaPagamento Value)
{
    FMeioPagamento = Value;
    return *this;
}

QList<TCarvontelModeloPAFPagamentoA2> TCarvontelClientPAFPagamentoA2::Listar()
{
    // The guard runs when Listar leaves, after the request has gone out or an exception is raised.
    // A later call therefore starts with no period and fpNull.
    const auto reset = qScopeGuard([this] {
        FDataInicio = 0;
        FDataFim = 0;
        FMeioPagamento = TCVFormaPagamento::fpNull;
    });
    return ListarRegistros<TCarvontelModeloPAFPagamentoA2>([this](const auto &ARequest) {
        AddQueryDate(ARequest, QStringLiteral("dataInicio"), FDataInicio);
        AddQueryDate(ARequest, QStringLiteral("dataFim"), FDataFim);
        // fpNull means no filter, so the meioPagamento query is left out. Both dates always go to
        // AddQueryDate.
        if (FMeioPagamento != TCVFormaPagamento::fpNull)
            ARequest->Params()->QueryAddOrSet(QStringLiteral("meioPagamento"),
                                              TEnumHelper<TCVFormaPagamento>::ToString(FMeioPagamento), true);
    });
}

TKTClientDataSet TCarvontelClientPAFPagamentoA2::ListarOle()
{
    using T = TCarvontelModeloPAFPagamentoA2;
    // Built once. meioPagamento goes out as its enum text, up to 50 characters, and valor goes out
    // as a float.
    static const QList<TCarvontelDataPacketField<T>> fields = {
        {"data", TKTFieldType::ftDateTime, 0, &T::data},
        {"meioPagamento", TKTFieldType::ftString, 50,
         [](const T &AItem) { return TEnumHelper<TCVFormaPagamento>::ToString(AItem.meioPagamento); }},
        {"meioPagamentoDescription", TKTFieldType::ftString, 50, &T::meioPagamentoDescription},
        {"codigoTipoDocumento", TKTFieldType::ftString, 20, &T::codigoTipoDocumento},
        {"valor", TKTFieldType::ftFloat, 0, &T::valor},
        {"numeroDocumentoCliente", TKTFieldType::ftString, 20, &T::numeroDocumentoCliente},
        {"numeroDocumento", TKTFieldType::ftString, 20, &T::numeroDocumento},
    };
    return ToDataPacket(fields, Listar());
}
