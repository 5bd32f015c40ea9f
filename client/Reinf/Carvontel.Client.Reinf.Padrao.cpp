#include "client/Reinf/Carvontel.Client.Reinf.Padrao.h"

#include "client/Carvontel.Client.Helpers.h"
#include "platform/Format.h"
#include "rest/KTJSON.Helper.h"


QString TCarvontelClientReinfPadrao::CompanyRoute(const QString &AFormat) const
{
    return Format(AFormat, Segment(IdEmpresa()));
}

QString TCarvontelClientReinfPadrao::Segment(const QString &AValue)
{
    return CarvontelHelpers::Segmento(AValue);
}

std::shared_ptr<IKTClientRequest> TCarvontelClientReinfPadrao::ReinfRequest(const QString &ARoute)
{
    return RequestReinf()->Resource(ARoute);
}

TCarvontelModeloReinfTransmissaoEnvio TCarvontelClientReinfPadrao::Periodo(int AAno, int AMes)
{
    TCarvontelModeloReinfTransmissaoEnvio envio;
    envio.ano = AAno;
    envio.mes = AMes;
    return envio;
}

std::optional<QString> TCarvontelClientReinfPadrao::AnswerId() const
{
    const std::optional<QJsonObject> json = FResponse->GetJSONObject();
    if (!json)
        return std::nullopt;
    // A null id is no id: taking its text would hand the caller an id "null" that the next
    // request would put into a route.
    if (json->value(QStringLiteral("id")).isNull())
        return QString();
    return TKTJSONObjectHelper::ValueAsString(*json, QStringLiteral("id"), QString());
}
