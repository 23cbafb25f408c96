// The category, modifier-group, staff and role editors without their widgets: each opens with
// what is stored, saves what was edited, and hands a refusal back with its field.
#include "BackofficeDbFixture.h"
#include "StaffFixture.h"
#include "backoffice/CatalogRepository.h"
#include "backoffice/CategoryEditorSession.h"
#include "backoffice/ModifierGroupEditorSession.h"
#include "backoffice/ModifierGroupType.h"
#include "backoffice/RoleEditorSession.h"
#include "backoffice/StaffEditorSession.h"
#include "backoffice/TranslationRepository.h"

namespace {

// Supplies both repositories on the base fixture's database and writer, so a test can save through
// an editor session and then read the stored rows back through the same repositories.
class CatalogEditorSessionsTest : public BackofficeDbFixture
{
protected:
    // The base SetUp has to run first: both repositories are built from the dereferenced
    // m_database and m_writer.
    void SetUp() override
    {
        BackofficeDbFixture::SetUp();
        m_catalog = std::make_unique<CatalogRepository>(*m_database, *m_writer);
        m_translations = std::make_unique<TranslationRepository>(*m_database, *m_writer);
    }

    std::unique_ptr<CatalogRepository> m_catalog;
    std::unique_ptr<TranslationRepository> m_translations;
};

class StaffEditorSessionsTest : public StaffFixture
{
protected:
    // Goes through the real PIN login, then hands the resulting session to m_session, whose rights
    // signedInMay reads.
    void signIn(const QString& userId, const QString& pin)
    {
        const LoginResult result = awaitTask(m_session->attemptPinLogin(user(userId), pin));
        // The login result is a variant, and std::get below would throw if it held something other
        // than LoginOk. A failed ASSERT leaves just this helper, not the calling test.
        ASSERT_TRUE(std::holds_alternative<LoginOk>(result));
        awaitTask(m_session->signIn(std::get<LoginOk>(result).session));
    }
    // Asks m_session for its current session on each call, so a change made by a save shows up
    // without a new sign-in.
    bool signedInMay(Permission permission) const
    {
        return sessionHasPermission(m_session->session(), permission);
    }
};

} // namespace

TEST_F(CatalogEditorSessionsTest, ACategoryOpensWithItsTranslatedNamesAndSavesItsEdits)
{
    // No stored category is passed, so the session starts a new one.
    auto session = awaitTask(CategoryEditorSession::open(*m_catalog, *m_translations, std::nullopt));
    ASSERT_NE(session, nullptr);
    // For this session a value from check() is a refusal and an empty optional means the state may
    // be saved.
    EXPECT_TRUE(session->check().has_value()); // no name yet
    session->state().names().setDefaultText(QStringLiteral("Çorbalar"));
    session->state().names().setText(QStringLiteral("en"), QStringLiteral("Soups"));
    session->state().setVatRateBp(800);
    ASSERT_FALSE(session->check().has_value());
    // save() follows the same convention: nullopt is success, a value is the error to show.
    ASSERT_EQ(awaitTask(session->save()), std::nullopt);

    QList<MenuCategory> stored = awaitTask(m_catalog->listCategories());
    ASSERT_EQ(stored.size(), 1);
    // A fresh session is opened from the stored row, so the values checked next have been through
    // the database and are not left over from the edited state.
    session = awaitTask(CategoryEditorSession::open(*m_catalog, *m_translations, stored.first()));
    EXPECT_EQ(session->state().names().textOf(QStringLiteral("en")), QStringLiteral("Soups"));
    EXPECT_EQ(session->state().vatRateBp(), 800);

    session->state().setVatRateBp(2000);
    // The session was opened on a stored row, so saving it updates that row. An insert would make
    // the list below two long.
    ASSERT_EQ(awaitTask(session->save()), std::nullopt);
    stored = awaitTask(m_catalog->listCategories());
    ASSERT_EQ(stored.size(), 1); // the same row, changed
    EXPECT_EQ(stored.first().kdvRateBp, 2000);
}

TEST_F(CatalogEditorSessionsTest, AModifierGroupOpensWithItsOptionsAndARefusedSaveNamesItsField)
{
    auto session = awaitTask(ModifierGroupEditorSession::open(*m_catalog, *m_translations, std::nullopt));
    ModifierGroupEditorState& state = session->state();
    state.names().setDefaultText(QStringLiteral("Soslar"));
    state.setType(QString(modifierGroupType::add));
    // A new group already holds one blank option, so the first name goes into it without calling
    // addOption().
    state.setOptionName(state.options().first().key, QStringLiteral("Ketçap"));
    // addOption() returns the new row's key, which is what the option setters take. The argument
    // is evaluated before the outer call, so the row exists when its price is set, and it is
    // options().last() on the next line.
    state.setOptionPriceDelta(state.addOption(), Money(500));
    state.setOptionName(state.options().last().key, QStringLiteral("Mayonez"));
    ASSERT_TRUE(session->check().passed());
    ASSERT_EQ(awaitTask(session->save()), std::nullopt);

    const QList<ModifierGroup> groups = awaitTask(m_catalog->listModifierGroups());
    ASSERT_EQ(groups.size(), 1);
    // The reference taken above belongs to the session replaced here, so from now on the state is
    // reached through session->state().
    session = awaitTask(ModifierGroupEditorSession::open(*m_catalog, *m_translations, groups.first()));
    ASSERT_EQ(session->state().options().size(), 2);
    EXPECT_EQ(session->state().options().first().name, QStringLiteral("Ketçap"));
    EXPECT_EQ(session->state().options().last().priceDelta, Money(500));

    // Limits the catalog refuses reach the minimum field; nothing is written.
    session->state().setMinimumText(QStringLiteral("3"));
    // Each limit is a readable number by itself; the pair is what gets refused, since a minimum of
    // 3 exceeds a maximum of 1.
    session->state().setMaximumText(QStringLiteral("1"));
    const std::optional<UserError> refused = awaitTask(session->save());
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(ModifierGroupEditorSession::fieldOf(*refused), ModifierGroupField::minimum);
    // The first save stored the default minimum of 0. Finding 0 again rather than 3 shows that the
    // refused save left the row alone.
    EXPECT_EQ(awaitTask(m_catalog->listModifierGroups()).first().minSelect, 0);
}

