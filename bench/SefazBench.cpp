// SEFAZ consultations of one run, against the in-process TLS stand-in with a client certificate.
//
// 1. A prepared emitter asks about 200 notes in a row: the preparation plus the first
//    consultation against the median of the others, and how often the certificate file was
//    opened in the run (counted with inotify).
// 2. The import pipeline (SQL Server through FreeTDS, the ZEQ and SEFAZ stand-ins) without its one-second wait
//    between notes: the cost of a note when the run keeps its connection and certificate, and
//    when every note has to start over as if the certificate had just been chosen again.
//    Needs the SQL Server stand-in and the PostgreSQL test server under it (scripts/mssql-test-server
//    start, which starts both); skipped without them.
//
// The machine is shared and noisy: read the ratios, not the absolute times.
#include "tests/app/ServicesTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kNotas = 200;
constexpr int kRodadas = 3;
constexpr int kNotasPipeline = 100;

double Mediana(std::vector<double> AValores)
{
    std::sort(AValores.begin(), AValores.end());
    return AValores.empty() ? 0 : AValores[AValores.size() / 2];
}

// Counts the openings of one file from now on. Closings are watched too: the kernel merges an
// event into an identical one still unread, so openings in a row would count as one. Read often
// enough (after each consultation) for the queue not to fill.
class TContadorAberturas
{
public:
    explicit TContadorAberturas(const QString &AArquivo)
        : FFd(inotify_init1(IN_NONBLOCK))
    {
        inotify_add_watch(FFd, QFile::encodeName(AArquivo).constData(), IN_OPEN | IN_CLOSE);
    }
    ~TContadorAberturas() { close(FFd); }
    int Aberturas()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t lidos; (lidos = read(FFd, buffer, sizeof buffer)) > 0;)
            for (char *p = buffer; p < buffer + lidos; p += sizeof(inotify_event) + reinterpret_cast<inotify_event *>(p)->len)
                if (reinterpret_cast<inotify_event *>(p)->mask & IN_OPEN)
                    ++FAberturas;
        return FAberturas;
    }

private:
    int FFd;
    int FAberturas = 0;
};

class TBancada : public servicestest::ServicesFixture
{
public:
    TBancada() { SetUpTestSuite(); }
    ~TBancada() override { TearDownTestSuite(); }
    void TestBody() override {}
    using servicestest::ServicesFixture::SetUp;
    using servicestest::ServicesFixture::TearDown;

    void Emissor()
    {
        FPasta.WriteSettings("{}");
        TSefazTestPki &pki = SefazTestPkiComum();
        servicestest::Gravar(TSefazConfiguracao::PastaAutoridadesPadrao(FPasta.Path()) + QStringLiteral("ac.pem"), pki.CaPem());
        const QString pfx = FPasta.Path() + QStringLiteral("empresa.pfx");
        pki.CriarPfx(pfx, servicestest::kSenha, QStringLiteral("EMPRESA TESTE LTDA"), servicestest::kCnpj, "1001");
        TNFCeUtilModeloEmpresa empresa;
        empresa.UF = QStringLiteral("SP");
        FSefaz->Responder(Autorizacao(100, servicestest::kMotivoAutorizado, true));
        const QString xml = SefazTestNFCe();

        std::printf("1. Prepared emitter, %d consultations in a row (%d runs)\n", kNotas, kRodadas);
        std::vector<double> razoes;
        for (int rodada = 0; rodada < kRodadas; ++rodada) {
            TContadorAberturas contador(pfx);
            const long handshakes = FSefaz->Handshakes();
            QElapsedTimer relogio;
            relogio.start();
            std::unique_ptr<TNFCeUtilComponentsEmissorACBr> emissor = NovoEmissor();
            emissor->EmpresaLocal(empresa).CertificadoArquivo(pfx, servicestest::kSenha).Ambiente(TNFCeAmbiente::taHomologacao);
            bool ok = !emissor->ConsultarChave(SefazTestChave, xml).isEmpty();
            const double primeira = relogio.nsecsElapsed() / 1e6;
            contador.Aberturas();
            std::vector<double> outras;
            for (int i = 1; i < kNotas; ++i) {
                relogio.restart();
                ok = !emissor->ConsultarChave(SefazTestChave, xml).isEmpty() && ok;
                outras.push_back(relogio.nsecsElapsed() / 1e6);
                contador.Aberturas();
            }
            emissor.reset();
            const double mediana = Mediana(outras);
            razoes.push_back(mediana / primeira);
            std::printf("   run %d: preparation + first %.2f ms, median of the others %.3f ms, ratio %.3f; "
                        "certificate file opened %d times; TLS handshakes %ld%s\n",
                        rodada + 1, primeira, mediana, mediana / primeira, contador.Aberturas(), FSefaz->Handshakes() - handshakes,
                        ok ? "" : " (SOME ANSWER WAS NOT AUTHORISED)");
        }
        std::printf("   median ratio later/first: %.3f (goal <= 0.333)\n\n", Mediana(razoes));
    }

    void Pipeline()
    {
        Empresa();
        const QByteArray xml = SefazTestNFCe().toUtf8();
        for (int numero = 1; numero <= kNotasPipeline; ++numero)
            Conteudo(Nota({.Numero = numero}), xml);
        const QString pfx = CaminhoCertificado();

        // Each run loads the period's notes and asks SEFAZ and ZEQ about every one of them.
        const auto porNota = [&](const std::function<void()> &AAntesDeCadaNota) {
            FServico->Espera([&](int) { AAntesDeCadaNota(); });
            FLog.clear();
            QElapsedTimer relogio;
            relogio.start();
            FServico->Integrar();
            const double ms = relogio.nsecsElapsed() / 1e6 / kNotasPipeline;
            if (Linhas(QStringLiteral("Nota ")).size() != kNotasPipeline)
                std::printf("   (not every note was imported: %s)\n", qPrintable(FLog.last()));
            return ms;
        };
        const auto mantida = [] {};
        // What every note used to pay: the certificate chosen again drops what the run had kept.
        const auto recomecada = [&] {
            if (TNFCeUtilComponentsEmissorACBr *emissor = FServico->Emissor())
                emissor->CertificadoArquivo(pfx, servicestest::kSenha);
        };
        porNota(mantida); // warm-up: connections, schema, caches of the database
        std::vector<double> kept;
        std::vector<double> cold;
        for (int rodada = 0; rodada < 2; ++rodada) {
            kept.push_back(porNota(mantida));
            cold.push_back(porNota(recomecada));
        }
        const double k = *std::min_element(kept.begin(), kept.end());
        const double c = *std::min_element(cold.begin(), cold.end());
        std::printf("2. Import pipeline without the wait, %d notes a run (best of 2)\n", kNotasPipeline);
        std::printf("   per note, connection and certificate kept for the run: %.2f ms\n", k);
        std::printf("   per note, starting over at every note:                %.2f ms\n", c);
        std::printf("   ratio starting over / kept: %.2fx\n", c / k);
    }
};

bool PostgresDisponivel()
{
    try {
        TPontoDeVendaDatabase().Exec(QStringLiteral("select 1"));
        return true;
    } catch (const std::exception &e) {
        std::printf("2. Import pipeline skipped: %s\n   (start the servers with scripts/mssql-test-server start)\n", e.what());
        return false;
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    {
        TBancada bancada;
        bancada.Emissor();
    }
    if (PostgresDisponivel()) {
        TBancada bancada;
        bancada.SetUp();
        bancada.Pipeline();
        bancada.TearDown();
    }
    return 0;
}
