/*
 * Creates owner-only folders, strips group and other permissions from existing paths and reads
 * files under a size limit, all through POSIX calls. Paths reach the system in QFile::encodeName
 * form, while nativePath serves only the error messages. The permission functions work on the path
 * itself; readRegularFile opens first and then asks everything of the descriptor. Creating a
 * folder and reading a file throw when they fail, the two permission helpers answer with a bool.
 */
#include "core/files/PrivateFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

constexpr mode_t groupAndOther = S_IRWXG | S_IRWXO;

std::string nativePath(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

std::string systemError(int error) { return std::strerror(error); }

// Closes the descriptor on every path.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        // A negative descriptor comes from a failed open, so there is nothing to close.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor number twice, and by then it could belong to another
    // file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

// The mask belongs to the whole process, so files created by libraries and other threads get it
// too.
void restrictNewFiles() { ::umask(S_IRWXG | S_IRWXO); }

void makePrivateFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Cannot create the folder " + nativePath(folder));
    const QByteArray encoded = QFile::encodeName(folder);
    struct stat info = {};
    if (::stat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw std::runtime_error(nativePath(folder) + " is not a folder");
    // Comparing with 07777 includes the setuid, setgid and sticky bits, so a folder at 02700 is
    // also reset to 0700. One that already matches is not touched.
    if ((info.st_mode & 07777) != S_IRWXU && ::chmod(encoded.constData(), S_IRWXU) != 0)
        throw std::runtime_error("Cannot make the folder " + nativePath(folder) +
                                 " private: " + systemError(errno));
}

bool isOpenToOthers(const QString& path)
{
    struct stat info = {};
    // A path that stat cannot examine, such as a missing one, counts as not open to others.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & groupAndOther) != 0;
}

bool restrictToOwner(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info = {};
    // lstat: a link is never followed out of the folder to change another file's mode.
    if (::lstat(encoded.constData(), &info) != 0 || S_ISLNK(info.st_mode) ||
        (info.st_mode & groupAndOther) == 0)
        return false;
    ::chmod(encoded.constData(), info.st_mode & 07777 & ~groupAndOther);
    return true;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes)
{
    // Non-blocking, so a FIFO without a writer can't hold the caller; checked on the open
    // descriptor, so nothing can be swapped in between the check and the read.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        // Only a missing file gives none; any other failure, such as a denied permission, throws
        // so that it is not mistaken for absence.
        if (errno == ENOENT)
            return std::nullopt;
        throw ReadError(nativePath(path) + " cannot be read: " + systemError(errno));
    }
    struct stat info = {};
    if (::fstat(file.get(), &info) != 0)
        throw ReadError(nativePath(path) + " cannot be read: " + systemError(errno));
    if (!S_ISREG(info.st_mode))
        throw ReadError(nativePath(path) + " is not a regular file");
    if (info.st_size > maxBytes)
        throw ReadError(nativePath(path) + " is larger than " + std::to_string(maxBytes) + " bytes");

    QByteArray bytes;
    // One byte more than allowed makes growth visible: with a limit of 10 the buffer holds 11, and
    // an eleventh byte trips the check below. Until then there is room left, so a read of 0 bytes
    // really means the end of the file.
    bytes.resize(maxBytes + 1);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(file.get(), bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0) {
            // A signal interrupted the call before any byte arrived, so the same read is tried
            // again.
            if (errno == EINTR)
                continue;
            throw ReadError(nativePath(path) + " cannot be read: " + systemError(errno));
        }
        if (got == 0)
            break;
        // A read may deliver less than asked; the next one continues behind these bytes.
        total += got;
        // Grown since the check: refused like a file that was too large from the start.
        if (total > maxBytes)
            throw ReadError(nativePath(path) + " is larger than " + std::to_string(maxBytes) + " bytes");
    }
    bytes.resize(total);
    return bytes;
}

} // namespace PrivateFiles
