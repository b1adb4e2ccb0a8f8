#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QPair>
#include <QString>
#include <cstdio>

// Small helpers the benchmarks share: peak memory of a process, reset
// between measurements, CPU time, and wall-clock timing.
namespace vantor::bench {

// Resets the peak resident size so the next reading covers what follows.
inline void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// A field of /proc/PID/status in kibibytes (VmHWM: peak, VmRSS: current) of
// this process, or of another one by its id; -1 when it cannot be read.
long statusKiB(const char *field, qint64 processId = 0);

// CPU time a running process has spent so far, user and system, in
// milliseconds (from /proc/PID/stat; zeros when it cannot be read).
QPair<double, double> processCpuMs(qint64 processId);

} // namespace vantor::bench
