/*
 * Saves income statements by POST to the company's informeRendimento route and lists them by GET.
 */
#include "client/Reinf/Carvontel.Client.Reinf.InformeRendimento.h"

namespace
{
const QString kInformeRendimento = QStringLiteral("reinf/v1/empresa/%s/informeRendimento");
}

void TCarvontelClientReinfInformeRendimento::Gravar(TCarvontelModeloReinfInformeRendimento &AInformeRendimento)
{
    Send(ReinfRequest(CompanyRoute(kInformeRendimento))->POST(), AInformeRendimento);
    // When the answer holds no JSON object, the statement keeps the id it had.
    ReadId(AInformeRendimento);
}

std::optional<QList<TCarvontelModeloReinfInformeRendimento>> TCarvontelClientReinfInformeRendimento::Listar()
{
    ReinfRequest(CompanyRoute(kInformeRendimento));
    Execute();
    return ListOrNil<TCarvontelModeloReinfInformeRendimento>();
}
