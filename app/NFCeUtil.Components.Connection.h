#pragma once

#include "app/NFCeUtil.Components.Connection.Interfaces.h"

using TNFCeUtilCriarConexao = std::function<std::shared_ptr<IOPXConnection>()>;

class TNFCeUtilComponentsConnection final : public INFCeUtilComponentsConnection,
                                            public std::enable_shared_from_this<TNFCeUtilComponentsConnection>
{
public:
    // Opens the SQL Server database of the settings.
    static std::shared_ptr<INFCeUtilComponentsConnection> New();
    // Opens the connection that ACriarConexao makes and connects (another engine, a test
    // database); everything else as above.
    static std::shared_ptr<INFCeUtilComponentsConnection> New(TNFCeUtilCriarConexao ACriarConexao);

    std::shared_ptr<INFCeUtilComponentsConnection> OnLog(TNFCeUtilOnLog AValue) override;
    std::shared_ptr<IOPXConnection> Connection() override;
    std::shared_ptr<IOPXQuery> Query() override;

    // The message that replaces a failure to load the database client library.
    static QString MensagemFalhaBiblioteca();

private:
    TNFCeUtilComponentsConnection() = default;
    std::shared_ptr<IOPXConnection> CriarConexao();
    void DoLog(const QString &AText) const;
    // Connects the held connection, known to be disconnected.
    void Reconectar();
    // Asked by the connection for every failure of a statement on it (and of its connects): a
    // statement that found the link to the server gone, and so left the connection closed, fails
    // with a message that says so and whether the link could be made again at once (it is then
    // ready for the next action; the statement itself is never repeated). Other failures pass as
    // they are.
    bool LigacaoPerdida(IOPXConnection &AConnection, const Exception &E);

    TNFCeUtilOnLog FOnLog;
    TNFCeUtilCriarConexao FCriarConexao;
    std::shared_ptr<IOPXConnection> FConnection;
    // A connect of the component's own is under way: its failure is no lost link.
    bool FConectando = false;
};

std::shared_ptr<INFCeUtilComponentsConnection> NewComponentsConnection();
