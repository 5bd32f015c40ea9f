#include "ServicesTestSupport.h"
#include "ShortWrite.h"

#include "app/NFCeUtil.Service.DownloadXml.h"
#include "platform/Exceptions.h"

#include <QProcess>
#include <QRandomGenerator>
#include <csignal>
#include <sys/resource.h>
#include <zip.h>

using namespace servicestest;

namespace
{
struct TEntrada
{
    QString Nome;
    QByteArray Dados;
    bool Deflate = false;
    zip_uint32_t Atributos = 0;
    zip_uint8_t Sistema = 0;
};

// The entries of a zip file, in order; none when it does not open as one.
std::optional<QList<TEntrada>> LerZip(const QString &AArquivo)
{
    int erro = 0;
    zip_t *zip = zip_open(QFile::encodeName(AArquivo).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
    if (!zip)
        return std::nullopt;
    QList<TEntrada> entradas;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
        TEntrada entrada;
        entrada.Nome = QString::fromUtf8(stat.name);
        entrada.Deflate = stat.comp_method == ZIP_CM_DEFLATE;
        zip_file_get_external_attributes(zip, static_cast<zip_uint64_t>(i), 0, &entrada.Sistema, &entrada.Atributos);
        entrada.Dados.resize(static_cast<qsizetype>(stat.size));
        zip_file_t *file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, entrada.Dados.data(), stat.size);
        zip_fclose(file);
        entradas.append(entrada);
    }
    zip_close(zip);
    return entradas;
}

quint32 Le(const QByteArray &ABytes, qsizetype APos, int ATamanho)
{
    quint32 valor = 0;
    for (int i = ATamanho - 1; i >= 0; --i)
        valor = valor << 8 | static_cast<quint8>(ABytes[APos + i]);
    return valor;
}

// An entry as the archive's central directory records it, read from the bytes themselves.
struct TCabecalho
{
    QByteArray Nome;
    quint32 Flags = 0;
    quint32 AtributosInternos = 0;
    quint32 AtributosExternos = 0;
    // The DOS time and date of the entry, here and in its local header.
    quint32 Hora = 0;
    quint32 Data = 0;
    quint32 HoraLocal = 0;
    quint32 DataLocal = 0;
};

QList<TCabecalho> DiretorioCentral(const QByteArray &AZip)
{
    QList<TCabecalho> result;
    if (AZip.size() < 22)
        return result;
    const qsizetype fim = AZip.size() - 22;
    const quint32 entradas = Le(AZip, fim + 10, 2);
    qsizetype pos = Le(AZip, fim + 16, 4);
    for (quint32 i = 0; i < entradas && pos + 46 <= fim && Le(AZip, pos, 4) == 0x02014b50; ++i) {
        TCabecalho cabecalho;
        cabecalho.Flags = Le(AZip, pos + 8, 2);
        cabecalho.AtributosInternos = Le(AZip, pos + 36, 2);
        cabecalho.AtributosExternos = Le(AZip, pos + 38, 4);
        cabecalho.Hora = Le(AZip, pos + 12, 2);
        cabecalho.Data = Le(AZip, pos + 14, 2);
        const qsizetype local = Le(AZip, pos + 42, 4);
        if (local + 30 <= fim && Le(AZip, local, 4) == 0x04034b50) {
            cabecalho.HoraLocal = Le(AZip, local + 10, 2);
            cabecalho.DataLocal = Le(AZip, local + 12, 2);
        }
        const quint32 nome = Le(AZip, pos + 28, 2);
        cabecalho.Nome = AZip.mid(pos + 46, nome);
        result.append(cabecalho);
        pos += 46 + nome + Le(AZip, pos + 30, 2) + Le(AZip, pos + 32, 2);
    }
    return result;
}

