#pragma once

#include <QFileDevice>
#include <QString>

#include <memory>

class QSaveFile;

namespace planhost {

// Where planhost may write, and the one way it writes a file there. It writes
// Project XML and pictures of the chart only, so it never writes over a plan
// it cannot write back: a plan file of another format (known by its content,
// whatever its name), a Project XML plan under a picture, the file the same
// command reads, or a name that another plan format's programs take for
// theirs. Nor does it write into what is no file (a folder, a named pipe, a
// device, a link that leads round in a loop). A write goes to a new file
// beside the target, which takes the target's place only once complete.
class SaveTarget
{
public:
    // What is written: a plan as Project XML (saved by the user or kept as a
    // recovery copy), or a picture of its chart.
    enum class Content { ProjectXml, RecoveryCopy, Chart };

    // True when content may be written to path; otherwise false with the
    // reason, worded for the user and naming the file. input: the file the
    // same command reads ("" when none), which is never written over.
    static bool isAllowed(const QString &path, QString *reason = nullptr, Content content = Content::ProjectXml,
                          const QString &input = {});
    // Throws vantor::Failure with the reason when isAllowed is false.
    static void check(const QString &path, Content content = Content::ProjectXml, const QString &input = {});
    // A name to offer for content: the plan's file (or window) name with a
    // plan file's extension replaced by suffix ("site.gan" -> "site.pdf").
    static QString suggestedName(const QString &planName, const QString &suffix);

    explicit SaveTarget(const QString &path, Content content = Content::ProjectXml);
    ~SaveTarget();
    SaveTarget(const SaveTarget &) = delete;
    SaveTarget &operator=(const SaveTarget &) = delete;

    // Checks the target and opens the new file beside it for writing; throws
    // vantor::Failure naming the file when it may not or cannot be written.
    // Each write to the device goes to the disk at once, whole or failed, so
    // a failure says why and shows in commit().
    QIODevice &open();
    // Gives the new file these permissions; throws vantor::Failure when it cannot.
    void setPermissions(QFileDevice::Permissions permissions);
    // Puts the new file in the target's place. Throws vantor::Failure (the
    // target as it was) when any write failed, the disk is full or the
    // rename fails. Without a commit the new file is removed.
    void commit();
    // Throws vantor::Failure naming the target, for the writer's own reason.
    [[noreturn]] void fail(const QString &reason) const;

private:
    QString m_path;
    Content m_content;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QIODevice> m_device;
    // A target whose name Qt cannot hold (see FileName): its folder, opened
    // by its bytes, the new file's plain name there, and the target's name.
    int m_folder = -1;
    QByteArray m_plainName;
    QByteArray m_targetName;
};

} // namespace planhost
