#pragma once

#include "compoundfile.h"
#include "fieldmap.h"
#include "fixedtable.h"
#include "vardata.h"
#include "planbuilder.h"
#include "project.h"
#include "propsblock.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace planhost::mpp {

// One read of a .mpp file: checks the container and the format, undoes the
// MPP9 scrambling, and turns the task, resource, assignment and link tables
// into a Project. All state lives in one call of read().
class MppDocument
{
public:
    // The format and writer named in the file's CompObj stream.
    struct Format
    {
        int version = 0;      // 9, 12 or 14; other numbers are refused
        int writerMajor = 0;  // the writing application's major version, 0 when unknown
        QString formatName;
    };

    // password: the one a file protected for reading needs; empty, none.
    MppDocument(const QByteArray &bytes, const QString &fileNameForMessages, const QString &password = {});
    Project read();

    // Parses a CompObj stream; nullopt when it names no plan format.
    static std::optional<Format> formatFromCompObj(const QByteArray &compObj);

private:
    [[noreturn]] void damaged(const QString &reason, const QString &place = {}) const;
    QStringList tablePath(const QString &table, const QString &stream) const;
    QByteArray readTableStream(const QString &table, const QString &stream) const;
    FixedTable readFixedTable(const QString &table, qint64 recordSize, qint64 itemSize) const;
    VarData readVarData(const QString &table) const;
    FieldMap readMap(const PropsBlock &props, quint32 key, quint32 oldKey, const QString &what) const;
    void readTasks(const PropsBlock &props, PlanBuilder &builder);
    void readResources(const PropsBlock &props, Project &project);
    void readCalendars(const PropsBlock &props, Project &project);
    void readAssignments(const PropsBlock &props, PlanBuilder &builder);
    void readLinks(PlanBuilder &builder);

    void checkReadPassword() const;

    QByteArray m_bytes;
    QString m_fileName;
    QString m_password;
    std::optional<CompoundFile> m_container;
    Format m_format;
    QString m_dataStorage;
    quint8 m_scrambleMask = 0;
};

} // namespace planhost::mpp
