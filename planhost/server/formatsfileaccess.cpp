#include "formatsfileaccess.h"

#include "mspdiwriter.h"
#include "planfilereader.h"

namespace planhost {

Project FormatsFileAccess::read(const QString &path)
{
    return readPlanFile(path);
}

void FormatsFileAccess::write(const Project &project, const QString &path)
{
    MspdiWriter::save(project, path);
}

} // namespace planhost
