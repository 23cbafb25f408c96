// The products page over a menu of 5 000 products with 3 portions and 2 translations each: the
// time from opening the page to its first painted rows, and one search keystroke, each against
// reading what the list shows of the same product rows with one raw sqlite3 query in the same run
// (offscreen, 1280 x 800, the heap, style sheet and font set as the program sets them). The raw
// read, the typed read and the page's opening take turns round by round, so that a machine
// growing busier or quieter during the run weighs on all three alike.
//   build/bench/backoffice/products_screen_bench
#include "../support/BenchGoals.h"
#include "../support/Median.h"
#include "../support/RawReadOnlyFile.h"
#include "../support/ScreenBenchFixture.h"
#include "backoffice/CatalogRepository.h"
#include "backoffice/TranslationEntity.h"
#include "backoffice/ui/ProductsScreen.h"
#include "data/AppDatabase.h"
#include "data/tables/TranslationsTable.h"
#include "shell/RootProviders.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/ListPage.h"
#include "shell/ui/SearchField.h"
#include "shell/ui/SettingsListRow.h"
#include "support/AwaitTask.h"
#include "support/ManualTimers.h"
#include "sync/SyncWriteContext.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

constexpr QSize pageSize{1280, 800};
constexpr int productCount = 5000;
constexpr int rounds = 21;

// Whether the rows of the page's first list are on screen, not only built: rows added to a page
// that is already shown appear on a later turn of the event loop.
bool rowsShown(const ProductsScreen& screen)
{
    if (screen.listPage()->builtRowCount() == 0)
        return false;
    const QList<SettingsListRow*> rows = screen.listPage()->findChildren<SettingsListRow*>();
    return !rows.isEmpty() &&
           std::all_of(rows.begin(), rows.end(), [](const QWidget* row) { return row->isVisible(); });
}

// The menu, written through the write path in one transaction: 20 categories, then each
// product with its portions and its English and German names.
void writeMenu(AppDatabase& database, SyncWriteContext& writer)
{
    awaitTask(database.transaction([&database, &writer](Connection& connection) {
        QStringList categories;
        for (int c = 0; c < 20; ++c) {
            CategoriesCompanion category;
            category.name = QStringLiteral("Kategori %1").arg(c);
            categories.append(writer.recordUpsert(connection, database.categories(), category));
        }
        for (int p = 0; p < productCount; ++p) {
            ProductsCompanion product;
            product.categoryId = categories[p % categories.size()];
            product.name = QStringLiteral("Ürün %1").arg(p);
            product.barcode =
                std::optional<QString>(QStringLiteral("869%1").arg(p, 10, 10, QLatin1Char('0')));
            product.basePrice = 1000 + p;
            const QString id = writer.recordUpsert(connection, database.products(), product);
            for (int s = 0; s < 3; ++s) {
                ProductPortionsCompanion portion;
                portion.productId = id;
                portion.name = QStringLiteral("Porsiyon %1").arg(s);
                portion.price = 1000 + p + s;
                portion.sortOrder = s;
                writer.recordUpsert(connection, database.productPortions(), portion);
            }
            for (const char* locale : {"en", "de"}) {
                TranslationsCompanion name;
                name.entityType = QString(translationEntity::product);
                name.entityId = id;
                name.locale = QString::fromLatin1(locale);
                name.value = QStringLiteral("Product %1 %2").arg(p).arg(QLatin1String(locale));
                writer.recordUpsert(connection, database.translations(), name);
            }
        }
        return 0;
    }));
}

// What the list shows of a product, as the baseline reads it.
struct RawProductRow
{
    QString id;
    QString categoryId;
    QString name;
    QString barcode;
    qint64 basePrice = 0;
    bool isActive = false;
};

QString rawText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

// The baseline: the live product rows in list order, the columns the list shows, each read by
// its type, by one raw query. Prepared once and warmed by a first run, as the data layer keeps
// its statements and its page cache: the rounds time reading, not preparing or the disk.
class RawProductRead
{
public:
    explicit RawProductRead(const QString& file)
        : m_file(file)
        , m_statement(
              m_file.prepare("SELECT id, category_id, name, barcode, base_price, is_active FROM products "
                             "WHERE deleted_at IS NULL ORDER BY sort_order, name, rowid"))
    {
        timeOne(); // warms the cache
    }

