/*
 * Asks the PAF service to generate a PAF-NFC-e file, lists the files it has generated, and
 * downloads one. The list filters are set through chained setters and held in members until Listar
 * reads them. Gerar and Download check the period with Validar and then build their own request.
 * File kinds are written as their enum text in the query, in the path and in the data packet
 * alike.
 */
#include "client/PAF/Carvontel.Client.PAF.Arquivo.h"

#include "client/Carvontel.Client.DataPacket.h"
#include "platform/Exceptions.h"

#include <QScopeGuard>

namespace
{
// The day of a moment, re-encoded as a date.
TDateTime DateOnly(TDateTime AValue)
{
    int year = 0;
    int month = 0;
    int day = 0;
    // The fractional time is lost on the way through year, month and day. For example, 45000.75
    // comes back as 45000.
    DecodeDate(AValue, year, month, day);
    return EncodeDate(year, month, day);
}

QString TipoText(TCVTipoArquivoPAF AValue)
{
    // Gives the same text for the "tipo" query, the "tipo" path piece and the data packet column,
    // so all three agree.
    return TEnumHelper<TCVTipoArquivoPAF>::ToString(AValue);
}
} // namespace

TCarvontelClientPAFArquivo::TCarvontelClientPAFArquivo(TCarvontelClient *AParent)
    : TCarvontelClientPAFRegistro(AParent, QStringLiteral("paf/v1/empresa/%s/arquivo"), TAmbienteRegistro::NFCe)
{
}

TCarvontelClientPAFArquivo &TCarvontelClientPAFArquivo::DataInicio(TDateTime AValue)
{
    FDataInicio = DateOnly(AValue);
    return *this;
}

TCarvontelClientPAFArquivo &TCarvontelClientPAFArquivo::DataFim(TDateTime AValue)
{
    FDataFim = DateOnly(AValue);
    return *this;
}

TCarvontelClientPAFArquivo &TCarvontelClientPAFArquivo::Tipo(TCVTipoArquivoPAF AValue)
{
    FTipo = AValue;
    return *this;
}

QList<TCarvontelModeloPAFArquivo> TCarvontelClientPAFArquivo::Listar()
{
    const auto reset = qScopeGuard([this] {
        FDataInicio = 0;
        FDataFim = 0;
        FTipo = TCVTipoArquivoPAF::taNull;
    });
    // The lambda adds the filters to the request before it goes out. The dates go through
    // AddQueryDate, and the kind is sent only when one was chosen.
    return ListarRegistros<TCarvontelModeloPAFArquivo>([this](const auto &ARequest) {
        AddQueryDate(ARequest, QStringLiteral("dataInicio"), FDataInicio);
        AddQueryDate(ARequest, QStringLiteral("dataFim"), FDataFim);
        if (FTipo != TCVTipoArquivoPAF::taNull)
            ARequest->Params()->QueryAddOrSet(QStringLiteral("tipo"), TipoText(FTipo), true);
    });
}

TKTClientDataSet TCarvontelClientPAFArquivo::ListarOle()
{
    using T = TCarvontelModeloPAFArquivo;
    // The column list is built once, on the first call, and reused afterwards. Enum members become
    // their text, up to 20 characters.
    static const QList<TCarvontelDataPacketField<T>> fields = {
        {"dataInicio", TKTFieldType::ftDateTime, 0, &T::dataInicio},
        {"dataFim", TKTFieldType::ftDateTime, 0, &T::dataFim},
        {"tipo", TKTFieldType::ftString, 20, [](const T &AItem) { return TipoText(AItem.tipo); }},
        {"status", TKTFieldType::ftString, 20,
         [](const T &AItem) { return TEnumHelper<TCVStatusArquivo>::ToString(AItem.status); }},
        {"tipoDescription", TKTFieldType::ftString, 100, &T::tipoDescription},
        {"statusDescription", TKTFieldType::ftString, 100, &T::statusDescription},
        {"erro", TKTFieldType::ftString, 255, &T::erro},
    };
    // This goes through Listar, so the filters set beforehand are sent and then cleared here too.
    return ToDataPacket(fields, Listar());
}

void TCarvontelClientPAFArquivo::Gerar(const TCarvontelModeloPAFArquivo &AArquivo, bool AReprocessar)
{
    // Validar runs before anything is built, so a bad period leaves the request unchanged.
    Validar(AArquivo);
    const QString body = ObjectToJsonString(AArquivo);
    RequestRegistro(Rota())
        ->POST()
        ->Params()
        ->HeaderAddOrSet(QStringLiteral("reprocessar"), AReprocessar ? QStringLiteral("true") : QStringLiteral("false"),
                         true)
        ->BodyAddOrSet(body);
    // Straight to the transport: the answer is not wanted, and the generation is not reported to
    // the log or error events.
    FRequest->Send();
}

TPluginModeloArquivo TCarvontelClientPAFArquivo::Download(const TCarvontelModeloPAFArquivo &AArquivo)
{
    Validar(AArquivo);
    // The kind and both days go into the path. Accept asks for plain text, and Day formats each
    // date.
    RequestRegistro(Rota() + QStringLiteral("/{tipo}/{dataInicio}/{dataFim}"))
        ->Accept(QStringLiteral("text/plain"))
        ->Params()
        ->PathAddOrSet(QStringLiteral("tipo"), TipoText(AArquivo.tipo))
        ->PathAddOrSet(QStringLiteral("dataInicio"), Day(AArquivo.dataInicio))
        ->PathAddOrSet(QStringLiteral("dataFim"), Day(AArquivo.dataFim));
    Execute();
    // The body is read as a stream and turned into the plugin's file model.
    return TPluginModeloArquivo::LoadFromStream(FResponse->GetStream());
}

void TCarvontelClientPAFArquivo::Validar(const TCarvontelModeloPAFArquivo &AArquivo)
{
    // A date of 0 counts as not given. The same day for both dates passes the last check.
    if (AArquivo.dataInicio == 0)
        throw Exception(QStringLiteral("Informe a Data Início."));
    if (AArquivo.dataFim == 0)
        throw Exception(QStringLiteral("Informe a Data Fim."));
    if (AArquivo.dataInicio > AArquivo.dataFim)
        throw Exception(QStringLiteral("Data Fim deve ser maior que a Data Início."));
}
