/*
 * Checks how the PAF register models map to and from JSON through the shared test helpers and the
 * Qt meta-object properties that the mapper reads. The tests cover several things: default member
 * values, the exact text a new D4 writes, and which members are declared as money, plain floats,
 * integers or dates. They also cover the write-only horaAlteracao property, which overwrites the
 * time of dataAlteracao, and enumerations carried as their identifier names. The last group writes
 * filled registers and checks that they read back equal. The time-zone test changes the process TZ
 * variable and restores it before asserting.
 */
#include "CarvontelModelTestSupport.h"

#include "client/Carvontel.Modelo.PAFArquivo.h"
#include "client/Carvontel.Modelo.PAFDAVD2.h"
#include "client/Carvontel.Modelo.PAFDAVD3.h"
#include "client/Carvontel.Modelo.PAFDAVD4.h"
#include "client/Carvontel.Modelo.PAFEmpresaDesenvolvedora.h"
#include "client/Carvontel.Modelo.PAFEstoqueE2.h"
#include "client/Carvontel.Modelo.PAFMercadoriaP2.h"
#include "client/Carvontel.Modelo.PAFNFCeContingenciaJ2.h"
#include "client/Carvontel.Modelo.PAFNFCeEmitidaJ1.h"
#include "client/Carvontel.Modelo.PAFPagamentoA2.h"
#include "client/Carvontel.Modelo.PAFTotalizacaoArquivoZ9.h"
#include "client/Carvontel.Modelo.PAFTotalizacaoVendasZ4.h"
#include "rest/KTJSON.Helper.h"

#include <gtest/gtest.h>

using namespace ModelTest;

TEST(CarvontelModelsPAFTest, NewD4WrittenWithEveryMemberButTheTimeOfDay)
{
    // A default-built D4 writes each readable member: a zero date is written as an empty string,
    // numbers as 0, the flag as false and tipoAlteracao as its identifier, while horaAlteracao is
    // absent from the text.
    const TCarvontelModeloPAFDAVD4 d4;
    EXPECT_EQ(ToJSONString(d4),
              QStringLiteral(R"({"_id":"","numeroDAV":"","dataAlteracao":"","codigoProdutoServico":"",)"
                             R"("descricao":"","codigoNCM":"","cest":"","quantidade":0,"valorUnitario":0,)"
                             R"("descontoSobreItem":0,"acrescimoSobreItem":0,"valorTotalLiquido":0,)"
                             R"("codigoSituacaoTributaria":"","aliquota":0,"indicadorCancelamento":false,)"
                             R"("casasDecimaisQuantidade":0,"casasDecimaisValorUnitario":0,)"
                             R"("tipoAlteracao":"taInclusao"})"));

    // Still a property, so that reading JSON can set it; only the writer leaves it out.
    const QMetaProperty hora = Property(TCarvontelModeloPAFDAVD4::staticMetaObject, "horaAlteracao");
    // These two flags are what the exact string above depends on, because a readable horaAlteracao
    // would add a key to every written D4.
    EXPECT_TRUE(hora.isWritable());
    EXPECT_FALSE(hora.isReadable());
    TCarvontelModeloPAFDAVD4 filled;
    // The 14:30:15 is set first so that the later 08:00:00 visibly replaces it; the written date
    // keeps its day, takes 08:00:00 and shows no fraction of a second.
    filled.dataAlteracao = EncodeDateTime(2024, 5, 10, 14, 30, 15, 0);
    filled.setHoraAlteracao(QStringLiteral("08:00:00"));
    const QJsonObject json = ToJSONObject(filled);
    EXPECT_FALSE(json.contains(QStringLiteral("horaAlteracao")));
    EXPECT_EQ(json.value(QStringLiteral("dataAlteracao")).toString(), QStringLiteral("2024-05-10T08:00:00"));
}

TEST(CarvontelModelsPAFTest, NewRegisterDefaults)
{
    EXPECT_FALSE(TCarvontelModeloPAFDAVD3().indicadorCancelamento);
    EXPECT_FALSE(TCarvontelModeloPAFDAVD4().indicadorCancelamento);
    EXPECT_EQ(TCarvontelModeloPAFDAVD4().tipoAlteracao, TCVTipoAlteracao::taInclusao);
    EXPECT_FALSE(TCarvontelModeloPAFEstoqueE2().possuiVenda);
    const TCarvontelModeloPAFArquivo arquivo;
    EXPECT_EQ(arquivo.tipo, TCVTipoArquivoPAF::taNull);
    EXPECT_EQ(arquivo.status, TCVStatusArquivo::saAndamento);
    EXPECT_EQ(arquivo.dataInicio, TDateTime(0));
    const TCarvontelModeloPAFMercadoriaP2 p2;
    EXPECT_EQ(p2.iat, TCVIndicadorArredondamento::iaArredondamento);
    EXPECT_EQ(p2.ippt, TCVIndicadorProducao::ipPropria);
    EXPECT_EQ(TCarvontelModeloPAFPagamentoA2().meioPagamento, TCVFormaPagamento::fpNull);
    EXPECT_EQ(TCarvontelModeloPAFNFCeEmitidaJ1().formaEmissao, TCVFormaEmissao::feNormal);
}

