#pragma once

#include "core/enums/ConnectionMode.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Preferences;

// How a paired device reaches its main register, from the preference "connection.mode"
// (automatic when it is absent or holds no mode code). A change is told to the listeners (the
// sync engine among them) before it is stored.
class ConnectionModeNotifier final : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* preferenceKey = "connection.mode";

    explicit ConnectionModeNotifier(std::shared_ptr<Preferences> prefs, QObject* parent = nullptr);

    [[nodiscard]] ConnectionMode mode() const { return m_mode; }
    void setConnectionMode(ConnectionMode mode);

signals:
    void modeChanged(ConnectionMode mode);

private:
    std::shared_ptr<Preferences> m_prefs;
    ConnectionMode m_mode;
};

// The stored text as a mode: automatic for none and for any text that is no mode code.
[[nodiscard]] ConnectionMode loadConnectionMode(const std::optional<QString>& stored);