class NFCeUtilDownloadXmlTest : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        FArquivo = FPasta.Path() + QStringLiteral("saida/notas.zip");
        QDir().mkpath(FPasta.Path() + QStringLiteral("saida"));
        FDownload = NewDownloadXml();
        FDownload->Components(FComponents)
            ->DAOFactory(FDAO)
            ->IdEmpresa(kEmpresa)
            ->FileName(FArquivo)
            ->DataInicio(EncodeDate(2024, 1, 1))
            ->DataFim(EncodeDate(2024, 1, 31));
    }

    // What the target's folder holds: the archive and nothing beside it once a run is over.
    QStringList Saida() const
    {
        return QDir(QFileInfo(FArquivo).path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // A key, and whether its note goes into the archive under it.
    struct TCasoChave
    {
        QString Chave;
        bool Entra;
    };

    // A note of each key, numbered from 1, with XML of its own.
    void NotasDasChaves(const QList<TCasoChave> &ACasos)
    {
        for (qsizetype i = 0; i < ACasos.size(); ++i) {
            Nota({.Numero = int(i + 1), .Chave = ACasos[i].Chave});
            Conteudo(ACasos[i].Chave, XmlDaNota(int(i + 1)));
        }
    }

    // The archive holds, in order, the notes whose keys go in, each named by its key as it is; every
    // note kept out has its log line, and only those.
    void ConferirChaves(const QList<TCasoChave> &ACasos) const
    {
        const std::optional<QList<TEntrada>> entradas = LerZip(FArquivo);
        ASSERT_TRUE(entradas);
        QList<std::pair<QString, QByteArray>> lidas;
        for (const TEntrada &entrada : *entradas)
            lidas.append({entrada.Nome, entrada.Dados});
        QList<std::pair<QString, QByteArray>> esperadas;
        for (qsizetype i = 0; i < ACasos.size(); ++i) {
            if (ACasos[i].Entra)
                esperadas.append({ACasos[i].Chave + QStringLiteral(".xml"), XmlDaNota(int(i + 1))});
            const QString foraDoArquivo =
                QStringLiteral("Xml %1 deixado fora do arquivo: a chave não serve de nome de arquivo").arg(ACasos[i].Chave);
            EXPECT_EQ(FLog.contains(foraDoArquivo), !ACasos[i].Entra) << "note " << i + 1;
        }
        QStringList nomes;
        for (const auto &[nome, dados] : lidas)
            nomes << nome.left(40);
        // Names of any length: only their starts are told.
        EXPECT_TRUE(lidas == esperadas) << nomes.join(QStringLiteral(" | ")).toStdString();
    }

    static QByteArray XmlDaNota(int ANumero) { return QStringLiteral("<nota n=\"%1\"/>").arg(ANumero).toUtf8(); }

    QString FArquivo;
    std::shared_ptr<INFCeUtilServiceDownloadXml> FDownload;
};
} // namespace

TEST_F(NFCeUtilDownloadXmlTest, EveryNoteOfThePeriodWithXmlBecomesAnEntry)
{
    // Any situation, ordered by number; the second has no XML.
    const QString a = Nota({.Numero = 1, .Situacao = QStringLiteral("CANCELADA"), .Data = QStringLiteral("2024-01-01 00:00:00")});
    const QString b = Nota({.Numero = 3});
    const QString c = Nota({.Numero = 2, .Situacao = QStringLiteral("ERRO"), .Data = QStringLiteral("2024-01-31 23:59:59")});
    Nota({.Numero = 4, .Data = QStringLiteral("2024-02-01 00:00:00")});
    Nota({.Numero = 5, .Empresa = QStringLiteral("outra")});
    const QString d = Nota({.Numero = 6, .Chave = QStringLiteral("nota-\u00e7\u00e3o")});
    const QByteArray xmlA = "<a>" + QByteArray(5000, 'x') + "</a>";
    const QByteArray xmlB = "<b>\xC3\xA7</b>";
    Conteudo(a, xmlA);
    Conteudo(b, xmlB);
    Conteudo(c, "   ");
    Conteudo(d, "<d/>");
    Gravar(FArquivo, "old");

    FDownload->Executar();

    EXPECT_EQ(FLog, (QStringList{
                        QStringLiteral("Carregando notas do período"),
                        QStringLiteral("4 notas encontradas."),
                        QStringLiteral("Baixando XML nota 1 de 4."),
                        QStringLiteral("Baixando XML nota 2 de 4."),
                        QStringLiteral("Xml %1 não encontrado").arg(c),
                        QStringLiteral("Baixando XML nota 3 de 4."),
                        QStringLiteral("Baixando XML nota 4 de 4."),
                        QStringLiteral("Salvando arquivo em %1").arg(FArquivo),
                    }));
    const std::optional<QList<TEntrada>> entradas = LerZip(FArquivo);
    ASSERT_TRUE(entradas);
    ASSERT_EQ(entradas->size(), 3);
    EXPECT_EQ((*entradas)[0].Nome, a + QStringLiteral(".xml"));
    EXPECT_EQ((*entradas)[0].Dados, xmlA);
    EXPECT_EQ((*entradas)[1].Nome, b + QStringLiteral(".xml"));
    EXPECT_EQ((*entradas)[1].Dados, xmlB);
    EXPECT_EQ((*entradas)[2].Nome, d + QStringLiteral(".xml"));
    EXPECT_EQ((*entradas)[2].Dados, "<d/>");
    for (const TEntrada &entrada : *entradas) {
        EXPECT_TRUE(entrada.Deflate) << entrada.Nome.toStdString();
        EXPECT_EQ(entrada.Atributos, 0u);
    }
    EXPECT_LT(QFileInfo(FArquivo).size(), 1000) << "deflated";

    // No attributes of any kind, not even the "text" mark; a name beyond ASCII is flagged as UTF-8.
    const QList<TCabecalho> cabecalhos = DiretorioCentral(Ler(FArquivo));
    ASSERT_EQ(cabecalhos.size(), 3);
    for (const TCabecalho &cabecalho : cabecalhos) {
        EXPECT_EQ(cabecalho.AtributosInternos, 0u) << cabecalho.Nome.toStdString();
        EXPECT_EQ(cabecalho.AtributosExternos, 0u) << cabecalho.Nome.toStdString();
    }
    EXPECT_EQ(cabecalhos[0].Flags & 0x800, 0u);
    EXPECT_EQ(cabecalhos[2].Nome, (d + QStringLiteral(".xml")).toUtf8());
    EXPECT_EQ(cabecalhos[2].Flags & 0x800, 0x800u);
    EXPECT_EQ(Saida(), QStringList{QStringLiteral("notas.zip")});
}

