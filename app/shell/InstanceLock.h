#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

// Another copy of the program holds the data folder.
class InstanceLockError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One running copy per data folder: two copies on one folder would each make a device
// identity, seed the same empty database and write past each other. The lock is the file
// "brevano.lock" in the folder, held with flock for as long as this object lives; the system
// drops it when the process ends in any way, so a crashed copy never blocks the next start.
class InstanceLock
{
public:
    static constexpr const char* fileName = "brevano.lock";

    // Takes the lock of `folder`, which must exist. Throws InstanceLockError naming the folder
    // (and the holder's process id when known) when another copy holds it, and
    // std::runtime_error when the lock file can't be opened.
    [[nodiscard]] static std::unique_ptr<InstanceLock> acquire(const QString& folder);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd);

    int m_fd;
};
