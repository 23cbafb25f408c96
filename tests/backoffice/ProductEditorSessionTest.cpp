/*
 * Runs the product editor's session against a database: open, edit the state, check, save, then
 * read the row back. The fixture supplies the catalog and translation repositories and shortcuts
 * for adding a category and finding a product. One test follows a product from creation to
 * reopening. The other provokes refusals and checks that each is assigned to its field while the
 * number of live products stays the same.
 */
#include "backoffice/ProductEditorSession.h"

#include "BackofficeDbFixture.h"
#include "backoffice/CatalogRepository.h"
#include "backoffice/TranslationEntity.h"
#include "backoffice/TranslationRepository.h"

namespace {

class ProductEditorSessionTest : public BackofficeDbFixture
{
protected:
    // The repositories are built from the base fixture's database and writer, so its SetUp must
    // come first.
    void SetUp() override
    {
        BackofficeDbFixture::SetUp();
        m_catalog = std::make_unique<CatalogRepository>(*m_database, *m_writer);
        m_translations = std::make_unique<TranslationRepository>(*m_database, *m_writer);
    }

    // Waits for the session to open. The result may be null, so a test that expects a session
    // should check it before use.
    std::shared_ptr<ProductEditorSession> open(std::optional<Product> product,
                                               std::optional<QString> category = std::nullopt)
    {
        return awaitTask(
            ProductEditorSession::open(*m_catalog, *m_translations, std::move(product), category));
    }

    // Saves a category through the repository and returns its new id. value() relies on the save
    // having succeeded.
    QString addCategory(const QString& name)
    {
        CategoriesCompanion category;
        category.name = name;
        return awaitTask(m_catalog->saveCategory(category, std::nullopt, {})).value();
    }

    // Leaves out soft-deleted rows, which stay in the table with deleted_at set.
    qint64 liveProducts()
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM products WHERE deleted_at IS NULL"));
    }
    // Finds the id by name, then loads the product through the repository. The name must belong to
    // a live product, since the result is dereferenced.
    Product productNamed(const QString& name)
    {
        const QString id = awaitTask(m_database->queryValue(
                                         QStringLiteral("SELECT id FROM products WHERE name = ?"), {name}))
                               .toText();
        return *awaitTask(m_catalog->liveProduct(id));
    }

    std::unique_ptr<CatalogRepository> m_catalog;
    std::unique_ptr<TranslationRepository> m_translations;
};

} // namespace

TEST_F(ProductEditorSessionTest, OpensOnlyOnceTheMenuHasACategoryAndSavesWhatWasEdited)
{
    EXPECT_EQ(open(std::nullopt), nullptr); // a product needs a category: the category editor opens

    addCategory(QStringLiteral("Çorbalar"));
    const QString drinks = addCategory(QStringLiteral("İçecekler"));
    // Drinks is the second category added, so finding it selected shows that the requested one was
    // used and not a default.
    std::shared_ptr<ProductEditorSession> session = open(std::nullopt, drinks);
    ASSERT_NE(session, nullptr);
    ProductEditorState& state = session->state();
    EXPECT_EQ(state.categoryId(), drinks);

    // The checks name what is refused; nothing is written while they refuse.
    const int portion = state.addPortion();
    ProductChecks checks = session->check();
    EXPECT_FALSE(checks.passed());
    // A name error carries a language code when it concerns a translation; without one it means
    // the default name.
    EXPECT_FALSE(checks.name->languageCode.has_value()); // the default name
    EXPECT_TRUE(checks.portionNames.contains(portion));

    state.names().setDefaultText(QStringLiteral("Ayran"));
    state.names().setText(QStringLiteral("en"), QStringLiteral("Yoghurt drink"));
    state.setPortionName(portion, QStringLiteral("Büyük"));
    state.setPortionPrice(portion, Money(3500));
    // The blanks are trimmed on the way to the database, where the barcode is found as "869".
    state.setBarcode(QStringLiteral(" 869 "));
    ASSERT_TRUE(session->check().passed());
    EXPECT_EQ(awaitTask(session->save()), std::nullopt);

    ASSERT_EQ(liveProducts(), 1);
    const Product saved = productNamed(QStringLiteral("Ayran"));
    EXPECT_EQ(saved.name, QStringLiteral("Ayran"));
    EXPECT_EQ(saved.barcode, QStringLiteral("869"));
    // No single price was ever entered; 3500 comes from the only portion.
    EXPECT_EQ(saved.basePrice, 3500);

    // Opened again, the stored product comes with its translations and portions.
    session = open(saved);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->state().names().textOf(QStringLiteral("en")), QStringLiteral("Yoghurt drink"));
    ASSERT_EQ(session->state().portions().size(), 1);
    EXPECT_EQ(session->state().portions().first().name, QStringLiteral("Büyük"));
}

TEST_F(ProductEditorSessionTest, ARefusedSaveWritesNothingAndNamesItsField)
{
    const QString drinks = addCategory(QStringLiteral("İçecekler"));
    std::shared_ptr<ProductEditorSession> first = open(std::nullopt, drinks);
    first->state().names().setDefaultText(QStringLiteral("Kola"));
    first->state().setBarcode(QStringLiteral("869"));
    // This save must succeed, because it is what makes the barcode taken for the second product.
    ASSERT_EQ(awaitTask(first->save()), std::nullopt);

    std::shared_ptr<ProductEditorSession> second = open(std::nullopt, drinks);
    second->state().names().setDefaultText(QStringLiteral("Gazoz"));
    second->state().setBarcode(QStringLiteral("869"));
    // Name and category are valid, so the barcode is the one reason left for a refusal.
    const std::optional<UserError> taken = awaitTask(second->save());
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(ProductEditorSession::fieldOf(*taken), ProductField::barcode);
    EXPECT_EQ(liveProducts(), 1);

    // The chosen category deleted on another device meanwhile.
    second->state().setBarcode(QString());
    // The row is deleted behind the open session, whose state still holds the id, so the refusal
    // has to come at the save.
    awaitTask(m_writer->softDeleteRow(m_database->categories(), drinks));
    const std::optional<UserError> gone = awaitTask(second->save());
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(ProductEditorSession::fieldOf(*gone), ProductField::category);
    EXPECT_EQ(liveProducts(), 1);

    // A refusal of no field goes to the form's message line.
    EXPECT_EQ(ProductEditorSession::fieldOf(UserError{QStringLiteral("ROW_DELETED"), {}, {}}), std::nullopt);
}
