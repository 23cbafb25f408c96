// The order screen over a menu of 5 000 products in 40 categories, on a ticket of 60 lines
// (offscreen, 1400 x 900, side by side): each figure against what the same work costs below the
// screen, measured in the same run, round by round in turns so that a machine growing busier or
// quieter weighs on both alike.
// - opened and painted: from construction to the whole grid and the ticket's lines painted,
//   against raw sqlite3 reads of the same rows (products, categories, the ticket and its lines);
// - a product tap to its new line painted, against the ticket service's own addCartItem;
// - a category switch and a search keystroke, each painted, against one raw sqlite3 query of the
//   products they show.
//   build/bench/pos/order_screen_bench
#include "../support/BenchGoals.h"
#include "../support/Median.h"
#include "../support/RawReadOnlyFile.h"
#include "../support/ScreenBenchFixture.h"
#include "data/AppDatabase.h"
#include "pos/TicketService.h"
#include "pos/ui/MenuPanel.h"
#include "pos/ui/OrderLineTile.h"
#include "pos/ui/OrderScreen.h"
#include "shell/RootProviders.h"
#include "shell/providers/BackofficeProviders.h"
#include "shell/providers/PosProviders.h"
#include "shell/providers/SyncProviders.h"
#include "shell/ui/ProductTile.h"
#include "support/AwaitTask.h"
#include "sync/SyncWriteContext.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr QSize windowSize{1400, 900};
constexpr int productCount = 5000;
constexpr int categoryCount = 40;
constexpr int ticketLines = 60;
constexpr int rounds = 15;

// Paints what the last steps changed, as the window's next frame does: the posted layouts and
// shows run, then the window paints its dirty parts (the whole of a screen just shown).
void paintChanges(QWidget& window)
{
    QCoreApplication::sendPostedEvents();
    QEvent frame(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &frame);
}

// The menu through the write path in one transaction: 40 categories with their icons and
// colours, 5 000 products without portions or options (a tap adds them at once).
QList<Product> writeMenu(AppDatabase& database, SyncWriteContext& writer)
{
    static const char* const icons[] = {"soup",  "grill",   "pizza", "burger",
                                        "salad", "dessert", "drink", "fish"};
    awaitTask(database.transaction([&database, &writer](Connection& connection) {
        QStringList categories;
        for (int c = 0; c < categoryCount; ++c) {
            CategoriesCompanion category;
            category.name = QStringLiteral("Kategori %1").arg(c, 2, 10, QLatin1Char('0'));
            category.icon = std::optional<QString>(QString::fromLatin1(icons[c % std::size(icons)]));
            category.color =
                std::optional<QString>(QStringLiteral("#%1").arg(0x204060 + c * 0x030201, 6, 16));
            category.sortOrder = c;
            categories.append(writer.recordUpsert(connection, database.categories(), category));
        }
        for (int p = 0; p < productCount; ++p) {
            ProductsCompanion product;
            product.categoryId = categories[p % categoryCount];
            product.name = QStringLiteral("Ürün %1").arg(p);
            product.barcode =
                std::optional<QString>(QStringLiteral("869%1").arg(p, 10, 10, QLatin1Char('0')));
            product.basePrice = 1000 + p;
            writer.recordUpsert(connection, database.products(), product);
        }
        return 0;
    }));
    return awaitTask(database.select(database.products(),
                                     QStringLiteral("WHERE name LIKE 'Ürün %' ORDER BY sort_order, name")));
}

QString rawText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

// One prepared raw query, each column read by its type; prepared once and warmed by a first run,
// as the data layer keeps its statements and its page cache: the rounds time reading only.
class RawQuery
{
public:
    explicit RawQuery(sqlite3_stmt* statement)
        : m_statement(statement)
    {
    }

