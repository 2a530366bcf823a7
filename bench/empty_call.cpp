/*
 * Ignores its argument and returns 0, leaving only the call's cost.
 */
#include "empty_call.h"

extern "C" int tarn_bench_empty_call(int) {
    return 0;
}
