#pragma once

// A service that the signed-in shell starts when it is first shown and that then runs for the
// life of its application scope (a restore or an identity refresh ends it with the scope), also
// while the login page is shown after a sign-out. start() may be called again; a running
// service ignores it.
class BackgroundService
{
public:
    virtual ~BackgroundService() = default;
    virtual void start() = 0;
};

// The stand-in for a service whose subsystem does not exist yet: starting it does nothing.
class NotBuiltService final : public BackgroundService
{
public:
    void start() override {}
};
