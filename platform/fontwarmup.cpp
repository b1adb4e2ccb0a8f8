#include "fontwarmup.h"

#include <fontconfig/fontconfig.h>

namespace vantor {

// The configuration is process-wide and its loading thread-safe; Qt's font
// database then finds it loaded.
FontConfigurationWarmup::FontConfigurationWarmup() : m_thread([] { FcInit(); }) {}

FontConfigurationWarmup::~FontConfigurationWarmup()
{
    wait();
}

void FontConfigurationWarmup::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace vantor
