#pragma once

// Splits a fuzzer's bytes into texts: each part is read as UTF-8 (invalid sequences become
// U+FFFD), parts are separated by a zero byte, and missing parts are empty.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline QStringList FuzzTexts(const std::uint8_t* data, std::size_t size, int count)
{
    QStringList texts;
    std::size_t start = 0;
    for (int part = 0; part < count; ++part) {
        std::size_t end = start;
        if (part + 1 < count) {
            while (end < size && data[end] != 0)
                ++end;
        } else {
            end = size;
        }
        if (start < size)
            texts.append(QString::fromUtf8(reinterpret_cast<const char*>(data + start), qsizetype(end - start)));
        else
            texts.append(QString());
        start = end + 1;
    }
    return texts;
}

// Stops the run with the message when a check fails: libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
