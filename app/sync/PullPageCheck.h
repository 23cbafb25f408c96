#pragma once

#include "sync/PullResponse.h"

// Refuses a pulled page that does not follow on from `since` with FormatError, before anything
// of it is applied: more changes than asked for, a change without "seq", seqs that do not rise
// above `since` one after another, a "lastSeq" behind its own changes or behind `since`, or
// "hasMore" on a page that made no progress (which would ask for the same page forever).
void checkPullPage(const PullResponse& page, qint64 since, int limit);