    // The rows read, with `text` bound to the first parameter when given.
    int run(const std::optional<QString>& text = std::nullopt)
    {
        QByteArray bound;
        if (text) {
            bound = text->toUtf8();
            sqlite3_bind_text(m_statement, 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
        }
        std::vector<QStringList> rows;
        const int columns = sqlite3_column_count(m_statement);
        while (sqlite3_step(m_statement) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(m_statement, c) == SQLITE_INTEGER)
                    row.append(QString::number(sqlite3_column_int64(m_statement, c)));
                else
                    row.append(rawText(m_statement, c));
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        return int(rows.size());
    }

private:
    sqlite3_stmt* m_statement;
};

// The raw reads the screen's figures are held against.
class RawReads
{
public:
    explicit RawReads(const QString& file)
        : m_file(file)
    {
        m_products = std::make_unique<RawQuery>(
            m_file.prepare("SELECT id, category_id, name, barcode, base_price, is_active FROM products "
                           "WHERE deleted_at IS NULL AND is_active = 1 ORDER BY sort_order, name"));
        m_categories = std::make_unique<RawQuery>(
            m_file.prepare("SELECT id, name, color, icon, sort_order FROM categories "
                           "WHERE deleted_at IS NULL AND is_active = 1 ORDER BY sort_order, name"));
        m_ticket = std::make_unique<RawQuery>(m_file.prepare("SELECT * FROM tickets WHERE id = ?"));
        m_lines =
            std::make_unique<RawQuery>(m_file.prepare("SELECT * FROM ticket_items WHERE ticket_id = ? AND "
                                                      "deleted_at IS NULL ORDER BY created_at"));
        m_ofCategory = std::make_unique<RawQuery>(m_file.prepare(
            "SELECT id, category_id, name, barcode, base_price, is_active FROM products "
            "WHERE category_id = ? AND deleted_at IS NULL AND is_active = 1 ORDER BY sort_order, name"));
        m_search = std::make_unique<RawQuery>(m_file.prepare(
            "SELECT id, category_id, name, barcode, base_price, is_active FROM products "
            "WHERE instr(name, ?) > 0 AND deleted_at IS NULL AND is_active = 1 ORDER BY sort_order, name"));
    }

    double timeOpening(const QString& ticketId)
    {
        QElapsedTimer timer;
        timer.start();
        const int read =
            m_products->run() + m_categories->run() + m_ticket->run(ticketId) + m_lines->run(ticketId);
        if (read < productCount + categoryCount + 1 + ticketLines)
            throw std::runtime_error("the raw reads missed rows");
        return elapsedMs(timer);
    }
    // The ticket's lines alone: what the screen reads again after a tap, at the least.
    double timeLines(const QString& ticketId) { return timeRead(*m_lines, ticketId, "the raw lines read"); }
    double timeCategory(const QString& categoryId)
    {
        return timeRead(*m_ofCategory, categoryId, "the raw category read");
    }
    double timeSearch(const QString& text) { return timeRead(*m_search, text, "the raw search"); }

private:
    static double timeRead(RawQuery& query, const QString& parameter, const char* what)
    {
        QElapsedTimer timer;
        timer.start();
        if (query.run(parameter) == 0)
            throw std::runtime_error(std::string(what) + " found nothing");
        return elapsedMs(timer);
    }

    RawReadOnlyFile m_file;
    std::unique_ptr<RawQuery> m_products;
    std::unique_ptr<RawQuery> m_categories;
    std::unique_ptr<RawQuery> m_ticket;
    std::unique_ptr<RawQuery> m_lines;
    std::unique_ptr<RawQuery> m_ofCategory;
    std::unique_ptr<RawQuery> m_search;
};

// The floor under the screen's painting: one widget of the window's size that draws, at the places
// the screen shows them, a rounded card and the text runs of each visible product tile, line tile
// and category chip, with no widget, layout or style per card. Its paint is what painting the
// same cards and texts costs Qt at the least.
class BareCards final : public QWidget
{
public:
    struct Card
    {
        QRect place;
        QStringList texts;
    };

