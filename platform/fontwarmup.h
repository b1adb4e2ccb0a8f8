#pragma once

namespace vantor {

// Reads the system's font configuration, which the first text a window
// measures needs. Safe on any thread and before the application object;
// called beside the application object's construction, it spares the
// window's first text that wait.
void LoadFontConfiguration();

} // namespace vantor
