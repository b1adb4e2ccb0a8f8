#include "fontwarmup.h"

#include <fontconfig/fontconfig.h>

namespace vantor {

// The configuration is process-wide and its loading thread-safe; Qt's font
// database then finds it loaded.
void LoadFontConfiguration()
{
    FcInit();
}

} // namespace vantor
