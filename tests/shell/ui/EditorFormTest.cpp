/*
 * Follows a save through EditorForm::submit with a small form that has one translated name. The
 * form's own checks run first, and if they refuse, the write is not called. Otherwise the write
 * runs: no error means success, a returned error goes to the field that fieldFor picks or else to
 * the form's message, and an exception ends up in that message too. The tests and the field share
 * one TranslatedNameController, so text typed on screen can be read there, and text set there is
 * checked on saving.
 */
#include "shell/ui/EditorForm.h"

#include "backoffice/TranslatedNameController.h"
#include "backoffice/TranslationRepository.h"
#include "core/errors/RefusalCode.h"
#include "core/errors/StateError.h"
#include "shell/ui/FormTextField.h"
#include "shell/ui/TranslatedNameField.h"
#include "support/SeededScope.h"
#include "support/UiTestWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The refusals of the test's form, with their stored codes.
enum class NameRefusalCode
{
    nameTaken,
};

template <> struct EnumInfo<NameRefusalCode>
{
    static constexpr const char* typeName = "NameRefusalCode";
    // An entry holds the value, its name and its stored code. The array size is written out, so a
    // new refusal needs a larger size as well as its own entry.
    static constexpr std::array<EnumEntry<NameRefusalCode>, 1> entries{{
        {NameRefusalCode::nameTaken, "nameTaken", "NAME_TAKEN"},
    }};
};

namespace {

// A form with one name field, as the catalog editors use it.
class NameForm final : public EditorForm
{
public:
    NameForm(TranslatedNameController& names, TranslationRepository& repository, QWidget* parent)
        : EditorForm(parent)
        , m_names(names)
        , m_field(new TranslatedNameField(names, repository, this))
    {
        fields()->addWidget(m_field);
    }
    TranslatedNameField* field() const { return m_field; }

protected:
    // True lets the save go on. The check covers the names in all languages, not just the one on
    // screen, and the refusal tells the field which language to show.
    bool showChecks() override
    {
        const std::optional<NameRefusal> refused = m_names.check();
        if (refused)
            m_field->showRefusal(*refused);
        return !refused;
    }
    // A null result means no field is to blame, and the error then appears as the form's message.
    FormField* fieldFor(const UserError& error) override
    {
        return isRefusal(error, NameRefusalCode::nameTaken) ? m_field : nullptr;
    }

private:
    TranslatedNameController& m_names;
    TranslatedNameField* m_field;
};

class EditorFormTest : public ::testing::Test
{
protected:
    // The form is built from the three members declared before it, so it has to stay the last one.
    EditorFormTest()
        : m_form(new NameForm(m_names, m_scope.container().read(translationRepositoryProvider), &m_window))
    {
        m_form->resize(400, 300);
        m_form->show();
        // The active languages arrive from their live query.
        EXPECT_TRUE(
            waitUntil([&] { return findVisible(&m_window, QStringLiteral("name-language")) != nullptr; }));
    }

    // Sends real key presses, so the field reacts as it does to a user. A failed ASSERT leaves
    // only this helper, and the test itself goes on.
    void typeInto(const QString& key, const QString& text)
    {
        auto* input = findVisible<QLineEdit>(&m_window, key);
        ASSERT_TRUE(input) << key.toStdString();
        input->clear();
        QTest::keyClicks(input, text);
    }
    QString errorOf(const QString& key) { return visibleText(&m_window, key + QStringLiteral("-error")); }
    // Waits until the save has ended; true means that the write ran and reported no error.
    bool submit(EditorForm::Write write) { return awaitTask(EditorForm::submit(m_form, std::move(write))); }

    SeededScope m_scope;
    UiTestWindow m_window{AppLanguage::en};
    TranslatedNameController m_names;
    NameForm* m_form;
};

// Takes the error by value, so the coroutine keeps its own copy for as long as it runs.
QCoro::Task<std::optional<UserError>> refuse(UserError error) { co_return error; }

} // namespace

