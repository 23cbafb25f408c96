/*
 * Checks that a data folder has one holder at a time, even within one process, and that the
 * refusal names the folder and the holder's process id.
 */
#include "shell/InstanceLock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

TEST(InstanceLockTest, OneHolderPerFolderUntilItLetsGo)
{
    QTemporaryDir dir;
    QTemporaryDir other;
    auto held = InstanceLock::acquire(dir.path());
    try {
        (void)InstanceLock::acquire(dir.path());
        ADD_FAILURE() << "a second holder of one folder";
    } catch (const InstanceLockError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("already running with the data folder " + dir.path().toStdString()),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find("(process " + std::to_string(::getpid()) + ")"), std::string::npos) << message;
    }
    // The lock belongs to the folder, so another folder is free while the first is held.
    EXPECT_NO_THROW((void)InstanceLock::acquire(other.path()));
    // Destroying the holder releases the folder, so the same process can acquire it again.
    held.reset();
    EXPECT_NO_THROW((void)InstanceLock::acquire(dir.path()));
}
