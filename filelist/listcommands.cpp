#include "listcommands.h"

#include "failure.h"
#include "guard.h"

#include <functional>

namespace vantor {

namespace {

constexpr int DeleteKeyCode = 46;

// The selected entry's text and position, failing like the list's object
// model does when there is no selected entry.
FileEntryRef requireSelected(const FileListView &list)
{
    const FileEntryRef selected = list.selectedItem();
    if (selected.isNone())
        throw Failure(errors::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
    return selected;
}

void removeSelected(FileListView &list, const BusyIndicator &window)
{
    if (window.isBusy() || list.count() == 0)
        return;
    const FileEntryRef selected = list.selectedItem();
    if (selected.isNone())
        return;
    list.items().remove(list.items().positionOf(selected));
}

} // namespace

void AddFileEntry(FileListView &list, const QString &path)
{
    list.items().append(path);
}

void ListView1_KeyDown(FileListView &list, int keyCode, const BusyIndicator &window)
{
    if (keyCode != DeleteKeyCode)
        return;
    removeSelected(list, window);
}

void ListView1_DblClick(FileListView &list, const BusyIndicator &window)
{
    removeSelected(list, window);
}

namespace {

// Move Up and Move Down differ only in where the copy goes, which entry is
// removed and which one is selected afterwards.
struct MoveSteps
{
    std::function<bool(int i, int count)> cannotMove; // (106)
    int insertOffset;                                 // (108) the copy goes to i + offset
    int removeOffset;                                 // (110) the old entry is then at i + offset
    int selectOffset;                                 // (112, 114) the copy ends up at i + offset
};

void moveSelected(FileListView &list, const BusyIndicator &window, Guard &guard, const MoveSteps &move)
{
    FileListModel &items = list.items();
    if (guard.test(100, [&] { return window.isBusy(); }))
        return;
    if (guard.test(102, [&] { return items.count() == 0; }))
        return;
    int i = 0;
    guard.step(104, [&] { i = items.positionOf(requireSelected(list)); });
    if (guard.test(106, [&] { return move.cannotMove(i, items.count()); })) {
        guard.step(118, [&] { list.setFocus(); });
        return;
    }
    guard.step(108, [&] { items.insert(i + move.insertOffset, items.text(items.positionOf(requireSelected(list)))); });
    guard.step(110, [&] { items.remove(i + move.removeOffset); });
    guard.step(112, [&] { list.select(i + move.selectOffset); });
    guard.step(114, [&] { list.ensureVisible(i + move.selectOffset); });
    guard.step(116, [&] { list.setFocus(); });
}

} // namespace

void MoveUp(FileListView &list, const BusyIndicator &window, Guard &guard)
{
    moveSelected(list, window, guard, {[](int i, int) { return i < 2; }, -1, +1, -1});
}

void MoveDown(FileListView &list, const BusyIndicator &window, Guard &guard)
{
    moveSelected(list, window, guard, {[](int i, int count) { return !(i < count); }, +2, 0, +1});
}

void ClearList(FileListView &list, const BusyIndicator &window, Guard &guard)
{
    guard.step(100, [&] {
        if (!window.isBusy())
            list.items().clear();
    });
}

} // namespace vantor