TEST_F(EditorFormTest, TheLanguageSwitchEditsTheTranslationAndTheRequiredNameIsCheckedFromAnyLanguage)
{
    // The seeded branch speaks Turkish (default) and English.
    EXPECT_EQ(findVisible<QPushButton>(&m_window, QStringLiteral("name-language-tr"))->text(),
              QStringLiteral("TR"));
    clickKey(&m_window, QStringLiteral("name-language-en"));
    ASSERT_TRUE(waitUntil([&] { return findVisible(&m_window, QStringLiteral("name-en")) != nullptr; }));
    EXPECT_TRUE(findVisible(&m_window, QStringLiteral("name-note")));
    typeInto(QStringLiteral("name-en"), QStringLiteral("Lentil soup"));
    EXPECT_EQ(m_names.textOf(QStringLiteral("en")), QStringLiteral("Lentil soup"));

    // The default name is empty while English is on screen: saving goes back to it and says why.
    int writes = 0;
    EXPECT_FALSE(submit([&writes]() -> QCoro::Task<std::optional<UserError>> {
        ++writes;
        co_return std::nullopt;
    }));
    // The refused check stopped the save before the write was called.
    EXPECT_EQ(writes, 0);
    // The key belongs to the default language, so the field has switched back from English by
    // itself.
    EXPECT_EQ(errorOf(QStringLiteral("name-default")), QStringLiteral("This field is required"));

    typeInto(QStringLiteral("name-default"), QStringLiteral("Mercimek corbasi"));
    EXPECT_TRUE(errorOf(QStringLiteral("name-default")).isEmpty()); // typing clears the message
    EXPECT_TRUE(submit([&writes]() -> QCoro::Task<std::optional<UserError>> {
        ++writes;
        co_return std::nullopt;
    }));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(m_names.defaultText(), QStringLiteral("Mercimek corbasi"));
}

TEST_F(EditorFormTest, AnOverlongTranslationIsShownAtItsOwnLanguage)
{
    typeInto(QStringLiteral("name-default"), QStringLiteral("Corba"));
    // Set through the controller, so the default language stays on screen and the refusal has to
    // bring English up. The 101 characters are too long for a name.
    m_names.setText(QStringLiteral("en"), QString(101, QLatin1Char('x')));
    // This write would succeed, so the false can only come from the checks.
    EXPECT_FALSE(submit([]() -> QCoro::Task<std::optional<UserError>> { co_return std::nullopt; }));
    EXPECT_EQ(m_form->field()->selectedCode(), QStringLiteral("en"));
    EXPECT_FALSE(errorOf(QStringLiteral("name-en")).isEmpty());
}

TEST_F(EditorFormTest, RefusalsAndFailuresKeepTheFormOpenWithTheirMessage)
{
    typeInto(QStringLiteral("name-default"), QStringLiteral("Corba"));
    // Carries the one code fieldFor knows, so its text belongs at the name field; the window is
    // English and shows the second text.
    const UserError taken =
        refusal(NameRefusalCode::nameTaken, QStringLiteral("Ad kullanımda"), QStringLiteral("Name taken"));
    // A code that fieldFor does not know, which sends the text to the form's message instead.
    const UserError other{QStringLiteral("GONE"), QStringLiteral("Silinmiş"),
                          QStringLiteral("Deleted meanwhile")};

    EXPECT_FALSE(submit([&] { return refuse(taken); }));
    EXPECT_EQ(errorOf(QStringLiteral("name-default")), QStringLiteral("Name taken"));
    // An error shown at a field is not repeated in the form's message.
    EXPECT_TRUE(m_form->message().isEmpty());

    EXPECT_FALSE(submit([&] { return refuse(other); }));
    EXPECT_EQ(m_form->message(), QStringLiteral("Deleted meanwhile"));

    EXPECT_FALSE(submit([]() -> QCoro::Task<std::optional<UserError>> {
        // Thrown inside the coroutine, so it reaches submit when the write is awaited; the message
        // joins a fixed opening with the exception's own text.
        throw StateError(QStringLiteral("disk full"));
        co_return std::nullopt;
    }));
    EXPECT_TRUE(m_form->message().startsWith(QStringLiteral("Could not save: ")))
        << m_form->message().toStdString();
    EXPECT_TRUE(m_form->message().contains(QStringLiteral("disk full")));

    // A later save starts without the old message.
    EXPECT_TRUE(submit([]() -> QCoro::Task<std::optional<UserError>> { co_return std::nullopt; }));
    EXPECT_TRUE(m_form->message().isEmpty());
    // The typed name is still there after three failed saves and a successful one.
    EXPECT_EQ(findVisible<QLineEdit>(&m_window, QStringLiteral("name-default"))->text(),
              QStringLiteral("Corba"));
}
