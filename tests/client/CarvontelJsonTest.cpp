/*
 * Tests the JSON mapper against the service models. TTodasEnumeracoes holds one property of each
 * service enumeration; AtRound fills every property through the Qt meta-object by position, and
 * the round-trip test writes each round, compares each member with the QMetaEnum key, then reads
 * it back. The company tests check member order, the dropping of empty values, the shared _id and
 * trimming on read. The email test checks a list written under two names.
 */
#include "client/Carvontel.Modelo.Email.h"
#include "client/Carvontel.Modelo.Empresa.h"
#include "client/Carvontel.Types.h"
#include "platform/Properties.h"
#include "rest/KTJSON.Helper.h"
#include "rest/KTJSON.Interfaces.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QMetaEnum>
#include <QMetaProperty>

namespace
{
// One property of every service enumeration, to carry each identifier through the mapper.
class TTodasEnumeracoes
{
    // Q_GADGET supplies staticMetaObject and writeOnGadget without QObject. It needs the moc
    // include at the end of the file.
    Q_GADGET
    KT_PROPERTY(TCVAmbiente, ambiente)
    KT_PROPERTY(TCVAuthType, authType)
    KT_PROPERTY(TCVBandeiraOperadora, bandeiraOperadora)
    KT_PROPERTY(TCVFormaEmissao, formaEmissao)
    KT_PROPERTY(TCVFormaPagamento, formaPagamento)
    KT_PROPERTY(TCVIndicadorArredondamento, indicadorArredondamento)
    KT_PROPERTY(TCVIndicadorIE, indicadorIE)
    KT_PROPERTY(TCVIndicadorProducao, indicadorProducao)
    KT_PROPERTY(TCVModeloEmissao, modeloEmissao)
    KT_PROPERTY(TCVModeloImpressora, modeloImpressora)
    KT_PROPERTY(TCVMotivoCancelamento, motivoCancelamento)
    KT_PROPERTY(TCVMotivoDesoneracaoICMS, motivoDesoneracaoICMS)
    KT_PROPERTY(TCVProcessoSituacao, processoSituacao)
    KT_PROPERTY(TCVProcessoTipo, processoTipo)
    KT_PROPERTY(TCVRegime, regime)
    KT_PROPERTY(TCVReinfClassificacaoTributariaTabela08, reinfClassificacaoTributariaTabela08)
    KT_PROPERTY(TCVReinfIndicativoCprb, reinfIndicativoCprb)
    KT_PROPERTY(TCVReinfIndicativoObra, reinfIndicativoObra)
    KT_PROPERTY(TCVReinfIndicativoParticipacao, reinfIndicativoParticipacao)
    KT_PROPERTY(TCVReinfRegistro, reinfRegistro)
    KT_PROPERTY(TCVReinfRelacaoPessoa, reinfRelacaoPessoa)
    KT_PROPERTY(TCVReinfSituacaoPessoaJuridica, reinfSituacaoPessoaJuridica)
    KT_PROPERTY(TCVReinfSituacaoTransmissao, reinfSituacaoTransmissao)
    KT_PROPERTY(TCVReinfTipoDeducao, reinfTipoDeducao)
    KT_PROPERTY(TCVReinfTipoEntidadeLigacao, reinfTipoEntidadeLigacao)
    KT_PROPERTY(TCVReinfTipoIsencaoRendimento, reinfTipoIsencaoRendimento)
    KT_PROPERTY(TCVReinfTipoServicoTabela06, reinfTipoServicoTabela06)
    KT_PROPERTY(TCVSituacaoDevolucao, situacaoDevolucao)
    KT_PROPERTY(TCVSituacaoManifesto, situacaoManifesto)
    KT_PROPERTY(TCVSituacaoRP, situacaoRP)
    KT_PROPERTY(TCVSituacaoNota, situacaoNota)
    KT_PROPERTY(TCVSituacaoSerieNumeracaoStatus, situacaoSerieNumeracaoStatus)
    KT_PROPERTY(TCVStatus, status)
    KT_PROPERTY(TCVStatusArquivo, statusArquivo)
    KT_PROPERTY(TCVStatusConferencia, statusConferencia)
    KT_PROPERTY(TCVTipoAlteracao, tipoAlteracao)
    KT_PROPERTY(TCVTipoArquivoPAF, tipoArquivoPAF)
    KT_PROPERTY(TCVTipoConsultaDistribuicao, tipoConsultaDistribuicao)
    KT_PROPERTY(TCVTipoDebitoCredito, tipoDebitoCredito)
    KT_PROPERTY(TCVTipoDocumento, tipoDocumento)
    KT_PROPERTY(TCVTipoEnvio, tipoEnvio)
    KT_PROPERTY(TCVTipoImposto, tipoImposto)
    KT_PROPERTY(TCVTipoIntegracaoPagamento, tipoIntegracaoPagamento)
    KT_PROPERTY(TCVTipoLogradouro, tipoLogradouro)
    KT_PROPERTY(TCVTipoOperacao, tipoOperacao)
    KT_PROPERTY(TCVTipoPeriodo, tipoPeriodo)
    KT_PROPERTY(TCVTipoRegraDC, tipoRegraDC)

public:
    // Defaulted equality compares all 47 members, which is how a read-back object is checked
    // against the one sent.
    bool operator==(const TTodasEnumeracoes &) const = default;
};

// Finds an enumeration property's QMetaEnum. It keeps the type name after its last "::" and looks
// it up in the meta-object of the scope that declares it. When the type has no meta-object, the
// result is an invalid QMetaEnum.
QMetaEnum EnumOf(const QMetaProperty &property)
{
    const QMetaObject *scope = property.metaType().metaObject();
    QByteArray name(property.metaType().name());
    name = name.mid(name.lastIndexOf("::") + 2);
    return scope ? scope->enumerator(scope->indexOfEnumerator(name.constData())) : QMetaEnum();
}

// Every property set to the value at position (round modulo its count).
TTodasEnumeracoes AtRound(int round)
{
    TTodasEnumeracoes all;
    const QMetaObject &meta = TTodasEnumeracoes::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const QMetaEnum values = EnumOf(property);
        // Makes a default value of the property's own enumeration type, giving storage of the
        // right type to overwrite.
        QVariant value(property.metaType(), nullptr);
        // Wraps so that short enumerations still get a position each round. For example, round 5
        // on a 3-key enumeration gives 2.
        const int ordinal = round % values.keyCount();
        // Every enumeration here has the size of an int.
        *static_cast<int *>(value.data()) = ordinal;
        // Fails when the variant's type does not match the property, so a wrongly typed value
        // shows up here.
        EXPECT_TRUE(property.writeOnGadget(&all, value));
    }
    return all;
}

