#pragma once

#include <thread>

namespace vantor {

// Reads the system's font configuration on a thread of its own. Started
// before the application object, the reading overlaps the time Qt spends
// connecting to the display, and the window's first text need not wait for
// it. wait() before the first widget; the destructor waits as well.
class FontConfigurationWarmup
{
public:
    FontConfigurationWarmup();
    ~FontConfigurationWarmup();
    FontConfigurationWarmup(const FontConfigurationWarmup &) = delete;
    FontConfigurationWarmup &operator=(const FontConfigurationWarmup &) = delete;

    void wait();

private:
    std::thread m_thread;
};

} // namespace vantor
