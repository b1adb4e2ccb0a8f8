#pragma once

#include "planfilereader.h"
#include "project.h"

#include <QByteArray>
#include <QString>

class QIODevice;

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

    // Saves atomically through SaveTarget: a new file is written beside the
    // target and renamed over it only when complete, so a failed save leaves
    // the target as it was, and no plan planhost cannot write back is
    // replaced. Throws vantor::Failure naming the file when it cannot be
    // saved, when the document would be larger than maxSize (by default the
    // largest file the readers open), or when a date lies outside what a
    // plan may hold: what is saved always opens again.
    static void save(const Project &project, const QString &path, qint64 maxSize = PlanFileReader::MaxFileSize);

    // Writes the document to an open device as it is printed, the project's
    // name as it is. The prolog (processing instructions or comments, which
    // readers of the document pass over) follows the XML declaration. False
    // when a write failed; the device says why. Throws vantor::Failure, part
    // of the document written, for a document larger than maxSize or a date
    // outside what a plan may hold.
    static bool write(const Project &project, QIODevice &device, const QByteArray &prolog = {},
                      qint64 maxSize = PlanFileReader::MaxFileSize);
};

} // namespace planhost
