/*
 * Filters texts by a query and serves the indices of the matches page by page. Setters that change
 * the matches only clear m_keptValid; keptItems() rebuilds the list at the next read, and the page
 * methods all build on it.
 */
#include "core/lists/ListPageModel.h"

#include <algorithm>
#include <utility>

void ListPageModel::setSearchTexts(QStringList texts)
{
    // In place: a text nobody else holds is lowered without a copy.
    for (QString& text : texts)
        text = std::move(text).toLower();
    m_lowered = std::move(texts);
    // m_page is kept; shownPage() clamps it if the new list has fewer pages.
    m_keptValid = false;
}

void ListPageModel::setQuery(const QString& query)
{
    m_query = query;
    m_needle = query.trimmed().toLower();
    m_page = 1;
    m_keptValid = false;
}

void ListPageModel::setPageSize(int pageSize)
{
    m_pageSize = std::max(1, pageSize);
    // The matches do not depend on the page size, so the cached list stays valid.
    m_page = 1;
}

const QList<int>& ListPageModel::keptItems() const
{
    if (m_keptValid)
        return m_kept;
    m_kept.clear();
    if (m_needle.isEmpty()) {
        m_kept.reserve(m_lowered.size());
        for (int i = 0; i < m_lowered.size(); ++i)
            m_kept.append(i);
    } else {
        for (int i = 0; i < m_lowered.size(); ++i) {
            if (m_lowered[i].contains(m_needle))
                m_kept.append(i);
        }
    }
    m_keptValid = true;
    return m_kept;
}

int ListPageModel::pageCount() const
{
    const qsizetype kept = keptItems().size();
    // Rounds up: 21 matches at 10 per page give 30 / 10 = 3. No matches still count as one page.
    return std::max<int>(1, int((kept + m_pageSize - 1) / m_pageSize));
}

int ListPageModel::shownPage() const { return std::clamp(m_page, 1, pageCount()); }

QList<int> ListPageModel::visibleItems() const
{
    const QList<int>& kept = keptItems();
    const qsizetype first = qsizetype(shownPage() - 1) * m_pageSize;
    // A last page that is not full gets just the remaining indices.
    return kept.mid(first, m_pageSize);
}
