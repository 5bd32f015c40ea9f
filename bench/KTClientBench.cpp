// 1 000 sequential small GETs to a local HTTPS server, with kept-alive connections reused and
// with a new connection (TCP and TLS handshake) per request.
#include "rest/KTClient.Interfaces.h"
#include "rest/KTClient.RestClient.Transfer.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TestCertificates.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace
{
// Number of GETs timed in each benchmark iteration; also scales the items-processed counter.
constexpr int kRequests = 1000;

// Owns the HTTPS test server and its certificates; every path gets a 200 JSON reply, and the
// client is pointed at the test CA so the TLS handshake succeeds.
struct TFixture
{
    testsupport::TTestCertificates Certificates;
    std::unique_ptr<testsupport::THttpTestServer> Server;

    TFixture()
    {
        Server = std::make_unique<testsupport::THttpTestServer>(testsupport::THttpTestServerOptions{
            Certificates.ServerCertificateFile(), Certificates.ServerKeyFile(), QString()});
        Server->SetDefaultAnswer(testsupport::TScriptedAnswer::Json(200, R"({"ok":true})"));
        TKTClientRestClientTransfer::SetCertificateAuthorityFile(Certificates.CAFile());
    }
};

// A function-local static builds the server once, on the first call, so both benchmarks share it
// and startup runs before any timed loop.
TFixture &Fixture()
{
    static TFixture fixture;
    return fixture;
}

void SequentialGets(benchmark::State &AState, bool AReuse)
{
    const QString base = Fixture().Server->BaseUrl();
    // Connection reuse is a class-wide setting, so it must be set before the loop; every request
    // in the loop then follows it.
    TKTClientRestClientTransfer::SetConnectionReuse(AReuse);
    for (auto _ : AState) {
        for (int i = 0; i < kRequests; ++i) {
            // A fresh client is built per request; only the reuse setting decides whether the
            // connection is kept.
            const auto response = NewClientRequest()->BaseURL(base)->Resource(QStringLiteral("ping"))->Send();
            benchmark::DoNotOptimize(response->StatusCode());
        }
    }
    // Switches reuse back on once the run ends, whichever mode it measured.
    TKTClientRestClientTransfer::SetConnectionReuse(true);
    // With five iterations this reports 5 × 1000 = 5000 items.
    AState.SetItemsProcessed(AState.iterations() * kRequests);
}

void BM_Https1000Gets_Reuse(benchmark::State &AState)
{
    SequentialGets(AState, true);
}
void BM_Https1000Gets_NoReuse(benchmark::State &AState)
{
    SequentialGets(AState, false);
}
// A fixed iteration count adds the "/iterations:5" suffix that Finalize looks up by name.
BENCHMARK(BM_Https1000Gets_Reuse)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Https1000Gets_NoReuse)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints the ratio of the two after the usual table.
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    // Keeps each run's real time per iteration, in milliseconds because of the benchmark unit.
    void ReportRuns(const std::vector<Run> &AReports) override
    {
        ConsoleReporter::ReportRuns(AReports);
        for (const Run &run : AReports)
            FTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto reuse = FTimes.find("BM_Https1000Gets_Reuse/iterations:5");
        const auto fresh = FTimes.find("BM_Https1000Gets_NoReuse/iterations:5");
        // Prints only when both runs exist and the reuse time is positive, which avoids dividing
        // by zero; for example, 200 ms and 800 ms give 4.0x.
        if (reuse != FTimes.end() && fresh != FTimes.end() && reuse->second > 0)
            std::printf("1000 HTTPS GETs: %.1f ms with reuse, %.1f ms without; ratio %.1fx\n", reuse->second,
                        fresh->second, fresh->second / reuse->second);
    }

private:
    std::map<std::string, double> FTimes;
};
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
