/*
 * Lists the company's entry summaries for a span of assessment dates: both dates go as yyyy-MM-dd
 * query values on the request ReinfRequest prepares, Execute runs it, and the answer is read as an
 * optional list.
 */
#include "client/Reinf/Carvontel.Client.Reinf.ResumoLancamentos.h"

namespace
{
const QString kResumoLancamentos = QStringLiteral("reinf/v1/empresa/%s/resumoLancamentos");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

std::optional<QList<TCarvontelModeloReinfResumoLancamentos>> TCarvontelClientReinfResumoLancamentos::Listar(
    TDateTime ADataApuracaoInicio, TDateTime ADataApuracaoFim)
{
    const std::shared_ptr<IKTClientRequestParams> params = ReinfRequest(CompanyRoute(kResumoLancamentos))->Params();
    params->QueryAddOrSet(QStringLiteral("dataApuracaoInicio"), FormatDateTime(kDateFormat, ADataApuracaoInicio), true);
    params->QueryAddOrSet(QStringLiteral("dataApuracaoFim"), FormatDateTime(kDateFormat, ADataApuracaoFim), true);
    Execute();
    return ListOrNil<TCarvontelModeloReinfResumoLancamentos>();
}
