#pragma once

// Turns a picture file chosen for a template's image element into what the element stores: a
// grey PNG at most 576 dots wide (384 when that PNG would be too large), as Base64 text. A file
// that is no picture, is cut short, or is too large in bytes or pixels is refused before anything
// reaches the template.
#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// Decodes the picture, scales it down to `maxWidth` (nearest neighbour, proportional height) when
// it is wider, draws it over white, turns every pixel grey (0.299 R + 0.587 G + 0.114 B) and
// encodes it as PNG at the highest compression. None when the bytes are no complete picture or
// exceed the size bounds below.
[[nodiscard]] std::optional<QByteArray> prepareLogoPng(const QByteArray& fileBytes, int maxWidth = 576);

enum class LogoRefusal
{
    notAnImage, // not decodable, or a truncated file
    tooLarge,   // the file, its pixels or the resulting PNG exceed the bounds
};

struct LogoLimits
{
    static constexpr qsizetype maxFileBytes = 20 * 1024 * 1024;
    static constexpr int maxSide = 16384;
    static constexpr qint64 maxPixels = 40'000'000;
    static constexpr qsizetype maxPngBytes = 409600;
    static constexpr int fullWidth = 576;
    static constexpr int reducedWidth = 384;
};

// The Base64 text (standard alphabet, padded) of the prepared PNG: first at 576 dots, again from
// the file at 384 when that PNG exceeds 409600 bytes; refused when it still does.
[[nodiscard]] std::variant<QString, LogoRefusal> importLogoData(const QByteArray& fileBytes);
