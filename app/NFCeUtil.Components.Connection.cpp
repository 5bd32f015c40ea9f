/*
 * Opens and keeps the utility's single database connection. Connection() builds it on first call,
 * either through an injected factory or from the settings with the MSSQL driver, hooks its
 * exception event, and reopens it whenever it is found closed. When the database layer reports an
 * error on this connection after closing it, LigacaoPerdida reconnects and then throws in both
 * outcomes, so the caller always hears of the lost link. FConectando marks a reconnect in
 * progress. A failure to load the client library is turned into a fixed operator message.
 */
#include "app/NFCeUtil.Components.Connection.h"

#include "app/NFCeUtil.Resources.h"
#include "db/OPXConn.Model.Factory.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"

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
        // The locale's lowercase makes the match case-insensitive, so "Cannot load vendor library"
        // is caught as well; the same exception object is rethrown with only its message changed.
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
        // Only the first call builds the connection; later calls reuse FConnection, so all queries
        // from Query() share it.
        if (!FConnection) {
            DoLog(QStringLiteral("Conectando"));
            std::shared_ptr<IOPXConnection> connection = CriarConexao();
            // Neither keeps the other alive.
            std::weak_ptr<TNFCeUtilComponentsConnection> self = shared_from_this();
            std::weak_ptr<IOPXConnection> weakConnection = connection;
            connection->Events()->OnHandleException([self, weakConnection](const Exception &E) {
                const auto component = self.lock();
                const auto held = weakConnection.lock();
                // When either object is already gone the handler returns false, and the original
                // exception goes on unchanged.
                return component && held && component->LigacaoPerdida(*held, E);
            });
            FConnection = std::move(connection);
            DoLog(QStringLiteral("Conectado"));
        }
        // A connection that the database layer closed after a dropped link is reopened here before
        // it is handed out.
        if (!FConnection->Connected())
            Reconectar();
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
        // With an injected factory the settings are never read, but the returned connection is
        // still connected here.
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

void TNFCeUtilComponentsConnection::Reconectar()
{
    // The flag is true only while Connect runs and is cleared on both paths, so an error raised by
    // the reconnect itself is left alone by LigacaoPerdida instead of starting a nested reconnect.
    FConectando = true;
    try {
        FConnection->Connect();
    } catch (...) {
        FConectando = false;
        throw;
    }
    FConectando = false;
}

bool TNFCeUtilComponentsConnection::LigacaoPerdida(IOPXConnection &AConnection, const Exception &E)
{
    // The database layer closes a connection whose link it found gone; a statement that failed on
    // an open connection (a wrong statement, a refused value) and a failed connect are the
    // caller's to report as they are.
    if (FConectando || AConnection.Connected() || &AConnection != FConnection.get())
        return false;
    try {
        Reconectar();
    } catch (const Exception &falha) {
        throw EDatabaseError(Format("A conexão com a base de dados foi perdida (%s) e não pôde ser refeita: %s",
                                    E.Message(), falha.Message()));
    }
    // Even after a successful reconnect it throws, because the failed statement was not run again
    // and the caller must repeat it.
    throw EDatabaseError(
        Format("A conexão com a base de dados foi perdida (%s) e foi refeita: repita a operação.", E.Message()));
}

void TNFCeUtilComponentsConnection::DoLog(const QString &AText) const
{
    if (FOnLog)
        FOnLog(AText);
}