    // How a card is drawn: its rounded shape filled and outlined, or copied from one picture of
    // a card on the window's background made before the rounds (as a screen keeps the pictures
    // it drew when it opened): the cheapest plain form of the same cards.
    enum class CardForm
    {
        shaped,
        picture,
    };

    explicit BareCards(QWidget* parent, CardForm form = CardForm::shaped)
        : QWidget(parent)
        , m_form(form)
    {
        setAutoFillBackground(true);
    }

    // The cards of the visible tiles and chips under `screen`, at their places in the window.
    void copyFrom(QWidget& screen)
    {
        m_cards.clear();
        auto add = [this, &screen](QWidget* widget, QStringList texts) {
            if (widget->isVisible() && !widget->visibleRegion().isEmpty())
                m_cards.push_back({QRect(widget->mapTo(&screen, QPoint(0, 0)), widget->size()), texts});
        };
        for (ProductTile* tile : screen.findChildren<ProductTile*>())
            add(tile, {tile->name(), tile->priceText()});
        for (QWidget* widget : screen.findChildren<QWidget*>()) {
            // The line tile has no meta-object of its own: findChildren would match every widget.
            if (auto* tile = dynamic_cast<OrderLineTile*>(widget)) {
                const OrderLineLook& look = tile->look();
                add(tile, {look.title, look.unitPrice, look.amount, QStringLiteral("Sent"), look.quantity});
            }
        }
        for (QAbstractButton* chip : screen.findChildren<QAbstractButton*>()) {
            if (chip->objectName().startsWith(QStringLiteral("category-")))
                add(chip, {chip->text()});
        }
        if (m_form == CardForm::picture) {
            m_pictures.clear();
            for (const Card& card : m_cards) {
                QPixmap& picture = m_pictures[{card.place.width(), card.place.height()}];
                if (!picture.isNull())
                    continue;
                QImage image(card.place.size(), QImage::Format_RGB32);
                image.fill(palette().color(backgroundRole()));
                QPainter painter(&image);
                paintShape(painter, QRectF(QPointF(), card.place.size()));
                painter.end();
                picture = QPixmap::fromImage(image);
            }
        }
    }
    [[nodiscard]] qsizetype cardCount() const { return qsizetype(m_cards.size()); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0xdd, 0xdd, 0xe3));
        for (const Card& card : m_cards) {
            if (!event->rect().intersects(card.place))
                continue;
            if (m_form == CardForm::picture)
                painter.drawPixmap(card.place.topLeft(),
                                   m_pictures[{card.place.width(), card.place.height()}]);
            else
                paintShape(painter, card.place);
            const int line = card.place.height() / std::max<qsizetype>(1, card.texts.size());
            for (qsizetype i = 0; i < card.texts.size(); ++i)
                painter.drawText(card.place.adjusted(12, int(i) * line, -12, 0).topLeft() + QPoint(0, 16),
                                 card.texts[i]);
        }
    }

private:
    static void paintShape(QPainter& painter, const QRectF& place)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0xdd, 0xdd, 0xe3));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(place.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

    CardForm m_form;
    std::vector<Card> m_cards;
    std::map<std::pair<int, int>, QPixmap> m_pictures; // by size
};

// A window of the screen's size holding only the bare cards of what `screen` shows now.
struct BareWindow
{
    explicit BareWindow(QWidget& screen)
        : cards(new BareCards(&window, BareCards::CardForm::picture))
    {
        window.resize(windowSize);
        cards->resize(windowSize);
        cards->copyFrom(screen);
        window.show();
        settle();
    }

    QWidget window;
    BareCards* cards;
};

// Paints `area` of a window holding only `cards`, as the window's next frame does.
double timeBarePaint(QWidget& window, BareCards& cards, const QRect& area)
{
    QElapsedTimer timer;
    timer.start();
    cards.update(area);
    paintChanges(window);
    return elapsedMs(timer);
}

void added(const Result<QString>& result)
{
    if (!result.ok())
        throw std::runtime_error("a line was refused");
}