// Which members are money (exact, four places), which plain floats and which dates: the
// registers do not agree among themselves, and the mapper tells them apart by type.
TEST(CarvontelModelsPAFTest, MoneyFloatAndDateMembersKeepTheirTypes)
{
    // Each row names a register's meta-object, one of its properties and the meta-type that
    // property must declare.
    struct Case
    {
        const QMetaObject *meta;
        const char *property;
        QMetaType type;
    };
    const QMetaType money = QMetaType::fromType<Currency>();
    const QMetaType real = QMetaType::fromType<double>();
    const QMetaType date = QMetaType::fromType<TDateTime>();
    const Case cases[] = {
        {&TCarvontelModeloPAFDAVD2::staticMetaObject, "valorTotal", money},
        {&TCarvontelModeloPAFDAVD2::staticMetaObject, "dataDAV", date},
        {&TCarvontelModeloPAFDAVD3::staticMetaObject, "quantidade", real},
        {&TCarvontelModeloPAFDAVD3::staticMetaObject, "valorTotalLiquido", money},
        {&TCarvontelModeloPAFDAVD4::staticMetaObject, "aliquota", real},
        {&TCarvontelModeloPAFDAVD4::staticMetaObject, "horaAlteracao", QMetaType::fromType<QString>()},
        {&TCarvontelModeloPAFEstoqueE2::staticMetaObject, "mensuracao", real},
        {&TCarvontelModeloPAFMercadoriaP2::staticMetaObject, "valorUnitario", money},
        {&TCarvontelModeloPAFNFCeContingenciaJ2::staticMetaObject, "quantidade", money},
        {&TCarvontelModeloPAFNFCeContingenciaJ2::staticMetaObject, "aliquotaIssqn", money},
        {&TCarvontelModeloPAFNFCeContingenciaJ2::staticMetaObject, "numeroNota", real},
        {&TCarvontelModeloPAFNFCeContingenciaJ2::staticMetaObject, "numeroItem", QMetaType::fromType<int>()},
        {&TCarvontelModeloPAFNFCeEmitidaJ1::staticMetaObject, "numeroNota", real},
        {&TCarvontelModeloPAFNFCeEmitidaJ1::staticMetaObject, "subTotalDocumento", money},
        {&TCarvontelModeloPAFPagamentoA2::staticMetaObject, "valor", money},
        {&TCarvontelModeloPAFTotalizacaoVendasZ4::staticMetaObject, "totalizacaoMensal", money},
        {&TCarvontelModeloPAFTotalizacaoVendasZ4::staticMetaObject, "dataGeracaoRelatorio", date},
        {&TCarvontelModeloPAFTotalizacaoArquivoZ9::staticMetaObject, "totalRegistrosZ4", QMetaType::fromType<int>()},
    };
    for (const Case &c : cases) {
        // Every row shares one assertion, so each failure is labelled with the class and property
        // it came from.
        SCOPED_TRACE(std::string(c.meta->className()) + "." + c.property);
        EXPECT_EQ(TypeOf(*c.meta, c.property), c.type);
    }
}

