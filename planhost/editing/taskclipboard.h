#pragma once

#include "project.h"
#include "resourcenamestext.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace planhost {

// Task rows as clipboard data, so rows cut or copied in one planhost window
// can be pasted in another (of this instance or another one): every field,
// the links among the copied rows, and resources by name.
class TaskClipboard
{
public:
    static QString mimeType() { return QStringLiteral("application/x-planhost-tasks"); }

    // A copied row: the task with its UID and links as they were in the
    // project it came from, and its resources by name.
    struct Row
    {
        Task task;
        QList<ResourceNamesText::Entry> resources;
    };

    // The rows (ascending) of a project as clipboard data.
    static QByteArray encode(const Project &project, const QList<int> &rows);
    // The same rows as tab-separated text for other programs.
    static QString plainText(const Project &project, const QList<int> &rows);
    // The rows back. The data comes from outside: anything that is not what
    // encode writes, or holds values no plan can hold, throws vantor::Failure.
    static QList<Row> decode(const QByteArray &data);
};

} // namespace planhost
