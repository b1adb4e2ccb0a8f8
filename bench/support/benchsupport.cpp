#include "benchsupport.h"

#include <sys/resource.h>

namespace vantor::bench {

long childrenPeakKiB()
{
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

} // namespace vantor::bench