// A null or non-object document gives an empty object, so bad text fails the comparisons rather
// than crashing.
QJsonObject Parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonObject Parse(const char *text)
{
    return Parse(QString::fromUtf8(text));
}
} // namespace

TEST(CarvontelJsonTest, EveryEnumerationIdentifierRoundTrips)
{
    const QMetaObject &meta = TTodasEnumeracoes::staticMetaObject;
    // Pins the property count; adding an enumeration here also needs the 47 below updated.
    ASSERT_EQ(meta.propertyCount() - meta.propertyOffset(), 47);
    int longest = 0;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        ASSERT_TRUE(EnumOf(meta.property(i)).isValid()) << meta.property(i).name();
        // Rounds run up to the largest key count, so every identifier of every enumeration is
        // written at least once.
        longest = std::max(longest, EnumOf(meta.property(i)).keyCount());
    }
    auto writer = TKTJSONDefault::Deserializer<TTodasEnumeracoes>(true);
    auto reader = TKTJSONDefault::Serializer<TTodasEnumeracoes>(true);
    for (int round = 0; round < longest; ++round) {
        const TTodasEnumeracoes sent = AtRound(round);
        // Parsing the written text lets each member be checked by name rather than by its place in
        // the string.
        const QJsonObject json = Parse(writer->ObjectToJsonString(sent));
        ASSERT_EQ(json.size(), 47);
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            const QMetaEnum values = EnumOf(property);
            EXPECT_EQ(json.value(QLatin1String(property.name())).toString(),
                      QLatin1String(values.valueToKey(round % values.keyCount())))
                << property.name();
        }
        // Read into an object whose every value differs, so that each one must change.
        TTodasEnumeracoes received = AtRound(round + 1);
        // Reads into an object already holding other values, so an unchanged member shows up as a
        // mismatch.
        reader->JsonObjectToObject(received, json);
        EXPECT_EQ(received, sent) << "round " << round;
    }
}

TEST(CarvontelJsonTest, NewCompanyWithEveryMember)
{
    const TCarvontelModeloEmpresa empresa;
    // The exact text fixes every member, empty ones included, in declaration order, with
    // cscHomologacao, cscProducao and endereco nested. The default regime is written as its
    // identifier.
    EXPECT_EQ(ToJSONString(empresa),
              QStringLiteral(
                  R"({"_id":"","regime":"rRegimeNormal","cnae":"","logotipo":"",)"
                  R"("cscHomologacao":{"id":"","codigo":""},"cscProducao":{"id":"","codigo":""},)"
                  R"("nome":"","nomeFantasia":"","numDocumento":"","email":"","dddTelefone":"","telefone":"",)"
                  R"("inscricaoEstadual":"","inscricaoMunicipal":"","inscricaoSuframa":"",)"
                  R"("endereco":{"logradouro":"","numero":"","complemento":"","bairro":"","cep":"",)"
                  R"("codMunicipioIBGE":"","nomeCidade":"","uf":"","codigoPais":"","nomePais":""}})"));
}

