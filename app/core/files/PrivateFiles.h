#pragma once

// The data folder holds PIN hashes, tokens and the seed PINs, so nobody but the user who runs
// the program may read it: the folder is 0700 and every file in it 0600, whatever the umask of
// the session that started the program.
#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace PrivateFiles {

// Makes every file and folder the process creates from now on owner-only (umask 077).
void restrictNewFiles();

// Creates `folder` (and missing parents) and makes it 0700. Throws std::runtime_error naming
// the folder when it can't be made or isn't a folder.
void makePrivateFolder(const QString& folder);

// Takes group and other permissions away from an existing file or folder; true when it had
// any. A path that does not exist is left alone.
bool restrictToOwner(const QString& path);

// Whether others than the owner may read, write or enter `path`.
[[nodiscard]] bool isOpenToOthers(const QString& path);

// A file that could not be read as asked; the message names the file and the reason.
class ReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The bytes of the regular file at `path`, none when nothing is there. Refuses (ReadError),
// without blocking, anything else in its place (a folder, a FIFO, a device) and a file larger
// than `maxBytes`.
[[nodiscard]] std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

} // namespace PrivateFiles
