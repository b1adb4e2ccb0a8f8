// The schedule calculation on any plan the readers accept: the first byte
// picks the reader, the rest is the file.
#include "fuzzentry.h"
#include "schedulechecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vantor::fuzz;
    if (size == 0)
        return 0;
    const auto format = PlanFormat(data[0] % PlanFormatCount);
    crashOnProblem(checkScheduleBytes(format, inputBytes(data + 1, size - 1)));
    return 0;
}
