// Checks of the decoder's invariants, compiled into the checked builds (the
// fuzz and sanitize trees) only: a failed check aborts, which the fuzzer or
// the test reports. The shipped build has none in its inner loops.
#pragma once

#include <cstdlib>

#if defined(FLATE_CHECKED)
#define FLATE_CHECK(condition) ((condition) ? (void)0 : std::abort())
#else
#define FLATE_CHECK(condition) ((void)0)
#endif