TEST(CarvontelModelsPAFTest, TimeOfDayReplacesTheTimeOfTheChange)
{
    struct Case
    {
        const char *hora;
        const char *expected; // dataAlteracao afterwards, from 2024-05-10 09:00:00.250
    };
    // Each row starts from 09:00:00.250 and replaces the whole time of day, milliseconds included,
    // keeping the date. "143015" is read as hh mm ss pairs, and "14" and "14:3" fill the missing
    // or short fields as 14:00:00 and 14:03:00. For "23:75:00", 23 h plus 75 min is 24 h 15 min,
    // hence 00:15 on the next day.
    const Case cases[] = {
        {"14:30:15", "2024-05-10 14:30:15.000"},
        {"143015", "2024-05-10 14:30:15.000"},
        {"14:30", "2024-05-10 14:30:00.000"},
        {"14", "2024-05-10 14:00:00.000"},
        {"00:00:00", "2024-05-10 00:00:00.000"},
        {"23:59:59", "2024-05-10 23:59:59.000"},
        // Fields are not limited: the surplus carries into the next day.
        {"25:00:00", "2024-05-11 01:00:00.000"},
        {"23:75:00", "2024-05-11 00:15:00.000"},
        // A field that is not a number counts as 0; the others still apply.
        {"xx:30:15", "2024-05-10 00:30:15.000"},
        {"14:3", "2024-05-10 14:03:00.000"},
        {"ab:cd:ef", "2024-05-10 00:00:00.000"},
        // Blank text leaves the moment as it was.
        {"", "2024-05-10 09:00:00.250"},
        {"   ", "2024-05-10 09:00:00.250"},
        {"\t\r\n", "2024-05-10 09:00:00.250"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hora);
        TCarvontelModeloPAFDAVD4 d4;
        d4.dataAlteracao = EncodeDateTime(2024, 5, 10, 9, 0, 0, 250);
        d4.setHoraAlteracao(QString::fromLatin1(c.hora));
        // Text shows milliseconds, so the .250 kept in the blank rows proves that the value was
        // left alone rather than rebuilt.
        EXPECT_EQ(Text(d4.dataAlteracao), QString::fromLatin1(c.expected));
    }

    // Without a date the time lands on the zero day.
    TCarvontelModeloPAFDAVD4 semData;
    semData.setHoraAlteracao(QStringLiteral("06:00:00"));
    // The date starts at the zero day, and 06:00 is a quarter of a day: 6 / 24 = 0.25.
    EXPECT_DOUBLE_EQ(semData.dataAlteracao.Value, 0.25);
}

// The wall-clock time is kept on a local clock whose day lacks an hour (here: the day Brazil's
// daylight-saving time started in 2018, at midnight).
TEST(CarvontelModelsPAFTest, TimeOfDayIgnoresLocalDaylightSaving)
{
    // The old TZ is saved for restoring; tzset makes the C library reread the variable after each
    // change.
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    TCarvontelModeloPAFDAVD4 d4;
    // The result still reads 10:00 on a day whose local midnight did not exist, so the time of day
    // is joined to the date without going through the local clock.
    d4.dataAlteracao = EncodeDate(2018, 11, 4);
    d4.setHoraAlteracao(QStringLiteral("10:00:00"));
    // The result is captured and TZ is restored before the check runs, so later tests see the
    // original zone even if this one fails.
    const QString got = Text(d4.dataAlteracao);
    qputenv("TZ", previous);
    tzset();
    EXPECT_EQ(got, QStringLiteral("2018-11-04 10:00:00.000"));
}

TEST(CarvontelModelsPAFTest, ReadingJsonAppliesTheTimeOfDayToTheDateRead)
{
    // Whatever the order of the members in the text: the date is read first.
    const char *texts[] = {
        R"({"numeroDAV":"77","dataAlteracao":"2024-05-10T09:00:00","horaAlteracao":"14:30:15"})",
        R"({"horaAlteracao":"14:30:15","numeroDAV":"77","dataAlteracao":"2024-05-10T09:00:00"})",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        TCarvontelModeloPAFDAVD4 d4;
        // The second text puts horaAlteracao before dataAlteracao. Applied in text order, the date
        // read afterwards would reset the time to 09:00:00, so 14:30:15 in both rows shows that
        // the date is applied first.
        FromJSONString(d4, QString::fromLatin1(text));
        EXPECT_EQ(d4.numeroDAV, QStringLiteral("77"));
        EXPECT_EQ(Text(d4.dataAlteracao), QStringLiteral("2024-05-10 14:30:15.000"));
    }

    TCarvontelModeloPAFDAVD4 semHora;
    // Here horaAlteracao is present but empty, so the date read keeps its own 09:00:00.
    FromJSONObject(semHora, Parse(R"({"dataAlteracao":"2024-05-10T09:00:00","horaAlteracao":""})"));
    EXPECT_EQ(Text(semHora.dataAlteracao), QStringLiteral("2024-05-10 09:00:00.000"));
}

