#include "shell/InstanceLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The process id that the holder wrote into the file; empty when there is none.
QByteArray holderOf(int fd)
{
    char buffer[32] = {};
    const ssize_t got = ::pread(fd, buffer, sizeof(buffer) - 1, 0);
    if (got <= 0)
        return {};
    return QByteArray(buffer, int(got)).trimmed();
}

} // namespace

std::unique_ptr<InstanceLock> InstanceLock::acquire(const QString& folder)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(fileName));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("Cannot open the lock file " + QDir::toNativeSeparators(path).toStdString() +
                                 ": " + std::strerror(errno));
    std::unique_ptr<InstanceLock> lock(new InstanceLock(fd));
    // flock, not fcntl: its lock belongs to this open file, so a second open in the same process
    // conflicts as well.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            throw std::runtime_error("Cannot lock " + QDir::toNativeSeparators(path).toStdString() + ": " +
                                     std::strerror(errno));
        const QByteArray holder = holderOf(fd);
        std::string message = "Brevano is already running with the data folder " +
                              QDir::toNativeSeparators(folder).toStdString();
        if (!holder.isEmpty())
            message += " (process " + holder.toStdString() + ")";
        throw InstanceLockError(message + "; this copy ends without opening the database.");
    }
    // Only for the message of a later copy: a failure to write it changes nothing.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    }
    return lock;
}

InstanceLock::InstanceLock(int fd)
    : m_fd(fd)
{
}

InstanceLock::~InstanceLock() { ::close(m_fd); }
