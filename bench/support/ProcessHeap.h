#pragma once

// The heap tuning the host program applies to the whole process before it loads the
// application: the benchmarks run the application's code without the host, so they apply the
// same themselves and measure what the program does. Every transaction allocates and frees a few
// hundred kilobytes on the database worker; glibc's default trim threshold (128 KiB) would hand
// those pages back to the kernel after each one and fault them in again on the next.
#include <malloc.h>

inline void tuneProcessHeapAsTheHostDoes()
{
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
}
