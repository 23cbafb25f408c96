#pragma once

// A value built on first use, once, whichever thread asks first.
#include <mutex>
#include <optional>

namespace dataDetail {

template <typename T> class Lazy
{
public:
    template <typename Make> const T& get(Make make) const
    {
        std::call_once(m_once, [&] { m_value.emplace(make()); });
        return *m_value;
    }
    [[nodiscard]] bool isBuilt() const { return m_built(); }

private:
    bool m_built() const { return m_value.has_value(); }
    mutable std::once_flag m_once;
    mutable std::optional<T> m_value;
};

} // namespace dataDetail
