// Reading a large Primavera P6 export: a generated XER file of 5,000
// activities with every field P6 writes for them, under 500 WBS nodes two
// levels deep, a relationship on most activities and a resource on each,
// read by planhost's front door and counted by `wc -l`, alternately, in one
// run. Goal: the read takes at most 1.5 times wc's time (median of the runs).
#include "benchsupport.h"
#include "planfilereader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

// With ten activities per WBS node these counts give 500 WBS nodes (ids 1001 to 1500) and 40
// resources (ids 501 to 540).
constexpr int TaskCount = 5000;
constexpr int TasksPerWbs = 10;
constexpr int ResourceCount = 40;

// The TASK fields of a P6 8.x export, in its order.
const char TaskFields[] =
    "task_id\tproj_id\twbs_id\tclndr_id\tphys_complete_pct\trev_fdbk_flag\test_wt\tlock_plan_flag\t"
    "auto_compute_act_flag\tcomplete_pct_type\ttask_type\tduration_type\tstatus_code\ttask_code\ttask_name\t"
    "rsrc_id\ttotal_float_hr_cnt\tfree_float_hr_cnt\tremain_drtn_hr_cnt\tact_work_qty\tremain_work_qty\t"
    "target_work_qty\ttarget_drtn_hr_cnt\ttarget_equip_qty\tact_equip_qty\tremain_equip_qty\tcstr_date\t"
    "act_start_date\tact_end_date\tlate_start_date\tlate_end_date\texpect_end_date\tearly_start_date\t"
    "early_end_date\trestart_date\treend_date\ttarget_start_date\ttarget_end_date\trem_late_start_date\t"
    "rem_late_end_date\tcstr_type\tpriority_type\tsuspend_date\tresume_date\tfloat_path\tfloat_path_order\t"
    "guid\ttmpl_guid\tcstr_date2\tcstr_type2\tdriving_path_flag\tact_this_per_work_qty\t"
    "act_this_per_equip_qty\texternal_early_start_date\texternal_late_end_date\tcreate_date\tupdate_date\t"
    "create_user\tupdate_user\tlocation_id";

// Dates are written to the minute, in the same shape as the fixed dates elsewhere in the export.
QByteArray dateText(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toLatin1();
}