// Each entry carries, as a valid DOS date and time, the local time at which it was written: DOS
// keeps seconds in steps of two, so the time read lies between the even second before the run
// began and its end.
TEST_F(NFCeUtilDownloadXmlTest, EveryEntryCarriesTheLocalTimeItWasWrittenAt)
{
    for (int numero = 1; numero <= 3; ++numero)
        Conteudo(Nota({.Numero = numero}), "<nota/>");

    const qint64 inicio = QDateTime::currentSecsSinceEpoch();
    FDownload->Executar();
    const qint64 fim = QDateTime::currentSecsSinceEpoch();

    const QList<TCabecalho> cabecalhos = DiretorioCentral(Ler(FArquivo));
    ASSERT_EQ(cabecalhos.size(), 3);
    for (const TCabecalho &cabecalho : cabecalhos) {
        SCOPED_TRACE(cabecalho.Nome.toStdString());
        EXPECT_EQ(cabecalho.HoraLocal, cabecalho.Hora);
        EXPECT_EQ(cabecalho.DataLocal, cabecalho.Data);
        const QDate data(1980 + int(cabecalho.Data >> 9), int(cabecalho.Data >> 5 & 0xF), int(cabecalho.Data & 0x1F));
        const QTime hora(int(cabecalho.Hora >> 11), int(cabecalho.Hora >> 5 & 0x3F), int(cabecalho.Hora & 0x1F) * 2);
        ASSERT_TRUE(data.isValid() && hora.isValid()) << std::hex << cabecalho.Data << ' ' << cabecalho.Hora;
        const qint64 escrita = QDateTime(data, hora).toSecsSinceEpoch();
        EXPECT_GE(escrita, inicio - 1) << QDateTime(data, hora).toString(Qt::ISODate).toStdString();
        EXPECT_LE(escrita, fim) << QDateTime(data, hora).toString(Qt::ISODate).toStdString();
    }
}

