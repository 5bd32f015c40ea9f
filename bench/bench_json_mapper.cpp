// The JSON mapper against hand-written QJsonObject code for the same model, both ways.
#include "BenchNota.h"

#include "rest/KTJSON.DateTime.Helper.h"
#include "rest/KTJSON.Helper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace
{
// Number of notes each benchmark builds before timing. Every timed iteration goes through all of
// them, and SetItemsProcessed multiplies by this, so items per second counts notes.
constexpr int kObjects = 10000;

// Only the fields derived from i change between notes; the rest are fixed, so every note has about
// the same size. For example, i = 7 pads 7 to twelve digits after the fixed prefix of _id, giving
// "65a1f0c2e4b0000000000007", while chaveAcesso pads it to sixteen and numero and numeroRP carry
// it unpadded.
TBenchNota MakeNota(int i)
{
    TBenchNota n;
    n._id = QStringLiteral("65a1f0c2e4b0%1").arg(i, 12, 10, QLatin1Char('0'));
    n.chaveAcesso = QStringLiteral("3524011234567800019965001000%1").arg(i, 16, 10, QLatin1Char('0'));
    n.numero = i;
    n.serie = 1;
    n.modelo = 65;
    n.dataEmissao = EncodeDateTime(2024, 1, 2, 13, 4, 5, 0);
    n.dataAutorizacao = EncodeDateTime(2024, 1, 2, 13, 5, 0, 0);
    n.situacao = TBenchSituacao::snAutorizada;
    n.protocolo = QStringLiteral("135240000012345");
    n.naturezaOperacao = QStringLiteral("VENDA AO CONSUMIDOR");
    n.valorProdutos = 150.75;
    n.valorDesconto = 5.5;
    n.valorFrete = 0;
    n.valorSeguro = 0;
    n.valorOutros = 1.25;
    n.valorTotal = 146.5;
    n.valorICMS = 26.37;
    n.valorPIS = 2.41;
    n.valorCOFINS = 11.13;
    n.valorTributos = Currency::FromDouble(39.91);
    n.contingencia = true;
    n.informacoesComplementares = QStringLiteral("Tributos aproximados: R$ 39,91 (Fonte: IBPT)");
    n.idEmpresa = QStringLiteral("b5a1c3d2-0000-4000-8000-000000000001");
    n.numeroRP = QString::number(i);
    n.serieRP = QStringLiteral("1");
    n.codigoNumerico = QStringLiteral("12345678");
    n.digitoVerificador = QStringLiteral("7");
    n.versaoAplicativo = QStringLiteral("1.0.0");
    n.motivo = QStringLiteral("Autorizado o uso da NF-e");
    n.status = 100;
    // Starting above 2^53, the limit below which a double holds every integer exactly, so nsu only
    // comes back unchanged through a path that keeps it as a 64-bit integer.
    n.nsu = 9007199254740993LL + i;
    n.destinatario.nome = QStringLiteral("CONSUMIDOR FINAL");
    n.destinatario.numDocumento = QStringLiteral("12345678909");
    n.destinatario.email = QStringLiteral("cliente@example.com");
    n.destinatario.endereco.logradouro = QStringLiteral("Rua das Flores");
    n.destinatario.endereco.numero = QStringLiteral("100");
    n.destinatario.endereco.uf = QStringLiteral("SP");
    // The delivery address is a copy of the recipient's, so both nested address objects carry the
    // same values; bairro, cep, codMunicipioIBGE and nomeCidade stay at their defaults.
    n.enderecoEntrega = n.destinatario.endereco;
    // Five items per note, with quantidade k and valorTotal 10.15 * k; for k = 3 that is about
    // 30.45, as the product is a double.
    for (int k = 1; k <= 5; ++k) {
        TBenchItem item;
        item.numeroItem = k;
        item.codigo = QStringLiteral("P%1").arg(k);
        item.descricao = QStringLiteral("PRODUTO DE TESTE %1").arg(k);
        item.ncm = QStringLiteral("22021000");
        item.cfop = QStringLiteral("5102");
        item.quantidade = k;
        item.valorUnitario = 10.15;
        item.valorTotal = 10.15 * k;
        n.itens.append(item);
    }
    return n;
}

// Called before each benchmark's timed loop, so building the 10 000 notes is not part of any
// measured time; reserve sizes the list once.
QList<TBenchNota> Notas()
{
    QList<TBenchNota> notas;
    notas.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i)
        notas.append(MakeNota(i));
    return notas;
}

