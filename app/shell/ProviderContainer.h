#pragma once

#include "shell/Provider.h"

#include <QString>

#include <concepts>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The services of one application scope. Each is made by its provider's factory the first
// time it is read and lives as long as the container; an override (the root's objects, or a
// test's) takes the factory's place. The root view drops the container and makes a new one
// with a new scope key after a restore, a pairing or the setup wizard, so no service keeps
// state across those.
class ProviderContainer
{
public:
    explicit ProviderContainer(QString scopeKey = newScopeKey());
    // Disposes the services in the reverse order of their creation, so a service goes before
    // the ones it was made from.
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    [[nodiscard]] static QString newScopeKey();
    [[nodiscard]] const QString& scopeKey() const { return m_scopeKey; }

    // Must come before the first read of that provider. The value may be of a derived type.
    template <typename T, typename U>
    requires std::derived_from<U, T>
    void overrideWith(const Provider<T>& provider, std::shared_ptr<U> value)
    {
        m_values[&provider] = std::shared_ptr<T>(std::move(value));
    }

    // The provider's service, made now when it was not yet. A factory's failure reaches the
    // caller, and the next read tries again.
    template <typename T> T& read(const Provider<T>& provider) { return *shared(provider); }

    template <typename T> std::shared_ptr<T> shared(const Provider<T>& provider)
    {
        return std::static_pointer_cast<T>(sharedValue(&provider, provider.name(), &createFrom<T>));
    }

    template <typename T> [[nodiscard]] bool contains(const Provider<T>& provider) const
    {
        return m_values.contains(&provider);
    }

private:
    using Create = std::shared_ptr<void> (*)(const void* provider, ProviderContainer& container);
    template <typename T>
    static std::shared_ptr<void> createFrom(const void* provider, ProviderContainer& container)
    {
        return static_cast<const Provider<T>*>(provider)->create(container);
    }
    // The lookup, the cycle check and the bookkeeping, once for every type of service.
    std::shared_ptr<void> sharedValue(const void* provider, const char* name, Create create);

    QString m_scopeKey;
    std::unordered_map<const void*, std::shared_ptr<void>> m_values;
    std::vector<std::shared_ptr<void>> m_created;
    std::unordered_set<const void*> m_creating;
};
