// The binary plan reader against the real samples and their XML twins, its
// refusals, and its behaviour on damaged files.
#include "compoundfile.h"
#include "keptfields.h"
#include "mppdocument.h"
#include "mppfixtures.h"
#include "mppreader.h"
#include "mspdiwriter.h"
#include "../formats/mspdiorder.h"
#include "planfileerror.h"
#include "planvalues.h"
#include "rtftext.h"
#include "testsupport.h"
#include "twinplan.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

using namespace planhost;
using namespace vantor::test;

namespace {

using Mutation = std::function<void(QByteArray &)>;

// Four little-endian bytes of a 32-bit value, the form patchStream writes over table words:
// word(0x7FFFFFFF) gives FF FF FF 7F.
QByteArray word(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

// With no sample folder this is only "/" plus the path, so the slots using it first check that
// mppSampleDir is not empty.
QString samplePath(const QString &relative)
{
    return mppSampleDir() + QLatin1Char('/') + relative;
}

// The format named in the CompObj stream; its version and writerMajor choose the allowances and
// the known gaps.
mpp::MppDocument::Format formatOf(const QByteArray &bytes)
{
    const mpp::CompoundFile file(bytes, QStringLiteral("sample"));
    return mpp::MppDocument::formatFromCompObj(file.readStream({QStringLiteral("\x01" "CompObj")})).value();
}

// The known differences between a binary file and its twin.
Allowances allowancesFor(const MppSample &sample, const mpp::MppDocument::Format &format)
{
    // Each allowance depends on folder and format: a task-links file of version 14 gets
    // constraints and critical, and a version-12 file saved by writer 14 gets startConstraints
    // only.
    Allowances allowances;
    allowances.constraints = sample.folder == QLatin1String("task-links") && format.version == 14;
    allowances.startConstraints = format.version < 14 && format.writerMajor >= 14;
    allowances.critical = format.version == 14;
    return allowances;
}

// Values that one side of a binary file and its twin leaves out, not read
// wrongly: what older field maps have no place for, and what the twins do
// not write.
struct KnownGap
{
    CustomFieldIds::Owner owner;
    std::string_view element;
    bool twinLacks; // else the file lacks it
    // The version bounds are inclusive on both ends; the writer bound is a lower one only.
    int fromVersion;
    int toVersion;
    int fromWriter = 0; // the writing application's major version
};
// A gap excuses a difference only when the side it names is empty. For a version-14 file from
// writer 15 with no resource Work, the writer-15 entry applies. From writer 14, only the twinLacks
// Work entry fits, and it needs the twin's value empty.
constexpr KnownGap KnownGaps[] = {
    {CustomFieldIds::Owner::Resource, "CreationDate", false, 9, 12},
    {CustomFieldIds::Owner::Assignment, "CreationDate", false, 9, 9},
    // Not written for material resources and cost resources.
    {CustomFieldIds::Owner::Resource, "MaxUnits", true, 9, 14},
    {CustomFieldIds::Owner::Resource, "CostPerUse", true, 9, 14},
    // The twins of 2010 and later leave them out for assignments not begun.
    {CustomFieldIds::Owner::Assignment, "Stop", true, 14, 14},
    {CustomFieldIds::Owner::Assignment, "Resume", true, 14, 14},
    // Cost resources do no work.
    {CustomFieldIds::Owner::Resource, "Work", true, 12, 14},
    {CustomFieldIds::Owner::Resource, "RegularWork", true, 12, 14},
    {CustomFieldIds::Owner::Resource, "ActualWork", true, 12, 14},
    {CustomFieldIds::Owner::Resource, "RemainingWork", true, 12, 14},
    // Worked out only where there is no baseline (date variances) or no
    // baseline and actual cost (earned value).
    {CustomFieldIds::Owner::Task, "StartVariance", false, 9, 14},
    {CustomFieldIds::Owner::Task, "FinishVariance", false, 9, 14},
    {CustomFieldIds::Owner::Task, "ACWP", false, 9, 14},
    {CustomFieldIds::Owner::Task, "CV", false, 9, 14},
    {CustomFieldIds::Owner::Task, "BCWS", false, 9, 14},
    {CustomFieldIds::Owner::Task, "BCWP", false, 9, 14},
    // The 2003 twins leave them out for material resources.
    {CustomFieldIds::Owner::Resource, "OvertimeWork", true, 9, 9},
    {CustomFieldIds::Owner::Resource, "ActualOvertimeWork", true, 9, 9},
    {CustomFieldIds::Owner::Resource, "RemainingOvertimeWork", true, 9, 9},
    // Not read from the 2013 writer's files, which do not keep them up to date.
    {CustomFieldIds::Owner::Resource, "Work", false, 14, 14, 15},
    {CustomFieldIds::Owner::Resource, "RegularWork", false, 14, 14, 15},
    {CustomFieldIds::Owner::Resource, "ActualWork", false, 14, 14, 15},
    {CustomFieldIds::Owner::Resource, "RemainingWork", false, 14, 14, 15},
    {CustomFieldIds::Owner::Resource, "PercentWorkComplete", false, 14, 14, 15},
    {CustomFieldIds::Owner::Resource, "WorkVariance", false, 14, 14, 15},
};

bool knownGap(CustomFieldIds::Owner owner, std::string_view element, const mpp::MppDocument::Format &format,
              const QString &found, const QString &expected)
{
    // True when an entry fits owner, element, version range and writer and the side it names is
    // empty; a value present on both sides never matches, so it is always compared.
    return std::any_of(std::begin(KnownGaps), std::end(KnownGaps), [&](const KnownGap &gap) {
        return gap.owner == owner && gap.element == element && format.version >= gap.fromVersion
               && format.version <= gap.toVersion && format.writerMajor >= gap.fromWriter
               && (gap.twinLacks ? expected.isEmpty() : found.isEmpty());
    });
}

} // namespace

// Lets Mutation and the error kind be QTest data columns.
Q_DECLARE_METATYPE(Mutation)
Q_DECLARE_METATYPE(PlanFileError::Kind)

class TestMppReader : public QObject
{
    Q_OBJECT

private slots:
    // One row per sample with a twin; the other _data slots reuse this, so all of them skip when
    // the samples are absent.
    void agreesWithTwin_data()
    {
        QTest::addColumn<MppSample>("sample");
        const QList<MppSample> samples = mppSamples();
        if (samples.isEmpty())
            QSKIP("the binary samples (../shared/mpp) are not beside the project");
        for (const MppSample &sample : samples)
            QTest::newRow(qPrintable(sample.label)) << sample;
    }