// ---- hand-written baseline ----
QJsonObject EnderecoToJson(const TBenchEndereco &e)
{
    // Writes all seven address keys, including the ones MakeNota leaves empty, so empty strings
    // are serialized too.
    return QJsonObject{{QStringLiteral("logradouro"), e.logradouro}, {QStringLiteral("numero"), e.numero},
                       {QStringLiteral("bairro"), e.bairro},         {QStringLiteral("cep"), e.cep},
                       {QStringLiteral("codMunicipioIBGE"), e.codMunicipioIBGE},
                       {QStringLiteral("nomeCidade"), e.nomeCidade}, {QStringLiteral("uf"), e.uf}};
}

// Builds the object key by key with insert; dates become ISO 8601 strings, Currency becomes a
// double, and the nested recipient, delivery address and item list are built as separate objects
// before being inserted.
QJsonObject NotaToJson(const TBenchNota &n)
{
    QJsonObject o;
    o.insert(QStringLiteral("_id"), n._id);
    o.insert(QStringLiteral("chaveAcesso"), n.chaveAcesso);
    o.insert(QStringLiteral("numero"), n.numero);
    o.insert(QStringLiteral("serie"), n.serie);
    o.insert(QStringLiteral("modelo"), n.modelo);
    o.insert(QStringLiteral("dataEmissao"), TKTDateTimeHelper::ToIso8601(n.dataEmissao));
    o.insert(QStringLiteral("dataAutorizacao"), TKTDateTimeHelper::ToIso8601(n.dataAutorizacao));
    // Every note MakeNota builds is snAutorizada, so the name is written as a constant instead of
    // being converted from n.situacao.
    o.insert(QStringLiteral("situacao"), QStringLiteral("snAutorizada"));
    o.insert(QStringLiteral("protocolo"), n.protocolo);
    o.insert(QStringLiteral("naturezaOperacao"), n.naturezaOperacao);
    o.insert(QStringLiteral("valorProdutos"), n.valorProdutos);
    o.insert(QStringLiteral("valorDesconto"), n.valorDesconto);
    o.insert(QStringLiteral("valorFrete"), n.valorFrete);
    o.insert(QStringLiteral("valorSeguro"), n.valorSeguro);
    o.insert(QStringLiteral("valorOutros"), n.valorOutros);
    o.insert(QStringLiteral("valorTotal"), n.valorTotal);
    o.insert(QStringLiteral("valorICMS"), n.valorICMS);
    o.insert(QStringLiteral("valorPIS"), n.valorPIS);
    o.insert(QStringLiteral("valorCOFINS"), n.valorCOFINS);
    o.insert(QStringLiteral("valorTributos"), n.valorTributos.ToDouble());
    o.insert(QStringLiteral("contingencia"), n.contingencia);
    o.insert(QStringLiteral("cancelada"), n.cancelada);
    o.insert(QStringLiteral("informacoesComplementares"), n.informacoesComplementares);
    o.insert(QStringLiteral("idEmpresa"), n.idEmpresa);
    o.insert(QStringLiteral("numeroRP"), n.numeroRP);
    o.insert(QStringLiteral("serieRP"), n.serieRP);
    o.insert(QStringLiteral("codigoNumerico"), n.codigoNumerico);
    o.insert(QStringLiteral("digitoVerificador"), n.digitoVerificador);
    o.insert(QStringLiteral("versaoAplicativo"), n.versaoAplicativo);
    o.insert(QStringLiteral("motivo"), n.motivo);
    o.insert(QStringLiteral("status"), n.status);
    // Inserted as a 64-bit integer.
    o.insert(QStringLiteral("nsu"), n.nsu);
    QJsonObject dest{{QStringLiteral("nome"), n.destinatario.nome},
                     {QStringLiteral("numDocumento"), n.destinatario.numDocumento},
                     {QStringLiteral("email"), n.destinatario.email},
                     {QStringLiteral("endereco"), EnderecoToJson(n.destinatario.endereco)}};
    o.insert(QStringLiteral("destinatario"), dest);
    o.insert(QStringLiteral("enderecoEntrega"), EnderecoToJson(n.enderecoEntrega));
    // One object per item, all eight keys each.
    QJsonArray itens;
    for (const TBenchItem &i : n.itens)
        itens.append(QJsonObject{{QStringLiteral("numeroItem"), i.numeroItem}, {QStringLiteral("codigo"), i.codigo},
                                 {QStringLiteral("descricao"), i.descricao},   {QStringLiteral("ncm"), i.ncm},
                                 {QStringLiteral("cfop"), i.cfop},             {QStringLiteral("quantidade"), i.quantidade},
                                 {QStringLiteral("valorUnitario"), i.valorUnitario},
                                 {QStringLiteral("valorTotal"), i.valorTotal}});
    o.insert(QStringLiteral("itens"), itens);
    return o;
}

