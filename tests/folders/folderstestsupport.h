#pragma once

#include "faultyfilesystem.h"
#include "guard.h"

#include <QList>
#include <QSet>
#include <algorithm>
#include <utility>
#include <vector>

namespace vantor::test {

// The real file system with what a test needs on top of the injected
// failures: folders that count as kernel pseudo file systems, a fixed listing
// order, and an optional root that every path is taken below, so that a
// test can play the file-system top with a small tree.
class TestFileSystem : public FaultyFileSystem
{
public:
    enum class Order { Kernel, Ascending, Descending };

    Order order = Order::Kernel;
    QByteArray root;
    QSet<QByteArray> pseudoFolders; // as the program names them

    void makePseudo(const QString &path) { pseudoFolders.insert(nativePath(path)); }

    int stat(const QByteArray &path, struct ::stat &status) override
    {
        return FaultyFileSystem::stat(mapped(path), status);
    }
    int lstat(const QByteArray &path, struct ::stat &status) override
    {
        return FaultyFileSystem::lstat(mapped(path), status);
    }
    int access(const QByteArray &path, int mode) override { return FaultyFileSystem::access(mapped(path), mode); }
    int pseudoFileSystem(const QByteArray &path, dev_t device, bool &isPseudo) override
    {
        QByteArray own = path;
        while (own.size() > 1 && own.endsWith('/'))
            own.chop(1);
        if (pseudoFolders.contains(own)) {
            isPseudo = true;
            return 0;
        }
        return FaultyFileSystem::pseudoFileSystem(mapped(path), device, isPseudo);
    }
    int readFolder(const QByteArray &path, const FolderVisitor &visit) override
    {
        if (order == Order::Kernel)
            return FaultyFileSystem::readFolder(mapped(path), visit);
        std::vector<std::pair<QByteArray, unsigned char>> entries;
        const int error = FaultyFileSystem::readFolder(mapped(path), [&](QByteArrayView name, unsigned char type) {
            entries.emplace_back(QByteArray(name.data(), name.size()), type);
        });
        std::sort(entries.begin(), entries.end());
        if (order == Order::Descending)
            std::reverse(entries.begin(), entries.end());
        for (const auto &[name, type] : entries)
            visit(QByteArrayView(name), type);
        return error;
    }

private:
    QByteArray mapped(const QByteArray &path) const { return root.isEmpty() ? path : root + path; }
};

// Keeps every failure that a guard reports.
class RecordingReporter : public FailureReporter
{
public:
    struct Report
    {
        QString tag;
        int line;
        int number;
        QString description;
    };
    void reportFailure(const QString &procedureTag, int lineLabel, const Failure &failure) override
    {
        reports.append({procedureTag, lineLabel, failure.number(), failure.description()});
    }
    QList<Report> reports;
};

} // namespace vantor::test
