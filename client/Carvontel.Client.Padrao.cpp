/*
 * Shared plumbing behind every resource client. A builder (Request or one of the family builders)
 * calls NewRequest, which puts a fresh request in FRequest set up from the root client's settings
 * as they are at that moment. The calling operation then adds the verb, route and body and calls
 * Execute, which logs the body, sends FRequest, stores the answer in FResponse and logs a "Code:"
 * line through the root client's events. An error answer is rewritten with the service's own
 * message before the error event and the log see it, and is then raised again. The remaining
 * helpers map JSON to and from model objects and add optional query parameters.
 */
#include "client/Carvontel.Client.Padrao.h"

#include "client/Carvontel.Client.Helpers.h"

#include "client/Carvontel.Client.h"
#include "client/Carvontel.Utils.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "rest/KTJSON.Helper.h"
#include "rest/KTJSON.Values.h"

#include <QJsonDocument>

namespace
{
// Header name that FamilyRequest fills with the family's environment text.
const QString kAmbiente = QStringLiteral("ambiente");
// Relative to the authentication address, not the base address.
const QString kAuthPing = QStringLiteral("carvontel_auth/v1/ping");

// The answer's JSON laid out for the log; none when it is not a JSON object or array.
std::optional<QString> Resposta(const QString &ABody)
{
    // A blank or whitespace-only body gives none without calling FormatJSON; any other text is
    // passed to FormatJSON, and its optional result is returned as it is.
    return Trim(ABody).isEmpty() ? std::nullopt : FormatJSON(ABody);
}

// For example, status 404 with a body gives "Code: 404\r\nResposta: <formatted JSON>", and status
// 404 with no answer text gives just "Code: 404".
QString CodeLine(int AStatusCode, const std::optional<QString> &AResposta)
{
    QString line = QStringLiteral("Code: ") + QString::number(AStatusCode);
    if (AResposta)
        line += QStringLiteral("\r\nResposta: ") + *AResposta;
    return line;
}
} // namespace

TCarvontelClientPadrao::TCarvontelClientPadrao(TCarvontelClient *AParent)
    : FParent(AParent)
{
}

TCarvontelClientPadrao::~TCarvontelClientPadrao() = default;

void TCarvontelClientPadrao::Ping(const QString &AProjeto)
{
    // AProjeto goes into the route as given, not through Segmento, so "nfe" gives "nfe/v1/ping"
    // and a "/" inside it would add segments.
    Request()->Resource(Format(QStringLiteral("%s/v1/ping"), AProjeto));
    Execute();
}

void TCarvontelClientPadrao::PingAuth()
{
    // Request() still runs BaseUrl(), so PingAuth raises when the base address is empty even if an
    // authentication address is set; the base address is then replaced by AuthUrl.
    Request()->BaseURL(FParent->AuthUrl())->Resource(kAuthPing);
    Execute();
}

QJsonObject TCarvontelClientPadrao::ToJSONObject() const
{
    // The leading :: calls the free mapper function; without it the call would resolve to this
    // member and recurse.
    return ::ToJSONObject(*this);
}

QString TCarvontelClientPadrao::ToJSONString(bool AFormat) const
{
    return ::ToJSONString(*this, AFormat);
}

void TCarvontelClientPadrao::SaveToJSONFile(const QString &AFileName) const
{
    ::SaveToJSONFile(*this, AFileName);
}

void TCarvontelClientPadrao::FromJSONObject(const QJsonObject *AValue)
{
    ::FromJSONObject(*this, AValue);
}

void TCarvontelClientPadrao::FromJSONString(const QString &AValue)
{
    ::FromJSONString(*this, AValue);
}

std::shared_ptr<IKTClientRequest> TCarvontelClientPadrao::NewRequest()
{
    // Replaces FRequest, so any earlier request of this object is dropped; FResponse keeps the
    // last answer until the next Execute succeeds.
    FRequest = NewClientRequest();
    SetProxy(FRequest);
    // BaseUrl() raises on an empty base address, after FRequest has already been replaced.
    FRequest->GET()->TimeOut(FParent->Timeout())->BaseURL(BaseUrl());

    const std::shared_ptr<IKTClientRequestParams> params = FRequest->Params();
    const QString versao = FParent->VersaoSistema();
    // Each application header is sent only when its value is non-empty, so an unset version or an
    // unknown host name simply leaves that header out.
    if (!versao.isEmpty())
        params->HeaderAddOrSet(QStringLiteral("app_version"), versao, true);
    const QString nome = FParent->NomeSistema();
    if (!nome.isEmpty())
        params->HeaderAddOrSet(QStringLiteral("app_name"), nome, true);
    const QString computador = FParent->NomeDoComputador();
    if (!computador.isEmpty())
        params->HeaderAddOrSet(QStringLiteral("app_hostname"), computador, true);
    return FRequest;
}

