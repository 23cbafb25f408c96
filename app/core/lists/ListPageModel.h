#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The search and paging of a list screen, on the list in memory: a case-insensitive "contains"
// over one search text per item, then pages of 10, 20, 50 or 100. The screen keeps its items;
// this keeps their positions. A new query or page size returns to page 1; a list that shrinks
// only changes the page shown (the stored page is limited when shown), so deleting the last row
// of page 3 shows page 2 and a later growth comes back to page 3.
class ListPageModel
{
public:
    static constexpr int defaultPageSize = 20;

    // One text per item, in list order (for example the name). Lower-cased once here, so a search
    // over many rows compares without converting every text on every key.
    void setSearchTexts(QStringList texts);
    [[nodiscard]] int itemCount() const { return int(m_lowered.size()); }

    [[nodiscard]] const QString& query() const { return m_query; }
    // Trimmed; spaces alone count as no query.
    [[nodiscard]] bool hasQuery() const { return !m_needle.isEmpty(); }
    void setQuery(const QString& query);

    [[nodiscard]] int page() const { return m_page; }
    void setPage(int page) { m_page = page; }
    [[nodiscard]] int pageSize() const { return m_pageSize; }
    void setPageSize(int pageSize);

    // Positions of the items the query keeps, in list order.
    [[nodiscard]] const QList<int>& keptItems() const;
    // The kept count over the page size, rounded up, at least 1.
    [[nodiscard]] int pageCount() const;
    // The stored page limited to 1 ... pageCount().
    [[nodiscard]] int shownPage() const;
    // Positions of the rows of the shown page.
    [[nodiscard]] QList<int> visibleItems() const;

private:
    QStringList m_lowered;
    QString m_query;
    QString m_needle;
    int m_page = 1;
    int m_pageSize = defaultPageSize;
    mutable QList<int> m_kept;
    mutable bool m_keptValid = false;
};
