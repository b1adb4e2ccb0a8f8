/*
 * Shows FileListModel as a single-selection, non-editable row list and turns Qt's key, mouse and
 * drag events into the signals that the command handlers connect to. Each position from 1 goes
 * through the model's item(), which throws a Failure for a bad one, before any view call uses it.
 * The pointer over the entries is worked out in one place from three pieces of state: a window
 * override, the list's pointer code and an optional custom image.
 */
#include "filelistview.h"

#include "pathitemdelegate.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vantor {

FileListView::FileListView(QWidget *parent) : QTreeView(parent)
{
    setModel(&m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A path too long for the column keeps its file name, with the folder
    // part shortened in the middle; the full path shows on hover.
    setItemDelegate(new PathItemDelegate(this));
    setTextElideMode(Qt::ElideMiddle);
    setMouseTracking(true);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // Drags inside the list reorder it by hand; the view never starts one.
    setDragEnabled(false);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
}

FileEntryRef FileListView::selectedItem() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return {};
    // Single selection means at most one row, so the first row is the selected entry.
    return m_model.item(rows.first().row() + 1);
}

void FileListView::select(int position)
{
    const FileEntryRef ref = m_model.item(position); // fails for a bad position
    Q_UNUSED(ref);
    const QModelIndex index = m_model.index(position - 1, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString FileListView::shownText(int position) const
{
    m_model.item(position); // fails for a bad position
    const QModelIndex index = m_model.index(position - 1, 0);
    QStyleOptionViewItem option;
    // The option is built as the view would paint the entry, with its real rectangle, so the
    // delegate shortens the text to the same width as on screen.
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return static_cast<const PathItemDelegate *>(itemDelegate())->shownText(option, index);
}

void FileListView::ensureVisible(int position)
{
    m_model.item(position);
    scrollTo(m_model.index(position - 1, 0));
}

FileEntryRef FileListView::hitTest(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return {};
    return m_model.item(index.row() + 1);
}

void FileListView::setMousePointer(int code)
{
    m_pointerCode = code;
    applyCursor();
}

void FileListView::setCustomPointer(const QCursor &cursor)
{
    m_customPointer = cursor;
    m_hasCustomPointer = true;
    applyCursor();
}

void FileListView::setWindowPointerOverride(const QCursor *cursor)
{
    if (cursor)
        m_windowOverride = *cursor;
    else
        m_windowOverride.reset();
    applyCursor();
}

void FileListView::applyCursor()
{
    // The window's override wins over the list's own code. Clearing it brings back whatever the
    // code and the custom image give.
    if (m_windowOverride) {
        viewport()->setCursor(*m_windowOverride);
        return;
    }
    switch (m_pointerCode) {
    case 1:
        viewport()->setCursor(Qt::ArrowCursor);
        break;
    case 99:
        // Code 99 before any custom image has been set, as when the drag image failed to load,
        // falls back to the default pointer.
        if (m_hasCustomPointer)
            viewport()->setCursor(m_customPointer);
        else
            viewport()->unsetCursor();
        break;
    default:
        viewport()->unsetCursor();
        break;
    }
}

void FileListView::keyPressEvent(QKeyEvent *event)
{
    // Delete is reported and not passed on, so the tree view never acts on it. Backspace is
    // reported and is still handled by the tree view.
    if (event->key() == Qt::Key_Delete) {
        emit keyDown(46, event->modifiers());
        return;
    }
    if (event->key() == Qt::Key_Backspace)
        emit keyDown(8, event->modifiers());
    QTreeView::keyPressEvent(event);
}

void FileListView::mousePressEvent(QMouseEvent *event)
{
    // The widget first moves the selection, then the item click, then the
    // mouse-down, so a drag always starts from the entry just pressed.
    QTreeView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left press on an entry counts as an item click. mouseDown follows for every button,
    // whether on an entry or not.
    if (index.isValid() && event->button() == Qt::LeftButton)
        emit itemClicked(m_model.item(index.row() + 1));
    emit mouseDown(event->button(), event->position().toPoint());
}

void FileListView::mouseMoveEvent(QMouseEvent *event)
{
    // No rubber-band or drag selection of the view itself: moves belong to
    // the reordering handlers.
    emit mouseMoved(event->buttons(), event->position().toPoint());
}

void FileListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    emit mouseUp(event->button(), event->position().toPoint());
}

void FileListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeView::mouseDoubleClickEvent(event);
    // Emitted after the base handling, whether or not the double click was on an entry.
    emit itemDoubleClicked();
}

void FileListView::offerDrag(QDragMoveEvent *event)
{
    int effect = int(event->proposedAction());
    emit oleDragOver(event->mimeData(), &effect);
    // Any nonzero value accepts the proposed action; the value a handler writes is only tested
    // against zero.
    if (effect == 0)
        event->ignore();
    else
        event->acceptProposedAction();
}

void FileListView::dragEnterEvent(QDragEnterEvent *event)
{
    offerDrag(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent *event)
{
    offerDrag(event);
}

void FileListView::dropEvent(QDropEvent *event)
{
    // Every drop is accepted before the handlers see it, even if they then ignore the data.
    event->acceptProposedAction();
    emit oleDragDrop(event->mimeData());
}

} // namespace vantor
