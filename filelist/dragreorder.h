#pragma once

#include "filelistmodel.h"

#include <QPoint>
#include <QString>

namespace vantor {

class FileListView;
class PointerPosition;

// The drag state of the list and the four list events that reorder it: an
// entry pressed and moved over others swaps its path with each entry it is
// moved onto, and the list scrolls one entry at a time while the pointer is
// high or low on the screen. Neither guarded nor held back while the window
// is busy.
class DragReorder
{
public:
    // Screen rows (pixels from the top of the screen) above and below which a
    // swap scrolls the neighbouring entry into view.
    static constexpr int UpperBand = 305;
    static constexpr int LowerBand = 364;
    // The list's pointer codes used here.
    static constexpr int ArrowPointer = 1;
    static constexpr int CustomPointer = 99;

    bool DragActive() const { return m_dragActive; }
    FileEntryRef DragItem() const { return m_dragItem; }
    FileEntryRef HitItem() const { return m_hitItem; }

    // An entry was clicked: the drag image "/drag.ico" of the program folder
    // becomes the list's pointer, the list never starts a drag of its own,
    // and the selected entry carries the dragged path.
    void ItemClick(FileListView &list, const QString &programFolder);
    // A button went down anywhere in the list.
    void MouseDown();
    // The pointer moved over the list (list coordinates); the screen position
    // decides the scrolling.
    void MouseMove(FileListView &list, const QPoint &position, const PointerPosition &pointer);
    // A button came up: the drag ends and the list shows the arrow.
    void MouseUp(FileListView &list);

private:
    bool m_dragActive = false;
    FileEntryRef m_dragItem;
    FileEntryRef m_hitItem;
};

} // namespace vantor
