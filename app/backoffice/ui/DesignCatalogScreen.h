#pragma once

#include "backoffice/DesignCatalogModel.h"

#include <QCoroTask>
#include <QWidget>

class DataPanel;
class FilterButton;
class PageLayout;
class PaginationBar;
class QLabel;
class SearchField;

// The component gallery at "/settings/design": live examples of the shared components on
// sample data that lives in memory only. The header searches and filters the sample list and
// adds rows; a showcase card shows buttons, table status chips, category chips, the number pad
// and product cards; the sample list pages, edits rows in a side panel and deletes them after
// asking.
// Keys: "designCatalogScreen", "sampleRow-<number>", "sampleDelete-<number>", "newProductButton",
// "categoryChip-<index>", "numberPadText", "activeOnlySwitch", "rowEditorActive",
// "rowEditorPrice", "rowEditorName".
class DesignCatalogScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit DesignCatalogScreen(QWidget* parent = nullptr);

    [[nodiscard]] const DesignCatalogModel& model() const { return m_model; }
    // Opens the row editor for a new row (position -1) or the row at a position.
    QCoro::Task<void> editRow(int position);
    QCoro::Task<void> deleteRow(int position);

private:
    QWidget* makeShowcase(QWidget* parent);
    void refreshList();

    DesignCatalogModel m_model;
    bool m_turkish;
    PageLayout* m_layout;
    SearchField* m_search;
    FilterButton* m_filter;
    DataPanel* m_list;
    PaginationBar* m_pagination;
    QLabel* m_numberPadText = nullptr;
};
