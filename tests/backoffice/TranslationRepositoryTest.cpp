/*
 * Checks how translated names are stored, which language counts as the default, and how names are
 * chosen for display. TranslationRepository writes texts per entity and language and reports
 * active languages live; TranslatedNames watches those texts for one language and falls back to
 * the name the caller supplies. The repository trims texts, treats a blank one as a removal and
 * skips writes that change nothing. TranslatedNameController holds the texts being edited and
 * needs no database.
 */
#include "backoffice/TranslationRepository.h"

#include "BackofficeDbFixture.h"
#include "backoffice/TranslatedNameController.h"
#include "backoffice/TranslatedNames.h"
#include "data/LiveQuery.h"

#include <QObject>

namespace {

// Saving, loading and TranslatedNames must all use the same entity kind, or they would not find
// each other's rows.
const QString product = QStringLiteral("product");

class TranslationRepositoryTest : public BackofficeDbFixture
{
protected:
    // The base SetUp runs first because the database and the writer are dereferenced here.
    void SetUp() override
    {
        BackofficeDbFixture::SetUp();
        m_translations = std::make_unique<TranslationRepository>(*m_database, *m_writer);
    }

    // The code doubles as the name, so sorting by either gives the same order in these tests.
    void addLanguage(const QString& code, bool isDefault, bool active = true)
    {
        LanguagesCompanion language;
        language.code = code;
        language.name = code;
        language.isDefault = isDefault;
        language.isActive = active;
        awaitTask(m_writer->recordUpsert(m_database->languages(), language));
    }

    void save(const QString& id, NameTranslations texts)
    {
        awaitTask(m_translations->saveNameTranslations(product, id, std::move(texts)));
    }

    // The query has no filter on deletion, so it can show whether a cleared and later restored
    // translation kept its row.
    QString rowId(const QString& entityId, const QString& locale)
    {
        return awaitTask(m_database->queryValue(
                             QStringLiteral("SELECT id FROM translations WHERE entity_id = ? AND locale = ?"),
                             {entityId, locale}))
            .toText();
    }

    std::unique_ptr<TranslationRepository> m_translations;
};

} // namespace

TEST_F(TranslationRepositoryTest, AClearedTranslationIsRevivedUnderItsOldRowAndUnchangedOnesWriteNothing)
{
    // The spaces around the text are dropped on save, as the load below shows.
    save(QStringLiteral("p1"), {{QStringLiteral("en"), QStringLiteral(" Lentil soup ")}});
    const QString id = rowId(QStringLiteral("p1"), QStringLiteral("en"));
    EXPECT_EQ(awaitTask(m_translations->loadNameTranslations(product, QStringLiteral("p1"))),
              (NameTranslations{{QStringLiteral("en"), QStringLiteral("Lentil soup")}}));

    // Counting outbox rows before and after shows whether a save produced a change to send; the
    // same text again must add none.
    const qint64 outbox = outboxRows();
    save(QStringLiteral("p1"), {{QStringLiteral("en"), QStringLiteral("Lentil soup")}});
    EXPECT_EQ(outboxRows(), outbox);

    // Spaces alone trim to nothing, which clears the translation.
    save(QStringLiteral("p1"), {{QStringLiteral("en"), QStringLiteral("   ")}});
    EXPECT_TRUE(awaitTask(m_translations->loadNameTranslations(product, QStringLiteral("p1"))).isEmpty());
    save(QStringLiteral("p1"), {{QStringLiteral("en"), QStringLiteral("Red lentil soup")}});
    // The same id and a total of one row prove that the old row was brought back and no second one
    // inserted beside it.
    EXPECT_EQ(rowId(QStringLiteral("p1"), QStringLiteral("en")), id);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM translations")), 1);
    EXPECT_EQ(awaitTask(m_translations->loadNameTranslations(product, QStringLiteral("p1")))
                  .value(QStringLiteral("en")),
              QStringLiteral("Red lentil soup"));

    // Clearing a translation that was never stored writes nothing.
    save(QStringLiteral("p2"), {{QStringLiteral("de"), QString()}});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM translations")), 1);
}

