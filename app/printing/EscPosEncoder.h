#pragma once

// The ESC/POS byte stream of one printed copy: printer reset, code table, the laid-out lines with
// style changes and raster images, the final feed, the cut and, when asked for, the drawer pulse.
// Only the commands below are ever sent; text is never justified by the printer, since the
// alignment is already in the spaces of each line.
#include "printing/MonoBitmap.h"
#include "printing/Printout.h"
#include "printing/ReceiptEnums.h"

#include <QByteArray>
#include <QString>

class EscPosEncoder
{
public:
    void initialize();                  // 1B 40
    void selectCodeTable(quint8 table); // 1B 74 n
    void setBold(bool on);              // 1B 45 01 / 1B 45 00
    void setSize(ReceiptTextSize size); // 1D 21 n
    void feedLines(int lines);          // 1B 64 n, n brought into 0..255
    void cut();                         // 1D 56 42 00
    void openDrawer();                  // 1B 70 00 19 FA
    void justify(ReceiptAlign align);   // 1B 61 n
    void raw(const QByteArray& bytes);

    [[nodiscard]] const QByteArray& bytes() const { return m_bytes; }
    [[nodiscard]] QByteArray takeBytes() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

[[nodiscard]] QByteArray encodePrintout(const Printout& printout, const PrintOptions& options);

// One text in one code page: normalised, ASCII as itself, other characters from the code page's
// table, else their plain-letter transliteration, else "?". Control characters never pass: the
// normaliser has made them "?" or a space.
[[nodiscard]] QByteArray encodeTextForCodepage(EscPosCodepage codepage, const QString& text);

// GS v 0 commands of a bitmap in bands of at most 256 rows.
[[nodiscard]] QByteArray rasterBands(const MonoBitmap& bitmap);