// XML longer than 70 000 characters, stored as Base64 in an nvarchar(max) column, reaches the
// archive whole; the period runs from the first moment of its first day to the last step of its
// last day that a datetime column holds (.997), and the next day's first moment is left out.
TEST_F(NFCeUtilDownloadXmlTest, LongXmlAndThePeriodsLastStepReachTheArchive)
{
    const QString primeira = Nota({.Numero = 1, .Data = QStringLiteral("2024-01-01 00:00:00.000")});
    const QString ultima = Nota({.Numero = 2, .Data = QStringLiteral("2024-01-31 23:59:59.997")});
    const QString antes = Nota({.Numero = 3, .Data = QStringLiteral("2023-12-31 23:59:59.997")});
    const QString seguinte = Nota({.Numero = 4, .Data = QStringLiteral("2024-02-01 00:00:00.000")});
    // Without line breaks, which reading the XML takes out.
    const QByteArray longa =
        NFCeLonga().replace(QStringLiteral("CAFÉ"), QStringLiteral("CAFÉ COM AÇÚCAR")).remove(QLatin1Char('\n')).toUtf8();
    ASSERT_GT(longa.size(), 70000);
    for (const QString &chave : {primeira, ultima, antes, seguinte})
        Conteudo(chave, longa);

    FDownload->Executar();

    const std::optional<QList<TEntrada>> entradas = LerZip(FArquivo);
    ASSERT_TRUE(entradas);
    ASSERT_EQ(entradas->size(), 2);
    EXPECT_EQ((*entradas)[0].Nome, primeira + QStringLiteral(".xml"));
    EXPECT_EQ((*entradas)[1].Nome, ultima + QStringLiteral(".xml"));
    for (const TEntrada &entrada : *entradas)
        EXPECT_TRUE(entrada.Dados == longa) << entrada.Nome.toStdString() << ": " << entrada.Dados.size() << " bytes";
    EXPECT_EQ(FLog.at(1), QStringLiteral("2 notas encontradas."));
    // The note's own read, outside the download's read-ahead, gives it whole as well.
    EXPECT_TRUE(FDAO->IdEmpresa(kEmpresa)->NotaEletronica()->XmlStream(ultima) == longa);
}

// A datetime2 column keeps a note issued after 23:59:59.999 (here at .9995): it belongs to its day, so
// a period of that day archives it and one of the next day does not, while that day's first moment
// is in the next day's period only.
TEST_F(NFCeUtilDownloadXmlTest, ANoteAfterTheLastMillisecondOfADayIsInThatDaysPeriod)
{
    DataEmissaoDoTipo(QStringLiteral("datetime2"));
    const QString fimDoDia = Nota({.Numero = 1, .Data = QStringLiteral("2024-01-15 23:59:59.9995")});
    const QString diaSeguinte = Nota({.Numero = 2, .Data = QStringLiteral("2024-01-16 00:00:00")});
    for (const QString &chave : {fimDoDia, diaSeguinte})
        Conteudo(chave, "<nfe>" + chave.toLatin1() + "</nfe>");
    const struct
    {
        TDateTime Dia;
        QString Chave;
    } casos[] = {{EncodeDate(2024, 1, 15), fimDoDia}, {EncodeDate(2024, 1, 16), diaSeguinte}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Chave.toStdString());
        FLog.clear();
        FDownload->DataInicio(caso.Dia)->DataFim(caso.Dia);

        FDownload->Executar();

        EXPECT_EQ(FLog.value(1), QStringLiteral("1 notas encontradas.")) << FLog.join(QLatin1Char('\n')).toStdString();
        const std::optional<QList<TEntrada>> entradas = LerZip(FArquivo);
        ASSERT_TRUE(entradas);
        ASSERT_EQ(entradas->size(), 1);
        EXPECT_EQ((*entradas)[0].Nome, caso.Chave + QStringLiteral(".xml"));
    }
}

// A period that starts on a day whose midnight São Paulo's clocks skipped (2018-11-04, the first day
// of its last summer time) archives that day's notes, the one stored at a time that never existed
// there included, and not the one of the evening before.
TEST_F(NFCeUtilDownloadXmlTest, APeriodStartingOnADayWhoseMidnightTheLocalClockSkippedArchivesItsNotes)
{
    const ScopedTimeZone zona("America/Sao_Paulo");
    const QString madrugada = Nota({.Numero = 1, .Data = QStringLiteral("2018-11-04 00:30:00")});
    const QString manha = Nota({.Numero = 2, .Data = QStringLiteral("2018-11-04 10:00:00")});
    const QString vespera = Nota({.Numero = 3, .Data = QStringLiteral("2018-11-03 23:59:59")});
    for (const QString &chave : {madrugada, manha, vespera})
        Conteudo(chave, "<nfe>" + chave.toLatin1() + "</nfe>");
    for (const TDateTime fim : {EncodeDate(2018, 11, 4), EncodeDate(2018, 11, 30)}) {
        FLog.clear();
        FDownload->DataInicio(EncodeDate(2018, 11, 4))->DataFim(fim);

        FDownload->Executar();

        EXPECT_EQ(FLog.value(1), QStringLiteral("2 notas encontradas.")) << FLog.join(QLatin1Char('\n')).toStdString();
        const std::optional<QList<TEntrada>> entradas = LerZip(FArquivo);
        ASSERT_TRUE(entradas);
        ASSERT_EQ(entradas->size(), 2);
        EXPECT_EQ((*entradas)[0].Nome, madrugada + QStringLiteral(".xml"));
        EXPECT_EQ((*entradas)[0].Dados, "<nfe>" + madrugada.toLatin1() + "</nfe>");
        EXPECT_EQ((*entradas)[1].Nome, manha + QStringLiteral(".xml"));
    }
}

