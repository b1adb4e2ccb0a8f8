#pragma once

#include "project.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <vector>

namespace planhost {

// Builds one plan out of several: the receiving end of a join. Each source
// plan first brings its calendars, resources and custom field definitions
// into the joined project; each task then made from one of its tasks takes
// that task's values beyond the few the join copies itself. What was merged,
// renamed or could not agree is collected for the join's summary.
//
// The rules:
// - Calendars: one of the same name and the same working time is the same
//   calendar; one of the same name and other working time comes over
//   renamed after its file.
// - The first source gives the joined project its calendar and properties;
//   the joined project starts at the earliest start of its sources.
// - A task whose file's project calendar is not the joined project's gets
//   its file's as task calendar, so it is scheduled as it was at home; a
//   source that starts after the joined project has its tasks that only
//   its start held (no predecessor, no date of their own) held there by a
//   Start No Earlier Than constraint.
// - Resources are one per name: the first source's values hold, and where a
//   later one differs the difference is listed.
// - Every task says which file it came from, in the custom text field
//   "Source file".
class PlanMerge
{
public:
    static inline const QString SourceFileAlias = QStringLiteral("Source file");

    // Brings in a source plan; returns its number (from 1). notices: what
    // the plan's reader could not carry over from its file, for the summary.
    int addSource(Project &joined, Project source, const QString &fileName, const QStringList &notices = {});

    // The task at joinedRow was made from the source's task at sourceRow:
    // it takes that task's values, its calendar and assignments pointed at
    // the joined project's own. Throws vantor::Failure for rows that do not
    // exist or a source already let go.
    void takeTaskValues(Project &joined, int source, int joinedRow, int sourceRow);

    // Lets go of a source's plan once its tasks have their values (the
    // calendar and resource maps stay, the tasks go).
    void releaseSource(int source);

    // Ends the join: holds the tasks of sources that start after the
    // joined project at their own start, and returns the summary lines.
    // failures: one line per file the join could not read.
    QStringList finish(Project &joined, const QStringList &failures);

    int sourceCount() const { return int(m_sources.size()); }
    // The definition of a joined plan's "Source file" field; empty when the
    // plan has none.
    static FieldValues sourceFileDefinition(const Project &project);
    // The FieldID of the "Source file" field: chosen at the end, as the last
    // text field no source uses (0 before).
    int sourceFileFieldId() const { return m_sourceFileFieldId; }

private:
    struct Source
    {
        QString fileName;
        Project plan;
        bool released = false;
        QHash<int, int> calendarUids; // source UID -> joined UID
        QHash<int, int> resourceUids; // source UID -> joined UID
        int projectCalendarUid = -1;  // in the joined project
        QDateTime start;
        int tasksTaken = 0;
        QList<int> taskUids;     // joined UIDs of the tasks made from it
        QList<int> freeTaskUids; // joined UIDs held at the start when it is later
    };

    Source &source(int number);
    void mergeCalendars(Project &joined, Source &source);
    int mergeCalendar(Project &joined, Source &source, Calendar calendar);
    void mergeResources(Project &joined, Source &source);
    void noteDifferences(const Project &joined, const Resource &held, const Resource &resource, int calendarUid,
                         const QString &fileName);
    void mergeFieldDefinitions(Project &joined, const Source &source);
    void takeProjectValues(Project &joined, const Source &source);
    void nameSourceFiles(Project &joined, QStringList &lines);

    std::vector<Source> m_sources;
    int m_sourceFileFieldId = 0;
    QHash<int, int> m_fieldUses; // custom fields the sources define or give values of, with how often
    QStringList m_calendarLines;
    QStringList m_differences;
    QStringList m_notices;
    QMap<QString, QStringList> m_resourceFiles; // resource name -> files that have it
    QMap<QString, QStringList> m_calendarFiles; // calendar name -> files whose calendar it became
};

} // namespace planhost
