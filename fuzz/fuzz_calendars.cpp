// Calendars of MSPDI and MPX files and of .mpp calendar data on any bytes:
// saved and read again, and their working-time arithmetic.
#include "fuzzentry.h"
#include "schedulechecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vantor::fuzz;
    crashOnProblem(checkCalendarBytes(inputBytes(data, size)));
    return 0;
}
