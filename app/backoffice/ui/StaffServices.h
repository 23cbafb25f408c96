#pragma once

class ProviderContainer;
class StaffRepository;
class StaffSessionNotifier;

// What the staff and roles screens and their editors use: the staff and roles, and the signed-in
// member (whose rights decide what an editor may change). The page factory reads them from the
// container; a test may build one over its own services.
struct StaffServices
{
    StaffRepository& staff;
    StaffSessionNotifier& session;

    [[nodiscard]] static StaffServices from(ProviderContainer& container);
};
