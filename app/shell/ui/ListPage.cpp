#include "shell/ui/ListPage.h"

#include "shell/AppLocalizations.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/AppTheme.h"
#include "shell/ui/BusyIndicator.h"
#include "shell/ui/DataPanel.h"
#include "shell/ui/EmptyState.h"
#include "shell/ui/PageLayout.h"
#include "shell/ui/PaginationBar.h"
#include "shell/ui/RowStack.h"
#include "shell/ui/SearchField.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A new search, page or page size starts at its first row: reused rows keep the scroll offset
// of the list they showed before.
void scrollToFirstRow(DataPanel* panel)
{
    if (auto* area = panel->findChild<QScrollArea*>())
        area->verticalScrollBar()->setValue(0);
}

} // namespace

ListPage::ListPage(ListPageOptions options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("listPage"));
    m_search = new SearchField(
        QString(), [this](const QString& query) { setQuery(query); }, options.timers, this);
    QList<QWidget*> actions{m_search};
    if (options.extraHeaderAction)
        actions.append(options.extraHeaderAction);
    auto* add =
        new QPushButton(appIcon(AppIcon::add, AppTheme::of(parent).onPrimary()), options.addLabel, this);
    add->setObjectName(QStringLiteral("listAddButton"));
    add->setProperty("variant", QStringLiteral("filled"));
    const std::function<void()> addAction = options.addAction;
    connect(add, &QPushButton::clicked, this, [addAction] {
        if (addAction)
            addAction();
    });
    actions.append(add);

    m_pagination = new PaginationBar(
        [this](int page) {
            m_model.setPage(page);
            rebuild();
            scrollToFirstRow(m_panel);
        },
        [this](int pageSize) {
            m_model.setPageSize(pageSize);
            rebuild();
            scrollToFirstRow(m_panel);
        },
        this);
    m_panel = new DataPanel(std::nullopt, {}, nullptr, m_pagination, true, this);
    QList<QWidget*> sections = options.extraSections;
    sections.append(m_panel);
    m_layout = new PageLayout({options.title, options.subtitle, actions, sections, 360, false}, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_layout);
    m_blankRow = std::move(options.blankRow);
    rebuild();
    if (m_blankRow) {
        // Once the page is complete, while the list is still being read.
        QMetaObject::invokeMethod(this, &ListPage::prepareRows, Qt::QueuedConnection);
    }
}

ListPage::~ListPage() = default;

void ListPage::setItems(int count, SearchText searchText, RowBuilder rowBuilder, RowUpdater rowUpdater)
{
    m_count = count;
    m_searchText = std::move(searchText);
    m_searchTextsSet = false;
    ensureSearchTexts();
    m_rowBuilder = std::move(rowBuilder);
    m_rowUpdater = std::move(rowUpdater);
    m_loaded = true;
    m_error.reset();
    rebuild();
}

void ListPage::setFailed(const QString& error)
{
    m_error = error;
    rebuild();
}

void ListPage::ensureSearchTexts()
{
    if (m_searchTextsSet)
        return;
    if (!m_model.hasQuery()) {
        // Without a search only the count matters: empty texts stand in until one is typed.
        if (m_model.itemCount() != m_count)
            m_model.setSearchTexts(QStringList(m_count));
        return;
    }
    QStringList texts;
    texts.reserve(m_count);
    for (int position = 0; position < m_count; ++position)
        texts.append(m_searchText(position));
    m_model.setSearchTexts(std::move(texts));
    m_searchTextsSet = true;
}

void ListPage::setQuery(const QString& query)
{
    m_model.setQuery(query);
    ensureSearchTexts();
    m_search->setValue(query);
    rebuild();
    scrollToFirstRow(m_panel);
}

void ListPage::prepareRows()
{
    QWidget* loading = m_panel->findChild<QWidget*>(QStringLiteral("listLoading"));
    if (m_loaded || m_error || !loading)
        return; // the list came first
    QWidget* content = m_panel->body();
    auto* stack = new RowStack(content);
    stack->setObjectName(QStringLiteral("listPreparedRows"));
    stack->hide();
    for (int i = 0; i < m_model.pageSize(); ++i) {
        QWidget* row = m_blankRow(stack);
        stack->appendRow(row);
        m_preparedRows.append(row);
    }
    // Styled now: showing them later only places them.
    stack->ensurePolished();
    static_cast<QVBoxLayout*>(content->layout())->insertWidget(1, stack);
    m_preparedStack = stack;
}

