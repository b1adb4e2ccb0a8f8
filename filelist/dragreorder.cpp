/*
 * Reorders the file list by hand. ItemClick records the pressed entry and sets the drag pointer,
 * MouseDown arms the drag, each MouseMove swaps path texts with the entry under the pointer, and
 * MouseUp disarms it. A move acts only after MouseDown, which FileListView emits after the item
 * click.
 */
#include "dragreorder.h"

#include "cursorfile.h"
#include "failure.h"
#include "filelistview.h"
#include "pointerposition.h"

namespace vantor {

void DragReorder::ItemClick(FileListView &list, const QString &programFolder)
{
    list.setMousePointer(CustomPointer);
    try {
        list.setCustomPointer(loadCursorFile(programFolder + QStringLiteral("/drag.ico")));
    } catch (const Failure &) {
        // Without its image the list keeps the pointer it had.
    }
    list.setDragEnabled(false);
    m_dragItem = list.selectedItem();
}

void DragReorder::MouseDown()
{
    m_dragActive = true;
}

void DragReorder::MouseMove(FileListView &list, const QPoint &position, const PointerPosition &pointer)
{
    if (!m_dragActive)
        return;
    FileListModel &items = list.items();
    m_hitItem = list.hitTest(position);
    // A dragged entry that has left the list counts as none.
    const int dragPosition = items.positionOf(m_dragItem);
    const int hitPosition = items.positionOf(m_hitItem);
    // Only the texts move and entries keep their identities, so the dragged reference is moved to
    // the entry that now holds the dragged path. A position of 0 means none, and equal texts are
    // left as they are.
    if (hitPosition > 0 && dragPosition > 0 && items.text(hitPosition) != items.text(dragPosition)) {
        const QString dragged = items.text(dragPosition);
        items.setText(dragPosition, items.text(hitPosition));
        items.setText(hitPosition, dragged);
        list.select(hitPosition);
        m_dragItem = items.item(hitPosition);

        const int screenRow = pointer.position().y();
        // Example: a swap onto entry 4 with the pointer at screen row 300 scrolls entry 3 into
        // view. Entry 1 has no neighbour above, so nothing scrolls there.
        if (screenRow < UpperBand) {
            if (hitPosition > 1)
                list.ensureVisible(hitPosition - 1);
        } else if (screenRow > LowerBand) {
            if (hitPosition + 1 <= items.count())
                list.ensureVisible(hitPosition + 1);
        }
    }
    // Cleared after every move, so HitItem is none between moves.
    m_hitItem = FileEntryRef();
}

void DragReorder::MouseUp(FileListView &list)
{
    m_dragActive = false;
    list.setMousePointer(ArrowPointer);
}

} // namespace vantor
