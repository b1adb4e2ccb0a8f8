#pragma once

#include <QList>
#include <QString>

namespace planhost {

// The text form of a task's resources: names joined by the list separator,
// units other than 100 % shown as "Name[50%]": "Ann,Bob[50%]".
class ResourceNamesText
{
public:
    struct Entry
    {
        QString name;
        double units = 1.0; // 1 = 100 %

        bool operator==(const Entry &) const = default;
    };

    static QString format(const QList<Entry> &entries, QChar separator = u',');

    // Parses a resource-names text; an empty text gives no entries. Names are
    // trimmed; throws vantor::Failure on an empty name, a name holding a
    // square bracket or malformed units.
    static QList<Entry> parse(const QString &text, QChar separator = u',');
};

} // namespace planhost