TEST_F(NFCeUtilDownloadXmlTest, AMonthOfManyNotesIsReadAheadAndWrittenWhole)
{
    // More notes than one statement reads ahead, with missing and blank XML among them and at the
    // edges of those statements.
    const int total = 430;
    QList<std::pair<QString, QByteArray>> esperadas;
    QStringList log{QStringLiteral("Carregando notas do período"), QStringLiteral("%1 notas encontradas.").arg(total)};
    for (int numero = 1; numero <= total; ++numero) {
        const QString chave = Nota({.Numero = numero});
        log << QStringLiteral("Baixando XML nota %1 de %2.").arg(numero).arg(total);
        if (numero % 7 == 0 || numero == 200 || numero == 201) {
            log << QStringLiteral("Xml %1 não encontrado").arg(chave);
            continue;
        }
        if (numero % 11 == 0) {
            Conteudo(chave, " \r\n ");
            log << QStringLiteral("Xml %1 não encontrado").arg(chave);
            continue;
        }
        const QByteArray xml = QStringLiteral("<nfe n=\"%1\">").arg(numero).toUtf8() + QByteArray(numero, 'x') + "</nfe>";
        Conteudo(chave, xml);
        esperadas.append({chave + QStringLiteral(".xml"), xml});
    }
    log << QStringLiteral("Salvando arquivo em %1").arg(FArquivo);
    // Rows changed behind the program's back once the first 200 notes were read ahead: note 3
    // goes into the archive as read then, note 250, read ahead with the next 200, as changed.
    const QString chave3 = Chave(3), chave250 = Chave(250);
    const QByteArray mudado = "<mudado/>";
    FComponents->Log()->OnLog([&](const QString &ALine) {
        FLog << ALine;
        if (ALine == QStringLiteral("Baixando XML nota 2 de %1.").arg(total))
            for (const QString &chave : {chave3, chave250})
                FDatabase.Exec(QStringLiteral("update nfce_notaeletronica_content set xmlContent64 = %1 where chaveEletronica = %2")
                                   .arg(Sql(QString::fromLatin1(mudado.toBase64())), Sql(chave)));
    });
    for (auto &[nome, xml] : esperadas)
        if (nome == chave250 + QStringLiteral(".xml"))
            xml = mudado;

    FDownload->Executar();

    EXPECT_EQ(FLog, log);
    const std::optional<QList<TEntrada>> entradas = LerZip(FArquivo);
    ASSERT_TRUE(entradas);
    ASSERT_EQ(entradas->size(), esperadas.size());
    for (qsizetype i = 0; i < esperadas.size(); ++i) {
        EXPECT_EQ((*entradas)[i].Nome, esperadas[i].first);
        EXPECT_EQ((*entradas)[i].Dados, esperadas[i].second) << esperadas[i].first.toStdString();
    }
}

