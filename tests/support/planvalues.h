#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace vantor::test {

// Every value a Project XML document holds, for telling what a round trip
// kept: each leaf element of the project, its tasks, resources,
// assignments and calendars under a key that names where it stands by
// meaning (a task by UID, an assignment by its task and resource, a
// baseline by number, a custom field by field ID), never by position in
// the file. Read with pugixml on its own, apart from planhost's readers.
class PlanValues
{
public:
    enum class Part { Project, Task, Resource, Assignment, Calendar };

    // Parses a document; an empty result when it is not Project XML.
    static PlanValues of(const QByteArray &xml);

    // The leaf values of a part, key to text. Empty values are none.
    const QMap<QString, QString> &values(Part part) const { return m_values[int(part)]; }
    int count(Part part) const { return int(m_values[int(part)].size()); }

    // How the values of this document survive in another: how many of this
    // document's values the other holds with the same meaning (the same
    // number, duration, date or flag however spelled), and which did not.
    struct Comparison
    {
        int total = 0;
        int kept = 0;
        QStringList lost; // "key: expected / found"
    };
    Comparison keptIn(const PlanValues &other, Part part) const;

    // Two texts with the same meaning: numbers, Project XML durations,
    // dates and Booleans by value, anything else as it is written.
    static bool sameMeaning(const QString &a, const QString &b);

private:
    QMap<QString, QString> m_values[5];
};

} // namespace vantor::test
