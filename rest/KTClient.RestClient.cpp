/*
 * Turns a request's settings into one libcurl transfer and wraps the result in a response. Send
 * makes a fresh transfer each time, has Prepare fill it, performs it, and clears the request's
 * parameters and body whether this succeeds or throws. Prepare builds the address, query, body and
 * headers, applies the authorization, checks header names and final values, then reports every
 * parameter to the pre-execute callback. A status of 400 or more becomes an EKTRestException,
 * handed to the exception callback before it is thrown.
 */
#include "rest/KTClient.RestClient.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "rest/KTClient.Core.Exceptions.h"
#include "rest/KTClient.RestClient.Auth.h"
#include "rest/KTClient.RestClient.Response.h"
#include "rest/KTClient.RestClient.Transfer.h"

#include <QUrl>

namespace
{
const QString kHeaderKind = QStringLiteral("pkHTTPHEADER");

// Percent-encoding of a value: UTF-8, every byte but the unreserved characters of an address.
QByteArray Encode(const QString &AValue)
{
    return QUrl::toPercentEncoding(AValue);
}

// A text that goes into the address as it is, with only what an address cannot carry escaped.
QByteArray EscapeUnsafe(const QByteArray &AText)
{
    static const QByteArray unsafe = QByteArrayLiteral("\"<>\\^`{|}#");
    QByteArray result;
    result.reserve(AText.size());
    for (const char c : AText) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes, space, DEL, non-ASCII bytes and the listed marks become %XX with two
        // uppercase hex digits: space gives %20 and 0xC3 gives %C3. '/', '?', '&', '=' and '%'
        // pass unchanged, so an escape already present is kept as it is.
        if (byte <= 0x20 || byte >= 0x7F || unsafe.contains(c))
            result += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        else
            result += c;
    }
    return result;
}

// The address with its path and query escaped as EscapeUnsafe does; scheme and host untouched.
QByteArray EscapeAddress(const QString &AAddress)
{
    const QByteArray address = AAddress.toUtf8();
    const qsizetype scheme = address.indexOf("://");
    const qsizetype pathStart = scheme < 0 ? -1 : address.indexOf('/', scheme + 3);
    if (pathStart < 0)
        return address;
    return address.left(pathStart) + EscapeUnsafe(address.mid(pathStart));
}

void CheckHeaderName(const QString &AName)
{
    static const QString tokenMarks = QStringLiteral("!#$%&'*+-.^_`|~");
    bool valid = !AName.isEmpty();
    for (const QChar c : AName)
        valid = valid && c.unicode() < 0x80 && (c.isLetterOrNumber() || tokenMarks.contains(c));
    if (!valid)
        throw EArgumentException(Format(QStringLiteral("Invalid HTTP header name '%s'"), AName));
}

// A line break in a header value would end the header and start another one of the sender's
// choosing; NUL would cut the value short.
void CheckHeaderValue(const QString &AName, const QByteArray &AValue)
{
    if (AValue.contains('\r') || AValue.contains('\n') || AValue.contains('\0'))
        throw EArgumentException(
            Format(QStringLiteral("The value of the HTTP header '%s' holds a line break or NUL character"), AName));
}

// One entry of the pre-execute report: the parameter's name, its kind label and its value before
// any escaping.
struct TReportedParam
{
    QString Name;
    QString Kind;
    QString Value;
};
} // namespace

TKTClientRestClient::TKTClientRestClient() = default;

TKTClientRestClient::~TKTClientRestClient() = default;

std::shared_ptr<IKTClientRequest> TKTClientRestClient::New()
{
    return std::make_shared<TKTClientRestClient>();
}

TKTClientRestClientTransfer *TKTClientRestClient::Component()
{
    return FTransfer.get();
}

std::shared_ptr<IKTClientAuth> TKTClientRestClient::Authorization()
{
    // Created on first demand; Prepare applies an authorization only once this has been called.
    if (!FAuthorization)
        FAuthorization = TKTClientRestClientAuth::New(WeakSelf());
    return FAuthorization;
}

std::shared_ptr<IKTClientRequest> TKTClientRestClient::ContentType(TKTContentType AValue)
{
    // Kept as text for Prepare, which sends it as Content-Type when a body goes out and the
    // headers name no type.
    FContentType = ContentTypeToString(AValue);
    return TKTClientCoreRequest::ContentType(AValue);
}

std::shared_ptr<IKTClientResponse> TKTClientRestClient::Send()
{
    // A send that gets no answer leaves no response behind, not the previous send's.
    FResponse.reset();
    // A new transfer for each send lets a response kept from an earlier send go on reading its own
    // data.
    FTransfer = std::make_shared<TKTClientRestClientTransfer>();
    try {
        Prepare(*FTransfer);
        FTransfer->Perform();
    } catch (...) {
        // Clearing also happens when preparing or performing throws, and the exception then goes
        // on unchanged.
        ClearParamsAndBody();
        throw;
    }
    ClearParamsAndBody();

    FResponse = TKTClientRestClientResponse::New(WeakSelf(), FTransfer, Settings());
    // The response is stored before this check, so after an HTTP error the request still holds it.
    // The error carries the status, the status text, the body text and the JSON object when the
    // body is one.
    if (FResponse->StatusCode() >= 400) {
        EKTRestException error(FResponse->StatusCode(), FResponse->StatusText(), FResponse->GetText(),
                               FResponse->GetJSONObject());
        if (FOnException)
            FOnException(error);
        throw error;
    }
    return FResponse;
}

