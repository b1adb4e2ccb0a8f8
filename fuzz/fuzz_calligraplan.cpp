// The Calligra Plan reader on any bytes: plain XML and zip archives.
#include "fuzzentry.h"
#include "planfilechecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vantor::fuzz;
    crashOnProblem(checkPlanBytes(PlanFormat::CalligraPlan, inputBytes(data, size)));
    return 0;
}