// A missing key gives an undefined QJsonValue, whose toString is an empty string, so an absent or
// empty address object yields an address of empty fields.
TBenchEndereco EnderecoFromJson(const QJsonObject &o)
{
    TBenchEndereco e;
    e.logradouro = o.value(QLatin1String("logradouro")).toString();
    e.numero = o.value(QLatin1String("numero")).toString();
    e.bairro = o.value(QLatin1String("bairro")).toString();
    e.cep = o.value(QLatin1String("cep")).toString();
    e.codMunicipioIBGE = o.value(QLatin1String("codMunicipioIBGE")).toString();
    e.nomeCidade = o.value(QLatin1String("nomeCidade")).toString();
    e.uf = o.value(QLatin1String("uf")).toString();
    return e;
}

// Reads every key the hand-written writer produces. A missing or mistyped key gives the
// converter's default (0, 0.0, false or an empty string) rather than an error, so a broken text
// still yields a note.
TBenchNota NotaFromJson(const QJsonObject &o)
{
    TBenchNota n;
    n._id = o.value(QLatin1String("_id")).toString();
    n.chaveAcesso = o.value(QLatin1String("chaveAcesso")).toString();
    n.numero = o.value(QLatin1String("numero")).toInt();
    n.serie = o.value(QLatin1String("serie")).toInt();
    n.modelo = o.value(QLatin1String("modelo")).toInt();
    // The date text must be in the form ToIso8601 writes for FromIso8601 to read it back.
    n.dataEmissao = TKTDateTimeHelper::FromIso8601(o.value(QLatin1String("dataEmissao")).toString());
    n.dataAutorizacao = TKTDateTimeHelper::FromIso8601(o.value(QLatin1String("dataAutorizacao")).toString());
    // Any text other than "snAutorizada", including a missing key, maps to snPendente.
    n.situacao = o.value(QLatin1String("situacao")).toString() == QLatin1String("snAutorizada")
                     ? TBenchSituacao::snAutorizada
                     : TBenchSituacao::snPendente;
    n.protocolo = o.value(QLatin1String("protocolo")).toString();
    n.naturezaOperacao = o.value(QLatin1String("naturezaOperacao")).toString();
    n.valorProdutos = o.value(QLatin1String("valorProdutos")).toDouble();
    n.valorDesconto = o.value(QLatin1String("valorDesconto")).toDouble();
    n.valorFrete = o.value(QLatin1String("valorFrete")).toDouble();
    n.valorSeguro = o.value(QLatin1String("valorSeguro")).toDouble();
    n.valorOutros = o.value(QLatin1String("valorOutros")).toDouble();
    n.valorTotal = o.value(QLatin1String("valorTotal")).toDouble();
    n.valorICMS = o.value(QLatin1String("valorICMS")).toDouble();
    n.valorPIS = o.value(QLatin1String("valorPIS")).toDouble();
    n.valorCOFINS = o.value(QLatin1String("valorCOFINS")).toDouble();
    n.valorTributos = Currency::FromDouble(o.value(QLatin1String("valorTributos")).toDouble());
    n.contingencia = o.value(QLatin1String("contingencia")).toBool();
    n.cancelada = o.value(QLatin1String("cancelada")).toBool();
    n.informacoesComplementares = o.value(QLatin1String("informacoesComplementares")).toString();
    n.idEmpresa = o.value(QLatin1String("idEmpresa")).toString();
    n.numeroRP = o.value(QLatin1String("numeroRP")).toString();
    n.serieRP = o.value(QLatin1String("serieRP")).toString();
    n.codigoNumerico = o.value(QLatin1String("codigoNumerico")).toString();
    n.digitoVerificador = o.value(QLatin1String("digitoVerificador")).toString();
    n.versaoAplicativo = o.value(QLatin1String("versaoAplicativo")).toString();
    n.motivo = o.value(QLatin1String("motivo")).toString();
    n.status = o.value(QLatin1String("status")).toInt();
    // toInteger reads the 64-bit nsu without going through toInt, which would not hold values
    // beyond 32 bits.
    n.nsu = o.value(QLatin1String("nsu")).toInteger();
    const QJsonObject dest = o.value(QLatin1String("destinatario")).toObject();
    n.destinatario.nome = dest.value(QLatin1String("nome")).toString();
    n.destinatario.numDocumento = dest.value(QLatin1String("numDocumento")).toString();
    n.destinatario.email = dest.value(QLatin1String("email")).toString();
    n.destinatario.endereco = EnderecoFromJson(dest.value(QLatin1String("endereco")).toObject());
    n.enderecoEntrega = EnderecoFromJson(o.value(QLatin1String("enderecoEntrega")).toObject());
    // toArray on a missing key gives an empty array, so such a note ends with no items.
    for (const QJsonValue &v : o.value(QLatin1String("itens")).toArray()) {
        const QJsonObject io = v.toObject();
        TBenchItem i;
        i.numeroItem = io.value(QLatin1String("numeroItem")).toInt();
        i.codigo = io.value(QLatin1String("codigo")).toString();
        i.descricao = io.value(QLatin1String("descricao")).toString();
        i.ncm = io.value(QLatin1String("ncm")).toString();
        i.cfop = io.value(QLatin1String("cfop")).toString();
        i.quantidade = io.value(QLatin1String("quantidade")).toDouble();
        i.valorUnitario = io.value(QLatin1String("valorUnitario")).toDouble();
        i.valorTotal = io.value(QLatin1String("valorTotal")).toDouble();
        n.itens.append(i);
    }
    return n;
}

