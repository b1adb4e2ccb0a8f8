// The Primavera P6 (XER) reader on any bytes.
#include "fuzzentry.h"
#include "planfilechecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vantor::fuzz;
    crashOnProblem(checkPlanBytes(PlanFormat::Xer, inputBytes(data, size)));
    return 0;
}