TEST_F(StaffEditorSessionsTest, AStaffMemberNeedsARoleAndATakenPinIsRefusedAtItsField)
{
    // With no roles stored there is nothing a member could be given, so open() yields null instead
    // of a session.
    EXPECT_EQ(awaitTask(StaffEditorSession::open(*m_repository, *m_session, std::nullopt)), nullptr);

    addRole(QStringLiteral("Yönetici"), {Permission::adminUsers});
    auto first = awaitTask(StaffEditorSession::open(*m_repository, *m_session, std::nullopt));
    ASSERT_NE(first, nullptr);
    // The role is not set here: a new member's state starts on an available role, and one has just
    // been added.
    first->state().name = QStringLiteral("Ali");
    first->state().pin = QStringLiteral("1234");
    ASSERT_EQ(awaitTask(first->save()), std::nullopt);

    auto second = awaitTask(StaffEditorSession::open(*m_repository, *m_session, std::nullopt));
    second->state().name = QStringLiteral("Veli");
    second->state().pin = QStringLiteral("1234");
    // The name differs and the role is valid, which leaves the repeated PIN as the reason for the
    // refusal.
    const std::optional<UserError> taken = awaitTask(second->save());
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(StaffEditorSession::fieldOf(*taken), StaffField::pin);
    // The count has no filter on deleted rows, so a second user written in any form would raise it
    // to 2.
    EXPECT_EQ(awaitTask(m_database->queryValue(QStringLiteral("SELECT COUNT(*) FROM users"))).toInteger(), 1);
}

// The signed-in member's own rights follow a save of their row or of their role at once.
TEST_F(StaffEditorSessionsTest, SavesTouchingTheSignedInMemberTakeEffectAtOnce)
{
    // The two roles share no permission, so the checks below can tell which role the signed-in
    // rights came from.
    const QString manager = addRole(QStringLiteral("Yönetici"), {Permission::adminUsers});
    const QString cashier = addRole(QStringLiteral("Kasiyer"), {Permission::paymentTake});
    addUser(QStringLiteral("Ayşe"), manager, QStringLiteral("9517"));
    const QString ali = addUser(QStringLiteral("Ali"), cashier, QStringLiteral("7485"));
    signIn(ali, QStringLiteral("7485"));
    // The starting point has to be false, or the later check for reportView would prove nothing.
    ASSERT_FALSE(signedInMay(Permission::reportView));

    const QList<Role> roles = awaitTask(m_repository->listRoles());
    const auto cashierRole =
        std::find_if(roles.cbegin(), roles.cend(), [&](const Role& r) { return r.id == cashier; });
    // The session edits the role Ali is signed in with, found above by its id in the repository's
    // list.
    auto role = awaitTask(RoleEditorSession::open(*m_repository, *m_session, *cashierRole));
    EXPECT_TRUE(role->state().matrix.isSelected(Permission::paymentTake));
    EXPECT_EQ(role->state().name, QStringLiteral("Kasiyer"));
    role->state().matrix.setSelected(Permission::reportView, true);
    ASSERT_EQ(awaitTask(role->save()), std::nullopt);
    // There is no second signIn between the save and this check, so the save itself must have
    // brought the running session up to date.
    EXPECT_TRUE(signedInMay(Permission::reportView));
    // The role's earlier permission survives because the matrix was opened with it selected and
    // the save sends the whole selection.
    EXPECT_TRUE(signedInMay(Permission::paymentTake));

    auto member = awaitTask(StaffEditorSession::open(*m_repository, *m_session, user(ali)));
    // Moving Ali to the manager role swaps his rights: adminUsers comes in, and paymentTake goes
    // because it came from the cashier role alone.
    member->state().roleId = manager;
    ASSERT_EQ(awaitTask(member->save()), std::nullopt);
    EXPECT_TRUE(signedInMay(Permission::adminUsers));
    EXPECT_FALSE(signedInMay(Permission::paymentTake));

    // A blank role name is the repository's refusal too, shown at the name.
    role->state().name = QStringLiteral("  ");
    // This is the role session opened earlier, still usable after its first save. Two spaces count
    // as blank, so the name is refused.
    const std::optional<UserError> blank = awaitTask(role->save());
    ASSERT_TRUE(blank.has_value());
    EXPECT_EQ(RoleEditorSession::fieldOf(*blank), RoleField::name);
}