TEST_F(NFCeUtilDownloadXmlTest, AnEmptyPeriodWritesAnArchiveWithoutEntries)
{
    FDownload->Executar();
    EXPECT_EQ(FLog, (QStringList{QStringLiteral("Carregando notas do período"), QStringLiteral("0 notas encontradas."),
                                 QStringLiteral("Salvando arquivo em %1").arg(FArquivo)}));
    const std::optional<QList<TEntrada>> entradas = LerZip(FArquivo);
    ASSERT_TRUE(entradas) << "a valid zip file";
    EXPECT_TRUE(entradas->isEmpty());
    EXPECT_EQ(Ler(FArquivo), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')) << "the end record alone";
}

TEST_F(NFCeUtilDownloadXmlTest, AFailureBeforeTheLastStepLeavesTheFileUntouched)
{
    Gravar(FArquivo, "old");
    FDatabase.Exec(QStringLiteral("drop table nfce_notaeletronica_content"));
    Nota({.Numero = 1});
    EXPECT_THROW(FDownload->Executar(), Exception);
    EXPECT_EQ(Ler(FArquivo), "old");
    EXPECT_FALSE(FLog.contains(QStringLiteral("Salvando arquivo em %1").arg(FArquivo)));

    FDatabase.Exec(QStringLiteral("drop table nfce_notaeletronica"));
    EXPECT_THROW(FDownload->Executar(), Exception);
    EXPECT_EQ(Ler(FArquivo), "old");
    EXPECT_EQ(Saida(), QStringList{QStringLiteral("notas.zip")}) << "no half-written archive left beside it";
}

// A file-size limit of this process (RLIMIT_FSIZE) for as long as it lives, its signal ignored so
// that a write past it fails with EFBIG, as a write past a FAT32 stick's 4 GB does.
class TLimiteDeArquivo
{
public:
    explicit TLimiteDeArquivo(rlim_t ABytes)
    {
        FAtivo = getrlimit(RLIMIT_FSIZE, &FAntes) == 0;
        rlimit limite = FAntes;
        limite.rlim_cur = ABytes;
        FSinal = std::signal(SIGXFSZ, SIG_IGN);
        FAtivo = FAtivo && setrlimit(RLIMIT_FSIZE, &limite) == 0;
    }
    ~TLimiteDeArquivo()
    {
        setrlimit(RLIMIT_FSIZE, &FAntes);
        std::signal(SIGXFSZ, FSinal);
    }
    TLimiteDeArquivo(const TLimiteDeArquivo &) = delete;
    TLimiteDeArquivo &operator=(const TLimiteDeArquivo &) = delete;

    bool Ativo() const { return FAtivo; }

private:
    rlimit FAntes{};
    void (*FSinal)(int) = SIG_DFL;
    bool FAtivo = false;
};

// The file may hold fewer bytes than the archive: cut in the middle of the entries, or only by its
// last byte, which goes out when the archive is put in place. Either way the run fails with the
// file's own reason, and the target keeps what it held before, or stays absent; nothing is left
// beside it.
TEST_F(NFCeUtilDownloadXmlTest, AFileCutShortNeverTakesTheTargetsName)
{
    // XML that does not deflate much.
    for (int numero = 1; numero <= 4; ++numero) {
        QByteArray xml(200000, '\0');
        for (char &c : xml)
            c = static_cast<char>('a' + QRandomGenerator::global()->bounded(26));
        Conteudo(Nota({.Numero = numero}), "<x>" + xml + "</x>");
    }
    const QString inteiro = FPasta.Path() + QStringLiteral("inteiro.zip");
    FDownload->FileName(inteiro)->Executar();
    const qint64 tamanho = QFileInfo(inteiro).size();
    ASSERT_GT(tamanho, 400000);
    FDownload->FileName(FArquivo);

    const struct
    {
        const char *Corte;
        qint64 Limite;
        bool Existia;
    } casos[] = {
        {"in the middle", tamanho / 2, true},
        {"in the middle", tamanho / 2, false},
        {"at the last byte", tamanho - 1, true},
        {"at the last byte", tamanho - 1, false},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(std::string(caso.Corte) + (caso.Existia ? ", over an existing file" : ", no file before"));
        QFile::remove(FArquivo);
        if (caso.Existia)
            Gravar(FArquivo, "old");
        {
            const TLimiteDeArquivo limite(static_cast<rlim_t>(caso.Limite));
            ASSERT_TRUE(limite.Ativo());
            try {
                FDownload->Executar();
                ADD_FAILURE() << "no exception; the file holds " << QFileInfo(FArquivo).size() << " of " << tamanho << " bytes";
            } catch (const EFCreateError &e) {
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\".").arg(FArquivo)))
                    << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(QStringLiteral("File too large"))) << e.Message().toStdString();
            }
        }
        if (caso.Existia) {
            EXPECT_EQ(Ler(FArquivo), "old");
            EXPECT_EQ(Saida(), QStringList{QStringLiteral("notas.zip")});
        } else {
            EXPECT_FALSE(QFileInfo::exists(FArquivo));
            EXPECT_EQ(Saida(), QStringList());
        }
    }
}

