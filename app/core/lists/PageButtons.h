#pragma once

#include <QList>

// The page buttons of a pagination bar, with 0 for a gap ("…"): every page up to 6 pages; beyond
// that page 1, the shown page with a neighbour on each side where there is room, and the last
// page. With 10 pages: page 1 gives 1 2 3 4 … 10, page 5 gives 1 … 4 5 6 … 10, page 10 gives
// 1 … 7 8 9 10. A page count below 1 counts as 1; the page is limited to the count.
[[nodiscard]] QList<int> pageButtonSequence(int page, int pageCount);

// 10, 20, 50 and 100, with a current size outside those added in order.
[[nodiscard]] QList<int> pageSizeChoices(int currentPageSize);
