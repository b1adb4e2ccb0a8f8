#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Helpers shared by the tests: where the shared plan files and our own
// fixtures are, and a temporary folder tree that can hold files, folders and
// links.
namespace vantor::test {

// The folder of real plan files beside the project (or the one
// VANTOR_TEST_SHARED_DIR names), or "" when it is absent.
QString sharedDir();
// A file or folder of the shared folder by its relative path, or "" when the
// shared folder is absent: a data row built on it says so, and its test skips.
QString sharedPath(const QString &relative);
// The other programs' plan files there, or "" when they are absent.
QString othersDir();
// Our own small fixtures under tests/data.
QString testDataDir();
// The program folder of this build (vantor, planhost and resources).
QString programDir();
// The planhost program of this build, in its program folder.
QString planhostProgram();

// What a run of the planhost program of this build gave.
struct PlanhostRun
{
    // False when it did not end within a minute (it was then killed).
    bool finished = false;
    // -1 when it did not end normally.
    int exitCode = -1;
    QString output;
    QString errors;
};
PlanhostRun runPlanhost(const QStringList &arguments);

// Process ids of the running processes started from this executable file.
QList<qint64> processesOf(const QString &executable);

// A hash of a file's bytes, to show that it was left unchanged.
QByteArray fileHash(const QString &path);

// The names in a folder as bytes, "." and ".." left out; QDir leaves out
// names that are not UTF-8.
QList<QByteArray> entryNames(const QString &folder);

// A temporary folder tree, removed when the object goes away (names that
// are not UTF-8 included).
class TempTree
{
public:
    TempTree();
    ~TempTree();
    bool isValid() const { return m_dir.isValid(); }
    // Absolute path of the tree's top, without a trailing "/".
    QString root() const;
    // Absolute path of a relative name inside the tree.
    QString path(const QString &relative) const;
    // Creates a file (and its folders) holding the given bytes; returns its path.
    QString file(const QString &relative, const QByteArray &content = {});
    // Creates a folder (and its parents); returns its path.
    QString dir(const QString &relative);
    // Creates a symbolic link at relative pointing to target (stored as given).
    QString link(const QString &relative, const QString &target);
    // Creates a named pipe (FIFO); returns its path.
    QString fifo(const QString &relative);

private:
    QTemporaryDir m_dir;
};

} // namespace vantor::test
