#include "resourcenamestext.h"

#include "failure.h"
#include "plainspace.h"

#include <cmath>

namespace planhost {

namespace {

[[noreturn]] void refuse(const QString &text, const QString &why)
{
    throw vantor::Failure(vantor::errors::InvalidProcedureCall,
                          QStringLiteral("\"%1\" is not a list of resource names: %2.").arg(text, why));
}

QString percentText(double units)
{
    QString text = QString::number(std::round(units * 10000) / 100, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text + u'%';
}

} // namespace

QString ResourceNamesText::format(const QList<Entry> &entries, QChar separator)
{
    QStringList parts;
    for (const Entry &entry : entries)
        parts << (entry.units == 1 ? entry.name : entry.name + u'[' + percentText(entry.units) + u']');
    return parts.join(separator);
}

QList<ResourceNamesText::Entry> ResourceNamesText::parse(const QString &text, QChar separator)
{
    QList<Entry> entries;
    if (text.trimmed().isEmpty())
        return entries;
    for (const QString &rawPart : text.split(separator)) {
        // The text's own padding goes; a name keeps its other spaces.
        QString part = PlainSpace::trimmed(rawPart);
        Entry entry;
        if (part.endsWith(u']')) {
            const qsizetype open = part.lastIndexOf(u'[');
            if (open < 0)
                refuse(text, QStringLiteral("\"%1\" has no opening bracket").arg(part));
            QString units = part.mid(open + 1, part.size() - open - 2).trimmed();
            if (units.endsWith(u'%'))
                units.chop(1);
            units.replace(u',', u'.');
            bool ok = false;
            const double percent = units.trimmed().toDouble(&ok);
            // Far beyond any resource's units, percentages would no longer
            // keep their hundredths, and their text would change on each
            // reading.
            if (!ok || !std::isfinite(percent) || percent < 0 || percent > 1e9)
                refuse(text, QStringLiteral("\"%1\" has no valid units").arg(part));
            entry.units = percent / 100;
            part = PlainSpace::trimmed(part.left(open));
        }
        if (part.isEmpty())
            refuse(text, QStringLiteral("a name is empty"));
        if (part.contains(u'[') && !part.contains(u']'))
            refuse(text, QStringLiteral("\"%1\" has a bracket that is not closed").arg(part));
        // Brackets mark units; a name holding them would read back as other
        // units on another name.
        if (part.contains(u'[') || part.contains(u']'))
            refuse(text, QStringLiteral("\"%1\" holds a square bracket").arg(part));
        entry.name = part;
        entries << entry;
    }
    return entries;
}

} // namespace planhost
