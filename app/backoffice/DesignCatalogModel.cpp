/*
 * Keeps a list of sample products in memory and works out which of them the current filter, search
 * and page show. Two index layers do this: refilter stores the rows that pass the filter in
 * m_passing and hands their names to the paging model, whose results are positions in m_passing,
 * not in m_rows. A change to the rows or the filter must therefore be followed by refilter, or
 * those positions would point at the wrong rows.
 */
#include "backoffice/DesignCatalogModel.h"

DesignCatalogModel::DesignCatalogModel(bool turkish)
    : m_turkish(turkish)
{
    // Money is given in hundredths: row 1 costs 1250 (12.50) and is inactive, row 2 costs 1250 +
    // 250 x 37 = 10500 (105.00) and is active. As 37 and 40 share no factor, the starting prices
    // all differ.
    for (int n = 1; n <= 37; ++n)
        m_rows.append({n, Money(1250 + 250 * ((37 * (n - 1)) % 40)), (n - 1) % 4 != 0});
    m_paging.setPageSize(10);
    refilter();
}

QString DesignCatalogModel::displayName(const DesignSampleItem& item, bool turkish)
{
    return (turkish ? QStringLiteral("Örnek ürün ") : QStringLiteral("Sample product ")) +
           QString::number(item.number);
}

void DesignCatalogModel::refilter()
{
    m_passing.clear();
    QStringList names;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_activeOnly && !m_rows[i].active)
            continue;
        m_passing.append(i);
        names.append(displayName(m_rows[i], m_turkish));
    }
    m_paging.setSearchTexts(names);
}

QList<int> DesignCatalogModel::filteredRows() const
{
    QList<int> rows;
    for (int kept : m_paging.keptItems())
        rows.append(m_passing[kept]);
    return rows;
}

QList<int> DesignCatalogModel::visibleRows() const
{
    QList<int> rows;
    for (int kept : m_paging.visibleItems())
        rows.append(m_passing[kept]);
    return rows;
}

QString DesignCatalogModel::subtitle() const
{
    const qsizetype count = m_paging.keptItems().size();
    if (count == 0)
        return m_turkish ? QStringLiteral("Ürün yok") : QStringLiteral("No products");
    if (count == 1)
        return m_turkish ? QStringLiteral("1 ürün") : QStringLiteral("1 product");
    return QString::number(count) + (m_turkish ? QStringLiteral(" ürün") : QStringLiteral(" products"));
}

void DesignCatalogModel::setSearch(const QString& text) { m_paging.setQuery(text); }

void DesignCatalogModel::applyFilter()
{
    m_activeOnly = m_pendingActiveOnly;
    refilter();
    m_paging.setPage(1);
}

void DesignCatalogModel::clearFilter()
{
    m_activeOnly = false;
    m_pendingActiveOnly = false;
    refilter();
    m_paging.setPage(1);
}

void DesignCatalogModel::addRow(Money price, bool active)
{
    // The count is read before the row goes in, so with 37 rows the new one gets number 38. It
    // takes position 0 and moves the others down by one.
    m_rows.prepend({int(m_rows.size()) + 1, price, active});
    refilter();
}

void DesignCatalogModel::updateRow(int position, Money price, bool active)
{
    // The position counts in rows(), not in the filtered or visible list; one out of range is
    // ignored.
    if (position < 0 || position >= m_rows.size())
        return;
    m_rows[position].price = price;
    m_rows[position].active = active;
    refilter();
}

void DesignCatalogModel::removeRow(int position)
{
    if (position < 0 || position >= m_rows.size())
        return;
    m_rows.removeAt(position);
    refilter();
}

QString DesignCatalogModel::numberPadText() const
{
    return m_numberPad.isEmpty() ? QStringLiteral("0") : m_numberPad;
}

void DesignCatalogModel::numberPadDigit(QChar digit)
{
    // Bounded: it is a showcase, not a calculator.
    if (m_numberPad.size() < 16)
        m_numberPad.append(digit);
}

void DesignCatalogModel::numberPadComma()
{
    if (m_numberPad.size() < 16)
        m_numberPad.append(QLatin1Char(','));
}

void DesignCatalogModel::numberPadBackspace() { m_numberPad.chop(1); }
