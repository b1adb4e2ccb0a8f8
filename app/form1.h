#pragma once

#include "commondialog.h"
#include "dragreorder.h"
#include "errorreport.h"
#include "listcommands.h"
#include "services.h"

#include <QCursor>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QMimeData;

namespace vantor {

class FileListView;
class FileSystem;
class PointerPosition;
class JoinRun;
class TextProgressBar;
class PictureButton;

// Pointer codes of the main window and the list.
namespace pointer {
constexpr int Default = 0;
constexpr int Arrow = 1;
constexpr int Busy = 11;
constexpr int Custom = 99;
} // namespace pointer

// The program's one working window: the file list, the seven command
// buttons and the progress bar, at fixed places, with the window-wide
// pointer setting. Each command is a handler that runs its guarded body.
class Form1 : public QWidget, public BusyIndicator
{
    Q_OBJECT
public:
    explicit Form1(Services services, QWidget *parent = nullptr);
    ~Form1() override;

    // The window's pointer setting (0, 1, 11 or 99); busy means 11.
    int MousePointer() const { return m_pointerCode; }
    void setMousePointer(int code);
    void setCustomPointer(const QCursor &cursor);
    bool hasCustomPointer() const { return m_customPointer.has_value(); }
    bool isBusy() const override { return m_pointerCode == pointer::Busy; }

    FileListView *ListView1 = nullptr;
    QPushButton *PushButton1 = nullptr;  // Add Project File(s)
    QPushButton *PushButton2 = nullptr;  // Start Joining
    PictureButton *PushButton3 = nullptr; // Move Up
    QPushButton *PushButton4 = nullptr;  // Add All Project Files In Folder
    PictureButton *PushButton5 = nullptr; // Move Down
    QPushButton *PushButton10 = nullptr; // Clear List
    QPushButton *PushButton11 = nullptr; // Load Sample/Example Files
    TextProgressBar *ProgressBar1 = nullptr;

    Services &services() { return m_services; }
    FailureReporter &reporter() { return m_report; }
    const QString &programFolder() const { return m_services.programFolder; }
    // The open-file dialog control.
    CommonDialog &CommonDialog1() { return m_commonDialog; }
    // The drag state of the list.
    DragReorder &dragState() { return m_dragReorder; }
    // The file system and the pointer position of the services, or the real
    // ones when the services name none.
    FileSystem &fileSystem();
    PointerPosition &pointerPosition();

    // The load step: runs once before the window is first shown.
    void Form_Load();
    // Centres the window on its screen.
    void centreOnScreen();

    // Event handlers, named after their widget and event.
    void Form_Unload();
    void Form_MouseMove();
    void HoverPointer();
    void ListView1_MouseMove(Qt::MouseButtons buttons, const QPoint &position);
    void ListView1_ItemClick();
    void ListView1_MouseDown();
    void ListView1_MouseUp();
    void ListView1_OLEDragOver(const QMimeData *data, int &effect);
    void ListView1_OLEDragDrop(const QMimeData *data);
    // Lists files and folders as a drop of them would (the command line's).
    void addPaths(const QStringList &paths);
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton10_Click();
    void PushButton11_Click();

    // The join run behind "Start Joining" (its re-entry flag and last records).
    JoinRun &joinRun() { return *m_join; }

    // The push buttons, in window order, for the hover rule.
    std::array<QPushButton *, 7> pushButtons() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWidgets();
    void applyPointer();

    Services m_services;
    ErrorReport m_report;
    std::unique_ptr<JoinRun> m_join;
    int m_pointerCode = pointer::Default;
    std::optional<QCursor> m_customPointer;
    CommonDialog m_commonDialog{m_services.dialogs};
    DragReorder m_dragReorder;
};

// Converts twips (15 to a pixel) to pixels.
constexpr int twips(int value)
{
    return value / 15;
}

} // namespace vantor
