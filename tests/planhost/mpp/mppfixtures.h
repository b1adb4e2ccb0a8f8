#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The real binary samples beside the project and helpers to damage copies of
// them in memory.
namespace vantor::test {

struct MppSample
{
    QString label;     // the .mpp file's name
    QString folder;    // the sample's folder name ("task-links", "fixtures")
    QString mppPath;
    QString twinPath;  // the MSPDI file the same version saved of the plan
};

// The folder of binary samples, or "" when it is absent.
QString mppSampleDir();
// Every .mpp sample with its XML twin, sorted by path.
QList<MppSample> mppSamples();
// The bytes of a file, or empty.
QByteArray fileBytes(const QString &path);
// Overwrites bytes of a stream of the compound document in place, from offset.
void patchStream(QByteArray &document, const QStringList &path, qint64 offset, const QByteArray &bytes);
// Changes every byte of a stream of the compound document in place.
void changeStream(QByteArray &document, const QStringList &path, const std::function<char(char)> &change);

} // namespace vantor::test