void TKTClientRestClient::Prepare(TKTClientRestClientTransfer &ATransfer)
{
    QList<TReportedParam> reported;
    ATransfer.Method = MethodTypeToString(FMethod).toLatin1();
    ATransfer.TimeOut = FTimeOut;
    ATransfer.ProxyServer = FProxyServer;
    ATransfer.ProxyPort = FProxyPort;
    ATransfer.ProxyUsername = FProxyUsername;
    ATransfer.ProxyPassword = FProxyPassword;

    for (const auto &header : std::as_const(FHeaders))
        reported.append({header.FKey, kHeaderKind, header.FValue});

    // Address, path segments and query.
    QString address = FResource.isEmpty() ? FBaseUrl : FullUrl();
    for (const auto &path : std::as_const(FPaths))
        address.replace(QLatin1Char('{') + path.FKey + QLatin1Char('}'), path.FValue, Qt::CaseInsensitive);
    const QByteArray url = EscapeAddress(address);

    QByteArrayList query;
    // Keys are escaped only for unsafe bytes. Values are fully percent-encoded when FEncoding is
    // set, so "a&b" gives "a%26b"; otherwise "&" passes as it is.
    for (const auto &param : std::as_const(FQueries)) {
        query.append(EscapeUnsafe(param.FKey.toUtf8()) + '='
                     + (param.FEncoding ? Encode(param.FValue) : EscapeUnsafe(param.FValue.toUtf8())));
        reported.append({param.FKey, QStringLiteral("pkQUERY"), param.FValue});
    }
    for (const auto &path : std::as_const(FPaths))
        reported.append({path.FKey, QStringLiteral("pkURLSEGMENT"), path.FValue});

    // Body: the form fields when there are any, else the body.
    const bool hasForm = !FUrlEncodedParams.isEmpty();
    // Form fields take the place of FBody. On GET they join the query; with any other verb they
    // become a body such as "a=1&b=2".
    if (hasForm) {
        QByteArrayList form;
        for (const auto &field : std::as_const(FUrlEncodedParams)) {
            form.append(Encode(field.FKey) + '=' + Encode(field.FValue));
            reported.append({field.FKey, QStringLiteral("pkGETorPOST"), field.FValue});
        }
        if (FMethod == TKTMethodType::kmtGET)
            query.append(form);
        else
            ATransfer.Body = form.join('&');
    } else if (FBody) {
        ATransfer.Body = *FBody;
        reported.append({QStringLiteral("body"), QStringLiteral("pkREQUESTBODY"), BodyAsString()});
    }
    // The query is joined with '&' when the address already holds a '?'. For example, "/x?v=1"
    // with "q=2" gives "/x?v=1&q=2".
    ATransfer.Url = query.isEmpty() ? url : url + (url.contains('?') ? '&' : '?') + query.join('&');

    // Headers in list order; the body's type when the list does not name one.
    for (const auto &header : std::as_const(FHeaders)) {
        CheckHeaderName(header.FKey);
        ATransfer.Headers.append(
            {header.FKey.toLatin1(), header.FEncoding ? Encode(header.FValue) : header.FValue.toUtf8()});
    }
    // A type is added only for a body whose headers name none. Form bodies get the form type;
    // other bodies get the type last set through ContentType.
    if (ATransfer.Body && !TKTClientCoreRequestParam::GetParam(FHeaders, QStringLiteral("Content-Type"))) {
        const QString type = hasForm ? ContentTypeToString(TKTContentType::ctApplicationFormUrlEncoded) : FContentType;
        ATransfer.Headers.append({QByteArrayLiteral("Content-Type"), type.toUtf8()});
    }

    // Authorization, when the request has one.
    if (FAuthorization) {
        auto *auth = static_cast<TKTClientRestClientAuth *>(FAuthorization.get());
        const bool aws = auth->AuthType() == TKTAuthType::atAWSv4;
        // The signer gets the escaped address without the query, the verb and the final body
        // before ApplyAuth signs.
        if (aws)
            auth->AWSv4()
                ->Host(QString::fromUtf8(url))
                ->HTTPVerb(QString::fromLatin1(ATransfer.Method))
                ->Payload(ATransfer.Body.value_or(QByteArray()));
        auth->ApplyAuth();
        // The signer's date and signature are appended as ordinary headers, after the listed ones,
        // so the value check below covers them too. Basic and bearer go through
        // AuthorizationHeader instead.
        if (aws) {
            const std::shared_ptr<IKTClientAuthAWSv4> signer = auth->AWSv4();
            ATransfer.Headers.append({QByteArrayLiteral("x-amz-date"), signer->AmzDate().toUtf8()});
            ATransfer.Headers.append({QByteArrayLiteral("Authorization"), signer->Authorization().toUtf8()});
            reported.append({QStringLiteral("x-amz-date"), kHeaderKind, signer->AmzDate()});
            reported.append({QStringLiteral("Authorization"), kHeaderKind, signer->Authorization()});
        }
    }

    // Every value that goes out, credentials included, checked once it is final.
    for (const auto &[name, value] : std::as_const(ATransfer.Headers))
        CheckHeaderValue(QString::fromLatin1(name), value);
    // AuthorizationHeader is not in Headers, because the transfer adds it separately, so it is
    // checked on its own.
    CheckHeaderValue(QStringLiteral("Authorization"), ATransfer.AuthorizationHeader);

    // Report order is headers, query parameters, path segments, form fields or body, then the AWS
    // headers. The report is sent only after every check has passed.
    if (FOnPreExecute)
        for (const auto &param : std::as_const(reported))
            FOnPreExecute(QStringLiteral("ParamName = ") + param.Name + QStringLiteral("\r\nParamType = ")
                          + param.Kind + QStringLiteral("\r\nParamValue = ") + param.Value);
}
