#pragma once

namespace vantor {

// Reads the system's font configuration, which the first text a window
// measures needs. Safe on any thread and before the application object.
// Called beside the application object's construction, it spares the
// window's first text that wait, though the construction itself then takes
// longer: the start gains only a fraction of a millisecond.
void LoadFontConfiguration();

} // namespace vantor