std::shared_ptr<IKTClientRequest> TCarvontelClientPadrao::Request()
{
    return NewRequest();
}

std::shared_ptr<IKTClientRequest> TCarvontelClientPadrao::FamilyRequest(TCVAmbiente AAmbiente)
{
    // NewRequest must run first: it replaces FRequest, which then receives the header and the
    // token.
    NewRequest()->Params()->HeaderAddOrSet(kAmbiente, AmbienteToText(AAmbiente), true);
    AddAuthorization(FRequest);
    return FRequest;
}

std::shared_ptr<IKTClientRequest> TCarvontelClientPadrao::RequestNFCe()
{
    return FamilyRequest(AmbienteNFCe());
}

std::shared_ptr<IKTClientRequest> TCarvontelClientPadrao::RequestNFSe()
{
    return FamilyRequest(AmbienteNFSe());
}

std::shared_ptr<IKTClientRequest> TCarvontelClientPadrao::RequestMDe()
{
    return FamilyRequest(AmbienteMDe());
}

std::shared_ptr<IKTClientRequest> TCarvontelClientPadrao::RequestNFe()
{
    return FamilyRequest(AmbienteNFe());
}

std::shared_ptr<IKTClientRequest> TCarvontelClientPadrao::RequestReinf()
{
    return FamilyRequest(AmbienteReinf());
}

void TCarvontelClientPadrao::AddAuthorization(const std::shared_ptr<IKTClientRequest> &ARequest)
{
    // With atNone or atBasic the request goes out without any Authorization header.
    if (FParent->AuthType() != TCVAuthType::atToken)
        return;
    // The login goes through the authentication client's own request, so ARequest is untouched
    // until the token is known.
    const QString token = Token();
    // An empty token leaves the request unauthorized rather than raising.
    if (!token.isEmpty())
        ARequest->Authorization()->Bearer()->Token(token);
}

void TCarvontelClientPadrao::SetProxy(const std::shared_ptr<IKTClientRequest> &ARequest)
{
    // The check is not trimmed, so a host made only of blanks still configures a proxy.
    if (FParent->ProxyHost().isEmpty())
        return;
    const std::shared_ptr<IKTClientProxy> proxy = ARequest->Proxy();
    proxy->Server(FParent->ProxyHost())->Username(FParent->ProxyUsername())->Password(FParent->ProxyPassword());
    // With the default of 0, no port is set on the proxy.
    if (FParent->ProxyPort() > 0)
        proxy->Port(FParent->ProxyPort());
}

void TCarvontelClientPadrao::Execute()
{
    // The body is logged before the send, so it reaches the log even when the send fails.
    LogRequest();
    try {
        // FResponse is assigned only when Send returns, so after a raised error it still holds the
        // previous answer.
        FResponse = FRequest->Send();
    } catch (EKTRestException &error) {
        // The message is rewritten first so that the error event and the log line both see the
        // service's text; the bare throw then re-raises this same object, rewritten message
        // included.
        ApplyServiceMessage(error);
        FParent->ExecuteOnError(error);
        LogError(error);
        throw;
    }
    LogResponse();
}

void TCarvontelClientPadrao::LogRequest()
{
    // A log line must never decide the outcome of the request.
    try {
        // A request with a blank body, such as a plain GET, produces no request log line.
        const std::optional<QString> body = Resposta(FRequest->Params()->BodyAsString());
        if (body)
            FParent->ExecuteOnRequest(*body);
    } catch (...) {
    }
}

void TCarvontelClientPadrao::LogResponse()
{
    try {
        if (!FResponse)
            return;
        const int status = FResponse->StatusCode();
        // A 204 answer logs only "Code: 204" and its body is not read; other statuses add the
        // formatted JSON when there is some.
        FParent->ExecuteOnResponse(CodeLine(status, status == 204 ? std::nullopt : Resposta(FResponse->GetText())));
    } catch (...) {
    }
}

void TCarvontelClientPadrao::LogError(const EKTRestException &AException)
{
    try {
        FParent->ExecuteOnResponse(CodeLine(AException.StatusCode(), Resposta(AException.Content())));
    } catch (...) {
    }
}

void TCarvontelClientPadrao::ApplyServiceMessage(EKTRestException &AException)
{
    // Without a JSON body the library's message is kept.
    const std::optional<QJsonObject> &json = AException.JSON();
    if (!json)
        return;
    // Both members are looked up in order and each one found overwrites the message, so
    // {"message":"A","messageInfo":"B"} ends as "B", and "A" is kept only when "messageInfo" is
    // absent.
    for (const QString &member : {QStringLiteral("message"), QStringLiteral("messageInfo")}) {
        const auto found = json->constFind(member);
        if (found != json->constEnd())
            AException.SetMessage(JsonValueText(found.value()));
    }
}

