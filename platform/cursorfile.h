#pragma once

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>

namespace vantor {

// One picture of a Windows cursor (.cur) or icon (.ico) file and the point of
// it that the pointer position means.
struct CursorPicture
{
    QImage image;
    QPoint hotSpot;
};

// Reads a .cur or .ico file (Qt reads neither as a pointer): the largest
// picture it holds, stored as a bitmap (1, 4, 8, 24 or 32 bits with its
// transparency mask) or as PNG. A cursor file gives its own hot spot, an icon
// file the picture's centre. Throws Failure 53 when the file cannot be
// opened and 481 when it is not a picture of either kind.
CursorPicture readCursorFile(const QString &path);
// The same from bytes already read; name is used in failure texts.
CursorPicture parseCursorFile(const QByteArray &bytes, const QString &name);

// A pointer made from the picture of a .cur or .ico file, with its hot spot.
QCursor loadCursorFile(const QString &path);

} // namespace vantor
