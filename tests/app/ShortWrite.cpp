/*
 * Takes the place of write() for the whole process so tests can cut writes short: while armed, a
 * call on a descriptor whose path holds the armed text sends at most the armed byte count and, if
 * asked, the next call on that descriptor fails with EINTR before sending anything. Arming resets
 * the counters and any pending interruption; disarming only clears the flag, so the counts stay
 * readable afterwards. One mutex guards all of this state.
 */
#include "tests/app/ShortWrite.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::mutex trava;
bool armado = false;
std::string trecho;
std::size_t maximo = 0;
bool interromper = false;
// Descriptor whose last write was cut short and whose next call fails with EINTR.
int pendente = -1;
std::size_t curtas = 0;
std::size_t interrompidas = 0;

bool Alvo(int AFd)
{
    char link[64];
    char caminho[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", AFd);
    // readlink does not end the text with a NUL, hence the byte kept free and the terminator set
    // below; a failed lookup counts as no match.
    const ssize_t n = readlink(link, caminho, sizeof caminho - 1);
    if (n <= 0)
        return false;
    caminho[n] = '\0';
    return std::strstr(caminho, trecho.c_str()) != nullptr;
}
} // namespace

extern "C" {
void ShortWriteArm(const char *ATrecho, std::size_t AMaximo, bool AInterromper)
{
    std::lock_guard<std::mutex> guarda(trava);
    trecho = ATrecho;
    maximo = AMaximo;
    interromper = AInterromper;
    pendente = -1;
    curtas = 0;
    interrompidas = 0;
    armado = true;
}

void ShortWriteDisarm()
{
    std::lock_guard<std::mutex> guarda(trava);
    armado = false;
}

std::size_t ShortWriteShortCalls()
{
    std::lock_guard<std::mutex> guarda(trava);
    return curtas;
}

std::size_t ShortWriteInterruptedCalls()
{
    std::lock_guard<std::mutex> guarda(trava);
    return interrompidas;
}

// Takes the C library's place for every caller in the process, Qt's file engine included.
ssize_t write(int AFd, const void *ABuffer, std::size_t ATamanho)
{
    std::size_t tamanho = ATamanho;
    {
        std::lock_guard<std::mutex> guarda(trava);
        // Zero-byte calls pass through untouched and uncounted.
        if (armado && ATamanho > 0 && Alvo(AFd)) {
            // Checked before the size, so the interrupted call sends nothing and clears the mark;
            // the caller's retry is then capped again.
            if (pendente == AFd) {
                pendente = -1;
                ++interrompidas;
                errno = EINTR;
                return -1;
            }
            // For example, a cap of 4 and a call of 10 bytes sends 4 and returns what the kernel
            // reports.
            if (ATamanho > maximo) {
                tamanho = maximo;
                ++curtas;
                if (interromper)
                    pendente = AFd;
            }
        }
    }
    // The raw system call, outside the lock, so this function never calls itself.
    return syscall(SYS_write, AFd, ABuffer, tamanho);
}
}
