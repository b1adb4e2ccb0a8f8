#pragma once

#include "filelistmodel.h"

#include <QCursor>
#include <QMimeData>
#include <QTreeView>
#include <optional>

namespace vantor {

// The file list control: a one-column report list over FileListModel, with
// the operations the commands use (positions from 1). Its events are passed
// on to whoever handles them through the signals below.
class FileListView : public QTreeView
{
    Q_OBJECT
public:
    explicit FileListView(QWidget *parent = nullptr);

    FileListModel &items() { return m_model; }
    const FileListModel &items() const { return m_model; }
    int count() const { return m_model.count(); }

    // The selected entry, or none.
    FileEntryRef selectedItem() const;
    // Makes the entry at the position the selected one.
    void select(int position);
    // The text the entry at the position shows in its column: the path,
    // shortened in the middle when it is too long for it.
    QString shownText(int position) const;
    // Scrolls the entry at the position into view.
    void ensureVisible(int position);
    // The entry at a point in the list's own (viewport) coordinates, or none.
    FileEntryRef hitTest(const QPoint &point) const;

    // The list's own pointer code (0 default, 1 arrow, 99 custom image).
    int mousePointer() const { return m_pointerCode; }
    void setMousePointer(int code);
    void setCustomPointer(const QCursor &cursor);
    // The pointer that the window imposes over the list (11 busy), or 0.
    void setWindowPointerOverride(const QCursor *cursor);

signals:
    void keyDown(int keyCode, Qt::KeyboardModifiers modifiers);
    void itemDoubleClicked();
    void itemClicked(vantor::FileEntryRef entry);
    void mouseDown(Qt::MouseButton button, const QPoint &position);
    void mouseMoved(Qt::MouseButtons buttons, const QPoint &position);
    void mouseUp(Qt::MouseButton button, const QPoint &position);
    // A drag from outside moves over the list; a handler sets *effect to 0
    // to refuse it, or leaves the proposed action.
    void oleDragOver(const QMimeData *data, int *effect);
    // Something was dropped on the list.
    void oleDragDrop(const QMimeData *data);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void applyCursor();
    void offerDrag(QDragMoveEvent *event);

    FileListModel m_model;
    int m_pointerCode = 0;
    QCursor m_customPointer;
    bool m_hasCustomPointer = false;
    std::optional<QCursor> m_windowOverride;
};

} // namespace vantor
