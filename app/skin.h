#pragma once

#include <QString>

class QWidget;

namespace vantor {

class SkinEngine;

// The skin file, relative to the program folder.
inline constexpr char SkinFile[] = "/x/o.cjs";

// Skins the main window when the program folder holds the skin file (an
// ordinary file; without it nothing changes): the window's background, and
// that of its option buttons, check boxes, frames and labels, becomes the
// system's button-face colour; then the engine loads the file, gets option
// flag 1 added, both switches set and applies the skin to the window. A
// failure of the engine ends it there and passes to the caller.
void ApplySkin(QWidget &window, SkinEngine *engine, const QString &programFolder);

} // namespace vantor
