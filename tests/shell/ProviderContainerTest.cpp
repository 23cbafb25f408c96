/*
 * Checks how a provider container creates, shares, replaces and destroys services. Small services
 * write their creation and disposal to a shared log, and the tests compare that log with the
 * expected order. The providers' factories read other providers through the container they are
 * given, which yields a dependency chain and a cycle. A test that compares the log must clear it
 * first, because it outlives each container.
 */
#include "shell/ProviderContainer.h"

#include "shell/ProviderMissingError.h"
#include "shell/RootProviders.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> s_events;

struct Service
{
    explicit Service(std::string name)
        : m_name(std::move(name))
    {
        s_events.push_back("create " + m_name);
    }
    ~Service() { s_events.push_back("dispose " + m_name); }
    std::string m_name;
};

// A provider is a name and a factory. Defining it creates nothing; the factory runs when a
// container is first read.
const Provider<Service> baseProvider{"baseProvider",
                                     [](ProviderContainer&) { return std::make_shared<Service>("base"); }};
const Provider<Service> dependentProvider{"dependentProvider", [](ProviderContainer& container) {
                                              // The result is not used: the read only makes base a
                                              // dependency, so it is created before dependent.
                                              container.read(baseProvider);
                                              return std::make_shared<Service>("dependent");
                                          }};
// Declared ahead because loopA's factory names it. The factory runs only on a read, by which time
// both are defined.
extern const Provider<Service> loopB;
const Provider<Service> loopA{"loopA", [](ProviderContainer& container) {
                                  container.read(loopB);
                                  return std::make_shared<Service>("a");
                              }};
const Provider<Service> loopB{"loopB", [](ProviderContainer& container) {
                                  container.read(loopA);
                                  return std::make_shared<Service>("b");
                              }};

} // namespace

// One read of the dependent provider must create both services, and a second read must return the
// same object. Reverse disposal lets a service still use its dependencies while it is destroyed.
TEST(ProviderContainerTest, CreatesOnFirstReadOnceAndDisposesInReverseOrder)
{
    s_events.clear();
    QString firstKey;
    {
        // The inner block ends this container's life, so the disposals can be checked after it.
        ProviderContainer container;
        firstKey = container.scopeKey();
        EXPECT_TRUE(s_events.empty());
        Service& dependent = container.read(dependentProvider);
        EXPECT_EQ(&container.read(dependentProvider), &dependent);
        EXPECT_EQ(s_events, (std::vector<std::string>{"create base", "create dependent"}));
    }
    EXPECT_EQ(s_events, (std::vector<std::string>{"create base", "create dependent", "dispose dependent",
                                                  "dispose base"}));

    ProviderContainer rebuilt;
    EXPECT_NE(rebuilt.scopeKey(), firstKey);
    // Asking whether a service is there must not create it.
    EXPECT_FALSE(rebuilt.contains(baseProvider));
}

TEST(ProviderContainerTest, AnOverrideTakesTheFactorysPlace)
{
    s_events.clear();
    ProviderContainer container;
    auto mine = std::make_shared<Service>("override");
    // Set before the first read, so the base factory never runs: the log has "create override" but
    // no "create base".
    container.overrideWith(baseProvider, mine);
    container.read(dependentProvider);
    EXPECT_EQ(&container.read(baseProvider), mine.get());
    EXPECT_EQ(s_events, (std::vector<std::string>{"create override", "create dependent"}));
}

TEST(ProviderContainerTest, RootProvidersFailWithTheirOwnTextsOutsideARoot)
{
    ProviderContainer container;
    // Each read is wrapped in a function so that it throws inside the loop's try block. The token
    // store is expected to fail with the preferences' text, as it needs them first.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { container.read(sharedPreferencesProvider); },
         "sharedPreferencesProvider bootstrap içinde override edilmeli"},
        {[&] { container.read(appDatabaseProvider); }, "appDatabaseProvider override edilmeli"},
        {[&] { container.read(deviceIdentityProvider); }, "deviceIdentityProvider override edilmeli"},
        {[&] { container.read(tokenStoreProvider); },
         "sharedPreferencesProvider bootstrap içinde override edilmeli"},
    };
    for (const auto& [read, text] : cases) {
        SCOPED_TRACE(text);
        try {
            read();
            // Reached only if the read did not throw.
            ADD_FAILURE() << "no error";
        } catch (const ProviderMissingError& error) {
            EXPECT_EQ(std::string(error.what()), text);
        }
    }
    // A failed read leaves nothing behind, so an override made afterwards is used.
    container.overrideWith(deviceIdentityProvider,
                           std::make_shared<DeviceIdentity>(DeviceIdentity{"d", "b"}));
    EXPECT_EQ(container.read(deviceIdentityProvider).branchId, QStringLiteral("b"));
}

TEST(ProviderContainerTest, ACycleIsRefusedInsteadOfRecursingForever)
{
    ProviderContainer container;
    // Reading loopA reads loopB, which reads loopA again before either service exists. That second
    // entry must throw.
    EXPECT_THROW(container.read(loopA), std::logic_error);
}
