#include "formatsfileaccess.h"

#include "mspdiwriter.h"
#include "planfilereader.h"

#include <malloc.h>

namespace planhost {

namespace {

// Reading a large plan builds a parse tree several times the size of the
// plan it leaves; the allocator would keep that memory for the process when
// freed. Give it back once the read is over, whether it succeeded or not.
struct ReturnFreedMemory
{
    ~ReturnFreedMemory() { malloc_trim(0); }
};

} // namespace

Project FormatsFileAccess::read(const QString &path)
{
    ReturnFreedMemory afterwards;
    return readPlanFile(path);
}

Project FormatsFileAccess::readWithPassword(const QString &path, const QString &password)
{
    ReturnFreedMemory afterwards;
    PlanFileReader::ReadOptions options;
    options.password = password;
    return PlanFileReader::read(path, options);
}

Project FormatsFileAccess::readNoting(const QString &path, const QString &password, QStringList *notices)
{
    ReturnFreedMemory afterwards;
    PlanFileReader::ReadOptions options;
    options.password = password;
    options.notices = notices;
    return PlanFileReader::read(path, options);
}

void FormatsFileAccess::write(const Project &project, const QString &path)
{
    MspdiWriter::save(project, path);
}

} // namespace planhost
