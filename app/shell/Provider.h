#pragma once

#include <functional>
#include <memory>

class ProviderContainer;

// A declaration of one service of the provider container: its name (for error texts) and the
// factory that makes it on first use. Declared once as a constant next to the service; the
// container keys its instances by the declaration's address.
template <typename T> class Provider
{
public:
    using Factory = std::function<std::shared_ptr<T>(ProviderContainer&)>;

    Provider(const char* name, Factory factory)
        : m_name(name)
        , m_factory(std::move(factory))
    {
    }
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    [[nodiscard]] const char* name() const { return m_name; }
    [[nodiscard]] std::shared_ptr<T> create(ProviderContainer& container) const
    {
        return m_factory(container);
    }

private:
    const char* m_name;
    Factory m_factory;
};
