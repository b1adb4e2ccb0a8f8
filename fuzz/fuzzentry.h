#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The libFuzzer side of a fuzz target: the input as bytes, and a broken
// promise turned into a crash that libFuzzer records with its input.
namespace vantor::fuzz {

inline QByteArray inputBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline void crashOnProblem(const QString &problem)
{
    if (problem.isEmpty())
        return;
    std::fprintf(stderr, "broken promise: %s\n", problem.toUtf8().constData());
    std::abort();
}

} // namespace vantor::fuzz
