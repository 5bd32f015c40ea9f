// Tries the settings' database connection without the window: reads the settings file as the
// program does, opens the connection through the program's own connection component (the same
// driver, server, database, user and deciphered password), says where it connects, whether the
// four point-of-sale tables the utility works on are there with the columns it reads, and which
// companies the window will offer (it has nothing to work on without one). When a named instance
// ("host\INSTANCE") cannot be reached, it also says what the host's SQL Server Browser answers.
//
// Usage: Carvontel_NFCe_Premise_TryConnection [settings.json]
//   Without a file, the settings file next to this program (where the utility reads its own).
// Status: 0 connected and every table there; 1 the settings or the connection failed (the reason
// on standard error); 2 connected, but a table or a column is missing or cannot be read.
#include "app/NFCeUtil.Components.h"
#include "app/NFCeUtil.DAO.Factory.h"
#include "app/NFCeUtil.Resources.h"
#include "db/OPXConn.DataSet.h"
#include "platform/Application.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <iostream>
#include <optional>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
struct TTabela
{
    const char *Nome;
    const char *Colunas;
};

// The tables and the columns the utility reads and writes in them.
const TTabela Tabelas[] = {
    {"carvontel_empresa", "id, nome, nomeFantasia, numDocumento, inscricaoEstadual, UF, CscHomId, CscHomCodigo, "
                          "CscProdId, CscProdCodigo, CertificadoSenha"},
    {"nfce_notaeletronica", "idEmpresa, rp, serie, numeroNota, dataEmissao, valorTotal, chaveEletronica, situacao, "
                            "ambiente, chaveContingencia, pathXml, pathXmlEnvio"},
    {"nfce_notaeletronica_content", "idEmpresa, chaveEletronica, xmlContent64"},
    {"nfce_mensagemcloud_morta", "IdEmpresa, Mensagem"},
};

