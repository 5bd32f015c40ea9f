#include "app/NFCeUtil.Components.Connection.h"

#include "app/NFCeUtil.Resources.h"
#include "db/OPXConn.Model.Factory.h"
#include "platform/Exceptions.h"

#include <QLocale>

namespace
{
// A missing or unloadable client library is a set-up problem of the machine: the operator gets
// a message that says where to look; any other failure keeps its own message.
template <class TFunction>
auto TranslatingLibraryFailure(TFunction AFunction)
{
    try {
        return AFunction();
    } catch (Exception &e) {
        if (QLocale().toLower(e.Message()).contains(QLatin1String("cannot load vendor library")))
            e.SetMessage(TNFCeUtilComponentsConnection::MensagemFalhaBiblioteca());
        throw;
    }
}
} // namespace

std::shared_ptr<INFCeUtilComponentsConnection> NewComponentsConnection()
{
    return TNFCeUtilComponentsConnection::New();
}

std::shared_ptr<INFCeUtilComponentsConnection> TNFCeUtilComponentsConnection::New()
{
    return std::shared_ptr<TNFCeUtilComponentsConnection>(new TNFCeUtilComponentsConnection());
}

std::shared_ptr<INFCeUtilComponentsConnection> TNFCeUtilComponentsConnection::New(TNFCeUtilCriarConexao ACriarConexao)
{
    std::shared_ptr<TNFCeUtilComponentsConnection> component(new TNFCeUtilComponentsConnection());
    component->FCriarConexao = std::move(ACriarConexao);
    return component;
}

QString TNFCeUtilComponentsConnection::MensagemFalhaBiblioteca()
{
    return QStringLiteral("Erro ao tentar conectar na base de dados. Verifique as configurações no servidor.");
}

std::shared_ptr<INFCeUtilComponentsConnection> TNFCeUtilComponentsConnection::OnLog(TNFCeUtilOnLog AValue)
{
    FOnLog = std::move(AValue);
    return shared_from_this();
}

std::shared_ptr<IOPXConnection> TNFCeUtilComponentsConnection::Connection()
{
    return TranslatingLibraryFailure([this] {
        if (!FConnection) {
            DoLog(QStringLiteral("Conectando"));
            FConnection = CriarConexao();
            DoLog(QStringLiteral("Conectado"));
        }
        if (!FConnection->Connected())
            FConnection->Connect();
        return FConnection;
    });
}

std::shared_ptr<IOPXQuery> TNFCeUtilComponentsConnection::Query()
{
    return NewQuery(Connection());
}

std::shared_ptr<IOPXConnection> TNFCeUtilComponentsConnection::CriarConexao()
{
    return TranslatingLibraryFailure([this] {
        if (FCriarConexao) {
            std::shared_ptr<IOPXConnection> connection = FCriarConexao();
            connection->Connect();
            return connection;
        }
        const TNFCeUtilResources &settings = TNFCeUtilResources::GetInstance();
        std::shared_ptr<IOPXConnection> connection = NewConnection();
        connection->Params()
            ->Driver(TOPXDriverConn::opxMSSQL)
            ->Server(settings.DatabaseHost)
            ->Database(settings.DatabaseAlias)
            ->UserName(settings.DatabaseUsername)
            ->Password(settings.DatabasePassword);
        connection->Connect();
        return connection;
    });
}

void TNFCeUtilComponentsConnection::DoLog(const QString &AText) const
{
    if (FOnLog)
        FOnLog(AText);
}