    double timeOne()
    {
        QElapsedTimer timer;
        timer.start();
        std::vector<RawProductRow> rows;
        while (sqlite3_step(m_statement) == SQLITE_ROW) {
            RawProductRow row;
            row.id = rawText(m_statement, 0);
            row.categoryId = rawText(m_statement, 1);
            row.name = rawText(m_statement, 2);
            row.barcode = rawText(m_statement, 3);
            row.basePrice = sqlite3_column_int64(m_statement, 4);
            row.isActive = sqlite3_column_int64(m_statement, 5) != 0;
            rows.push_back(std::move(row));
        }
        sqlite3_reset(m_statement);
        if (rows.size() != std::size_t(productCount))
            throw std::runtime_error("the raw read missed rows");
        return elapsedMs(timer);
    }

private:
    RawReadOnlyFile m_file;
    sqlite3_stmt* m_statement;
};

} // namespace

int main(int argc, char** argv)
{
    ScreenBenchProcess process(argc, argv);
    ScreenBenchBranch branch;
    ProviderContainer& container = branch.container;
    const std::shared_ptr<AppDatabase>& database = branch.database;
    writeMenu(*database, container.read(writeContextProvider));

    RawProductRead raw(database->filePath());
    CatalogRepository& catalog = container.read(catalogRepositoryProvider);
    ManualTimers timers;
    QWidget& window = branch.showWindow(pageSize);
    std::vector<double> raws;
    std::vector<double> typed;
    std::vector<double> loads;
    for (int round = 0; round < rounds; ++round) {
        raws.push_back(raw.timeOne());

        // The same rows through the data layer: the page's live query, from asking to delivered.
        {
            QElapsedTimer timer;
            timer.start();
            QObject receiver;
            qsizetype delivered = 0;
            catalog.watchProductList(
                &receiver, [&delivered](const QList<ProductListItem>& rows) { delivered = rows.size(); });
            if (!waitClosely([&delivered] { return delivered > 0; }) || delivered != productCount)
                throw std::runtime_error("the live query missed rows");
            typed.push_back(elapsedMs(timer));
        }
        settle();

        // Opening the page: from its construction to its first page of rows shown, laid out and
        // painted.
        QElapsedTimer timer;
        timer.start();
        auto* screen = new ProductsScreen(CatalogServices::from(container), &window, timers.factory());
        screen->resize(pageSize);
        screen->show();
        if (!waitClosely([screen] { return rowsShown(*screen); }))
            throw std::runtime_error("the products page showed no rows");
        QCoreApplication::sendPostedEvents(); // the layout of the rows just shown
        window.repaint();
        loads.push_back(elapsedMs(timer));
        delete screen;
        settle();
    }
    const double rawMs = median(raws);
    const double typedMs = median(typed);
    const double loadMs = median(loads);

    // One keystroke in the search, reported at once, painted.
    auto* screen = new ProductsScreen(CatalogServices::from(container), &window, timers.factory());
    screen->resize(pageSize);
    screen->show();
    waitUntil([screen] { return rowsShown(*screen); });
    screen->listPage()->searchField()->open();
    settle();
    QLineEdit* input = screen->listPage()->searchField()->input();
    std::vector<double> keystrokes;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(input, round % 2 == 0 ? Qt::Key_7 : Qt::Key_Backspace);
        timers.firePending();
        settle();
        window.repaint();
        keystrokes.push_back(elapsedMs(timer));
    }
    const double keystrokeMs = median(keystrokes);
    delete screen;

    std::printf("%d products x 3 portions x 2 translations, offscreen %d x %d, median of %d rounds:\n",
                productCount, pageSize.width(), pageSize.height(), rounds);
    std::printf("  raw sqlite3 read of the product rows   %8.2f ms\n", rawMs);
    std::printf("  the same rows through the data layer   %8.2f ms  (%.2fx)\n", typedMs, typedMs / rawMs);
    std::printf("  products page opened, rows painted     %8.2f ms  (%.2fx)\n", loadMs, loadMs / rawMs);
    std::printf("  one search keystroke, painted          %8.2f ms  (%.2fx)\n", keystrokeMs,
                keystrokeMs / rawMs);
    reportResult(benchGoals::productsScreen, loadMs, rawMs, "ms");
    return 0;
}
