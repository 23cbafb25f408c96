/*
 * Works out what a pagination bar offers: the page buttons, with a window of up to three middle
 * pages once there are more than six, and the page sizes.
 */
#include "core/lists/PageButtons.h"

#include <algorithm>

QList<int> pageButtonSequence(int page, int pageCount)
{
    const int n = std::max(1, pageCount);
    const int c = std::clamp(page, 1, n);
    QList<int> sequence;
    if (n <= 6) {
        for (int p = 1; p <= n; ++p)
            sequence.append(p);
        return sequence;
    }
    const int s0 = std::max(2, c - 1);
    const int e = std::min(n - 1, s0 + 2);
    // Near the end the window is moved back: page 10 of 10 gives e = 9 and s = 7.
    const int s = std::max(2, e - 2);
    sequence.append(1);
    if (s > 2)
        sequence.append(0);
    for (int p = s; p <= e; ++p)
        sequence.append(p);
    if (e < n - 1)
        sequence.append(0);
    sequence.append(n);
    return sequence;
}

QList<int> pageSizeChoices(int currentPageSize)
{
    QList<int> choices{10, 20, 50, 100};
    if (!choices.contains(currentPageSize)) {
        choices.append(currentPageSize);
        std::sort(choices.begin(), choices.end());
    }
    return choices;
}
