#pragma once

// A PostgreSQL cluster of one test's own, for tests that must stop or restart the server: the
// shared test server (PgTestServer.h) serves tests running in parallel and is never restarted.
// initdb and pg_ctl as scripts/pg-test-server runs them, on a free loopback port, with the data
// under /tmp; the cluster is stopped and its data removed when the object dies.
// User "postgres" with any password (trust), database "postgres".

#include <QString>
#include <QStringList>

class TPgPrivateCluster
{
public:
    // Initialises and starts the cluster; Started() tells whether it worked and Failure() why not.
    TPgPrivateCluster();
    ~TPgPrivateCluster();
    TPgPrivateCluster(const TPgPrivateCluster &) = delete;
    TPgPrivateCluster &operator=(const TPgPrivateCluster &) = delete;

    bool Started() const { return FFailure.isEmpty(); }
    const QString &Failure() const { return FFailure; }

    QString Host() const { return QStringLiteral("127.0.0.1"); }
    int Port() const { return FPort; }
    QString User() const { return QStringLiteral("postgres"); }
    QString Database() const { return QStringLiteral("postgres"); }

    // Stops the server (fast shutdown: every client connection is dropped) and starts it again;
    // returns once it accepts connections. False, with Failure() set, when that did not work.
    bool Restart();

private:
    bool Run(const QString &AProgram, const QStringList &AArguments, bool AAsPostgres);
    QString FBin;
    QString FData;
    int FPort = 0;
    QString FFailure;
};