bool ListPage::usePreparedRows(const QList<int>& visible)
{
    RowStack* stack = m_preparedStack;
    const QList<QWidget*> rows = std::exchange(m_preparedRows, {});
    m_preparedStack = nullptr;
    if (!stack || !m_rowUpdater || visible.isEmpty())
        return false;
    if (QWidget* loading = m_panel->findChild<QWidget*>(QStringLiteral("listLoading"))) {
        loading->hide();
        loading->deleteLater();
    }
    m_rowStack = stack;
    m_rows = rows;
    rebindRows(visible);
    m_pagination->setState(m_model.shownPage(), m_model.pageCount(), m_model.pageSize());
    stack->show();
    return true;
}

bool ListPage::rebindRows(const QList<int>& visible)
{
    if (!m_rowUpdater || !m_rowStack || m_rows.isEmpty() || visible.isEmpty())
        return false;
    QLayout* layout = m_rowStack->layout();
    // The column lays out once, after every row is in place.
    m_rowStack->setUpdatesEnabled(false);
    layout->setEnabled(false);
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (i < m_rows.size()) {
            m_rowUpdater(m_rows[i], visible[i]);
            continue;
        }
        QWidget* row = m_rowBuilder(visible[i], m_rowStack);
        m_rowStack->appendRow(row);
        row->show();
        m_rows.append(row);
    }
    while (m_rows.size() > visible.size()) {
        // Deleted later: the row may be the one whose click started this.
        m_rowStack->takeLastRow()->deleteLater();
        m_rows.removeLast();
    }
    layout->setEnabled(true);
    layout->activate();
    m_rowStack->setUpdatesEnabled(true);
    return true;
}

void ListPage::rebuild()
{
    const AppLocalizations l10n = AppLocalizations::of(this);
    const bool rows = m_loaded && !m_error;
    if (rows && rebindRows(m_model.visibleItems())) {
        m_pagination->setState(m_model.shownPage(), m_model.pageCount(), m_model.pageSize());
        return;
    }
    if (rows && usePreparedRows(m_model.visibleItems()))
        return;
    m_rows.clear();
    m_rowStack = nullptr;
    const QList<int> visible = rows ? m_model.visibleItems() : QList<int>();
    // The rows' column, or a holder for the loading, failure or empty state.
    RowStack* stack = visible.isEmpty() ? nullptr : new RowStack;
    QWidget* content = stack ? stack : new QWidget;
    content->setObjectName(QStringLiteral("listRows"));
    // Built with its final parent first, so the rows see the page's language and theme; hidden
    // meanwhile, so that the rows appear with it, laid out once. (A row added to a shown widget
    // appears on its own on a later turn of the event loop, and each one lays out all the rows
    // before it again.)
    m_panel->setBody(content);
    content->hide();
    if (stack) {
        for (int position : visible) {
            QWidget* row = m_rowBuilder(position, stack);
            stack->appendRow(row);
            m_rows.append(row);
        }
        m_rowStack = stack;
    } else {
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (m_error) {
            layout->addWidget(new EmptyState(AppIcon::error, *m_error, std::nullopt, nullptr, content));
        } else if (!m_loaded) {
            auto* holder = new QWidget(content);
            holder->setObjectName(QStringLiteral("listLoading"));
            auto* centred = new QVBoxLayout(holder);
            centred->setContentsMargins(32, 32, 32, 32);
            centred->addWidget(new BusyIndicator(36, 4, holder), 0, Qt::AlignCenter);
            layout->addWidget(holder);
        } else {
            const std::optional<QString> hint =
                m_model.hasQuery()
                    ? std::optional(l10n.pick(QStringLiteral("Arama veya filtreleri değiştirmeyi deneyin."),
                                              QStringLiteral("Try changing the search or filters.")))
                    : std::nullopt;
            layout->addWidget(new EmptyState(
                AppIcon::inbox,
                l10n.pick(QStringLiteral("Kayıt bulunamadı"), QStringLiteral("No records found")), hint,
                nullptr, content));
        }
        layout->addStretch();
    }
    // Before the rows show, so that the panel is laid out once.
    m_pagination->setState(m_model.shownPage(), m_model.pageCount(), m_model.pageSize());
    content->show();
}
