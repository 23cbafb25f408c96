// The delivery-platform integrations against the test cloud on 127.0.0.1: what is read of the
// cloud's reply, and the editor's save, which never shows or resends a stored secret.
#include "channels/ui/IntegrationsScreen.h"

#include "TestCloudOnlineOrders.h"
#include "TestCloudServer.h"
#include "core/errors/FormatError.h"
#include "core/time/QtScheduler.h"
#include "support/AwaitTask.h"
#include "support/UiTestWindow.h"
#include "sync/cloud/CloudClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>

namespace {

QJsonObject platformReply(const QJsonObject& platform)
{
    return {{QStringLiteral("platforms"), QJsonArray{platform}}};
}

TEST(IntegrationsReplyTest, ReadsFlagsExactlyAndRefusesWrongTypes)
{
    // Two traps in one field: configured is the text "true" and not a boolean, and a secret
    // arrives with a value. The first must read as false and the second must be dropped.
    const QJsonObject field{{"key", "apiKey"}, {"secret", true}, {"configured", "true"}, {"value", "leaked"}};
    const QList<IntegrationPlatform> read = readIntegrations(platformReply(
        {{"code", "p1"},
         {"label", "One"},
         {"fields", QJsonArray{field, QJsonObject{{"key", "storeId"}, {"value", "S1"}}}},
         {"connection", QJsonObject{{"isActive", 1}, {"autoAccept", true}, {"lastError", "Bad key"}}}}));
    ASSERT_EQ(read.size(), 1);
    const IntegrationPlatform& p = read[0];
    // No label was sent, so the key serves as the label. The last member is empty although the
    // reply carried a value, because the field is secret.
    EXPECT_EQ(p.fields[0], (IntegrationField{"apiKey", "apiKey", true, false, std::nullopt}));
    EXPECT_EQ(p.fields[1], (IntegrationField{"storeId", "storeId", false, false, QStringLiteral("S1")}));
    EXPECT_TRUE(p.connected);
    // isActive came as the number 1, and only a real boolean true counts as on.
    EXPECT_FALSE(p.isActive);
    EXPECT_TRUE(p.autoAccept);
    EXPECT_EQ(integrationStatus(p), IntegrationStatus::error); // an error shows even when off

    // Each platform case below copies this object and spoils one thing, so a refusal can be traced
    // to that one change.
    const QJsonObject good{{"code", "p1"}, {"label", "One"}, {"fields", QJsonArray{}}};
    struct Case
    {
        const char* name;
        QJsonObject reply;
    };
    const Case cases[] = {
        {"no platforms", {}},
        {"platforms not a list", {{"platforms", "p1"}}},
        {"platform not an object", {{"platforms", QJsonArray{"p1"}}}},
        {"numeric code",
         [&] {
             QJsonObject o = good;
             o.insert("code", 7);
             return platformReply(o);
         }()},
        {"no label",
         [&] {
             QJsonObject o = good;
             o.remove("label");
             return platformReply(o);
         }()},
        {"fields not a list",
         [&] {
             QJsonObject o = good;
             o.insert("fields", QJsonObject());
             return platformReply(o);
         }()},
        {"field without key",
         [&] {
             QJsonObject o = good;
             o.insert("fields", QJsonArray{QJsonObject{{"label", "x"}}});
             return platformReply(o);
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only FormatError passes; another exception or a quiet partial result fails the case.
        EXPECT_THROW((void)readIntegrations(c.reply), FormatError);
    }
}

// Drives the real screen and CloudClient against a test server, so the checks can look both at the
// widgets and at the requests the server received.
class IntegrationsScreenTest : public testing::Test
{
protected:
    // The server must know the token before a screen opens, because the client made in open()
    // presents it.
    void SetUp() override { m_cloud.addHubToken(QStringLiteral("hub-token"), QStringLiteral("hub")); }

    // The cloud is handed over as a factory that looks at cloudSet each time it is called, so a
    // test can take the settings away while the screen is open. A null client stands for no cloud
    // settings.
    IntegrationsScreen* open(UiTestWindow& window)
    {
        IntegrationsServices services;
        services.cloud = [this]() -> std::unique_ptr<CloudClient> {
            if (!cloudSet)
                return nullptr;
            return std::make_unique<CloudClient>(m_cloud.baseUrl(), QStringLiteral("hub-token"),
                                                 QStringLiteral("en"), QtScheduler::shared());
        };
        auto* screen = new IntegrationsScreen(std::move(services), &window);
        screen->resize(window.size());
        screen->show();
        return screen;
    }
    // Opens the platform's editor, types into the fields given and saves.
    void saveEditor(UiTestWindow& window, const QList<std::pair<QString, QString>>& typed)
    {
        // The list arrives asynchronously, so the card may not exist yet. A failed ASSERT here
        // leaves only this helper and the calling test runs on, so callers check the outcome
        // themselves.
        ASSERT_TRUE(
            waitUntil([&] { return findVisible(&window, QStringLiteral("integration-p1")) != nullptr; }));
        clickKey(&window, QStringLiteral("integration-p1"));
        ASSERT_TRUE(
            waitUntil([&] { return findVisible(&window, QStringLiteral("integrationDialog")) != nullptr; }));
        for (const auto& [key, text] : typed) {
            auto* input = findVisible<QLineEdit>(&window, QStringLiteral("integration-field-") + key);
            ASSERT_TRUE(input);
            input->setText(text);
        }
        // The click does not wait for the save to finish; callers wait for its effect.
        clickKey(&window, QStringLiteral("appDialogPrimary"));
    }
    // Searches from the newest request back, because list reads may follow a save. Without a PUT
    // it gives an empty object.
    QJsonObject lastPut()
    {
        for (qsizetype i = m_cloud.requests().size() - 1; i >= 0; --i) {
            if (m_cloud.requests().at(i).method == "PUT")
                return QJsonDocument::fromJson(m_cloud.requests().at(i).body).object();
        }
        return {};
    }

    TestCloudServer m_cloud;
    // Has to be declared after m_cloud, since members are built in declaration order and this one
    // takes the server.
    TestCloudOnlineOrders m_orders{m_cloud};
    bool cloudSet = true;
};

TEST_F(IntegrationsScreenTest, SavingSendsTheTypedCredentialsAndKeepsAnEmptySecret)
{
    m_orders.setConnectionExtras({{"webhookUrl", "https://hooks.example/p1"}});
    UiTestWindow window;
    open(window);
    // The blanks around S1 are typed on purpose: the body checked below carries the trimmed text.
    saveEditor(window, {{QStringLiteral("storeId"), QStringLiteral(" S1 ")},
                        {QStringLiteral("apiKey"), QStringLiteral("k1")}});
    ASSERT_TRUE(waitUntil([&] { return !m_orders.integration(QStringLiteral("p1")).isEmpty(); }));
    EXPECT_EQ(lastPut(),
              QJsonDocument::fromJson(
                  R"({"credentials":{"storeId":"S1","apiKey":"k1"},"is_active":true,"auto_accept":false})")
                  .object());
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&window, QStringLiteral("integrationDialog")) == nullptr; }));

    // Opened again once the list is read anew: the store shown, the key not; blanks in the key
    // leave it out of the save.
    ASSERT_TRUE(
        waitUntil([&] { return visibleText(&window, QStringLiteral("integration-status")) == "Connected"; }));
    clickKey(&window, QStringLiteral("integration-p1"));
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&window, QStringLiteral("integration-webhook")) != nullptr; }));
    // The cloud holds k1 by now, yet the field must come up empty, while the store id, which is
    // not secret, is filled in.
    EXPECT_EQ(findVisible<QLineEdit>(&window, QStringLiteral("integration-field-apiKey"))->text(), QString());
    EXPECT_EQ(findVisible<QLineEdit>(&window, QStringLiteral("integration-field-storeId"))->text(),
              QStringLiteral("S1"));
    clickKey(&window, QStringLiteral("appDialogClose"));
    saveEditor(window, {{QStringLiteral("apiKey"), QStringLiteral("   ")}});
    // The first save carried apiKey, so this holds only once the second PUT has arrived. The store
    // id is still sent although only the key field was touched.
    ASSERT_TRUE(waitUntil([&] {
        return !lastPut().value("credentials").toObject().contains("apiKey") &&
               lastPut().value("credentials").toObject().contains("storeId");
    }));
    // A key left out of the save leaves the stored one in place, so k1 survives.
    EXPECT_EQ(
        m_orders.integration(QStringLiteral("p1")).value("credentials").toObject().value("apiKey").toString(),
        QStringLiteral("k1"));

    // The cloud settings gone meanwhile: the panel says so and stays open.
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&window, QStringLiteral("integrationDialog")) == nullptr; }));
    // The list is already on screen, so the editor still opens; the missing client shows up only
    // when saving asks for one.
    cloudSet = false;
    saveEditor(window, {});
    ASSERT_TRUE(
        waitUntil([&] { return !visibleText(&window, QStringLiteral("integration-error")).isEmpty(); }));
    EXPECT_TRUE(findVisible(&window, QStringLiteral("integrationDialog")));
}

TEST_F(IntegrationsScreenTest, AFailingOrMissingCloudIsSaidInThePanel)
{
    // Only one request to this path fails, so the first load shows the error and the refresh, with
    // nothing else changed, brings the list.
    m_cloud.failNext(503, QStringLiteral("UNAVAILABLE"), 1, QStringLiteral("/online-orders/integrations"));
    {
        UiTestWindow window;
        open(window);
        ASSERT_TRUE(
            waitUntil([&] { return findVisible(&window, QStringLiteral("integrations-error")) != nullptr; }));
        clickKey(&window, QStringLiteral("integrations-refresh"));
        ASSERT_TRUE(
            waitUntil([&] { return findVisible(&window, QStringLiteral("integration-p1")) != nullptr; }));
    }
    // Without a client the screen shows its own no-cloud message and no platform at all, apart
    // from the error of a failed request.
    cloudSet = false;
    UiTestWindow window;
    open(window);
    ASSERT_TRUE(
        waitUntil([&] { return findVisible(&window, QStringLiteral("integrations-no-cloud")) != nullptr; }));
    EXPECT_FALSE(findVisible(&window, QStringLiteral("integration-p1")));
}

} // namespace