    void agreesWithTwin()
    {
        QFETCH(MppSample, sample);
        const QByteArray bytes = fileBytes(sample.mppPath);
        const Project read = mpp::readMppFile(sample.mppPath);
        QVERIFY(read.indexesAreConsistent());
        const Project twin = readTwin(sample.twinPath);
        // The format is read again from the raw bytes because readMppFile returns only the
        // Project.
        const QStringList differences = compareWithTwin(read, twin, allowancesFor(sample, formatOf(bytes)), sample.label);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }

    void calendarsAgreeWithTwin_data() { agreesWithTwin_data(); }

    void calendarsAgreeWithTwin()
    {
        QFETCH(MppSample, sample);
        const Project read = mpp::readMppFile(sample.mppPath);
        const Project twin = readTwin(sample.twinPath);
        // The working time, by UID; what else the calendars keep from their
        // file (a GUID, the exceptions' older form) is the round trip's to check.
        auto byUid = [](QList<Calendar> calendars) {
            // Sorted by UID, the lists compare position by position whatever order file and twin
            // store them in.
            std::sort(calendars.begin(), calendars.end(), [](const Calendar &a, const Calendar &b) { return a.uid < b.uid; });
            for (Calendar &calendar : calendars)
                calendar.fields = {};
            return calendars;
        };
        // The exceptions' older form, one week day per day they fall on, as
        // the twins of 2007 and later give it beside the newer.
        for (const Calendar &calendar : twin.calendars()) {
            const auto own = std::find_if(read.calendars().cbegin(), read.calendars().cend(),
                                          [&](const Calendar &c) { return c.uid == calendar.uid; });
            if (own == read.calendars().cend())
                continue; // the comparison below names it
            // The WeekDay groups are checked here, per calendar and in each side's order, because
            // byUid clears the fields before the comparison below.
            const QList<FieldValues> gotDays = own->fields.groups("WeekDay");
            const QList<FieldValues> wantDays = calendar.fields.groups("WeekDay");
            QCOMPARE(gotDays.size(), wantDays.size());
            for (qsizetype i = 0; i < wantDays.size(); ++i)
                QVERIFY2(gotDays[i] == wantDays[i],
                         qPrintable(QStringLiteral("calendar UID %1, exception day %2 differs").arg(calendar.uid).arg(i)));
        }
        const QList<Calendar> got = byUid(read.calendars());
        const QList<Calendar> want = byUid(twin.calendars());
        QCOMPARE(got.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i)
            QVERIFY2(got[i] == want[i], qPrintable(QStringLiteral("calendar UID %1 (%2) differs").arg(want[i].uid).arg(want[i].name)));
        // Besides the calendars themselves, the project calendar and each twin resource's calendar
        // must have the same UIDs; a twin resource the reader lacks fails with its name.
        QCOMPARE(read.projectCalendar().uid, twin.projectCalendar().uid);
        for (const Resource &resource : twin.resources()) {
            const Resource *own = read.resourceByUid(resource.uid);
            QVERIFY2(own, qPrintable(resource.name));
            QCOMPARE(own->calendarUid, resource.calendarUid);
        }
    }

    void assignmentsAgreeWithTwin_data() { agreesWithTwin_data(); }

    void assignmentsAgreeWithTwin()
    {
        // Units and work of every assignment, which the calculation needs
        // for resources working on calendars of their own.
        QFETCH(MppSample, sample);
        const Project read = mpp::readMppFile(sample.mppPath);
        const Project twin = readTwin(sample.twinPath);
        // Resource, units and work; the assignments' own IDs and other
        // values are the round trip's to check.
        auto byResource = [](QList<Assignment> assignments) {
            // Sorting by resource UID makes the stored order of assignments irrelevant to the
            // equality test.
            std::sort(assignments.begin(), assignments.end(),
                      [](const Assignment &a, const Assignment &b) { return a.resourceUid < b.resourceUid; });
            for (Assignment &assignment : assignments) {
                assignment.uid = -1;
                assignment.fields = {};
            }
            return assignments;
        };
        for (const Task &want : twin.tasks()) {
            // Tasks pair by UID rather than by row; a twin task the reader lacks fails with its
            // name.
            const int row = read.rowOfUid(want.uid);
            QVERIFY2(row >= 0, qPrintable(want.name));
            QVERIFY2(byResource(read.task(row).assignments) == byResource(want.assignments),
                     qPrintable(QStringLiteral("the assignments of task UID %1 differ").arg(want.uid)));
        }
    }