// Builds the whole export in memory as a series of tables. Each table is a %T line with its name,
// a %F line with its field names and then %R rows, all tab separated and ending in CRLF. The file
// ends with a single %E.
QByteArray generateXer()
{
    QByteArray xer = "ERMHDR\t8.2.0\t2020-03-17\tProject\tadmin\tPrimavera Admin\tdbxDatabaseNoName\tProject Management\tUSD\r\n";
    xer += "%T\tPROJECT\r\n%F\tproj_id\tproj_short_name\tclndr_id\tplan_start_date\r\n%R\t1\tLARGE\t1\t2020-03-02 08:00\r\n";
    xer += "%T\tCALENDAR\r\n%F\tclndr_id\tdefault_flag\tclndr_name\tproj_id\tbase_clndr_id\tlast_chng_date\tclndr_type\t"
           "day_hr_cnt\tweek_hr_cnt\tmonth_hr_cnt\tyear_hr_cnt\trsrc_private\tclndr_data\r\n"
           "%R\t1\tY\tStandard\t\t\t\tCA_Base\t8\t40\t172\t2000\tN\t(0||CalendarData()())\r\n";
    xer += "%T\tPROJWBS\r\n%F\twbs_id\tproj_id\tobs_id\tseq_num\tproj_node_flag\tsum_data_flag\tstatus_code\t"
           "wbs_short_name\twbs_name\tphase_id\tparent_wbs_id\tguid\r\n";
    // The project's root node 1000 is the only node with proj_node_flag Y.
    xer += "%R\t1000\t1\t1\t0\tY\tN\tWS_Open\tLARGE\tA large project\t\t\tGUIDROOT\r\n";
    const int wbsCount = TaskCount / TasksPerWbs;
    for (int wbs = 1; wbs <= wbsCount; ++wbs) {
        // Every tenth node a phase under the project, the others under their phase.
        const int parent = wbs % 10 == 1 ? 1000 : 1000 + (wbs - 1) / 10 * 10 + 1;
        // Phases are nodes 1, 11, 21 and so on, each under root 1000. Every other node hangs under
        // the phase that begins its group of ten. For example, node 15 gets parent 1000 + 14 / 10
        // * 10 + 1 = 1011, which is node 11.
        xer += "%R\t" + QByteArray::number(1000 + wbs) + "\t1\t1\t" + QByteArray::number(wbs) + "\tN\tN\tWS_Open\tW"
               + QByteArray::number(wbs) + "\tWork package " + QByteArray::number(wbs) + "\t\t" + QByteArray::number(parent)
               + "\tGUIDW" + QByteArray::number(wbs) + "\r\n";
    }
    xer += "%T\tTASK\r\n%F\t";
    xer += TaskFields;
    xer += "\r\n";
    const QDateTime projectStart(QDate(2020, 3, 2), QTime(8, 0));
    // Each activity has task_id 100000 + task and sits under node 1000 + (task - 1) / 10 + 1, so
    // tasks 1 to 10 go to 1001 and 11 to 20 go to 1002. Start dates move forward one calendar day
    // for every ten tasks, and each finish is nine hours after its start.
    for (int task = 1; task <= TaskCount; ++task) {
        const QByteArray start = dateText(projectStart.addDays(task / 10));
        const QByteArray finish = dateText(projectStart.addDays(task / 10).addSecs(9 * 3600));
        const QByteArray wbs = QByteArray::number(1000 + (task - 1) / TasksPerWbs + 1);
        // Gives one value per TaskFields name, in the same order. Every 50th task is a milestone.
        // Every 7th task has an actual start and a CS_MSOA constraint on that date.
        const QList<QByteArray> values = {
            QByteArray::number(100000 + task), "1", wbs, "1", "0", "N", "1", "N", "N", "CP_Drtn",
            task % 50 == 0 ? "TT_Mile" : "TT_Task", "DT_FixedDUR2", "TK_NotStart", "A" + QByteArray::number(task * 10),
            "Activity " + QByteArray::number(task) + " & follow-up", "", "0", "0", "8", "0", "8", "8", "8", "0", "0", "0",
            task % 7 == 0 ? start : "", "", "", start, finish, "", start, finish, "", "", start, finish, start, finish,
            task % 7 == 0 ? "CS_MSOA" : "", "PT_Normal", "", "", "", "", "GUIDT" + QByteArray::number(task), "", "", "", "N",
            "0", "0", "", "", "2020-03-16 13:11", "2020-03-17 13:25", "admin", "admin", ""};
        // Empty values become adjacent tabs, which leave those fields empty.
        xer += "%R\t" + values.join('\t') + "\r\n";
    }
    xer += "%T\tTASKPRED\r\n%F\ttask_pred_id\ttask_id\tpred_task_id\tproj_id\tpred_proj_id\tpred_type\tlag_hr_cnt\t"
           "float_path\taref\tarls\r\n";
    static const char *const types[] = {"PR_FS", "PR_SS", "PR_FF", "PR_SF"};
    // Links each task to the one before it, except the first task of each WBS group (task % 10 ==
    // 1). That gives 4999 - 499 = 4500 links, with task_pred_id equal to task. For example, task 2
    // gets predecessor 100001 as PR_FF (2 % 4) with a lag of 16 hours (2 % 3 * 8).
    for (int task = 2; task <= TaskCount; ++task) {
        if (task % TasksPerWbs == 1)
            continue;
        xer += "%R\t" + QByteArray::number(task) + "\t" + QByteArray::number(100000 + task) + "\t"
               + QByteArray::number(100000 + task - 1) + "\t1\t1\t" + types[task % 4] + "\t" + QByteArray::number(task % 3 * 8)
               + "\t\t\t\r\n";
    }
    xer += "%T\tRSRC\r\n%F\trsrc_id\tparent_rsrc_id\tclndr_id\trsrc_name\trsrc_short_name\trsrc_type\r\n";
    for (int resource = 1; resource <= ResourceCount; ++resource)
        xer += "%R\t" + QByteArray::number(500 + resource) + "\t\t1\tResource " + QByteArray::number(resource) + "\tR"
               + QByteArray::number(resource) + "\tRT_Labor\r\n";
    xer += "%T\tTASKRSRC\r\n%F\ttaskrsrc_id\ttask_id\tproj_id\trsrc_id\tremain_qty\ttarget_qty\tremain_qty_per_hr\t"
           "target_qty_per_hr\tcost_per_qty\ttarget_cost\r\n";
    // Each task gets one assignment, to resource 501 + task % 40. So task 1 goes to 502 and task
    // 40 goes to 501. Odd tasks get a target rate of 1 per hour and even tasks 0.5.
    for (int task = 1; task <= TaskCount; ++task)
        xer += "%R\t" + QByteArray::number(task) + "\t" + QByteArray::number(100000 + task) + "\t1\t"
               + QByteArray::number(501 + task % ResourceCount) + "\t8\t8\t1\t" + (task % 2 ? "1" : "0.5") + "\t100\t800\r\n";
    xer += "%E\r\n";
    return xer;
}

