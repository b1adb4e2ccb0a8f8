#include "benchsupport.h"

#include <unistd.h>

namespace vantor::bench {

namespace {

QString procFile(qint64 processId, const char *name)
{
    const QString process = processId > 0 ? QString::number(processId) : QStringLiteral("self");
    return QStringLiteral("/proc/%1/%2").arg(process, QLatin1String(name));
}

} // namespace

long statusKiB(const char *field, qint64 processId)
{
    QFile status(procFile(processId, "status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

QPair<double, double> processCpuMs(qint64 processId)
{
    QFile stat(procFile(processId, "stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    // The fields after the command name, which is in parentheses and may
    // hold spaces; utime and stime are the 14th and 15th fields of the line.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return {};
    const double msPerTick = 1000.0 / double(::sysconf(_SC_CLK_TCK));
    return {fields[11].toDouble() * msPerTick, fields[12].toDouble() * msPerTick};
}

} // namespace vantor::bench