// Both read benchmarks parse these same texts, written by the mapper's ToJSONString, so they
// compare readers over identical input.
QList<QString> Texts(const QList<TBenchNota> &notas)
{
    QList<QString> texts;
    for (const TBenchNota &n : notas)
        texts.append(ToJSONString(n));
    return texts;
}
} // namespace

// Times only ToJSONString per note; DoNotOptimize keeps each result alive so the call is not
// dropped as unused.
static void BM_Write_Mapper_Text(benchmark::State &state)
{
    const QList<TBenchNota> notas = Notas();
    for (auto _ : state)
        for (const TBenchNota &n : notas)
            benchmark::DoNotOptimize(ToJSONString(n));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Write_Mapper_Text)->Unit(benchmark::kMillisecond);

// Builds the object and then the compact text, with no indentation or line breaks, so this is
// object building plus text writing per note.
static void BM_Write_HandWritten_Text(benchmark::State &state)
{
    const QList<TBenchNota> notas = Notas();
    for (auto _ : state)
        for (const TBenchNota &n : notas)
            benchmark::DoNotOptimize(QJsonDocument(NotaToJson(n)).toJson(QJsonDocument::Compact));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Write_HandWritten_Text)->Unit(benchmark::kMillisecond);

// Object only, no text: compared with the text benchmark above it, this shows how much of the
// mapper's cost is writing text.
static void BM_Write_Mapper_Object(benchmark::State &state)
{
    const QList<TBenchNota> notas = Notas();
    for (auto _ : state)
        for (const TBenchNota &n : notas)
            benchmark::DoNotOptimize(ToJSONObject(n));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Write_Mapper_Object)->Unit(benchmark::kMillisecond);

// The hand-written object alone, the counterpart of the mapper's object benchmark.
static void BM_Write_HandWritten_Object(benchmark::State &state)
{
    const QList<TBenchNota> notas = Notas();
    for (auto _ : state)
        for (const TBenchNota &n : notas)
            benchmark::DoNotOptimize(NotaToJson(n));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Write_HandWritten_Object)->Unit(benchmark::kMillisecond);

// The serializer is created once, outside the timed loop, so its creation is not measured; each
// iteration only parses the texts.
static void BM_Read_Mapper(benchmark::State &state)
{
    const QList<QString> texts = Texts(Notas());
    auto reader = TKTJSONDefault::Serializer<TBenchNota>(true);
    for (auto _ : state)
        for (const QString &t : texts)
            benchmark::DoNotOptimize(reader->JsonStringToObject(t));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Read_Mapper)->Unit(benchmark::kMillisecond);

// Each note's time includes the UTF-16 to UTF-8 conversion, QJsonDocument parsing and
// NotaFromJson; a text that fails to parse gives an empty object and a note of defaults.
static void BM_Read_HandWritten(benchmark::State &state)
{
    const QList<QString> texts = Texts(Notas());
    for (auto _ : state)
        for (const QString &t : texts)
            benchmark::DoNotOptimize(NotaFromJson(QJsonDocument::fromJson(t.toUtf8()).object()));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Read_HandWritten)->Unit(benchmark::kMillisecond);

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
