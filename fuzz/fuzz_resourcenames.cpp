// Resource-names texts as an automation client may assign them.
#include "fuzzentry.h"
#include "plantextchecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vantor::fuzz;
    crashOnProblem(checkResourceNamesText(inputBytes(data, size)));
    return 0;
}