// CPU milliseconds of this thread, and of the waited-for children: figures
// the machine's other load does not stretch.
double threadCpuMs()
{
    // Counts only the calling thread, so any work the reader hands to other threads is not
    // included.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double childrenCpuMs()
{
    // RUSAGE_CHILDREN covers only children that have ended and been waited for. Taking the
    // difference around one timeWc call therefore gives that wc process's user plus system time.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Sorts its own copy. With an even count it returns the upper of the two middle values. runs is at
// least 1, so the list is never empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall-clock milliseconds of one `wc -l` run, or -1 when it failed.
double timeWc(const QString &path)
{
    // The timer starts before the process is launched, so the figure includes wc's start-up. The
    // tiny file's run shows that start-up on its own.
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
    // A run counts as failed if it does not finish within 60 s, if it crashes or if it exits
    // non-zero.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // A non-numeric argument gives 0 from atoi, which is raised to 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;

    // Both files live in the temporary folder and are removed with it when main returns. The tiny
    // file holds only a header line and the end marker.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xer"));
    const QString tiny = dir.filePath(QStringLiteral("tiny.xer"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(generateXer()) < 0)
            return 1;
        QFile small(tiny);
        if (!small.open(QIODevice::WriteOnly) || small.write("ERMHDR\r\n%E\r\n") < 0)
            return 1;
    }

    QList<double> readMs, wcMs, startupMs, readCpuMs, wcCpuMs;
    int rows = 0;
    // Each run does wc, then wc on the tiny file, then the read. Because they alternate, a slow
    // spell on the machine affects both sides alike.
    for (int run = 0; run < runs; ++run) {
        const double childrenBefore = childrenCpuMs();
        const double wc = timeWc(path);
        wcCpuMs << childrenCpuMs() - childrenBefore;
        if (wc < 0) {
            std::fprintf(stderr, "wc -l failed on the generated file\n");
            return 1;
        }
        wcMs << wc;
        startupMs << timeWc(tiny);
        QElapsedTimer timer;
        const double cpuBefore = threadCpuMs();
        timer.start();
        // The read is timed both by wall clock and by this thread's CPU time. rows keeps the count
        // from the last run.
        const planhost::Project project = planhost::readPlanFile(path);
        readMs << timer.nsecsElapsed() / 1e6;
        readCpuMs << threadCpuMs() - cpuBefore;
        rows = project.taskCount();
    }

    const double read = median(readMs), wc = median(wcMs);
    // The expected figure is activities plus WBS nodes, 5500, printed next to the number of rows
    // the reader reports.
    std::printf("file: %d activities and WBS nodes as %d rows, %.1f MB; median of %d runs\n", TaskCount + TaskCount / TasksPerWbs,
                rows, QFileInfo(path).size() / 1e6, runs);
    std::printf("%-34s %10.1f ms\n", "planhost read (readPlanFile)", read);
    std::printf("%-34s %10.1f ms\n", "wc -l (whole process)", wc);
    std::printf("%-34s %10.1f ms\n", "  of which wc start-up", median(startupMs));
    std::printf("%-34s %10.1f ms\n", "planhost read, CPU", median(readCpuMs));
    std::printf("%-34s %10.1f ms\n", "wc -l, CPU of the process", median(wcCpuMs));
    // The ratio compares against wc's whole wall time, start-up included.
    std::printf("ratio %.2f (goal: at most 1.50) %s\n", read / wc, read / wc <= 1.5 ? "met" : "NOT met");
    return 0;
}