TEST_F(TranslationRepositoryTest, TheDefaultLanguageComesFirstAndIsTurkishWhenNoneIsFlagged)
{
    // No language rows exist yet, so this is the fallback.
    EXPECT_EQ(awaitTask(m_translations->defaultDocumentLanguage()), QStringLiteral("tr"));
    addLanguage(QStringLiteral("en"), false);
    // Inactive, so it must be missing from the watched list.
    addLanguage(QStringLiteral("ar"), false, false);
    addLanguage(QStringLiteral("tr"), true);
    addLanguage(QStringLiteral("de"), false);

    QObject receiver;
    QList<Language> languages;
    m_translations->watchActiveLanguages(&receiver, [&](const QList<Language>& rows) { languages = rows; });
    // The first rows are delivered through the event loop, not during the watch call.
    ASSERT_TRUE(waitUntil([&] { return !languages.isEmpty(); }));
    QStringList codes;
    for (const Language& language : languages)
        codes.append(language.code);
    // tr leads because it is flagged, though it was added third; de then precedes en, though en
    // was added first.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("tr"), QStringLiteral("de"), QStringLiteral("en")}));
    EXPECT_EQ(defaultLanguageCode(languages), QStringLiteral("tr"));
    EXPECT_EQ(defaultLanguageCode({}), QStringLiteral("tr"));
    EXPECT_EQ(awaitTask(m_translations->defaultDocumentLanguage()), QStringLiteral("tr"));
    // iw is the older code for Hebrew and maps to he. The region is cut off after either a hyphen
    // or an underscore.
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("iw-IL")), QStringLiteral("he"));
    EXPECT_EQ(canonicalLanguageCode(QStringLiteral("en_GB")), QStringLiteral("en"));
}

TEST_F(TranslationRepositoryTest, DisplayedNamesUseTranslationsOnlyOutsideTheDefaultLanguage)
{
    addLanguage(QStringLiteral("tr"), true);
    addLanguage(QStringLiteral("en"), false);
    // A translation stored for the default language itself is never shown.
    save(QStringLiteral("p1"), {{QStringLiteral("en"), QStringLiteral("Lentil soup")},
                                {QStringLiteral("tr"), QStringLiteral("Kırmızı mercimek")}});

    QObject owner;
    // The region is ignored here too: en-US finds the texts stored under en.
    auto* english = new TranslatedNames(*m_translations, product, QStringLiteral("en-US"), &owner);
    auto* turkish = new TranslatedNames(*m_translations, product, QStringLiteral("tr"), &owner);
    // Nothing has been loaded yet, as the event loop has not run since construction, so the
    // caller's own name comes back.
    EXPECT_EQ(english->nameOf(QStringLiteral("p1"), QStringLiteral("Mercimek")), QStringLiteral("Mercimek"));
    ASSERT_TRUE(waitUntil([&] { return !english->names().isEmpty(); }));
    EXPECT_EQ(english->nameOf(QStringLiteral("p1"), QStringLiteral("Mercimek")),
              QStringLiteral("Lentil soup"));
    // p2 has no translation at this point, so the fallback also applies after loading.
    EXPECT_EQ(english->nameOf(QStringLiteral("p2"), QStringLiteral("Ezogelin")), QStringLiteral("Ezogelin"));

    int changes = 0;
    QObject::connect(english, &TranslatedNames::changed, &owner, [&changes] { ++changes; });
    save(QStringLiteral("p2"), {{QStringLiteral("en"), QStringLiteral("Ezo the bride")}});
    // Waits for the new entry itself: the open watch must pick up a later save without a new
    // TranslatedNames.
    ASSERT_TRUE(waitUntil([&] { return english->names().contains(QStringLiteral("p2")); }));
    EXPECT_GE(changes, 1);
    // The stored Turkish text differs from the name passed in, so getting "Mercimek" back shows it
    // was not used. Checking this last gives the Turkish instance the same event loop time in
    // which the English one loaded twice.
    EXPECT_EQ(turkish->nameOf(QStringLiteral("p1"), QStringLiteral("Mercimek")), QStringLiteral("Mercimek"));
    EXPECT_TRUE(turkish->names().isEmpty());
}

TEST(TranslatedNameControllerTest, KeepsStoredTranslationsAndAddsLanguagesOnFirstUse)
{
    TranslatedNameController controller(QStringLiteral("Mercimek"),
                                        {{QStringLiteral("ar"), QStringLiteral("عدس")}});
    EXPECT_EQ(controller.defaultText(), QStringLiteral("Mercimek"));
    // textFor returns a reference and creates the entry when it is absent. The spaces stay as
    // typed, because trimming happens when the repository saves.
    controller.textFor(QStringLiteral("en")) = QStringLiteral(" Lentil ");
    EXPECT_EQ(controller.translationTexts(),
              (NameTranslations{{QStringLiteral("ar"), QStringLiteral("عدس")},
                                {QStringLiteral("en"), QStringLiteral(" Lentil ")}}));
    // textOf only looks up: asking for de gives an empty text and adds no entry, so the size stays
    // at two.
    EXPECT_TRUE(controller.textOf(QStringLiteral("de")).isEmpty());
    EXPECT_EQ(controller.translationTexts().size(), 2);
}
