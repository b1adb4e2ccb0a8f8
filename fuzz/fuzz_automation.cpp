// What a client may send a planhost instance over its automation link.
#include "automationchecks.h"
#include "fuzzentry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vantor::fuzz;
    crashOnProblem(checkClientBytes(inputBytes(data, size)));
    return 0;
}
