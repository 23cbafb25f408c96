#pragma once

#include "core/lists/ListPageModel.h"
#include "core/time/DelayTimer.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DataPanel;
class PageLayout;
class PaginationBar;
class RowStack;
class QVBoxLayout;
class SearchField;

struct ListPageOptions
{
    QString title;
    std::optional<QString> subtitle;
    QString addLabel;
    std::function<void()> addAction;
    // Placed between the search control and the add button (a FilterButton, say).
    QWidget* extraHeaderAction = nullptr;
    // Shown above the list panel.
    QList<QWidget*> extraSections;
    // Builds a row that shows no item yet, for a screen that gives a row updater: the page then
    // builds its first page of rows while the list is being read, and points them at their items
    // when it arrives.
    std::function<QWidget*(QWidget* parent)> blankRow;
    DelayTimerFactory timers = eventLoopDelayTimers();
};

// A searchable, paginated list screen: the page header with the search control, the optional
// extra action and the add button, then a list panel whose rows scroll inside it on a wide window
// and whose pagination bar stays at its foot. Search and paging run on the list in memory, and
// only the rows of the shown page are built, however long the list. The screen gives the items
// (through ListPageItems) as its live query delivers them; until the first list arrives a
// progress indicator shows, a failure shows its text, and an empty result "No records found".
// A screen that can point a built row at another item gives a row updater: a keystroke or a new
// list then rebinds the shown rows rather than building them again.
// Keys: "listRows", "listLoading", and the keys of its parts.
class ListPage final : public QWidget
{
    Q_OBJECT

public:
    using RowBuilder = std::function<QWidget*(int position, QWidget* parent)>;
    // The text a search looks in for the item at a position.
    using SearchText = std::function<QString(int position)>;
    // Makes `row`, built by the row builder of this or an earlier list, show the item at `position`.
    using RowUpdater = std::function<void(QWidget* row, int position)>;

    explicit ListPage(ListPageOptions options, QWidget* parent = nullptr);
    ~ListPage() override;

    // A new list of `count` items: each one's search text and how to build the row of the item at
    // a position. The query, page and page size stay. The search texts are asked for only once a
    // search is typed: a list of thousands opens without making a text per item.
    void setItems(int count, SearchText searchText, RowBuilder rowBuilder, RowUpdater rowUpdater = {});
    // The live query failed; the previous list, if any, is dropped from view.
    void setFailed(const QString& error);

    [[nodiscard]] const ListPageModel& model() const { return m_model; }
    [[nodiscard]] SearchField* searchField() const { return m_search; }
    [[nodiscard]] PaginationBar* paginationBar() const { return m_pagination; }
    [[nodiscard]] PageLayout* pageLayout() const { return m_layout; }
    // The rows built for the shown page.
    [[nodiscard]] int builtRowCount() const { return int(m_rows.size()); }

private:
    void rebuild();
    // While the first list is awaited: builds and styles a page of blank rows, hidden.
    void prepareRows();
    // Shows the rows built while loading for the list that has arrived; false when there are
    // none to use.
    bool usePreparedRows(const QList<int>& visible);
    // Points the shown rows at `visible`, building or dropping rows for a changed count; false
    // when the rows cannot be reused (no updater, or no rows shown).
    bool rebindRows(const QList<int>& visible);
    void setQuery(const QString& query);
    // Gives the model the items' search texts when a search needs them and they are not there.
    void ensureSearchTexts();

    ListPageModel m_model;
    int m_count = 0;
    SearchText m_searchText;
    bool m_searchTextsSet = false;
    RowBuilder m_rowBuilder;
    RowUpdater m_rowUpdater;
    std::function<QWidget*(QWidget*)> m_blankRow;
    // The rows built while loading, hidden in their column beside the progress indicator.
    QPointer<RowStack> m_preparedStack;
    QList<QWidget*> m_preparedRows;
    bool m_loaded = false;
    std::optional<QString> m_error;
    SearchField* m_search;
    PaginationBar* m_pagination;
    DataPanel* m_panel;
    PageLayout* m_layout;
    QList<QWidget*> m_rows;
    // The rows' column while it shows rows (not the loading, failure or empty state).
    QPointer<RowStack> m_rowStack;
};

// Keeps a screen's typed items for a ListPage: the list page works on positions, this maps them
// back to the items.
template <typename T> class ListPageItems
{
public:
    ListPageItems(ListPage* page,
                  std::function<QString(const T&)> searchText,
                  std::function<QWidget*(const T&, QWidget*)> rowBuilder,
                  std::function<void(QWidget*, const T&)> rowUpdater = {})
        : m_page(page)
        , m_searchText(std::move(searchText))
        , m_rowBuilder(std::move(rowBuilder))
        , m_rowUpdater(std::move(rowUpdater))
    {
    }

    void setItems(QList<T> items)
    {
        auto shared = std::make_shared<const QList<T>>(std::move(items));
        auto build = m_rowBuilder;
        ListPage::RowUpdater update;
        if (m_rowUpdater) {
            update = [shared, rebind = m_rowUpdater](QWidget* row, int position) {
                rebind(row, shared->at(position));
            };
        }
        const int count = int(shared->size());
        m_page->setItems(
            count, [shared, text = m_searchText](int position) { return text(shared->at(position)); },
            [shared, build](int position, QWidget* parent) { return build(shared->at(position), parent); },
            std::move(update));
    }

private:
    ListPage* m_page;
    std::function<QString(const T&)> m_searchText;
    std::function<QWidget*(const T&, QWidget*)> m_rowBuilder;
    std::function<void(QWidget*, const T&)> m_rowUpdater;
};