    void savedInSchemaOrder_data() { agreesWithTwin_data(); }

    void savedInSchemaOrder()
    {
        // The values kept from the file go back among the written ones in
        // the order the desktop application requires.
        QFETCH(MppSample, sample);
        // Writes the read plan to XML in memory; mspdiorder returns one line per element out of
        // the required order, so an empty list passes.
        const QStringList problems = mspdiorder::violations(MspdiWriter::toXml(mpp::readMppFile(sample.mppPath)));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void keptFieldsAgreeWithTwin_data() { agreesWithTwin_data(); }

    void keptFieldsAgreeWithTwin()
    {
        // Each value the reader keeps as text against the twin's, by
        // meaning; a value only one of them has is a difference too.
        QFETCH(MppSample, sample);
        const Project read = mpp::readMppFile(sample.mppPath);
        const Project twin = readTwin(sample.twinPath);
        // The format decides which known gaps apply and whether baselines beyond 0 can be
        // compared.
        const mpp::MppDocument::Format format = formatOf(fileBytes(sample.mppPath));
        const int version = format.version;
        // Where file and twin disagree on constraints, they disagree on slack;
        // the fixtures' twins are older than the 2010 format, which gives it.
        const bool slackComparable
            = !allowancesFor(sample, format).constraints && sample.folder != QLatin1String("fixtures");
        QStringList differences;
        // An empty element holds nothing, as a missing one.
        const auto differ = [&](const QString &which, const QString &field, const QString &found, const QString &expected) {
            if (found.isEmpty() && expected.isEmpty())
                return;
            if (found.isEmpty() || expected.isEmpty() || !PlanValues::sameMeaning(found, expected))
                differences << QStringLiteral("%1, %2, %3: %4 / expected %5")
                                   .arg(sample.label, which, field, found.isEmpty() ? QStringLiteral("(none)") : found,
                                        expected.isEmpty() ? QStringLiteral("(none)") : expected);
        };
        using Fields = std::span<const mpp::KeptFields::Field>;
        using Owner = std::optional<CustomFieldIds::Owner>;
        // Compares the listed fields, skipping the summary's CreateDate, the slack where it is not
        // comparable and NoResourceZero fields the reader left empty. With an owner, known gaps
        // may excuse a one-sided value, and each of that owner's custom fields is compared too.
        const auto compare = [&](const QString &which, const FieldValues &got, const FieldValues &want, Fields fields,
                                 Owner owner, bool summary) {
            for (const mpp::KeptFields::Field &field : fields) {
                // The summary's creation date is stamped by each save.
                if (summary && field.element == std::string_view("CreateDate"))
                    continue;
                if (!slackComparable
                    && (field.element == std::string_view("StartSlack") || field.element == std::string_view("FinishSlack")))
                    continue;
                const QString found = got.value(field.element);
                const QString expected = want.value(field.element);
                // Given only for work without a resource.
                if (field.encoding == mpp::KeptFields::Encoding::NoResourceZero && found.isEmpty())
                    continue;
                if (!owner || !knownGap(*owner, field.element, format, found, expected))
                    differ(which, QLatin1String(field.element), found, expected);
            }
            // Indexes ExtendedAttribute groups by FieldID; a later group with the same FieldID
            // replaces the earlier one.
            const auto custom = [](const FieldValues &values) {
                QHash<QString, FieldValues> byField;
                for (const FieldValues &group : values.groups("ExtendedAttribute"))
                    byField.insert(group.value("FieldID"), group);
                return byField;
            };
            const QHash<QString, FieldValues> gotCustom = custom(got);
            const QHash<QString, FieldValues> wantCustom = custom(want);
            // Without an owner, as for baselines and the manual schedule, no custom fields are
            // compared.
            if (!owner)
                return;
            for (const mpp::KeptFields::Field &field : mpp::KeptFields::customFields(*owner)) {
                // The FieldID is the owner's base plus the field's number, the key the
                // ExtendedAttribute groups carry; a field absent on one side reads as empty there.
                const QString id = QString::number(mpp::KeptFields::fieldIdBase(*owner) + field.fieldNumber);
                for (const char *part : {"Value", "DurationFormat"})
                    differ(which, QStringLiteral("custom field %1 %2").arg(id, QLatin1String(part)),
                           gotCustom.value(id).value(part), wantCustom.value(id).value(part));
            }
        };
        // The fixtures' twins were saved apart from them, by a later version
        // (an MPP9 file has no currency code): their settings may differ.
        for (const mpp::KeptFields::Field &field : mpp::KeptFields::projectProperties())
            if (sample.folder != QLatin1String("fixtures"))
                differ(QStringLiteral("the project"), QLatin1String(field.element), read.fields().value(field.element),
                       twin.fields().value(field.element));
        // The custom fields that hold values are listed with the twin's
        // names. The twins list more (fields defined but empty) and, from
        // 2007 on, list the assignments' fields under the resources'
        // FieldIDs.
        const auto definitions = [](const Project &project) {
            QHash<QString, QString> byId;
            for (const FieldValues &list : project.fields().groups("ExtendedAttributes"))
                for (const FieldValues &definition : list.groups("ExtendedAttribute"))
                    byId.insert(definition.value("FieldID"), definition.value("FieldName"));
            return byId;
        };
        // Every FieldID holding a value anywhere: on tasks, on the resourceless Assignment groups
        // kept in task fields, on assignments and on resources.
        const auto used = [](const Project &project) {
            QSet<QString> ids;
            const auto add = [&](const FieldValues &values) {
                for (const FieldValues &value : values.groups("ExtendedAttribute"))
                    ids.insert(value.value("FieldID"));
            };
            for (const Task &task : project.tasks()) {
                add(task.fields);
                for (const FieldValues &unused : task.fields.groups("Assignment"))
                    add(unused);
                for (const Assignment &assignment : task.assignments)
                    add(assignment.fields);
            }
            for (const Resource &resource : project.resources())
                add(resource.fields);
            return ids;
        };
        const QHash<QString, QString> readDefinitions = definitions(read);
        const QHash<QString, QString> twinDefinitions = definitions(twin);
        const QSet<QString> twinUsed = used(twin);
        // A twin definition counts only where the twin uses that field; the reader must then give
        // the same name.
        for (auto it = twinDefinitions.cbegin(); it != twinDefinitions.cend(); ++it)
            if (twinUsed.contains(it.key()))
                differ(QStringLiteral("the project"), QStringLiteral("definition of %1").arg(it.key()),
                       readDefinitions.value(it.key()), it.value());
        // The other direction: the reader may not list a definition for a field the twin never
        // uses.
        for (auto it = readDefinitions.cbegin(); it != readDefinitions.cend(); ++it)
            if (!twinUsed.contains(it.key()))
                differences << QStringLiteral("%1: custom field %2 listed without values").arg(sample.label, it.key());
        // The summary's DurationFormat is compared directly, outside compare, so no known gap can
        // excuse it.
        differ(QStringLiteral("project summary"), QStringLiteral("DurationFormat"),
               read.summaryTaskFields().value("DurationFormat"), twin.summaryTaskFields().value("DurationFormat"));
        compare(QStringLiteral("project summary"), read.summaryTaskFields(), twin.summaryTaskFields(),
                mpp::KeptFields::summaryTaskFields(), CustomFieldIds::Owner::Task, true);
        // The manual schedule: only the twins of the 2010 format and later
        // give it, and only such files are read for it; the fixtures' twins
        // are older.
        const bool manualInTwin = sample.folder != QLatin1String("fixtures");
        // For fixtures the span is empty, so the two manual-schedule compare calls check nothing.
        const Fields manualSchedule = manualInTwin ? mpp::KeptFields::manualScheduleFields() : Fields();
        compare(QStringLiteral("project summary"), read.summaryTaskFields(), twin.summaryTaskFields(), manualSchedule,
                std::nullopt, true);
        for (const Task &want : twin.tasks()) {
            const int row = read.rowOfUid(want.uid);
            // A twin task the reader lacks ends the slot here, before any difference is reported.
            QVERIFY2(row >= 0, qPrintable(QStringLiteral("%1: task UID %2 missing").arg(sample.label).arg(want.uid)));
            const Task &got = read.task(row);
            // A blank row holds nothing in the binary file.
            if (got.blank)
                continue;
            const QString which = QStringLiteral("task UID %1").arg(want.uid);
            compare(which, got.fields, want.fields, mpp::KeptFields::taskFields(), CustomFieldIds::Owner::Task, false);
            compare(which, got.fields, want.fields, manualSchedule, std::nullopt, false);
            for (const Assignment &wanted : want.assignments) {
                // Assignments pair by resource UID; a twin assignment without a match is left to
                // assignmentsAgreeWithTwin.
                const auto found = std::find_if(got.assignments.cbegin(), got.assignments.cend(),
                                                [&](const Assignment &a) { return a.resourceUid == wanted.resourceUid; });
                if (found == got.assignments.cend())
                    continue; // the assignment checks' part
                const QString assignment = QStringLiteral("%1, assignment of resource UID %2").arg(which).arg(wanted.resourceUid);
                differ(assignment, QStringLiteral("UID"), QString::number(found->uid), QString::number(wanted.uid));
                compare(assignment, found->fields, wanted.fields, mpp::KeptFields::assignmentFields(),
                        CustomFieldIds::Owner::Assignment, false);
            }
            // Work without a resource stays with its task, whole.
            QHash<QString, FieldValues> gotUnused;
            for (const FieldValues &group : got.fields.groups("Assignment"))
                gotUnused.insert(group.value("UID"), group);
            for (const FieldValues &wanted : want.fields.groups("Assignment")) {
                const QString assignment = QStringLiteral("%1, assignment UID %2 without a resource").arg(which, wanted.value("UID"));
                const auto found = gotUnused.constFind(wanted.value("UID"));
                if (found == gotUnused.cend()) {
                    differences << QStringLiteral("%1, %2: missing").arg(sample.label, assignment);
                    continue;
                }
                // The twins of 2003 and 2007 (and the fixtures' twins, saved
                // apart) give such an assignment no work to do; the file
                // keeps the task's.
                const bool workAsFile = version == 14 && sample.folder != QLatin1String("fixtures");
                constexpr std::string_view WorkOfFile[] = {"Work", "RegularWork", "RemainingWork"};
                for (const char *element : {"ResourceUID", "Units"})
                    differ(assignment, QLatin1String(element), found->value(element), wanted.value(element));
                for (const std::string_view element : WorkOfFile) {
                    if (workAsFile)
                        differ(assignment, QLatin1String(element), found->value(element), wanted.value(element));
                }
                // The remaining assignment fields, with the three work elements removed so compare
                // does not check them again.
                std::vector<mpp::KeptFields::Field> fields;
                std::copy_if(mpp::KeptFields::assignmentFields().begin(), mpp::KeptFields::assignmentFields().end(),
                             std::back_inserter(fields), [&](const mpp::KeptFields::Field &field) {
                                 return std::find(std::begin(WorkOfFile), std::end(WorkOfFile), field.element)
                                        == std::end(WorkOfFile);
                             });
                compare(assignment, *found, wanted, fields, CustomFieldIds::Owner::Assignment, false);
            }
            const auto baselines = [](const FieldValues &values) {
                QHash<QString, FieldValues> byNumber;
                for (const FieldValues &group : values.groups("Baseline"))
                    byNumber.insert(group.value("Number"), group);
                return byNumber;
            };
            const QHash<QString, FieldValues> gotBaselines = baselines(got.fields);
            const QHash<QString, FieldValues> wantBaselines = baselines(want.fields);
            // A baseline one side lacks compares as an empty group, so each value the other side
            // has becomes a difference.
            for (const mpp::KeptFields::Baseline &baseline : mpp::KeptFields::taskBaselines()) {
                // MPP9's field map has no place for baselines 1 to 10: not read there yet.
                if (version == 9 && baseline.number > 0)
                    continue;
                const QString number = QString::number(baseline.number);
                compare(QStringLiteral("%1, baseline %2").arg(which, number), gotBaselines.value(number),
                        wantBaselines.value(number), baseline.fields, std::nullopt, false);
            }
            // A duration format kept where it defers to the project's unit.
            differ(which, QStringLiteral("DurationFormat"), got.fields.value("DurationFormat"),
                   want.fields.value("DurationFormat"));
            // Free slack is a member of its own, not kept text, so it is compared exactly.
            if (got.freeSlack != want.freeSlack)
                differences << QStringLiteral("%1, %2, FreeSlack: %3 / expected %4")
                                   .arg(sample.label, which).arg(got.freeSlack).arg(want.freeSlack);
        }
        for (const Resource &want : twin.resources()) {
            const Resource *got = read.resourceByUid(want.uid);
            if (!got)
                continue; // the built-in resource and unnamed rows: the resource checks' part
            compare(QStringLiteral("resource UID %1").arg(want.uid), got->fields, want.fields,
                    mpp::KeptFields::resourceFields(), CustomFieldIds::Owner::Resource, false);
        }
        // Every difference is collected first and reported together, one per line.
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }

    void notesBecomePlainText_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // Font table and generator groups vanish; the closing \par adds no trailing newline.
        QTest::newRow("tables and the generator left out")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Calibri;}}\r\n"
                          "{\\*\\generator Riched20 14.0;}\\viewkind4\\uc1\r\n\\pard\\f0\\fs20 Notes1\\par\r\n}\r\n")
            << QStringLiteral("Notes1");
        QTest::newRow("paragraphs, one a line")
            << QByteArray("{\\rtf1\\pard First\\par\r\nSecond\\tab end\\par}") << QStringLiteral("First\nSecond\tend");
        QTest::newRow("code page and escaped braces")
            << QByteArray("{\\rtf1\\ansi Caf\\'e9 \\'80 5 \\{x\\} a\\\\b}") << QStringLiteral("Caf\u00e9 \u20ac 5 {x} a\\b");
        QTest::newRow("unicode with its stand-in dropped")
            << QByteArray("{\\rtf1\\uc1 \\u8364?\\u-3913?x}") << QStringLiteral("\u20ac\uf0b7x");
        // Text without the RTF opening passes through unchanged.
        QTest::newRow("no RTF stays as it is") << QByteArray("plain note") << QStringLiteral("plain note");
    }

    void notesBecomePlainText()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(mpp::RtfText::plainText(rtf), text);
    }

    void recognisesTheContainer()
    {
        // The eight signature bytes alone are enough, with nothing after them; an empty array is
        // refused.
        QVERIFY(mpp::isMppFile(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
        QVERIFY(!mpp::isMppFile(QByteArray("<?xml version")));
        QVERIFY(!mpp::isMppFile(QByteArray("MPX,Microsoft Project for Windows,4.0,ANSI")));
        QVERIFY(!mpp::isMppFile(QByteArray()));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<Mutation>("mutation");
        QTest::addColumn<PlanFileError::Kind>("kind");
        QTest::addColumn<QString>("reason");
        if (mppSampleDir().isEmpty())
            QSKIP("the binary samples (../shared/mpp) are not beside the project");
        using Kind = PlanFileError::Kind;
        const QString mpp9 = QStringLiteral("fixtures/mpp9nulltasks.mpp");
        const QString mpp12 = QStringLiteral("fixtures/mpp12relations.mpp");
        const QString mpp14 = QStringLiteral("task-links/task-links-project2013-mpp14.mpp");
        const QStringList compObj{QStringLiteral("\x01" "CompObj")};

        // The two format rows overwrite "MSProject.MPP9" inside CompObj with another name of the
        // same 14 characters, so the stream's length and the container stay as they were.
        QTest::newRow("MPP8") << mpp9 << Mutation([=](QByteArray &b) {
            const QByteArray content = mpp::CompoundFile(b, {}).readStream(compObj);
            patchStream(b, compObj, content.indexOf("MSProject.MPP9"), "MSProject.MPP8");
        }) << Kind::CannotOpen << QStringLiteral("it is in the binary format MPP8 (1998), saved by a version too old to read; "
                                                 "save it again in a newer version or as XML");
        QTest::newRow("first binary format") << mpp9 << Mutation([=](QByteArray &b) {
            const QByteArray content = mpp::CompoundFile(b, {}).readStream(compObj);
            patchStream(b, compObj, content.indexOf("MSProject.MPP9"), "MSProject.Proj");
        }) << Kind::CannotOpen << QStringLiteral("too old");
        // XOR with 0x5A garbles every byte of Props while the container stays readable.
        QTest::newRow("password MPP12") << mpp12 << Mutation([](QByteArray &b) {
            changeStream(b, {QStringLiteral("   112"), QStringLiteral("Props")}, [](char c) { return char(c ^ 0x5A); });
        }) << Kind::CannotOpen << QStringLiteral("protected by a password");
        QTest::newRow("password MPP14") << mpp14 << Mutation([](QByteArray &b) {
            changeStream(b, {QStringLiteral("   114"), QStringLiteral("Props")}, [](char c) { return char(c ^ 0x5A); });
        }) << Kind::CannotOpen << QStringLiteral("protected by a password");
        // Renames the TBkndTask directory entry in place through its UTF-16 name, same length, so
        // the tree is intact but the table is not found.
        QTest::newRow("task table missing") << mpp12 << Mutation([](QByteArray &b) {
            const QByteArray name = QByteArray("T\0B\0k\0n\0d\0T\0a\0s\0k\0", 18);
            b.replace(b.indexOf(name), name.size(), QByteArray("T\0B\0k\0n\0d\0T\0a\0s\0q\0", 18));
        }) << Kind::Damaged << QStringLiteral("the table TBkndTask/");
        QTest::newRow("settings cut short") << mpp9 << Mutation([](QByteArray &b) {
            patchStream(b, {QStringLiteral("   19"), QStringLiteral("Props")}, 12, QByteArray("\xFF\xFF", 2));
        }) << Kind::Damaged << QStringLiteral("settings are cut short");
        // Offset 8 of FixedMeta holds its item count, as the itemSize arithmetic below reads it;
        // 0x00FFFFFF items cannot fit.
        QTest::newRow("absurd record count") << mpp14 << Mutation([](QByteArray &b) {
            patchStream(b, {QStringLiteral("   114"), QStringLiteral("TBkndTask"), QStringLiteral("FixedMeta")}, 8, word(0x00FFFFFF));
        }) << Kind::Damaged << QStringLiteral("more than its record list holds");
        // FixedMeta is a 16-byte head and items of equal size: 10 items of 20 bytes make 216
        // bytes, and (216 − 16) / 10 gives 20 back. The fifth item's second word, its record's
        // offset in FixedData, is set far out of range.
        QTest::newRow("record outside the data") << mpp12 << Mutation([](QByteArray &b) {
            const QStringList path{QStringLiteral("   112"), QStringLiteral("TBkndTask"), QStringLiteral("FixedMeta")};
            const QByteArray meta = mpp::CompoundFile(b, {}).readStream(path);
            const qint64 itemSize = (meta.size() - 16) / qFromLittleEndian<quint32>(meta.constData() + 8);
            patchStream(b, path, 16 + 4 * itemSize + 4, word(0x7FFFFFFF));
        }) << Kind::Damaged << QStringLiteral("lies outside the data");
        QTest::newRow("text outside the variable data") << mpp9 << Mutation([](QByteArray &b) {
            patchStream(b, {QStringLiteral("   19"), QStringLiteral("TBkndTask"), QStringLiteral("VarMeta")}, 24 + 4, word(0x7FFFFFF0));
        }) << Kind::Damaged << QStringLiteral("lies outside the data");
        QTest::newRow("absurd text count") << mpp14 << Mutation([](QByteArray &b) {
            patchStream(b, {QStringLiteral("   114"), QStringLiteral("TBkndRsc"), QStringLiteral("VarMeta")}, 8, word(0x10000000));
        }) << Kind::Damaged << QStringLiteral("more than its value list holds");
        // An empty reason is contained in any description, so these rows check only kind and name.
        QTest::newRow("truncated file") << mpp14 << Mutation([](QByteArray &b) { b.truncate(b.size() / 2); })
                                        << Kind::Damaged << QString();
        QTest::newRow("plain text") << mpp9 << Mutation([](QByteArray &b) { b = "<?xml version=\"1.0\"?>"; })
                                    << Kind::NotAPlanFile << QString();
    }

    void refusals()
    {
        QFETCH(QString, base);
        QFETCH(Mutation, mutation);
        QFETCH(PlanFileError::Kind, kind);
        QFETCH(QString, reason);
        // Each row starts from a fresh copy of its sample; the check for non-empty bytes stops a
        // missing sample from passing as a refusal.
        QByteArray bytes = fileBytes(samplePath(base));
        QVERIFY(!bytes.isEmpty());
        mutation(bytes);
        // A name unlike the path shows that the description uses the name passed to readMpp.
        const QString name = QStringLiteral("colleague-plan.mpp");
        try {
            mpp::readMpp(bytes, name);
            QFAIL("the file was read");
        } catch (const PlanFileError &error) {
            QVERIFY2(error.kind() == kind, qPrintable(error.description()));
            QVERIFY2(error.description().contains(name), qPrintable(error.description()));
            QVERIFY2(error.description().contains(reason), qPrintable(error.description()));
        }
    }

    void missingFileCannotBeOpened()
    {
        TempTree tree;
        const QString path = tree.path(QStringLiteral("absent.mpp"));
        try {
            mpp::readMppFile(path);
            QFAIL("a missing file was read");
        } catch (const PlanFileError &error) {
            QCOMPARE(error.kind(), PlanFileError::Kind::CannotOpen);
            QVERIFY(error.description().contains(path));
        }
    }

    void scrambledMpp9ReadsLikeClear()
    {
        if (mppSampleDir().isEmpty())
            QSKIP("the binary samples (../shared/mpp) are not beside the project");
        const QByteArray clear = fileBytes(samplePath(QStringLiteral("fixtures/mpp9relations.mpp")));
        QByteArray scrambled = clear;
        const auto scramble = [](char c) { return char(c ^ 0xA5); };
        changeStream(scrambled, {QStringLiteral("   19"), QStringLiteral("Props")}, scramble);
        // Tables are listed from the clear copy; only storages under "   19" holding a FixedData
        // are scrambled, besides Props.
        const mpp::CompoundFile file(clear, {});
        for (const QString &table : file.childNames({QStringLiteral("   19")}))
            if (file.hasStream({QStringLiteral("   19"), table, QStringLiteral("FixedData")}))
                changeStream(scrambled, {QStringLiteral("   19"), table, QStringLiteral("FixedData")}, scramble);
        // Proves the scrambling changed something before requiring the same Project.
        QVERIFY(scrambled != clear);
        const Project expected = mpp::readMpp(clear, QStringLiteral("clear.mpp"));
        QVERIFY(expected.taskCount() > 0);
        QCOMPARE(mpp::readMpp(scrambled, QStringLiteral("scrambled.mpp")), expected);
    }

    // Deleted records and duplicate unique IDs occur in real files; made here
    // from a clean sample by setting a delete flag or copying a UID.
    void deletedTaskIsSkipped()
    {
        if (mppSampleDir().isEmpty())
            QSKIP("the binary samples (../shared/mpp) are not beside the project");
        QByteArray bytes = fileBytes(samplePath(QStringLiteral("fixtures/mpp12relations.mpp")));
        const Project clear = mpp::readMpp(bytes, QStringLiteral("clear.mpp"));
        const QStringList metaPath{QStringLiteral("   112"), QStringLiteral("TBkndTask"), QStringLiteral("FixedMeta")};
        const QByteArray meta = mpp::CompoundFile(bytes, {}).readStream(metaPath);
        const qint64 itemSize = (meta.size() - 16) / qFromLittleEndian<quint32>(meta.constData() + 8);
        // Item 5: three placeholders, the project summary, then the task of row 1.
        const qint64 item = 16 + 4 * itemSize;
        // OR-ing 0x02 into the item's first word sets the delete flag and keeps the item's other
        // flags.
        const quint32 flags = qFromLittleEndian<quint32>(meta.constData() + item) | 0x02;
        patchStream(bytes, metaPath, item, word(flags));
        const Project read = mpp::readMpp(bytes, QStringLiteral("deleted.mpp"));
        QCOMPARE(read.taskCount(), clear.taskCount() - 1);
        // Row 1's task is index 0 of the clear plan; no predecessor link may still name its UID.
        const int deletedUid = clear.task(0).uid;
        QCOMPARE(read.rowOfUid(deletedUid), -1);
        for (const Task &task : read.tasks())
            for (const TaskLink &link : task.predecessors)
                QVERIFY(link.predecessorUid != deletedUid);
    }

    void duplicateUidLaterWins()
    {
        if (mppSampleDir().isEmpty())
            QSKIP("the binary samples (../shared/mpp) are not beside the project");
        QByteArray bytes = fileBytes(samplePath(QStringLiteral("fixtures/mpp12relations.mpp")));
        const Project clear = mpp::readMpp(bytes, QStringLiteral("clear.mpp"));
        QVERIFY(clear.taskCount() >= 3);
        const QStringList storage{QStringLiteral("   112"), QStringLiteral("TBkndTask")};
        const mpp::CompoundFile file(bytes, {});
        const QByteArray meta = file.readStream(storage + QStringList{QStringLiteral("FixedMeta")});
        const qint64 itemSize = (meta.size() - 16) / qFromLittleEndian<quint32>(meta.constData() + 8);
        // Give row 1's record (item 5) the unique ID of row 2; UIDs lead the records of this writer.
        const quint32 recordOffset = qFromLittleEndian<quint32>(meta.constData() + 16 + 4 * itemSize + 4);
        patchStream(bytes, storage + QStringList{QStringLiteral("FixedData")}, recordOffset, word(quint32(clear.task(1).uid)));
        const Project read = mpp::readMpp(bytes, QStringLiteral("duplicate.mpp"));
        // One task fewer, and the shared UID's row carries row 2's name and ID, the later record.
        QCOMPARE(read.taskCount(), clear.taskCount() - 1);
        const int row = read.rowOfUid(clear.task(1).uid);
        QVERIFY(row >= 0);
        QCOMPARE(read.task(row).name, clear.task(1).name);
        QCOMPARE(read.task(row).id, clear.task(1).id);
    }

    // Random damage and every truncation: each read ends with a plan or
    // with PlanFileError, never a crash, a hang or a read outside the bytes.
    void damagedSamplesNeverEscape_data()
    {
        QTest::addColumn<QString>("base");
        if (mppSampleDir().isEmpty())
            QSKIP("the binary samples (../shared/mpp) are not beside the project");
        for (const char *base : {"fixtures/mpp9nulltasks.mpp", "fixtures/mpp12relations.mpp",
                                 "fixtures/mpp14duration.mpp", "task-links/task-links-project2013-mpp14.mpp"})
            QTest::newRow(base) << QString::fromLatin1(base);
    }

    void damagedSamplesNeverEscape()
    {
        QFETCH(QString, base);
        const QByteArray pristine = fileBytes(samplePath(base));
        QVERIFY(!pristine.isEmpty());
        int refused = 0;
        // Counts refusals; any other exception, a crash or a hang fails the slot.
        const auto attempt = [&](const QByteArray &bytes) {
            try {
                mpp::readMpp(bytes, base);
            } catch (const PlanFileError &) {
                ++refused;
            }
        };
        // Every prefix in 512-byte steps, from the empty file up.
        for (qsizetype size = 0; size < pristine.size(); size += 512)
            attempt(pristine.left(size));
        // Seeded from the base name, so each row's damage repeats from run to run.
        QRandomGenerator random(quint32(qHash(base)));
        for (int round = 0; round < 400; ++round) {
            QByteArray bytes = pristine;
            const int changes = 1 + random.bounded(8);
            for (int i = 0; i < changes; ++i)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            attempt(bytes);
        }
        // pristine.size() / 512 rounds down: a 10,000-byte sample tries 20 prefixes (0 to 9,728)
        // and needs at least 19 refusals.
        QVERIFY(refused >= pristine.size() / 512); // every truncation at least
    }

    void saveAsListsTwinTasks_data()
    {
        QTest::addColumn<MppSample>("sample");
        const QList<MppSample> samples = mppSamples();
        if (samples.isEmpty())
            QSKIP("the binary samples (../shared/mpp) are not beside the project");
        // Only the fixtures and task-links samples are converted.
        for (const MppSample &sample : samples)
            if (sample.folder == QLatin1String("fixtures") || sample.folder == QLatin1String("task-links"))
                QTest::newRow(qPrintable(sample.label)) << sample;
    }

    void saveAsListsTwinTasks()
    {
        QFETCH(MppSample, sample);
        const QString program = planhostProgram();
        if (!QFileInfo(program).isExecutable())
            QSKIP("planhost is not built in this build folder");
        TempTree tree;
        const QString out = tree.path(QStringLiteral("converted.xml"));
        QProcess process;
        // Runs the built program as "--save-as out input", allowing 30 seconds; on failure its
        // standard error is shown.
        process.start(program, {QStringLiteral("--save-as"), out, sample.mppPath});
        QVERIFY(process.waitForFinished(30000));
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
        const Project saved = readTwin(out);
        const Project twin = readTwin(sample.twinPath);
        // Rows compare in order, so the saved XML must keep the twin's row order; the outline
        // level is checked only for rows that are not blank.
        QCOMPARE(saved.taskCount(), twin.taskCount());
        for (int row = 0; row < twin.taskCount(); ++row) {
            const Task &got = saved.task(row);
            const Task &want = twin.task(row);
            const QString where = QStringLiteral("%1 row %2 (task UID %3)").arg(sample.label).arg(row + 1).arg(want.uid);
            QVERIFY2(got.uid == want.uid && got.blank == want.blank, qPrintable(where + QStringLiteral(": UID or blank row")));
            QVERIFY2(got.name == want.name, qPrintable(where + QStringLiteral(": name")));
            QVERIFY2(got.blank || got.outlineLevel == want.outlineLevel, qPrintable(where + QStringLiteral(": outline level")));
            QVERIFY2(got.predecessors == want.predecessors, qPrintable(where + QStringLiteral(": links")));
        }
    }
};

QTEST_GUILESS_MAIN(TestMppReader)
#include "test_mppreader.moc"
