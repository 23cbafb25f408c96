#pragma once

#include <QByteArrayView>
#include <QString>

// Stored UTF-8 text as a QString, every character kept. QString::fromUtf8 drops a leading
// byte-order mark, which would silently change a stored value that begins with U+FEFF.
[[nodiscard]] QString textFromUtf8(QByteArrayView utf8);
