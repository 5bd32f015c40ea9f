#pragma once
// Fixtures of the utility's tests: a program folder of its own with a settings file, and a
// PostgreSQL schema of its own holding the point-of-sale tables.

#include "app/NFCeUtil.Resources.h"
#include "db/OPXConn.DataSet.h"
#include "db/OPXConn.Model.Factory.h"
#include "db/OPXConn.Model.Firedac.Connection.h"
#include "platform/Application.h"
#include "tests/support/PgTestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A temporary program folder; the settings object is rebuilt from it on first use.
class TProgramFolder
{
public:
    TProgramFolder()
    {
        SetAppPath(FDir.path());
        TNFCeUtilResources::ReleaseInstance();
    }
    ~TProgramFolder()
    {
        TNFCeUtilResources::ReleaseInstance();
        SetAppPath(QString());
    }
    QString Path() const { return FDir.path() + QLatin1Char('/'); }
    void WriteSettings(const QByteArray &AContent) const
    {
        QFile file(Path() + QStringLiteral("Carvontel_NFCe_Premise.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(AContent);
    }

private:
    QTemporaryDir FDir;
};

// A connection to the test server whose statements work in a schema of their own (tests run in
// parallel processes against one database), holding the four point-of-sale tables.
class TPontoDeVendaDatabase
{
public:
    TPontoDeVendaDatabase()
        : FSchema(QStringLiteral("pdv_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate()))
    {
    }
    ~TPontoDeVendaDatabase()
    {
        if (FConnection) {
            try {
                NewQuery(FConnection)->SQL(QStringLiteral("drop schema %1 cascade").arg(FSchema))->ExecSQL();
            } catch (...) {
            }
        }
        for (const QString &nome : FOdbc)
            QSqlDatabase::removeDatabase(nome);
    }

    // A new connected connection with the schema as its search path.
    std::shared_ptr<IOPXConnection> Connect()
    {
        auto connection = NewConnection();
        connection->Params()
            ->Driver(TOPXDriverConn::opxPostgres)
            ->Server(PgTestServer::Host())
            ->Port(PgTestServer::Port())
            ->Database(PgTestServer::Database())
            ->UserName(PgTestServer::User());
        connection->Connect();
        if (!FConnection) {
            FConnection = connection;
            CreateTables();
        }
        NewQuery(connection)->SQL(QStringLiteral("set search_path to %1").arg(FSchema))->ExecSQL();
        return connection;
    }

    // A new connection through Qt's ODBC driver, as the utility reaches its SQL Server, to the same
    // tables through psqlODBC (package odbc-postgresql). The schema is set by the driver at every
    // connect, so a link made anew finds the tables too. Everything using it must be gone before
    // this object.
    std::shared_ptr<IOPXConnection> ConnectOdbc()
    {
        if (!FConnection)
            Connect();
        const QString nome = QStringLiteral("%1_odbc_%2").arg(FSchema).arg(FOdbc.size());
        FOdbc << nome;
        QSqlDatabase odbc = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), nome);
        odbc.setDatabaseName(QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=x;"
                                            "ConnSettings={set search_path to %5};")
                                 .arg(PgTestServer::Host())
                                 .arg(PgTestServer::Port())
                                 .arg(PgTestServer::Database(), PgTestServer::User(), FSchema));
        auto connection = TOPXConnModelFiredacConnection::New(odbc);
        connection->Connect();
        return connection;
    }

    std::unique_ptr<TOPXDataSet> Open(const QString &ASql)
    {
        if (!FConnection)
            Connect();
        return NewQuery(FConnection)->SQL(ASql)->OpenDataSet();
    }

    void Exec(const QString &ASql)
    {
        if (!FConnection)
            Connect();
        NewQuery(FConnection)->SQL(ASql)->ExecSQL();
    }

private:
    void CreateTables()
    {
        Exec(QStringLiteral("create schema %1").arg(FSchema));
        Exec(QStringLiteral("set search_path to %1").arg(FSchema));
        Exec(QStringLiteral("create table carvontel_empresa (id text primary key, nome text, nomeFantasia text, "
                            "numDocumento text, inscricaoEstadual text, UF text, CscHomId text, CscHomCodigo text, "
                            "CscProdId text, CscProdCodigo text, CertificadoSenha text)"));
        Exec(QStringLiteral("create table nfce_notaeletronica (idEmpresa text, rp text, serie text, numeroNota numeric, "
                            "dataEmissao timestamp, valorTotal numeric(15,2), chaveEletronica text, situacao text, "
                            "ambiente text, chaveContingencia text, pathXml text, pathXmlEnvio text)"));
        Exec(QStringLiteral("create table nfce_notaeletronica_content (idEmpresa text, chaveEletronica text, "
                            "xmlContent64 text, primary key (idEmpresa, chaveEletronica))"));
        Exec(QStringLiteral("create table nfce_mensagemcloud_morta (id serial primary key, IdEmpresa text, Mensagem text)"));
    }

    QString FSchema;
    std::shared_ptr<IOPXConnection> FConnection;
    QStringList FOdbc;
};
