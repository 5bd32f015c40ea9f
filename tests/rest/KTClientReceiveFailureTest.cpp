// What the REST client does when taking in an answer fails inside libcurl's callbacks: the
// transfer is aborted and the send raises the client's own transport error; nothing unwinds
// through libcurl.

#include "rest/KTClient.Core.Exceptions.h"
#include "rest/KTClient.Interfaces.h"
#include "rest/KTClient.RestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <gtest/gtest.h>

#include "tests/support/RawHttpServer.h"

namespace
{
// Answers one request with a body far larger than the memory left to the process, streamed from
// one small buffer so that the server itself needs no memory while it sends.
class TEndlessBodyServer
{
public:
    TEndlessBodyServer()
    {
        FListener = testsupport::ListenOnLoopback(FPort);
        std::memset(FChunk, 'x', sizeof FChunk);
        FThread = std::thread([this] { Serve(); });
    }
    ~TEndlessBodyServer()
    {
        shutdown(FListener, SHUT_RDWR);
        close(FListener);
        FThread.join();
    }

    int Port() const { return FPort; }

private:
    void Serve()
    {
        const int connection = accept(FListener, nullptr, nullptr);
        if (connection < 0)
            return;
        char request[4096];
        (void)recv(connection, request, sizeof request, 0);
        static const char head[] = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                   "Content-Length: 8589934592\r\nConnection: close\r\n\r\n";
        bool open = send(connection, head, sizeof head - 1, MSG_NOSIGNAL) > 0;
        for (long long sent = 0; open && sent < 8589934592LL; sent += static_cast<long long>(sizeof FChunk))
            open = send(connection, FChunk, sizeof FChunk, MSG_NOSIGNAL) > 0;
        close(connection);
    }

    int FListener = -1;
    int FPort = 0;
    char FChunk[65536];
    std::thread FThread;
};

// Leaves the process AHeadroom bytes of address space beyond what it uses now.
void LimitMemory(long long AHeadroom)
{
    long long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(pages * sysconf(_SC_PAGESIZE) + AHeadroom);
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::abort();
}

// Runs in a child process (the memory limit must not reach the other tests): exit code 0 with
// the client's own error on standard error, anything else otherwise.
void SendUnderAMemoryLimit()
{
    TEndlessBodyServer server;
    const auto request = NewClientRequest()->BaseURL(QStringLiteral("http://127.0.0.1:%1").arg(server.Port()));
    LimitMemory(256LL << 20);
    try {
        request->Send();
    } catch (const EKTRestExceptionTransport &e) {
        std::fprintf(stderr, "transport error %d: %s\n", e.TransportCode(), e.what());
        std::_Exit(0);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "other error: %s\n", e.what());
        std::_Exit(2);
    }
    std::fprintf(stderr, "no error\n");
    std::_Exit(3);
}
} // namespace

TEST(KTClientReceiveFailure, RunningOutOfMemoryWhileTheBodyGrowsIsTheClientsOwnError)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves its shadow memory up front and ends the process when an
    // allocation fails, instead of letting it throw: the address-space limit cannot be shown there.
    GTEST_SKIP() << "not under AddressSanitizer";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SendUnderAMemoryLimit(), ::testing::ExitedWithCode(0),
                "transport error 27: Out of memory while receiving the answer");
}
