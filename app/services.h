#pragma once

#include <QString>
#include <functional>

namespace vantor {

class Dialogs;
class Shell;
class RandomSource;
class SettingsStore;
class SkinEngine;
class FileSystem;
class PointerPosition;
namespace automation {
class ObjectFactory;
}

// What the main window needs from the platform: real services in the
// program, scripted ones in tests.
struct Services
{
    Dialogs *dialogs = nullptr;
    Shell *shell = nullptr;
    RandomSource *random = nullptr;
    SettingsStore *settings = nullptr;
    // The skin engine of the main window.
    SkinEngine *skin = nullptr;
    // Reaches the plan application by class name.
    automation::ObjectFactory *automation = nullptr;
    // The file system that the folder intake and the drop examine (the real
    // one when none is given).
    FileSystem *fileSystem = nullptr;
    // The pointer's position on the screen (the real one when none is given).
    PointerPosition *pointerPosition = nullptr;
    // The folder of the program's own files, without a trailing "/".
    QString programFolder;
    // Ends the process at once (closing the window, a failed installed check).
    std::function<void()> terminate;
};

} // namespace vantor