// A share (network, FUSE) may take part of a write and the rest when it is tried again, and a
// signal may interrupt the try that follows a short write before any byte of it went through.
// Either way the archive holds every note whole: unzip checks it, and each entry's bytes are the
// note's.
TEST_F(NFCeUtilDownloadXmlTest, WritesTheFileTakesInPartsLeaveASoundArchive)
{
    // XML that does not deflate much, of sizes on both sides of the writer's buffers.
    QRandomGenerator aleatorio(20240115);
    QList<std::pair<QString, QByteArray>> esperadas;
    for (const int tamanho : {150000, 40, 70000, 3000, 20000}) {
        QByteArray xml(tamanho, '\0');
        for (char &c : xml)
            c = static_cast<char>('a' + aleatorio.bounded(26));
        const QString chave = Nota({.Numero = int(esperadas.size() + 1)});
        Conteudo(chave, "<x>" + xml + "</x>");
        esperadas.append({chave + QStringLiteral(".xml"), "<x>" + xml + "</x>"});
    }
    const struct
    {
        const char *Nome;
        std::size_t Maximo;
        bool Interromper;
    } casos[] = {
        {"at most 7 bytes a call", 7, false},
        {"at most 5000 bytes a call", 5000, false},
        {"at most 1000 bytes a call, the next try interrupted", 1000, true},
        {"at most 30000 bytes a call, the next try interrupted", 30000, true},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        QFile::remove(FArquivo);
        std::size_t curtas = 0;
        std::size_t interrompidas = 0;
        try {
            const TShortWrite curta("/saida/", caso.Maximo, caso.Interromper);
            FDownload->Executar();
            curtas = ShortWriteShortCalls();
            interrompidas = ShortWriteInterruptedCalls();
        } catch (const Exception &e) {
            ADD_FAILURE() << e.Message().toStdString();
            continue;
        }
        EXPECT_GT(curtas, 0u) << "no write was cut short";
        EXPECT_EQ(interrompidas > 0, caso.Interromper);

        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), FArquivo});
        ASSERT_TRUE(unzip.waitForFinished(-1)) << unzip.errorString().toStdString();
        EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();
        const std::optional<QList<TEntrada>> entradas = LerZip(FArquivo);
        ASSERT_TRUE(entradas);
        ASSERT_EQ(entradas->size(), esperadas.size());
        for (qsizetype i = 0; i < esperadas.size(); ++i) {
            EXPECT_EQ((*entradas)[i].Nome, esperadas[i].first);
            EXPECT_TRUE((*entradas)[i].Dados == esperadas[i].second) << esperadas[i].first.toStdString();
        }
        EXPECT_EQ(Saida(), QStringList{QStringLiteral("notas.zip")});
    }
}

// The archive is complete, but its name cannot be given to it: a folder took that name while the
// download ran (the log lets the window work meanwhile). The run fails; the folder keeps what it
// holds and no file is left beside it.
TEST_F(NFCeUtilDownloadXmlTest, ANameTakenByAFolderMeanwhileIsAnError)
{
    Conteudo(Nota({.Numero = 1}), "<a/>");
    FComponents->Log()->OnLog([&](const QString &ALine) {
        FLog << ALine;
        if (ALine.startsWith(QStringLiteral("Salvando arquivo em ")))
            Gravar(FArquivo + QStringLiteral("/dentro.txt"), "dentro");
    });
    try {
        FDownload->Executar();
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\".").arg(FArquivo))) << e.Message().toStdString();
    }
    EXPECT_EQ(Ler(FArquivo + QStringLiteral("/dentro.txt")), "dentro");
    EXPECT_EQ(Saida(), QStringList());
}

TEST_F(NFCeUtilDownloadXmlTest, AFileThatCannotBeWrittenIsAnError)
{
    FDownload->FileName(FPasta.Path() + QStringLiteral("nao/existe/notas.zip"));
    try {
        FDownload->Executar();
        FAIL() << "no exception";
    } catch (const EFCreateError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1nao/existe/notas.zip\".").arg(FPasta.Path())))
            << e.Message().toStdString();
    }
}

