#pragma once

#include "core/lists/ListPageModel.h"
#include "core/money/Money.h"

#include <QList>
#include <QString>

// One row of the component gallery's sample list.
struct DesignSampleItem
{
    int number = 0;
    Money price;
    bool active = true;

    friend bool operator==(const DesignSampleItem&, const DesignSampleItem&) = default;
};

// The state of the component gallery: its sample rows, search, "active only" filter (and the
// filter panel's pending value), paging, the selected category chip and the number pad's text.
// Everything lives in memory and goes with the page. Rows start as 37: row n costs
// 12.50 + 2.50 x ((37 (n - 1)) mod 40) and is inactive when n - 1 is a multiple of 4.
class DesignCatalogModel
{
public:
    explicit DesignCatalogModel(bool turkish);

    // "Sample product " / "Örnek ürün " and the number.
    [[nodiscard]] static QString displayName(const DesignSampleItem& item, bool turkish);

    [[nodiscard]] const QList<DesignSampleItem>& rows() const { return m_rows; }
    // Rows that pass the filter and the search, as positions in rows().
    [[nodiscard]] QList<int> filteredRows() const;
    // Positions of the rows of the shown page.
    [[nodiscard]] QList<int> visibleRows() const;
    [[nodiscard]] int pageCount() const { return m_paging.pageCount(); }
    [[nodiscard]] int shownPage() const { return m_paging.shownPage(); }
    [[nodiscard]] int pageSize() const { return m_paging.pageSize(); }
    // "No products", "1 product", "37 products" (and the Turkish forms).
    [[nodiscard]] QString subtitle() const;

    [[nodiscard]] const QString& search() const { return m_paging.query(); }
    void setSearch(const QString& text);
    [[nodiscard]] bool activeOnly() const { return m_activeOnly; }
    [[nodiscard]] bool pendingActiveOnly() const { return m_pendingActiveOnly; }
    void setPendingActiveOnly(bool on) { m_pendingActiveOnly = on; }
    // "Apply": the pending value becomes the filter, back to page 1.
    void applyFilter();
    // "Clear": both off, back to page 1.
    void clearFilter();
    [[nodiscard]] int activeFilterCount() const { return m_activeOnly ? 1 : 0; }
    void setPage(int page) { m_paging.setPage(page); }
    void setPageSize(int pageSize) { m_paging.setPageSize(pageSize); }

    // A new row at the top, numbered row count + 1 (numbers may repeat after a delete).
    void addRow(Money price, bool active);
    void updateRow(int position, Money price, bool active);
    void removeRow(int position);

    [[nodiscard]] int selectedChip() const { return m_selectedChip; }
    void selectChip(int index) { m_selectedChip = index; }

    // "0" while empty.
    [[nodiscard]] QString numberPadText() const;
    void numberPadDigit(QChar digit);
    void numberPadComma();
    void numberPadBackspace();

private:
    void refilter();

    bool m_turkish;
    QList<DesignSampleItem> m_rows;
    bool m_activeOnly = false;
    bool m_pendingActiveOnly = false;
    QList<int> m_passing; // positions that pass the filter, in row order
    ListPageModel m_paging;
    int m_selectedChip = 0;
    QString m_numberPad;
};
