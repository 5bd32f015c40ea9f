#pragma once
// A write interposer for tests (tests/app/ShortWrite.cpp, a shared library linked into the
// test binary ahead of the C library): while armed, every write() to a file whose path holds a
// given text takes at most a given number of bytes, as network and FUSE shares may; it can also
// make the call that follows each short write fail with EINTR, as a signal arriving before any
// byte of it went through does (POSIX: a write interrupted after some bytes returns their count).

#include <cstddef>

extern "C" {
// ATrecho: a text of the file's path (a file written beside its target under a temporary name
// still holds the folder's name). AMaximo: the most bytes one call takes.
void ShortWriteArm(const char *ATrecho, std::size_t AMaximo, bool AInterromper);
void ShortWriteDisarm();
// Short writes, and interrupted calls, since the last arming.
std::size_t ShortWriteShortCalls();
std::size_t ShortWriteInterruptedCalls();
}

// Armed for the life of the object.
class TShortWrite
{
public:
    TShortWrite(const char *ATrecho, std::size_t AMaximo, bool AInterromper)
    {
        ShortWriteArm(ATrecho, AMaximo, AInterromper);
    }
    ~TShortWrite() { ShortWriteDisarm(); }
    TShortWrite(const TShortWrite &) = delete;
    TShortWrite &operator=(const TShortWrite &) = delete;
};