// A note's key names its entry. Only a key that would leave the archive's root or that no file
// name takes (a slash, a backslash, a colon, a control character) keeps its note out, with a log
// line; any other, blanks and dots included, names its entry as it is.
TEST_F(NFCeUtilDownloadXmlTest, OnlyAKeyNoFileNameTakesIsLeftOut)
{
    const QList<TCasoChave> casos{
        {QStringLiteral("../../fora"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("C:x"), false},
        {QStringLiteral("/abs"), false},
        {QStringLiteral("nota\tcom tab"), false},
        {QStringLiteral("nota\u001f"), false},
        {QStringLiteral("...boa"), true},
        {QStringLiteral("  3524 0112 com brancos  "), true},
    };
    NotasDasChaves(casos);
    // The same key twice makes one entry.
    Nota({.Numero = int(casos.size() + 1), .Chave = QStringLiteral("...boa")});

    FDownload->Executar();

    ConferirChaves(casos);
}

TEST_F(NFCeUtilDownloadXmlTest, ARunStartedWhileAnotherRunsLeavesBothWhole)
{
    // The log pumps the window's events and the download button stays enabled, so a second
    // click can start a run inside the first one.
    const QString a = Nota({.Numero = 1});
    const QString b = Nota({.Numero = 2});
    Conteudo(a, "<a/>");
    Conteudo(b, "<b/>");
    const QString interno = FPasta.Path() + QStringLiteral("saida/interno.zip");
    bool dentro = false;
    FComponents->Log()->OnLog([&](const QString &ALine) {
        FLog << ALine;
        if (ALine == QStringLiteral("Baixando XML nota 1 de 2.") && !dentro) {
            dentro = true;
            FDownload->FileName(interno)->DataInicio(EncodeDate(2024, 1, 15))->DataFim(EncodeDate(2024, 1, 15));
            FDownload->Executar();
        }
    });

    FDownload->Executar();

    for (const QString &arquivo : {FArquivo, interno}) {
        const std::optional<QList<TEntrada>> entradas = LerZip(arquivo);
        ASSERT_TRUE(entradas) << arquivo.toStdString();
        ASSERT_EQ(entradas->size(), 2) << arquivo.toStdString();
        EXPECT_EQ((*entradas)[0].Dados, "<a/>");
        EXPECT_EQ((*entradas)[1].Dados, "<b/>");
    }
}

// The log lets the window run "Integrar" inside a download: an XML it stores through the program
// for a note read ahead and not yet written reaches the archive as stored.
TEST_F(NFCeUtilDownloadXmlTest, AnXmlStoredWhileTheDownloadRunsIsArchivedAsStored)
{
    QStringList chaves;
    for (int numero = 1; numero <= 5; ++numero) {
        chaves << Nota({.Numero = numero});
        Conteudo(chaves.last(), QStringLiteral("<antiga n=\"%1\"/>").arg(numero).toUtf8());
    }
    FComponents->Log()->OnLog([&](const QString &ALine) {
        FLog << ALine;
        if (ALine == QStringLiteral("Baixando XML nota 2 de 5.")) {
            for (int numero : {3, 5})
                FDAO->IdEmpresa(kEmpresa)->NotaEletronicaContent()->Salvar(chaves[numero - 1],
                                                                            QStringLiteral("<nova n=\"%1\"/>").arg(numero));
        }
    });

    FDownload->Executar();

    const std::optional<QList<TEntrada>> entradas = LerZip(FArquivo);
    ASSERT_TRUE(entradas);
    QStringList dados;
    for (const TEntrada &entrada : *entradas)
        dados << QString::fromUtf8(entrada.Dados);
    EXPECT_EQ(dados, (QStringList{QStringLiteral("<antiga n=\"1\"/>"), QStringLiteral("<antiga n=\"2\"/>"),
                                  QStringLiteral("<nova n=\"3\"/>"), QStringLiteral("<antiga n=\"4\"/>"),
                                  QStringLiteral("<nova n=\"5\"/>")}));
}

TEST_F(NFCeUtilDownloadXmlTest, AKeyTooLongForAnEntryNameIsLeftOutAndTheRestWritten)
{
    // A zip entry's name holds at most 65 535 bytes: the key and ".xml", in UTF-8. No key column of
    // an installation holds such keys: this database's hold any length.
    FDatabase.WidenKeys();
    const QList<TCasoChave> casos{
        {QString(65531, QLatin1Char('a')), true},
        {QString(65532, QLatin1Char('b')), false},
        {QString(32765, QChar(0xE7)) + QLatin1Char('c'), true},
        {QString(32766, QChar(0xE7)), false},
        {QString(200000, QLatin1Char('d')), false},
        {Chave(7), true},
    };
    NotasDasChaves(casos);

    FDownload->Executar();

    ConferirChaves(casos);
    EXPECT_EQ(FLog.last(), QStringLiteral("Salvando arquivo em %1").arg(FArquivo));
}
