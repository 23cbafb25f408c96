/*
 * Makes services on first read, keyed by their provider's address; a factory may read further
 * providers, so sharedValue can call itself.
 */
#include "shell/ProviderContainer.h"

#include <QUuid>

ProviderContainer::ProviderContainer(QString scopeKey)
    : m_scopeKey(std::move(scopeKey))
{
}

ProviderContainer::~ProviderContainer()
{
    // The vector still holds the made services, so clearing the map destroys none of them; popping
    // from the back then fixes the order.
    m_values.clear();
    while (!m_created.empty())
        m_created.pop_back();
}

QString ProviderContainer::newScopeKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

std::shared_ptr<void> ProviderContainer::sharedValue(const void* provider, const char* name, Create create)
{
    if (const auto found = m_values.find(provider); found != m_values.end())
        return found->second;
    // A factory that leads back to its own provider ends here instead of recursing forever.
    if (!m_creating.insert(provider).second)
        throw std::logic_error(std::string("Döngüsel sağlayıcı: ") + name);
    std::shared_ptr<void> value;
    try {
        value = create(provider, *this);
    } catch (...) {
        m_creating.erase(provider);
        throw;
    }
    m_creating.erase(provider);
    m_values[provider] = value;
    m_created.push_back(value);
    return value;
}
