/*
 * Builds a zip archive's bytes in a QBuffer and hands them back; an empty array means the archive
 * or one of its entries could not be opened for writing.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <quazip.h>
#include <quazipfile.h>

// A zip archive of the given entries, deflated, made in memory.
inline QByteArray zipOf(const QList<QPair<QString, QByteArray>> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return {};
    for (const auto &[name, content] : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            return {};
        file.write(content);
        file.close();
    }
    // Closing the archive writes its central directory into the buffer, so the bytes are read only
    // after this call.
    zip.close();
    return buffer.data();
}
