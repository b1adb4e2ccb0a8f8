#pragma once

#include "project.h"

#include <QByteArray>
#include <QString>

namespace planhost {

// Writes a project as Project XML (MSPDI) in the element order the
// schema requires: the header, a standard calendar, the tasks (the project
// summary row first, blank rows as IsNull slots), their links, resources and
// assignments.
class MspdiWriter
{
public:
    // The whole document, UTF-8.
    static QByteArray toXml(const Project &project);

    // Saves atomically: a new file is written beside the target and renamed
    // over it only when complete, so a failed save leaves the target as it
    // was. Throws vantor::Failure naming the file when it cannot be saved.
    static void save(const Project &project, const QString &path);
};

} // namespace planhost