TEST(CarvontelJsonTest, NewCompanyWithEmptyValuesDropped)
{
    const TCarvontelModeloEmpresa empresa;
    // Empty strings and nested objects left empty are dropped, so a new company keeps only regime.
    // Filled nested members keep just their own set values.
    EXPECT_EQ(ToJSONObject(empresa), Parse(R"({"regime":"rRegimeNormal"})"));

    TCarvontelModeloEmpresa filled;
    filled._id = QStringLiteral("e1");
    filled.regime = TCVRegime::rSimplesNacional;
    filled.endereco.uf = QStringLiteral("PR");
    filled.cscProducao.codigo = QStringLiteral("C0D1G0");
    EXPECT_EQ(ToJSONObject(filled),
              Parse(R"({"_id":"e1","regime":"rSimplesNacional","cscProducao":{"codigo":"C0D1G0"},)"
                    R"("endereco":{"uf":"PR"}})"));
}

// The company and its TCarvontelModeloPessoa base each have an _id. Writing gives one "_id" with
// the company's value, and reading fills both.
TEST(CarvontelJsonTest, CompanyIdIsWrittenOnceAndReadIntoBoth)
{
    TCarvontelModeloEmpresa empresa;
    empresa._id = QStringLiteral("da-empresa");
    empresa.TCarvontelModeloPessoa::_id = QStringLiteral("da-pessoa");
    const QString text = ToJSONString(empresa);
    EXPECT_EQ(text.count(QStringLiteral("\"_id\"")), 1);
    EXPECT_EQ(Parse(text).value(QStringLiteral("_id")).toString(), QStringLiteral("da-empresa"));
    EXPECT_FALSE(text.contains(QStringLiteral("da-pessoa")));

    TCarvontelModeloEmpresa read;
    FromJSONObject(read, Parse(R"({"_id":"6650f1","nome":"Mercado","regime":"rSimplesExcessoSublimiteReceitaBruta"})"));
    EXPECT_EQ(read._id, QStringLiteral("6650f1"));
    EXPECT_EQ(read.TCarvontelModeloPessoa::_id, QStringLiteral("6650f1"));
    EXPECT_EQ(read.nome, QStringLiteral("Mercado"));
    EXPECT_EQ(read.regime, TCVRegime::rSimplesExcessoSublimiteReceitaBruta);
}

TEST(CarvontelJsonTest, CompanyReadFromTheServiceAnswer)
{
    TCarvontelModeloEmpresa empresa;
    FromJSONString(empresa, QStringLiteral(
                                R"({"_id":"e9","inscricaoEstadual":"  123.456.789 \t","endereco":{"uf":"SC",)"
                                R"("nomeCidade":"Joinville"},"cscHomologacao":{"id":"2","codigo":"H0M"},)"
                                R"("cscProducao":{"id":"1","codigo":"PR0D"}})"));
    // Whitespace around the value, tab included, is gone when it is read: "  123.456.789 \t" gives
    // "123.456.789".
    EXPECT_EQ(empresa.inscricaoEstadual(), QStringLiteral("123.456.789"));
    EXPECT_EQ(empresa.endereco.uf, QStringLiteral("SC"));
    EXPECT_EQ(empresa.endereco.nomeCidade, QStringLiteral("Joinville"));
    EXPECT_EQ(empresa.cscHomologacao.codigo, QStringLiteral("H0M"));
    EXPECT_EQ(empresa.cscProducao.id, QStringLiteral("1"));
    // Members absent from the answer keep the company's defaults.
    EXPECT_EQ(empresa.regime, TCVRegime::rRegimeNormal);
}

// One list of keys is written under both "numeroNFSe" and "chaveEletronica". On read, "numeroNFSe"
// alone fills chaveEletronica.
TEST(CarvontelJsonTest, EmailWritesBothNamesOfItsDocumentList)
{
    TCarvontelModeloEmail email;
    email.setChaveEletronica({QStringLiteral("k1"), QStringLiteral("k2")});
    email.AddDestinatario(QStringLiteral("a@x.com"), QStringLiteral("Ana"));
    const QJsonObject json = ToJSONObject(email);
    const QJsonArray both{QStringLiteral("k1"), QStringLiteral("k2")};
    EXPECT_EQ(json.value(QStringLiteral("numeroNFSe")).toArray(), both);
    EXPECT_EQ(json.value(QStringLiteral("chaveEletronica")).toArray(), both);
    EXPECT_EQ(json.value(QStringLiteral("destinatarios")).toArray(),
              QJsonArray{Parse(R"({"nome":"Ana","email":"a@x.com"})")});

    TCarvontelModeloEmail read;
    // Only the e-mail is given for the copy recipient, and it alone must be read into the one
    // entry.
    FromJSONObject(read, Parse(R"({"numeroNFSe":["7","8"],"destinatariosCc":[{"email":"b@x.com"}]})"));
    EXPECT_EQ(read.chaveEletronica(), (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
    ASSERT_EQ(read.destinatariosCc.size(), 1);
    EXPECT_EQ(read.destinatariosCc[0].email, QStringLiteral("b@x.com"));
}

#include "CarvontelJsonTest.moc"