qsizetype linesOf(const OrderScreen& screen)
{
    return screen.snapshot() ? screen.snapshot()->normalItems().size() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    ScreenBenchProcess process(argc, argv);
    ScreenBenchBranch branch({.seed = BranchSeed::base});
    ProviderContainer& container = branch.container;
    const std::shared_ptr<AppDatabase>& database = branch.database;
    const User manager = branch.signInManager();

    const QList<Product> products = writeMenu(*database, container.read(writeContextProvider));
    TicketService& tickets = container.read(ticketServiceProvider);
    const QString ticketId = *awaitTask(tickets.openTicket(TicketType::takeaway, manager.id));
    for (int i = 0; i < ticketLines; ++i)
        added(awaitTask(tickets.addCartItem(std::nullopt, products[i * 7], ticketId, manager.id)));
    // The taps' baseline adds to a ticket of its own, as long as the screen's.
    const QString baselineTicket = *awaitTask(tickets.openTicket(TicketType::takeaway, manager.id));
    for (int i = 0; i < ticketLines; ++i)
        added(awaitTask(tickets.addCartItem(std::nullopt, products[i * 7], baselineTicket, manager.id)));
    const QString firstCategory = products.first().categoryId;

    RawReads raw(database->filePath());
    raw.timeOpening(ticketId); // warms the cache
    QWidget& window = branch.showWindow(windowSize, BenchWindow::englishDialogHost);

    // Opening the ticket's screen: all tiles and the ticket's lines painted.
    std::vector<double> rawOpen;
    std::vector<double> opens;
    for (int round = 0; round < rounds; ++round) {
        rawOpen.push_back(raw.timeOpening(ticketId));
        QElapsedTimer timer;
        timer.start();
        auto* screen = new OrderScreen(OrderScreenServices::from(container),
                                       OrderScreenParams{std::nullopt, ticketId, 1}, &window);
        screen->resize(windowSize);
        screen->show();
        auto* menu = screen->findChild<MenuPanel*>();
        waitClosely(
            [&] {
                return !screen->isLoading() && linesOf(*screen) == ticketLines &&
                       menu->shownCount() == productCount;
            },
            "the order screen did not open");
        paintChanges(window);
        opens.push_back(elapsedMs(timer));
        // Leaving keeps the ticket: it has lines.
        delete screen;
        settle();
    }

    // One screen for the taps, the category switches and the keystrokes.
    auto* screen = new OrderScreen(OrderScreenServices::from(container),
                                   OrderScreenParams{std::nullopt, ticketId, 1}, &window);
    screen->resize(windowSize);
    screen->show();
    auto* menu = screen->findChild<MenuPanel*>();
    waitClosely([&] { return linesOf(*screen) == ticketLines && menu->shownCount() == productCount; },
                "the order screen did not open");
    settle();

    // A tap on a product to its new line painted, against addCartItem alone.
    std::vector<double> adds;
    std::vector<double> taps;
    int snapshotsShown = 0;
    QObject::connect(screen, &OrderScreen::snapshotShown, screen, [&snapshotsShown] { ++snapshotsShown; });
    for (int round = 0; round < rounds; ++round) {
        // A product in view and not yet on either ticket: each tap makes a new line.
        const Product& product = products[round + round / 6 + 1];
        const int shownBefore = snapshotsShown;
        {
            QElapsedTimer timer;
            timer.start();
            added(awaitTask(tickets.addCartItem(std::nullopt, product, baselineTicket, manager.id)));
            adds.push_back(elapsedMs(timer));
        }
        // The baseline's write to the other ticket makes the screen read its own ticket again: that
        // answer comes before the tap, not inside it.
        waitClosely([&] { return snapshotsShown > shownBefore; },
                    "the screen missed the other ticket's write");
        settle();
        auto* tile = screen->findChild<QWidget*>(QStringLiteral("product-") + product.name);
        if (!tile)
            throw std::runtime_error("no tile for the product");
        const qsizetype before = linesOf(*screen);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        waitClosely([&] { return linesOf(*screen) == before + 1; }, "the tap added no line");
        paintChanges(window);
        taps.push_back(elapsedMs(timer));
        settle();
    }

    // A category chip and back to all, each against the raw query of what it shows.
    std::vector<double> rawCategory;
    std::vector<double> switches;
    const QString chipKey = QStringLiteral("category-Kategori 00");
    for (int round = 0; round < rounds; ++round) {
        rawCategory.push_back(raw.timeCategory(firstCategory));
        auto* chip = screen->findChild<QWidget*>(chipKey);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        settle();
        paintChanges(window);
        switches.push_back(elapsedMs(timer));
        if (menu->shownCount() != productCount / categoryCount)
            throw std::runtime_error("the category shows other products");
        auto* all = screen->findChild<QWidget*>(QStringLiteral("category-all"));
        QTest::mouseClick(all, Qt::LeftButton, {}, all->rect().center());
        settle();
    }

    // One keystroke in the search ("Ürün 12" to "Ürün 123" and back), each against the raw query
    // of the products it shows.
    QLineEdit* search = menu->searchField();
    search->setText(QStringLiteral("Ürün 12"));
    settle();
    std::vector<double> rawSearch;
    std::vector<double> keystrokes;
    for (int round = 0; round < rounds; ++round) {
        const bool longer = round % 2 == 0;
        rawSearch.push_back(raw.timeSearch(longer ? QStringLiteral("Ürün 123") : QStringLiteral("Ürün 12")));
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(search, longer ? Qt::Key_3 : Qt::Key_Backspace);
        settle();
        paintChanges(window);
        keystrokes.push_back(elapsedMs(timer));
    }
    // The same two on products this screen has not shown yet: each round a category chip no
    // earlier round clicked ("Kategori 01" to "Kategori 15"; product N is in category N mod 40),
    // and a keystroke to a search no earlier round typed ("Ürün 3" + 1 to "Ürün 4" + 6: the
    // products it shows start with the new digit, unlike those of the search before it).
    search->clear();
    settle();
    // The raw reads are warmed as the repeated rows' are by their rounds: only the screen's side
    // is a first time.
    for (int round = 0; round < rounds; ++round) {
        const QString productName = QStringLiteral("Ürün %1").arg(round + 1);
        raw.timeCategory(std::find_if(products.cbegin(), products.cend(), [&productName](const Product& p) {
                             return p.name == productName;
                         })->categoryId);
        raw.timeSearch(QStringLiteral("Ürün %1%2").arg(3 + round / 9).arg(1 + round % 9));
    }
    std::vector<double> rawFirstCategory;
    std::vector<double> firstSwitches;
    std::vector<double> rawFirstSearch;
    std::vector<double> firstKeystrokes;
    for (int round = 0; round < rounds; ++round) {
        const QString category = QStringLiteral("Kategori %1").arg(round + 1, 2, 10, QLatin1Char('0'));
        const QString productName = QStringLiteral("Ürün %1").arg(round + 1);
        const auto product = std::find_if(products.cbegin(), products.cend(),
                                          [&productName](const Product& p) { return p.name == productName; });
        rawFirstCategory.push_back(raw.timeCategory(product->categoryId));
        auto* chip = screen->findChild<QWidget*>(QStringLiteral("category-") + category);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        settle();
        paintChanges(window);
        firstSwitches.push_back(elapsedMs(timer));
        if (menu->shownCount() != productCount / categoryCount)
            throw std::runtime_error("the category shows other products");
        auto* all = screen->findChild<QWidget*>(QStringLiteral("category-all"));
        QTest::mouseClick(all, Qt::LeftButton, {}, all->rect().center());
        settle();
    }
    for (int round = 0; round < rounds; ++round) {
        const QString start = QStringLiteral("Ürün %1").arg(3 + round / 9);
        const int digit = 1 + round % 9;
        search->setText(start);
        settle();
        rawFirstSearch.push_back(raw.timeSearch(start + QString::number(digit)));
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(search, Qt::Key(Qt::Key_0 + digit));
        settle();
        paintChanges(window);
        firstKeystrokes.push_back(elapsedMs(timer));
        if (search->text() != start + QString::number(digit))
            throw std::runtime_error("the keystroke did not reach the search");
    }
    search->setText(QStringLiteral("Ürün 123"));
    settle();

    // The floor: the same visible cards and texts painted bare, in a window of the same size, at
    // the three sizes the rows repaint (the whole window; the grid after a switch or keystroke; a
    // new line's tile with the sums under it), and the ticket's lines read raw after a tap.
    // The grid's floor for a switch and a keystroke paints the cards and texts each one shows: the
    // category, and the two searches in turn ("Ürün 123" shows fewer products than a full view).
    BareWindow longerSearch(*screen);
    search->setText(QStringLiteral("Ürün 12"));
    settle();
    BareWindow shorterSearch(*screen);
    search->clear();
    settle();
    QTest::mouseClick(screen->findChild<QWidget*>(chipKey), Qt::LeftButton);
    settle();
    BareWindow ofCategory(*screen);
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("category-all")), Qt::LeftButton);
    settle();
    QWidget bareWindow;
    bareWindow.resize(windowSize);
    auto* bare = new BareCards(&bareWindow);
    bare->resize(windowSize);
    bare->copyFrom(*screen);
    bareWindow.show();
    settle();
    QRect gridArea; // the grid's visible part: what a switch or a keystroke repaints at the most
    if (const QWidget* grid = screen->findChild<QWidget*>(QStringLiteral("order-products"))) {
        const QWidget* view = grid->parentWidget()->parentWidget();
        gridArea = QRect(view->mapTo(screen, QPoint(0, 0)), view->size());
    }
    QRect lineArea;
    if (const QWidget* panel = screen->findChild<QWidget*>(QStringLiteral("orderPanel"))) {
        const QRect panelPlace(panel->mapTo(screen, QPoint(0, 0)), panel->size());
        lineArea = QRect(panelPlace.left(), panelPlace.bottom() - 320, panelPlace.width(), 320);
    }
    std::vector<double> barePaints;
    std::vector<double> bareGrids;
    std::vector<double> bareLines;
    std::vector<double> rawLines;
    std::vector<double> bareCategoryGrids;
    std::vector<double> bareSearchGrids;
    for (int round = 0; round < rounds; ++round) {
        barePaints.push_back(timeBarePaint(bareWindow, *bare, QRect(QPoint(0, 0), windowSize)));
        bareGrids.push_back(timeBarePaint(bareWindow, *bare, gridArea));
        bareCategoryGrids.push_back(timeBarePaint(ofCategory.window, *ofCategory.cards, gridArea));
        BareWindow& searched = round % 2 == 0 ? longerSearch : shorterSearch;
        bareSearchGrids.push_back(timeBarePaint(searched.window, *searched.cards, gridArea));
        bareLines.push_back(timeBarePaint(bareWindow, *bare, lineArea));
        rawLines.push_back(raw.timeLines(ticketId));
    }
    const qsizetype bareCards = bare->cardCount();
    delete screen;
    settle();
    database->close();

    const double rawOpenMs = median(rawOpen);
    const double openMs = median(opens);
    const double addMs = median(adds);
    const double tapMs = median(taps);
    const double rawCategoryMs = median(rawCategory);
    const double switchMs = median(switches);
    const double rawSearchMs = median(rawSearch);
    const double keystrokeMs = median(keystrokes);
    std::printf(
        "%d products in %d categories, a ticket of %d lines, offscreen %d x %d, median of %d rounds:\n",
        productCount, categoryCount, ticketLines, windowSize.width(), windowSize.height(), rounds);
    std::printf("  raw sqlite3 reads of the shown rows    %8.2f ms\n", rawOpenMs);
    std::printf("  order screen opened and painted        %8.2f ms  (%.2fx)\n", openMs, openMs / rawOpenMs);
    std::printf("  addCartItem alone                      %8.2f ms\n", addMs);
    std::printf("  product tap to its line painted        %8.2f ms  (%.2fx)\n", tapMs, tapMs / addMs);
    std::printf("  raw sqlite3 read of one category       %8.2f ms\n", rawCategoryMs);
    std::printf("  category switch painted                %8.2f ms  (%.2fx)\n", switchMs,
                switchMs / rawCategoryMs);
    std::printf("  raw sqlite3 search of the products     %8.2f ms\n", rawSearchMs);
    std::printf("  search keystroke painted               %8.2f ms  (%.2fx)\n", keystrokeMs,
                keystrokeMs / rawSearchMs);
    const double rawFirstCategoryMs = median(rawFirstCategory);
    const double firstSwitchMs = median(firstSwitches);
    const double rawFirstSearchMs = median(rawFirstSearch);
    const double firstKeystrokeMs = median(firstKeystrokes);
    std::printf("  raw read of a category not shown yet   %8.2f ms\n", rawFirstCategoryMs);
    std::printf("  its first switch painted               %8.2f ms  (%.2fx)\n", firstSwitchMs,
                firstSwitchMs / rawFirstCategoryMs);
    std::printf("  raw search of products not shown yet   %8.2f ms\n", rawFirstSearchMs);
    std::printf("  its keystroke painted                  %8.2f ms  (%.2fx)\n", firstKeystrokeMs,
                firstKeystrokeMs / rawFirstSearchMs);
    const double barePaintMs = median(barePaints);
    const double bareGridMs = median(bareGrids);
    const double bareLineMs = median(bareLines);
    const double rawLinesMs = median(rawLines);
    const double bareCategoryGridMs = median(bareCategoryGrids);
    const double bareSearchGridMs = median(bareSearchGrids);
    std::printf("floor: %lld visible cards and their texts painted bare in a window of the same size:\n",
                static_cast<long long>(bareCards));
    std::printf("  whole window                           %8.2f ms\n", barePaintMs);
    std::printf("  the grid's cards                       %8.2f ms\n", bareGridMs);
    std::printf("  the panel's last line and sums         %8.2f ms\n", bareLineMs);
    std::printf("  the grid's cards of one category       %8.2f ms\n", bareCategoryGridMs);
    std::printf("  the grid's cards of the searches       %8.2f ms  (%lld / %lld cards)\n", bareSearchGridMs,
                static_cast<long long>(longerSearch.cards->cardCount()),
                static_cast<long long>(shorterSearch.cards->cardCount()));
    std::printf("  raw sqlite3 read of the ticket's lines %8.2f ms\n", rawLinesMs);
    reportResult(benchGoals::orderScreenOpen, openMs, rawOpenMs, "ms");
    reportResult(benchGoals::orderScreenTap, tapMs, addMs, "ms");
    reportResult(benchGoals::orderScreenCategory, switchMs, rawCategoryMs, "ms");
    reportResult(benchGoals::orderScreenSearch, keystrokeMs, rawSearchMs, "ms");
    reportResult(benchGoals::orderScreenCategoryFirst, firstSwitchMs, rawFirstCategoryMs, "ms");
    reportResult(benchGoals::orderScreenSearchFirst, firstKeystrokeMs, rawFirstSearchMs, "ms");
    // Each row's floor against the row's own baseline: the ratio no screen can go below here.
    reportResult(benchGoals::orderScreenOpenFloor, rawOpenMs + barePaintMs, rawOpenMs, "ms");
    reportResult(benchGoals::orderScreenTapFloor, addMs + rawLinesMs + bareLineMs, addMs, "ms");
    reportResult(benchGoals::orderScreenCategoryFloor, rawCategoryMs + bareCategoryGridMs, rawCategoryMs,
                 "ms");
    reportResult(benchGoals::orderScreenSearchFloor, rawSearchMs + bareSearchGridMs, rawSearchMs, "ms");
    return 0;
}