// Each read goes to the root client, so a changed environment applies from the next request.
TCVAmbiente TCarvontelClientPadrao::AmbienteMDe() const
{
    return FParent->AmbienteMDe();
}

TCVAmbiente TCarvontelClientPadrao::AmbienteNFCe() const
{
    return FParent->AmbienteNFCe();
}

TCVAmbiente TCarvontelClientPadrao::AmbienteNFe() const
{
    return FParent->AmbienteNFe();
}

TCVAmbiente TCarvontelClientPadrao::AmbienteNFSe() const
{
    return FParent->AmbienteNFSe();
}

TCVAmbiente TCarvontelClientPadrao::AmbienteReinf() const
{
    return FParent->AmbienteReinf();
}

QString TCarvontelClientPadrao::AmbienteMDeText() const
{
    return AmbienteToText(AmbienteMDe());
}

QString TCarvontelClientPadrao::AmbienteNFCeText() const
{
    return AmbienteToText(AmbienteNFCe());
}

QString TCarvontelClientPadrao::AmbienteNFeText() const
{
    return AmbienteToText(AmbienteNFe());
}

QString TCarvontelClientPadrao::AmbienteNFSeText() const
{
    return AmbienteToText(AmbienteNFSe());
}

QString TCarvontelClientPadrao::AmbienteReinfText() const
{
    return AmbienteToText(AmbienteReinf());
}

QString TCarvontelClientPadrao::AmbienteToText(TCVAmbiente AValue)
{
    // Any value other than taProducao, including one added to the enum later, is sent as
    // homologation.
    return AValue == TCVAmbiente::taProducao ? QStringLiteral("taProducao") : QStringLiteral("taHomologacao");
}

QString TCarvontelClientPadrao::BaseUrl() const
{
    const QString url = FParent->BaseUrl();
    // Only the check is trimmed; the address is returned untrimmed.
    if (Trim(url).isEmpty())
        throw Exception(QStringLiteral("BaseUrl não informado. Informe pelo método CarvontelClient.BaseUrl"));
    return url;
}

QString TCarvontelClientPadrao::AuthBaseUrl() const
{
    const QString url = FParent->AuthUrl();
    // When both addresses are blank this raises through BaseUrl().
    return Trim(url).isEmpty() ? BaseUrl() : url;
}

QString TCarvontelClientPadrao::IdEmpresa() const
{
    const QString id = FParent->IdEmpresa();
    if (Trim(id).isEmpty())
        throw Exception(QStringLiteral("Id Empresa não informado. Informe pelo método CarvontelClient.IdEmpresa"));
    return id;
}

QString TCarvontelClientPadrao::Token()
{
    // Goes through the root client, which creates its authentication client on first use.
    return FParent->GetToken();
}

void TCarvontelClientPadrao::AddQueryDate(const std::shared_ptr<IKTClientRequest> &ARequest, const QString &AName,
                                          TDateTime AValue)
{
    // A zero date, the empty value, or a negative one adds no parameter; otherwise only the date
    // part is sent, for example "2024-03-05".
    if (AValue > 0)
        ARequest->Params()->QueryAddOrSet(AName, FormatDateTime(QStringLiteral("yyyy-MM-dd"), AValue), true);
}

void TCarvontelClientPadrao::AddQueryValue(const std::shared_ptr<IKTClientRequest> &ARequest, const QString &AName,
                                           const QString &AValue)
{
    // The blank test is trimmed, but the value is sent as given, so " x " goes out with its
    // blanks.
    if (!Trim(AValue).isEmpty())
        ARequest->Params()->QueryAddOrSet(AName, AValue, true);
}

void TCarvontelClientPadrao::FillObject(const QJsonObject &AJson, TKTObjectRef AObject)
{
    TKTJSONDefault::Serializer(true)->JsonObjectToObject(AObject, AJson);
}

TPluginModeloArquivo TCarvontelClientPadrao::StreamToArquivo(QIODevice *AStream)
{
    TPluginModeloArquivo arquivo;
    // Only the content is filled; the name and the other members keep their defaults.
    arquivo.content = TPluginModeloArquivo::StreamToBase64(AStream);
    return arquivo;
}

const QJsonArray &TCarvontelClientPadrao::RequireArray(const std::optional<QJsonArray> &AJson)
{
    // An absent array raises instead of yielding an empty list, so an answer without an array
    // fails the call.
    if (!AJson)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return *AJson;
}

QString TCarvontelClientPadrao::AsciiJsonText(const QJsonArray &AValue)
{
    // Compact text, decoded from UTF-8 and then escaped, so the resulting body is pure ASCII.
    return CarvontelHelpers::EscaparAscii(QString::fromUtf8(QJsonDocument(AValue).toJson(QJsonDocument::Compact)));
}
