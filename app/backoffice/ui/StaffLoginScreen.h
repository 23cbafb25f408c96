#pragma once

#include "backoffice/StaffSession.h"
#include "data/tables/UsersTable.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

class BackgroundService;
class FlowLayout;
class Preferences;
class ProviderContainer;
class StaffRepository;
class StaffSessionNotifier;

// What the login page uses: whether the device is paired, the network services it starts (a
// paired device receives the staff from the main register), the staff and the session.
struct StaffLoginServices
{
    Preferences& prefs;
    BackgroundService& network;
    StaffRepository& staff;
    StaffSessionNotifier& session;

    [[nodiscard]] static StaffLoginServices from(ProviderContainer& container);
};
class QScrollArea;
class QVBoxLayout;

// The login page: the active staff as profile tiles; a tap asks for that member's PIN in a
// compact dialog and a right PIN signs them in (the router then leaves "/login"). Wrong PINs are
// answered with "Wrong PIN", the fifth in a row with the 30 s lock. The list follows the staff
// rows live; on a paired device with no staff yet it says the staff are being fetched from the
// main register. While shown it keeps the device's network services running.
// Keys: "staffLoginScreen", "staff-<user id>", "login-no-users", "loginStaffArea".
class StaffLoginScreen final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int compactBelow = 600;

    StaffLoginScreen(StaffLoginServices services, QWidget* parent = nullptr);

    // Opens the PIN entry of a member, as a tap on their tile does.
    void startPinLogin(const User& user);
    [[nodiscard]] bool isCompact() const { return width() < compactBelow; }
    [[nodiscard]] int tileWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStaff();
    void showRoleNames();
    QCoro::Task<void> signInWithPin(User user);

    StaffLoginServices m_services;
    std::optional<QList<User>> m_staff;
    std::optional<QString> m_failure;
    QHash<QString, QString> m_roleNames;
    bool m_pairedDevice;
    // The network services were asked to start.
    bool m_networkAsked = false;
    QVBoxLayout* m_outer;
    QWidget* m_staffArea;
    QWidget* m_tiles = nullptr;
};
