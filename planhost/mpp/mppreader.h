#pragma once

#include "project.h"

#include <QByteArray>
#include <QString>

// The reader of binary plan files (.mpp) saved as MPP9, MPP12 or MPP14. It
// fills the same plan model as the other readers; every failure throws
// planhost::PlanFileError naming the file.
namespace planhost::mpp {

// True when the first bytes are a compound document's signature (the
// container of every .mpp file); the reader still checks the format inside.
bool isMppFile(const QByteArray &head);

// Reads a .mpp file from disk. password: the one a file protected for
// reading needs (empty: none given); without it such a file throws
// PlanPasswordError.
Project readMppFile(const QString &path, const QString &password = {});

// Reads a .mpp file held in memory; fileNameForMessages names it in errors.
// Reads nothing outside bytes, whatever they hold.
Project readMpp(const QByteArray &bytes, const QString &fileNameForMessages, const QString &password = {});

} // namespace planhost::mpp
