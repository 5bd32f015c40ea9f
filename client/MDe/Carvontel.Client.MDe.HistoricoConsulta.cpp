/*
 * Queries the company's control record and the history of its distribution queries. The setters
 * store filters in fields and return *this so they can be chained. HistoricoDistribuicao turns the
 * filters that are set into query parameters, runs the request and maps the returned array,
 * resetting the filters on both the success and the failure path. HistoricoDistribuicaoOle reuses
 * that call and copies each entry into a dataset row.
 */
#include "client/MDe/Carvontel.Client.MDe.HistoricoConsulta.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"

using CarvontelHelpers::SetCampo;

TCarvontelClientMDeHistoricoConsulta::TCarvontelClientMDeHistoricoConsulta(TCarvontelClient *AParent)
    : TCarvontelClientPadrao(AParent)
{
    // Starts from the same defaults every history query leaves behind, so the first query and
    // later ones begin alike.
    Reset();
}

TCarvontelClientMDeHistoricoConsulta &TCarvontelClientMDeHistoricoConsulta::Page(int AValue)
{
    FPage = AValue;
    return *this;
}

TCarvontelClientMDeHistoricoConsulta &TCarvontelClientMDeHistoricoConsulta::Limit(int AValue)
{
    FLimit = AValue;
    return *this;
}

TCarvontelClientMDeHistoricoConsulta &TCarvontelClientMDeHistoricoConsulta::DataInicio(TDateTime AValue)
{
    FDataInicio = AValue;
    return *this;
}

TCarvontelClientMDeHistoricoConsulta &TCarvontelClientMDeHistoricoConsulta::DataFim(TDateTime AValue)
{
    FDataFim = AValue;
    return *this;
}

TCarvontelClientMDeHistoricoConsulta &TCarvontelClientMDeHistoricoConsulta::Status(int AValue)
{
    FStatus = AValue;
    return *this;
}

TCarvontelClientMDeHistoricoConsulta &TCarvontelClientMDeHistoricoConsulta::Valor(const QString &AValue)
{
    FValorConsultado = AValue;
    return *this;
}

TCarvontelClientMDeHistoricoConsulta &TCarvontelClientMDeHistoricoConsulta::AddTipo(TCVTipoConsultaDistribuicao AValue)
{
    FTipos.Add(AValue);
    return *this;
}

TCarvontelModeloControleConsultaDistribuicaoDFe TCarvontelClientMDeHistoricoConsulta::ControleConsultaDistribuicao()
{
    const QString rota = Format(QStringLiteral("mde/v1/empresa/%s/controleConsultaDistribuicao"),
                                CarvontelHelpers::Segmento(IdEmpresa()));
    // None of the stored filters is added here, so they remain for the next HistoricoDistribuicao.
    RequestMDe()->Resource(rota);
    Execute();
    return JsonToObject<TCarvontelModeloControleConsultaDistribuicaoDFe>(FResponse->GetJSONObject());
}

QList<TCarvontelModeloHistoricoDistribuicao> TCarvontelClientMDeHistoricoConsulta::HistoricoDistribuicao()
{
    QList<TCarvontelModeloHistoricoDistribuicao> historico;
    try {
        const QString rota =
            Format(QStringLiteral("mde/v1/empresa/%s/historicoDistribuicao"), CarvontelHelpers::Segmento(IdEmpresa()));
        const std::shared_ptr<IKTClientRequest> request = RequestMDe()->Resource(rota);
        AddQueryDate(request, QStringLiteral("dataInicio"), FDataInicio);
        AddQueryDate(request, QStringLiteral("dataFim"), FDataFim);
        AddQueryValue(request, QStringLiteral("valorConsultado"), FValorConsultado);
        // A status of 0 means no status filter, so a real status of 0 cannot be asked for.
        if (FStatus != 0)
            request->Params()->QueryAddOrSet(QStringLiteral("status"), QString::number(FStatus), true);
        // Text() joins the added types into one parameter. With no types added, the parameter is
        // left out.
        if (!FTipos.IsEmpty())
            request->Params()->QueryAddOrSet(QStringLiteral("tipo"), FTipos.Text(), true);
        Execute();
        historico = JsonToList<TCarvontelModeloHistoricoDistribuicao>(FResponse->GetJSONArray());
    } catch (...) {
        // Resetting before rethrowing keeps a failed query's filters from reaching the next one.
        Reset();
        throw;
    }
    Reset();
    return historico;
}

TKTClientDataSet TCarvontelClientMDeHistoricoConsulta::HistoricoDistribuicaoOle()
{
    // The filters are consumed and reset here, through HistoricoDistribuicao, before any field is
    // declared.
    const QList<TCarvontelModeloHistoricoDistribuicao> historico = HistoricoDistribuicao();

    TKTClientDataSet dataSet;
    dataSet.AddField(QStringLiteral("Id"), TKTFieldType::ftString, 100)
        .AddField(QStringLiteral("tipo"), TKTFieldType::ftString, 100)
        .AddField(QStringLiteral("data"), TKTFieldType::ftDateTime)
        .AddField(QStringLiteral("valorConsultado"), TKTFieldType::ftString, 100)
        .AddField(QStringLiteral("status"), TKTFieldType::ftInteger)
        .AddField(QStringLiteral("motivo"), TKTFieldType::ftString, 255);
    for (const TCarvontelModeloHistoricoDistribuicao &item : historico) {
        // Each entry gets its row from Append before its fields are set, one SetCampo per declared
        // field.
        dataSet.Append();
        SetCampo(dataSet, QStringLiteral("Id"), item.id);
        SetCampo(dataSet, QStringLiteral("tipo"), TEnumHelper<TCVTipoConsultaDistribuicao>::EnumName(item.tipo));
        SetCampo(dataSet, QStringLiteral("data"), QVariant::fromValue(item.data));
        SetCampo(dataSet, QStringLiteral("valorConsultado"), item.valorConsultado);
        SetCampo(dataSet, QStringLiteral("status"), item.status);
        SetCampo(dataSet, QStringLiteral("motivo"), item.motivo);
    }
    return dataSet;
}

void TCarvontelClientMDeHistoricoConsulta::Reset()
{
    // The defaults are page 1 and 100 per page. A zero status, empty dates, a blank value and no
    // types each mean no filter.
    FPage = 1;
    FLimit = 100;
    FStatus = 0;
    FDataInicio = TDateTime();
    FDataFim = TDateTime();
    FValorConsultado.clear();
    FTipos.Clear();
}