QString Linha(QString AText)
{
    return AText.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void Escrever(const QString &AText)
{
    std::cout << AText.toStdString() << std::endl;
}

void Falhar(const QString &AText)
{
    std::cerr << "try-connection: " << Linha(AText).toStdString() << std::endl;
}

// The TCP port that SQL Server Browser on AHost (UDP port 1434) gives for AInstance, asked as the
// driver asks it (CLNT_UCAST_INST: 0x04, the name, a NUL; answer SVR_RESP: 0x05, a 2-byte length,
// "ServerName;...;InstanceName;...;tcp;PORT;;"); nothing when no answer comes. A Browser stays
// silent about an instance its machine does not have.
std::optional<int> PortaDaInstancia(const QString &AHost, const QString &AInstance)
{
    addrinfo dica{};
    dica.ai_family = AF_INET;
    dica.ai_socktype = SOCK_DGRAM;
    addrinfo *enderecos = nullptr;
    if (::getaddrinfo(AHost.toUtf8().constData(), "1434", &dica, &enderecos) != 0 || !enderecos)
        return std::nullopt;
    std::optional<int> porta;
    const int udp = ::socket(enderecos->ai_family, SOCK_DGRAM, 0);
    const QByteArray pedido = QByteArray(1, '\x04') + AInstance.toLocal8Bit() + QByteArray(1, '\0');
    // Two asks, a second apart, as a datagram may be lost.
    for (int tentativa = 0; udp >= 0 && tentativa < 2 && !porta; ++tentativa) {
        if (::sendto(udp, pedido.constData(), pedido.size(), 0, enderecos->ai_addr, enderecos->ai_addrlen) < 0)
            break;
        pollfd espera{udp, POLLIN, 0};
        if (::poll(&espera, 1, 1000) <= 0)
            continue;
        char resposta[2048];
        const ssize_t tamanho = ::recv(udp, resposta, sizeof(resposta), 0);
        if (tamanho < 3 || resposta[0] != 0x05)
            continue;
        const QStringList campos = QString::fromLatin1(resposta + 3, tamanho - 3).split(QLatin1Char(';'));
        const qsizetype tcp = campos.indexOf(QStringLiteral("tcp"));
        bool numero = false;
        const int valor = tcp >= 0 && tcp + 1 < campos.size() ? campos[tcp + 1].toInt(&numero) : 0;
        if (numero && valor > 0)
            porta = valor;
    }
    if (udp >= 0)
        ::close(udp);
    ::freeaddrinfo(enderecos);
    return porta;
}

// After a failed connection to a named instance ("host\INSTANCE"), what the machine's SQL Server
// Browser says of it: the driver's own message does not tell a wrong instance name from a server
// that is down.
void ExplicarInstancia(const QString &AServidor)
{
    const qsizetype barra = AServidor.indexOf(QLatin1Char('\\'));
    if (barra <= 0 || AServidor.contains(QLatin1Char(',')))
        return;
    const QString host = AServidor.left(barra);
    const QString instancia = AServidor.mid(barra + 1);
    const std::optional<int> porta = PortaDaInstancia(host, instancia);
    if (porta)
        Falhar(QStringLiteral("SQL Server Browser on %1 gives instance \"%2\" TCP port %3: the server did not "
                              "answer there").arg(host, instancia).arg(*porta));
    else
        Falhar(QStringLiteral("SQL Server Browser on %1 (UDP port 1434) did not answer for instance \"%2\": check "
                              "the instance name in DatabaseHost, and that the SQL Server Browser service runs on "
                              "that machine with UDP port 1434 open to this one").arg(host, instancia));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList argumentos = application.arguments().mid(1);
    if (argumentos.size() > 1 || (argumentos.size() == 1 && argumentos[0].startsWith(QLatin1Char('-')))) {
        Falhar(QStringLiteral("usage: Carvontel_NFCe_Premise_TryConnection [settings.json]"));
        return 1;
    }
    // A file given elsewhere is read from a folder of its own under the name the program reads,
    // so that it goes through exactly the program's reading.
    QTemporaryDir pasta;
    QString arquivo = TNFCeUtilResources::ArquivoConfiguracao();
    if (!argumentos.isEmpty()) {
        arquivo = QFileInfo(argumentos[0]).absoluteFilePath();
        const QString copia = pasta.filePath(QStringLiteral("Carvontel_NFCe_Premise.json"));
        if (!pasta.isValid() || !QFile::copy(arquivo, copia)) {
            Falhar(QStringLiteral("settings file %1 cannot be read").arg(arquivo));
            return 1;
        }
        SetAppPath(pasta.path());
    }
    Escrever(QStringLiteral("Settings: %1").arg(arquivo));
    QString servidor;
    try {
        const TNFCeUtilResources &settings = TNFCeUtilResources::GetInstance();
        servidor = settings.DatabaseHost;
        Escrever(QStringLiteral("Connecting to SQL Server \"%1\", database \"%2\", as user \"%3\" ...")
                     .arg(settings.DatabaseHost, settings.DatabaseAlias, settings.DatabaseUsername));
    } catch (const Exception &e) {
        Falhar(QStringLiteral("the settings file cannot be read: %1").arg(e.Message()));
        return 1;
    }
    const std::shared_ptr<INFCeUtilComponents> componentes = TNFCeUtilComponents::New();
    try {
        componentes->Connection()->Connection();
    } catch (const Exception &e) {
        Falhar(QStringLiteral("could not connect: %1").arg(e.Message()));
        ExplicarInstancia(servidor);
        return 1;
    }
    Escrever(QStringLiteral("Connected."));
    int status = 0;
    bool empresasLegiveis = false;
    for (const TTabela &tabela : Tabelas) {
        const QString nome = QString::fromLatin1(tabela.Nome);
        try {
            componentes->Connection()
                ->Query()
                ->SQL(QStringLiteral("select top 0 %1 from %2").arg(QString::fromLatin1(tabela.Colunas), nome))
                ->OpenDataSet();
            Escrever(QStringLiteral("Table %1: there.").arg(nome));
            if (&tabela == &Tabelas[0])
                empresasLegiveis = true;
        } catch (const Exception &e) {
            Escrever(QStringLiteral("Table %1: missing or unreadable: %2").arg(nome, Linha(e.Message())));
            status = 2;
        }
    }
    // The companies as the window lists them: with none, the window has nothing to choose and
    // every action would fail.
    if (empresasLegiveis) {
        try {
            QStringList nomes;
            for (const TNFCeUtilModeloEmpresa &empresa : NewDAOFactory(componentes)->Empresa()->Listar())
                nomes << QStringLiteral("\"%1\"").arg(Linha(empresa.Nome));
            if (nomes.isEmpty()) {
                Escrever(QStringLiteral("Companies: none: table carvontel_empresa has no row, so the utility has no "
                                        "company to work on."));
                status = 2;
            } else {
                Escrever(QStringLiteral("Companies: %1.").arg(nomes.join(QStringLiteral(", "))));
            }
        } catch (const Exception &e) {
            Escrever(QStringLiteral("Companies: unreadable: %1").arg(Linha(e.Message())));
            status = 2;
        }
    }
    if (status != 0)
        Falhar(QStringLiteral("connected, but the utility cannot work on this database: see README.md, "
                              "\"The point-of-sale database\""));
    return status;
}