TEST(CarvontelModelsPAFTest, EnumerationsTravelAsIdentifiers)
{
    TCarvontelModeloPAFMercadoriaP2 p2;
    TCarvontelModeloPAFArquivo arquivo;
    TCarvontelModeloPAFNFCeEmitidaJ1 j1;
    TCarvontelModeloPAFPagamentoA2 a2;
    TCarvontelModeloPAFDAVD4 d4;
    // Enum members are read from their identifier strings; each register is given only the keys
    // under test.
    FromJSONString(p2, QStringLiteral(R"({"iat":"iaTruncamento","ippt":"ipTerceiro"})"));
    FromJSONString(arquivo, QStringLiteral(R"({"tipo":"taBlocoZ","status":"saErro"})"));
    FromJSONString(j1, QStringLiteral(R"({"formaEmissao":"feContingenciaOffline"})"));
    FromJSONString(a2, QStringLiteral(R"({"meioPagamento":"fpPIX"})"));
    FromJSONString(d4, QStringLiteral(R"({"tipoAlteracao":"taExclusao"})"));
    EXPECT_EQ(p2.iat, TCVIndicadorArredondamento::iaTruncamento);
    EXPECT_EQ(p2.ippt, TCVIndicadorProducao::ipTerceiro);
    EXPECT_EQ(arquivo.tipo, TCVTipoArquivoPAF::taBlocoZ);
    EXPECT_EQ(arquivo.status, TCVStatusArquivo::saErro);
    EXPECT_EQ(j1.formaEmissao, TCVFormaEmissao::feContingenciaOffline);
    EXPECT_EQ(a2.meioPagamento, TCVFormaPagamento::fpPIX);
    EXPECT_EQ(d4.tipoAlteracao, TCVTipoAlteracao::taExclusao);

    EXPECT_EQ(ToJSONObject(p2), Parse(R"({"iat":"iaTruncamento","ippt":"ipTerceiro"})"));
    EXPECT_EQ(ToJSONObject(a2), Parse(R"({"meioPagamento":"fpPIX"})"));
}

TEST(CarvontelModelsPAFTest, FilledRegistersRoundTrip)
{
    TCarvontelModeloPAFNFCeContingenciaJ2 j2;
    j2.cnpjEstabelecimento = QStringLiteral("12345678000199");
    // 29 February at 23:59:58 must come back as the same text, with neither the leap day nor the
    // late time shifted.
    j2.dataEmissao = EncodeDateTime(2024, 2, 29, 23, 59, 58, 0);
    j2.numeroItem = 3;
    // The accented letter and the embedded quotes must survive escaping for the read-back copy to
    // compare equal.
    j2.descricao = QStringLiteral("Pão de queijo \"especial\"");
    // FromScaled takes ten-thousandths: 15000 / 10000 = 1.5, and 1 is the smallest step, 0.0001.
    j2.quantidade = Currency::FromScaled(15000);       // 1.5
    j2.valorUnitario = Currency::FromScaled(123456789); // 12345.6789
    j2.desconto = Currency::FromScaled(1);              // 0.0001
    j2.valorLiquido = Currency::FromScaled(-5000);      // -0.5
    j2.aliquotaIcms = Currency::FromScaled(180000);     // 18
    j2.chaveEletronica = QStringLiteral("35240212345678000199650010000001231000001234");
    j2.numeroNota = 123;
    j2.serie = QStringLiteral("1");
    const QString text = ToJSONString(j2);
    // Money is written as a JSON number with trailing zeros dropped (1.5) and with all four places
    // when they are used (12345.6789).
    EXPECT_TRUE(text.contains(QStringLiteral(R"("quantidade":1.5,"valorUnitario":12345.6789,"desconto":0.0001,)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(R"("dataEmissao":"2024-02-29T23:59:58")"))) << text.toStdString();
    TCarvontelModeloPAFNFCeContingenciaJ2 read;
    FromJSONString(read, text);
    // Equality covers every member, so a value lost or rounded in the text fails here.
    EXPECT_EQ(read, j2);

    TCarvontelModeloPAFTotalizacaoVendasZ4 z4;
    z4.numeroCpfCnpj = QStringLiteral("12345678909");
    // The round trip below must give back this same large scaled integer, which carries three
    // decimals.
    z4.totalizacaoMensal = Currency::FromScaled(9999999999990); // 999 999 999.999
    z4.dataInicial = EncodeDate(2024, 1, 1);
    z4.dataFinal = EncodeDate(2024, 1, 31);
    z4.dataGeracaoRelatorio = EncodeDateTime(2024, 2, 1, 8, 15, 0, 0);
    TCarvontelModeloPAFTotalizacaoVendasZ4 z4Read;
    // This read goes straight from the QJsonObject, without the string form.
    FromJSONObject(z4Read, ToJSONObject(z4));
    EXPECT_EQ(z4Read, z4);

    TCarvontelModeloPAFEmpresaDesenvolvedora empresa;
    empresa.cnpj = QStringLiteral("11222333000181");
    empresa.endereco = QStringLiteral("Rua A, 1 - Centro");
    empresa.versaoPAF = QStringLiteral("2.1");
    TCarvontelModeloPAFEmpresaDesenvolvedora empresaRead;
    FromJSONString(empresaRead, ToJSONString(empresa));
    EXPECT_EQ(empresaRead, empresa);
    // The comma and hyphen in the address are written unchanged as a plain JSON string.
    EXPECT_EQ(ToJSONObject(empresa).value(QStringLiteral("endereco")).toString(), empresa.endereco);
}
