#pragma once

// Layout of a Printout for one paper width and code page: fixed-width text lines, already
// wrapped, aligned and padded with spaces, feed lines and raster image lines. The same lines
// feed the ESC/POS encoder and the previews, so a preview shows exactly what is printed.
// Lengths are in UTF-16 code units of the normalised text (a character outside the Basic
// Multilingual Plane counts as two; it prints as "?" anyway).
#include "data/tables/PrintersTable.h"
#include "printing/Printout.h"
#include "printing/ReceiptEnums.h"

#include <QList>
#include <QString>
#include <QStringList>

// 80 mm paper above 58 mm, else 58 mm; the code page whose code equals `codepage`, else CP857.
[[nodiscard]] PrintOptions printOptionsFor(const Printer& printer);
[[nodiscard]] PrintOptions printOptionsFor(qint64 paperWidth, const QString& codepage);

[[nodiscard]] QList<PrintLine> layoutPrintout(const Printout& printout, const PrintOptions& options);

// Splits at "\n" and single spaces and fills lines of at most `width` characters; a word longer
// than the width is cut into pieces of `width`. Every source line gives at least one line.
[[nodiscard]] QStringList wrapText(const QString& text, int width);

// Exactly `width` characters (trailing spaces included) unless the line is already that long.
[[nodiscard]] QString alignText(const QString& line, int width, ReceiptAlign align);

// Replaces what receipt code pages lack: "₺" becomes "TL", typographic quotes, dashes, ellipses
// and bullets become ASCII (except on Windows-1254, which has them), "×" and "→" become "x" and
// "->", no-break spaces and tabs a space. Control characters other than the line break (ESC, GS,
// DLE ... would reach the printer as commands) become "?", a carriage return a space.
[[nodiscard]] QString normalizeReceiptText(EscPosCodepage codepage, const QString& text);
