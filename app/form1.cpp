/*
 * Builds and drives the main window. The constructor sets up a fixed white window, and
 * createWidgets places the list, buttons and progress bar at twip positions and connects their
 * signals to the handlers. Most button handlers open a Guard with their procedure tag so failures
 * reach the ErrorReport; Start Joining hands the list and bar to the JoinRun instead. The pointer
 * code and an optional custom cursor are the shared pointer state: setMousePointer stores the
 * code, applyPointer turns it into cursors for the window and list, and mouse moves choose Default
 * or Custom unless the window is busy. main calls Form_Load before show.
 */
#include "form1.h"

#include "addfiles.h"
#include "cursorfile.h"
#include "filelistview.h"
#include "filesystem.h"
#include "folderintake.h"
#include "guard.h"
#include "hostchecks.h"
#include "joinrun.h"
#include "picturebutton.h"
#include "pointerposition.h"
#include "samples.h"
#include "settingsstore.h"
#include "shelldrop.h"
#include "skin.h"
#include "textprogressbar.h"
#include "utilities.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>

namespace vantor {

namespace {

const QString ListToolTip = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.");

QFont arialBold(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// Loads a PNG picture as an icon. Naming the format and leaving detection
// off spares probing every image plugin, which would load them all at start.
QIcon pngIcon(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    // An unreadable picture gives an empty icon rather than a failure.
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

QRect twipRect(int left, int top, int width, int height)
{
    // Each value is divided by 15 on its own, so twipRect(120, 120, 6840, 2535) gives (8, 8, 456,
    // 169).
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

} // namespace

Form1::Form1(Services services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_services(std::move(services))
    , m_report(*m_services.dialogs)
    , m_join(std::make_unique<JoinRun>(*m_services.automation, *m_services.dialogs, m_report))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    // 8040 by 4815 twips is 536 by 321 pixels.
    setFixedSize(twips(8040), twips(4815));
    setFont(arialBold(9));
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);
    setMouseTracking(true);
    createWidgets();
}

Form1::~Form1() = default;

void Form1::createWidgets()
{
    ListView1 = new FileListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(twipRect(120, 120, 6840, 2535));
    ListView1->setFont(arialBold(9));
    ListView1->setToolTip(ListToolTip);

    const QFont buttonFont = arialBold(11.25);
    // Mouse tracking and the event filter let eventFilter see hover moves without a pressed
    // button. autoDefault off keeps Enter from clicking the focused button.
    auto makeButton = [&](QPushButton *button, const char *name, const QRect &geometry) {
        button->setObjectName(QLatin1String(name));
        button->setGeometry(geometry);
        button->setFont(buttonFont);
        button->setMouseTracking(true);
        button->setAutoDefault(false);
        button->installEventFilter(this);
    };

    PushButton3 = new PictureButton(QStringLiteral("Move Up"), this);
    makeButton(PushButton3, "PushButton3", twipRect(7080, 120, 840, 1200));
    PushButton3->setIcon(pngIcon(QStringLiteral(":/pictures/moveup.png")));
    PushButton3->setIconSize(QSize(32, 32));

    PushButton5 = new PictureButton(QStringLiteral("Move Down"), this);
    makeButton(PushButton5, "PushButton5", twipRect(7080, 1440, 840, 1200));
    PushButton5->setIcon(pngIcon(QStringLiteral(":/pictures/movedown.png")));
    PushButton5->setIconSize(QSize(32, 32));

    ProgressBar1 = new TextProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twipRect(120, 4290, 7800, 405));
    // This idle text is the one the command-line join ignores in its progress output.
    ProgressBar1->setBarText(QStringLiteral("Progress Bar"));

    PushButton1 = new QPushButton(QStringLiteral("Add Project File(s)"), this);
    makeButton(PushButton1, "PushButton1", twipRect(120, 2760, 3840, 405));
    PushButton4 = new QPushButton(QStringLiteral("Add All Project Files In Folder"), this);
    makeButton(PushButton4, "PushButton4", twipRect(4080, 2760, 3840, 405));
    PushButton2 = new QPushButton(QStringLiteral("Start Joining"), this);
    makeButton(PushButton2, "PushButton2", twipRect(120, 3780, 7800, 405));
    PushButton10 = new QPushButton(QStringLiteral("Clear List"), this);
    makeButton(PushButton10, "PushButton10", twipRect(120, 3270, 3840, 405));
    PushButton11 = new QPushButton(QStringLiteral("Load Sample/Example Files"), this);
    makeButton(PushButton11, "PushButton11", twipRect(4080, 3270, 3840, 405));

    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(PushButton10, &QPushButton::clicked, this, &Form1::PushButton10_Click);
    connect(PushButton11, &QPushButton::clicked, this, &Form1::PushButton11_Click);

    // The modifiers are dropped; only the key code reaches the handler.
    connect(ListView1, &FileListView::keyDown, this,
            [this](int keyCode, Qt::KeyboardModifiers) { ListView1_KeyDown(*ListView1, keyCode, *this); });
    connect(ListView1, &FileListView::itemDoubleClicked, this, [this] { ListView1_DblClick(*ListView1, *this); });
    connect(ListView1, &FileListView::mouseMoved, this, &Form1::ListView1_MouseMove);
    connect(ListView1, &FileListView::itemClicked, this, &Form1::ListView1_ItemClick);
    connect(ListView1, &FileListView::mouseDown, this, &Form1::ListView1_MouseDown);
    connect(ListView1, &FileListView::mouseUp, this, &Form1::ListView1_MouseUp);
    // The effect arrives by pointer and is handed on as a reference the handler may set to 0.
    connect(ListView1, &FileListView::oleDragOver, this,
            [this](const QMimeData *data, int *effect) { ListView1_OLEDragOver(data, *effect); });
    connect(ListView1, &FileListView::oleDragDrop, this, &Form1::ListView1_OLEDragDrop);
}

std::array<QPushButton *, 7> Form1::pushButtons() const
{
    return {PushButton1, PushButton2, PushButton3, PushButton4, PushButton5, PushButton10, PushButton11};
}

void Form1::setMousePointer(int code)
{
    m_pointerCode = code;
    applyPointer();
}

void Form1::setCustomPointer(const QCursor &cursor)
{
    m_customPointer = cursor;
    applyPointer();
}

void Form1::applyPointer()
{
    // Default and any unknown code unset the cursor, so the window inherits its parent's.
    switch (m_pointerCode) {
    case pointer::Busy:
        setCursor(Qt::WaitCursor);
        break;
    case pointer::Custom:
        // Custom with no cursor loaded falls back to the inherited one.
        if (m_customPointer)
            setCursor(*m_customPointer);
        else
            unsetCursor();
        break;
    case pointer::Arrow:
        setCursor(Qt::ArrowCursor);
        break;
    default:
        unsetCursor();
        break;
    }
    // The hourglass shows over the list too, whatever the list's own pointer.
    const QCursor busy(Qt::WaitCursor);
    // Any code other than Busy clears the list's override.
    ListView1->setWindowPointerOverride(m_pointerCode == pointer::Busy ? &busy : nullptr);
}

void Form1::centreOnScreen()
{
    // A window not yet on a screen uses the primary screen; with neither, nothing moves.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        // The frame geometry includes the title bar, so the whole window is centred, not just its
        // inside.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void Form1::Form_Load()
{
    // Each step below runs under the guard, with its number as the line label if it is reported.
    Guard guard(tags::FormLoad, m_report);
    const QString &folder = m_services.programFolder;
    guard.step(102, [&] { ApplySkin(*this, m_services.skin, folder); });
    const QString handPointer = folder + QStringLiteral("/HAND-M.CUR");
    // The hand cursor is loaded only when its file is present; without it, Custom falls back to
    // the inherited cursor.
    if (guard.test(104, [&] { return FileExists(handPointer); }))
        guard.step(106, [&] { setCustomPointer(loadCursorFile(handPointer)); });
    guard.step(108, [&] { VisitWebSiteAtRandom(*m_services.random, *m_services.shell); });
    // The sample record is taken while it is empty; those steps report as 108.
    const auto snapshotIsEmpty = [&] {
        return m_services.settings
            ->GetSetting(QLatin1String(SettingsApplication), QLatin1String(SettingsSection),
                         QLatin1String(SnapshotKey), QString())
            .isEmpty();
    };
    // The snapshot is taken only while the stored setting is empty, so it is taken once per
    // settings store.
    if (guard.test(108, snapshotIsEmpty))
        guard.step(108, [&] { TakeSampleSnapshot(folder, fileSystem(), *m_services.settings); });
    guard.step(126, [&] { setWindowTitle(QString::fromLatin1(ProductTitle)); });
    guard.step(126, [&] { setWindowIcon(pngIcon(QStringLiteral(":/pictures/windowicon.png"))); });
    guard.step(126, [&] { SetAppTitle(); });
    guard.step(128, [&] { ListView1->items().addColumn(QStringLiteral("MS Project File(s)")); });
    guard.step(130, [&] { ListView1->setColumnWidth(0, twips(6500)); });
    // The installed check runs last and is given terminate, so it comes after the title and list
    // are set up.
    guard.step(132, [&] { CheckProjectInstalled(*m_services.automation, *m_services.dialogs, m_services.terminate); });
}

void Form1::Form_Unload()
{
    // terminate may be empty; main sets it to an immediate exit, which does not return.
    if (m_services.terminate)
        m_services.terminate();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // The close is accepted before Form_Unload, so it goes ahead even when terminate is empty.
    event->accept();
    Form_Unload();
}

void Form1::Form_MouseMove()
{
    // While busy, the hourglass stays.
    if (!isBusy())
        setMousePointer(pointer::Default);
}

void Form1::HoverPointer()
{
    if (!isBusy())
        setMousePointer(pointer::Custom);
}

void Form1::ListView1_MouseMove(Qt::MouseButtons, const QPoint &position)
{
    if (!isBusy())
        setMousePointer(pointer::Default);
    // The drag state gets both the list-local position and the screen pointer position.
    m_dragReorder.MouseMove(*ListView1, position, pointerPosition());
}

void Form1::ListView1_ItemClick()
{
    m_dragReorder.ItemClick(*ListView1, m_services.programFolder);
}

void Form1::ListView1_MouseDown()
{
    m_dragReorder.MouseDown();
}

void Form1::ListView1_MouseUp()
{
    m_dragReorder.MouseUp(*ListView1);
}

void Form1::ListView1_OLEDragOver(const QMimeData *data, int &effect)
{
    // Anything but shell files is refused; for files the effect is left as the list set it.
    if (!CarriesShellFiles(data))
        effect = 0;
}

void Form1::ListView1_OLEDragDrop(const QMimeData *data)
{
    // The paths are taken before the scan yields to other events.
    AddDroppedPaths(*ListView1, DroppedPaths(data), fileSystem(), m_report);
}

void Form1::addPaths(const QStringList &paths)
{
    // Paths are made absolute against the current directory before the scan, as a drop would give
    // them.
    QStringList absolute;
    for (const QString &path : paths)
        absolute << QFileInfo(path).absoluteFilePath();
    AddDroppedPaths(*ListView1, absolute, fileSystem(), m_report);
}

FileSystem &Form1::fileSystem()
{
    // Without a file system in the services, the local one is used.
    return m_services.fileSystem ? *m_services.fileSystem : localFileSystem();
}

PointerPosition &Form1::pointerPosition()
{
    // This one object is shared by every Form1 and created on first use.
    static QtPointerPosition screenPointer;
    return m_services.pointerPosition ? *m_services.pointerPosition : screenPointer;
}

void Form1::mouseMoveEvent(QMouseEvent *event)
{
    // Moves over a button reach the window too once the button ignores them;
    // only the bare area counts here.
    if (!childAt(event->position().toPoint()))
        Form_MouseMove();
    QWidget::mouseMoveEvent(event);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        // The hover rule applies only to the seven push buttons. The base filter is still called,
        // so the move reaches the button.
        for (QPushButton *button : pushButtons()) {
            if (watched == button) {
                HoverPointer();
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::PushButton1_Click()
{
    Guard guard(tags::AddFiles, m_report);
    AddProjectFiles(*ListView1, m_commonDialog, *m_services.dialogs, guard);
}

void Form1::PushButton2_Click()
{
    // No Guard here: the JoinRun reports through m_report itself and sets the pointer through this
    // callback.
    JoinWindow window{*ListView1, *ProgressBar1, [this](int code) { setMousePointer(code); }};
    m_join->PushButton2_Click(window);
}

void Form1::PushButton3_Click()
{
    Guard guard(tags::MoveUp, m_report);
    MoveUp(*ListView1, *this, guard);
}

void Form1::PushButton4_Click()
{
    Guard guard(tags::AddFolder, m_report);
    FolderIntake intake;
    intake.dialogs = m_services.dialogs;
    intake.fileSystem = &fileSystem();
    intake.scanReporter = &m_report;
    intake.owner = this;
    // Folder settings are read and written under the program's application and section names.
    intake.readSetting = [this](const QString &key, const QString &defaultValue) {
        return m_services.settings->GetSetting(QLatin1String(SettingsApplication), QLatin1String(SettingsSection), key,
                                               defaultValue);
    };
    intake.saveSetting = [this](const QString &key, const QString &value) {
        m_services.settings->SaveSetting(QLatin1String(SettingsApplication), QLatin1String(SettingsSection), key, value);
    };
    intake.setMousePointer = [this](int code) { setMousePointer(code); };
    AddAllProjectFilesInFolder(*ListView1, intake, guard);
}

void Form1::PushButton5_Click()
{
    Guard guard(tags::MoveDown, m_report);
    MoveDown(*ListView1, *this, guard);
}

void Form1::PushButton10_Click()
{
    Guard guard(tags::ClearList, m_report);
    ClearList(*ListView1, *this, guard);
}

void Form1::PushButton11_Click()
{
    Guard guard(tags::LoadSamples, m_report);
    // The whole sample load is one step with label 100.
    guard.step(100, [&] {
        LoadSamples(*ListView1, m_services.programFolder, *m_services.settings, *m_services.dialogs, *m_services.shell);
    });
}

} // namespace vantor
