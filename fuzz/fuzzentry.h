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
    // Control characters (NUL above all) escaped, so the whole text shows.
    QString shown;
    for (const QChar c : problem)
        shown += c.unicode() < 32 || c.unicode() == 127 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
    std::fprintf(stderr, "broken promise: %s\n", shown.toUtf8().constData());
    std::abort();
}

} // namespace vantor::fuzz
