#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <cstdio>

// Small helpers the benchmarks share: peak memory of this process, reset
// between measurements, and wall-clock timing.
namespace vantor::bench {

// Resets the peak resident size so the next reading covers what follows.
inline void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// A field of /proc/self/status in kibibytes (VmHWM: peak, VmRSS: current).
inline long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Peak resident size of a finished child process (RUSAGE_CHILDREN), KiB.
long childrenPeakKiB();

} // namespace vantor::bench
