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

    TNFCeUtilOnLog FOnLog;
    TNFCeUtilCriarConexao FCriarConexao;
    std::shared_ptr<IOPXConnection> FConnection;
};

std::shared_ptr<INFCeUtilComponentsConnection> NewComponentsConnection();
