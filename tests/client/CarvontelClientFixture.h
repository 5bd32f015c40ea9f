#pragma once
// What the tests of the root client, the base resource class and the authentication share: a
// resource client that exposes the base class's protected operations, and a fixture with the
// fake ZEQ service, a root client pointed at it, a clock of the test's choosing and a clean
// shared token.

#include "client/Carvontel.Client.Auth.h"
#include "client/Carvontel.Client.Padrao.h"
#include "client/Carvontel.Client.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "tests/support/FakeCarvontelService.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

// A resource client of no family: it reaches every protected operation of the base class the
// way a real resource client does.
class TProbeClient : public TCarvontelClientPadrao
{
public:
    enum class TFamily
    {
        None,
        NFCe,
        NFSe,
        MDe,
        NFe,
        Reinf
    };

    using TCarvontelClientPadrao::TCarvontelClientPadrao;

    using TCarvontelClientPadrao::AddQueryDate;
    using TCarvontelClientPadrao::AddQueryValue;
    using TCarvontelClientPadrao::AmbienteToText;
    using TCarvontelClientPadrao::AuthBaseUrl;
    using TCarvontelClientPadrao::BaseUrl;
    using TCarvontelClientPadrao::Execute;
    using TCarvontelClientPadrao::FillObject;
    using TCarvontelClientPadrao::IdEmpresa;
    using TCarvontelClientPadrao::JsonToList;
    using TCarvontelClientPadrao::JsonToObject;
    using TCarvontelClientPadrao::ListToJsonArray;
    using TCarvontelClientPadrao::ListToJsonString;
    using TCarvontelClientPadrao::ObjectToJsonObject;
    using TCarvontelClientPadrao::ObjectToJsonString;
    using TCarvontelClientPadrao::StreamToArquivo;
    using TCarvontelClientPadrao::AmbienteMDeText;
    using TCarvontelClientPadrao::AmbienteNFCeText;
    using TCarvontelClientPadrao::AmbienteNFeText;
    using TCarvontelClientPadrao::AmbienteNFSeText;
    using TCarvontelClientPadrao::AmbienteReinfText;

    std::shared_ptr<IKTClientRequest> Build(TFamily AFamily)
    {
        switch (AFamily) {
        case TFamily::NFCe: return RequestNFCe();
        case TFamily::NFSe: return RequestNFSe();
        case TFamily::MDe: return RequestMDe();
        case TFamily::NFe: return RequestNFe();
        case TFamily::Reinf: return RequestReinf();
        case TFamily::None: break;
        }
        return Request();
    }

    // A company route as resource clients build it: the company id is taken before the builder,
    // so that a missing id fails before anything (a login included) goes out.
    void GetEmpresa(TFamily AFamily, const QString &AFormat)
    {
        const QString route = Format(AFormat, IdEmpresa());
        Build(AFamily)->Resource(route);
        Execute();
    }

    void Call(TFamily AFamily, const QString &AResource)
    {
        Build(AFamily)->Resource(AResource);
        Execute();
    }

    void Post(TFamily AFamily, const QString &AResource, const QString &ABody)
    {
        Build(AFamily)->POST()->Resource(AResource)->Params()->BodyAddOrSet(ABody);
        Execute();
    }

    std::shared_ptr<IKTClientRequest> CurrentRequest() const { return FRequest; }
    std::shared_ptr<IKTClientResponse> Response() const { return FResponse; }
};

// A company route of the NFC-e family and where it lands for the fixture's company.
inline const QString kEmpresaRoute = QStringLiteral("nfce/v1/empresa/%s/nfce");
inline const QByteArray kEmpresaPath = "/nfce/v1/empresa/6f1c2b7e-empresa/nfce";

class CarvontelClientFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSavedComputerName = qgetenv("COMPUTERNAME");
        qputenv("COMPUTERNAME", "CAIXA-01");
        FNow = EncodeDateTime(2024, 3, 5, 10, 0, 0, 0);
        SetNowFunction([this] { return FNow; });
        TCarvontelClientAuth::ResetSharedToken();
        FClient.BaseUrl(FService.BaseUrl()).IdEmpresa(QStringLiteral("6f1c2b7e-empresa"));
        FService.Script("GET", kEmpresaPath, TFakeAnswer::Json(200, QByteArray(R"({"notas":[]})")));
        FService.Script("GET", "/nfce/v1/ping", TFakeAnswer::Json(200, QByteArray(R"({"status":"ok"})")));
    }

    void TearDown() override
    {
        TCarvontelClientAuth::ResetSharedToken();
        SetNowFunction({});
        if (FSavedComputerName.isNull())
            qunsetenv("COMPUTERNAME");
        else
            qputenv("COMPUTERNAME", FSavedComputerName);
    }

    // The events of the root client, in the order they came: "request: ...", "response: ...",
    // "error: <message>".
    void RecordEvents()
    {
        FClient.OnRequest([this](const QString &AValue) { FEvents << QStringLiteral("request: ") + AValue; })
            .OnResponse([this](const QString &AValue) { FEvents << QStringLiteral("response: ") + AValue; })
            .OnError([this](EKTRestException &AValue) { FEvents << QStringLiteral("error: ") + AValue.Message(); });
    }

    TFakeCarvontelService FService;
    TCarvontelClient FClient;
    TProbeClient FProbe{&FClient};
    TDateTime FNow;
    QStringList FEvents;

private:
    QByteArray FSavedComputerName;
};

using TFamily = TProbeClient::TFamily;
