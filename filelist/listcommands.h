#pragma once

#include "filelistview.h"

#include <QString>

namespace vantor {

class Guard;

// Tells whether the main window is busy (its pointer shows the hourglass);
// the list-editing commands do nothing while it is.
class BusyIndicator
{
public:
    virtual ~BusyIndicator() = default;
    virtual bool isBusy() const = 0;
};

// Appends one entry with the path exactly as given. The only way entries
// enter the list.
void AddFileEntry(FileListView &list, const QString &path);

// Removes the selected entry: the Delete key (key code 46, any modifier) and
// the double-click. Never fails.
void ListView1_KeyDown(FileListView &list, int keyCode, const BusyIndicator &window);
void ListView1_DblClick(FileListView &list, const BusyIndicator &window);

// The guarded bodies of Move Up, Move Down and Clear List; each step runs
// under the guard with its line label.
void MoveUp(FileListView &list, const BusyIndicator &window, Guard &guard);
void MoveDown(FileListView &list, const BusyIndicator &window, Guard &guard);
void ClearList(FileListView &list, const BusyIndicator &window, Guard &guard);

} // namespace vantor
