/*
 * Root client: settings are stored through setters that return *this so they can be chained, and
 * resource clients read them back each time they build a request. It forwards log and error events
 * to the handlers set on it and creates each family client on first access, passing itself as
 * parent.
 */
#include "client/Carvontel.Client.h"

#include "client/Carvontel.Client.Auth.h"
#include "client/Brasil/Carvontel.Client.Brasil.h"
#include "client/Carvontel.Client.Helpers.h"
#include "client/Carvontel.Utils.h"
#include "client/MDe/Carvontel.Client.MDe.h"
#include "client/NFCe/Carvontel.Client.NFCe.h"
#include "client/NFe/Carvontel.Client.NFe.h"
#include "client/NFSe/Carvontel.Client.NFSe.h"
#include "client/PAF/Carvontel.Client.PAF.h"
#include "client/Produto/Carvontel.Client.Produto.h"
#include "client/Reinf/Carvontel.Client.Reinf.h"
#include "client/Report/Carvontel.Client.Report.h"
#include "platform/Application.h"
#include "platform/Text.h"


TCarvontelClient::TCarvontelClient()
    // The running program's file name also when the root client is made before the Qt
    // application object (Qt knows no program path until then).
    : FNomeSistema(AppFileName())
{
}

TCarvontelClient::~TCarvontelClient()
{
    // Families go in their field order, not in the reverse order C++ would use.
    FAuth.reset();
    FBrasil.reset();
    FMDe.reset();
    FNFCe.reset();
    FNFe.reset();
    FNFSe.reset();
    FPAF.reset();
    FProduto.reset();
    FReinf.reset();
    FReport.reset();
}

TCarvontelClient &TCarvontelClient::IdEmpresa(const QString &AValue)
{
    // Stored as given, with no trimming; resource clients check blanks when they read the value.
    FIdEmpresa = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::Timeout(int AValue)
{
    FTimeout = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::ProxyHost(const QString &AValue)
{
    FProxyHost = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::ProxyPort(int AValue)
{
    FProxyPort = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::ProxyUsername(const QString &AValue)
{
    FProxyUsername = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::ProxyPassword(const QString &AValue)
{
    FProxyPassword = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::AmbienteMDe(TCVAmbiente AValue)
{
    FAmbienteMDe = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::AmbienteNFe(TCVAmbiente AValue)
{
    FAmbienteNFe = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::AmbienteNFCe(TCVAmbiente AValue)
{
    FAmbienteNFCe = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::AmbienteNFSe(TCVAmbiente AValue)
{
    FAmbienteNFSe = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::AmbienteReinf(TCVAmbiente AValue)
{
    FAmbienteReinf = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::AmbienteCarvontel(TCVAmbiente AValue)
{
    // For example, AmbienteCarvontel(TCVAmbiente::taProducao) sets MDe, NFe, NFCe, NFSe and Reinf
    // to production in one call.
    return AmbienteMDe(AValue).AmbienteNFe(AValue).AmbienteNFCe(AValue).AmbienteNFSe(AValue).AmbienteReinf(AValue);
}

TCarvontelClient &TCarvontelClient::AuthType(TCVAuthType AValue)
{
    FAuthType = AValue;
    return *this;
}

QString TCarvontelClient::AuthUrl() const
{
    // A blank authentication address falls back to FBaseUrl unchecked, which may itself be empty;
    // resource clients raise on that when they build a request.
    return Trim(FAuthUrl).isEmpty() ? FBaseUrl : FAuthUrl;
}

TCarvontelClient &TCarvontelClient::AuthUrl(const QString &AValue)
{
    FAuthUrl = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::BaseUrl(const QString &AValue)
{
    FBaseUrl = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::NomeSistema(const QString &AValue)
{
    FNomeSistema = AValue;
    return *this;
}

TCarvontelClient &TCarvontelClient::VersaoSistema(const QString &AValue)
{
    FVersaoSistema = AValue;
    return *this;
}

QString TCarvontelClient::NomeDoComputador()
{
    // Cached only once non-empty, so a failed lookup is retried on the next call.
    if (FNomeDoComputador.isEmpty())
        FNomeDoComputador = NomeComputador();
    return FNomeDoComputador;
}

TCarvontelClient &TCarvontelClient::OnRequest(TOnCVClientLog AValue)
{
    // Passing an empty function clears the event.
    FOnRequest = std::move(AValue);
    return *this;
}

TCarvontelClient &TCarvontelClient::OnResponse(TOnCVClientLog AValue)
{
    FOnResponse = std::move(AValue);
    return *this;
}

TCarvontelClient &TCarvontelClient::OnError(TOnCVClientError AValue)
{
    FOnError = std::move(AValue);
    return *this;
}

void TCarvontelClient::ExecuteOnRequest(const QString &AValue)
{
    // An unset event is skipped, so logging costs nothing when no handler is set.
    if (FOnRequest)
        FOnRequest(AValue);
}

void TCarvontelClient::ExecuteOnResponse(const QString &AValue)
{
    if (FOnResponse)
        FOnResponse(AValue);
}

void TCarvontelClient::ExecuteOnError(EKTRestException &AValue)
{
    if (FOnError)
        FOnError(AValue);
}

QString TCarvontelClient::GetToken()
{
    // The first call creates the authentication client.
    return Auth().Token();
}

TCarvontelClientAuth &TCarvontelClient::Auth()
{
    // The hand-written accessors and the Membro ones create, keep and return their member in the
    // same way.
    if (!FAuth)
        FAuth = std::make_unique<TCarvontelClientAuth>(this);
    return *FAuth;
}

TCarvontelClientBrasil &TCarvontelClient::Brasil()
{
    if (!FBrasil)
        FBrasil = std::make_unique<TCarvontelClientBrasil>(this);
    return *FBrasil;
}

TCarvontelClientNFCe &TCarvontelClient::NFCe()
{
    if (!FNFCe)
        FNFCe = std::make_unique<TCarvontelClientNFCe>(this);
    return *FNFCe;
}

TCarvontelClientMDe &TCarvontelClient::MDe()
{
    return CarvontelHelpers::Membro(FMDe, this);
}

TCarvontelClientNFe &TCarvontelClient::NFe()
{
    return CarvontelHelpers::Membro(FNFe, this);
}

TCarvontelClientNFSe &TCarvontelClient::NFSe()
{
    return CarvontelHelpers::Membro(FNFSe, this);
}

TCarvontelClientPAF &TCarvontelClient::PAF()
{
    return CarvontelHelpers::Membro(FPAF, this);
}

TCarvontelClientProduto &TCarvontelClient::Produto()
{
    return CarvontelHelpers::Membro(FProduto, this);
}

TCarvontelClientReinf &TCarvontelClient::Reinf()
{
    if (!FReinf)
        FReinf = std::make_unique<TCarvontelClientReinf>(this);
    return *FReinf;
}

TCarvontelClientReport &TCarvontelClient::Report()
{
    if (!FReport)
        FReport = std::make_unique<TCarvontelClientReport>(this);
    return *FReport;
}
