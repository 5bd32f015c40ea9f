#pragma once

#include "client/Carvontel.Types.h"

#include <QString>
#include <memory>

class TCarvontelClientAuth;
class TCarvontelClientBrasil;
class TCarvontelClientMDe;
class TCarvontelClientNFCe;
class TCarvontelClientNFe;
class TCarvontelClientNFSe;
class TCarvontelClientPAF;
class TCarvontelClientProduto;
class TCarvontelClientReinf;
class TCarvontelClientReport;

// The one object a program holds to talk to ZEQ: the connection settings that every resource
// client reads at the moment it builds a request (so a change applies from the next request),
// the log and error events, and one object per resource family, made on first use with this
// client as its parent and freed with it.
//
// The bearer token does not live here: it is shared by the whole process (see
// TCarvontelClientAuth), whatever the addresses of the root clients that use it.
class TCarvontelClient
{
public:
    TCarvontelClient();
    ~TCarvontelClient();
    TCarvontelClient(const TCarvontelClient &) = delete;
    TCarvontelClient &operator=(const TCarvontelClient &) = delete;

    // Company id formatted into every company route.
    QString IdEmpresa() const { return FIdEmpresa; }
    TCarvontelClient &IdEmpresa(const QString &AValue);
    // Milliseconds.
    int Timeout() const { return FTimeout; }
    TCarvontelClient &Timeout(int AValue);
    // No proxy while the host is empty; the port is used only when above 0.
    QString ProxyHost() const { return FProxyHost; }
    TCarvontelClient &ProxyHost(const QString &AValue);
    int ProxyPort() const { return FProxyPort; }
    TCarvontelClient &ProxyPort(int AValue);
    QString ProxyUsername() const { return FProxyUsername; }
    TCarvontelClient &ProxyUsername(const QString &AValue);
    QString ProxyPassword() const { return FProxyPassword; }
    TCarvontelClient &ProxyPassword(const QString &AValue);

    // The environment each document family sends in the header "ambiente". The company register
    // goes with the NFS-e one; the PAF registers with the NFC-e or the NFS-e one.
    TCVAmbiente AmbienteMDe() const { return FAmbienteMDe; }
    TCarvontelClient &AmbienteMDe(TCVAmbiente AValue);
    TCVAmbiente AmbienteNFe() const { return FAmbienteNFe; }
    TCarvontelClient &AmbienteNFe(TCVAmbiente AValue);
    TCVAmbiente AmbienteNFCe() const { return FAmbienteNFCe; }
    TCarvontelClient &AmbienteNFCe(TCVAmbiente AValue);
    TCVAmbiente AmbienteNFSe() const { return FAmbienteNFSe; }
    TCarvontelClient &AmbienteNFSe(TCVAmbiente AValue);
    TCVAmbiente AmbienteReinf() const { return FAmbienteReinf; }
    TCarvontelClient &AmbienteReinf(TCVAmbiente AValue);
    // All five at once.
    TCarvontelClient &AmbienteCarvontel(TCVAmbiente AValue);

    // atToken makes every family request carry the bearer token; atNone and atBasic add nothing.
    TCVAuthType AuthType() const { return FAuthType; }
    TCarvontelClient &AuthType(TCVAuthType AValue);
    // The authentication address; the base address while it is blank.
    QString AuthUrl() const;
    TCarvontelClient &AuthUrl(const QString &AValue);
    QString BaseUrl() const { return FBaseUrl; }
    TCarvontelClient &BaseUrl(const QString &AValue);

    // Sent as "app_name" and "app_version" when not empty. NomeSistema starts as the running
    // program's file name.
    QString NomeSistema() const { return FNomeSistema; }
    TCarvontelClient &NomeSistema(const QString &AValue);
    QString VersaoSistema() const { return FVersaoSistema; }
    TCarvontelClient &VersaoSistema(const QString &AValue);
    // Sent as "app_hostname". Looked up while the stored name is empty, so a machine whose name
    // could not be found is asked again at the next request.
    QString NomeDoComputador();

    // Log events: the request body, and "Code: ..." lines of answers and error answers.
    TOnCVClientLog OnRequest() const { return FOnRequest; }
    TCarvontelClient &OnRequest(TOnCVClientLog AValue);
    TOnCVClientLog OnResponse() const { return FOnResponse; }
    TCarvontelClient &OnResponse(TOnCVClientLog AValue);
    // Error event: called with the service's error before the error is raised again; it cannot
    // stop the error.
    TOnCVClientError GetOnError() const { return FOnError; }
    TCarvontelClient &OnError(TOnCVClientError AValue);

    // Each calls its event when one is set.
    void ExecuteOnRequest(const QString &AValue);
    void ExecuteOnResponse(const QString &AValue);
    void ExecuteOnError(EKTRestException &AValue);

    // The shared bearer token, logging in when there is none or it has expired.
    QString GetToken();

    // Resource families, each made on first use and then kept.
    TCarvontelClientAuth &Auth();
    TCarvontelClientBrasil &Brasil();
    TCarvontelClientMDe &MDe();
    TCarvontelClientNFCe &NFCe();
    TCarvontelClientNFe &NFe();
    TCarvontelClientNFSe &NFSe();
    TCarvontelClientPAF &PAF();
    TCarvontelClientProduto &Produto();
    TCarvontelClientReinf &Reinf();
    TCarvontelClientReport &Report();

private:
    QString FIdEmpresa;
    int FTimeout = 120000;
    QString FProxyHost;
    int FProxyPort = 0;
    QString FProxyUsername;
    QString FProxyPassword;
    TCVAmbiente FAmbienteMDe = TCVAmbiente::taHomologacao;
    TCVAmbiente FAmbienteNFe = TCVAmbiente::taHomologacao;
    TCVAmbiente FAmbienteNFCe = TCVAmbiente::taHomologacao;
    TCVAmbiente FAmbienteNFSe = TCVAmbiente::taHomologacao;
    TCVAmbiente FAmbienteReinf = TCVAmbiente::taHomologacao;
    TCVAuthType FAuthType = TCVAuthType::atToken;
    QString FAuthUrl;
    QString FBaseUrl;
    QString FNomeSistema;
    QString FVersaoSistema;
    QString FNomeDoComputador;
    TOnCVClientError FOnError;
    TOnCVClientLog FOnRequest;
    TOnCVClientLog FOnResponse;

    // Owned family objects, in this order: Auth, Brasil, MDe, NFCe, NFe, NFSe, PAF, Produto,
    // Reinf, Report. Each family joins here (member, accessor and a reset in the destructor)
    // when its classes are written.
    std::unique_ptr<TCarvontelClientAuth> FAuth;
    std::unique_ptr<TCarvontelClientBrasil> FBrasil;
    std::unique_ptr<TCarvontelClientMDe> FMDe;
    std::unique_ptr<TCarvontelClientNFCe> FNFCe;
    std::unique_ptr<TCarvontelClientNFe> FNFe;
    std::unique_ptr<TCarvontelClientNFSe> FNFSe;
    std::unique_ptr<TCarvontelClientPAF> FPAF;
    std::unique_ptr<TCarvontelClientProduto> FProduto;
    std::unique_ptr<TCarvontelClientReinf> FReinf;
    std::unique_ptr<TCarvontelClientReport> FReport;
};
