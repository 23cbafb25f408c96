/*
 * Uses QString::fromUtf8 unless the bytes begin with EF BB BF, when a decoder with
 * ConvertInitialBom keeps the mark as U+FEFF.
 */
#include "data/Utf8Text.h"

#include <QStringDecoder>

QString textFromUtf8(QByteArrayView utf8)
{
    const bool startsWithByteOrderMark =
        utf8.size() >= 3 && utf8[0] == '\xEF' && utf8[1] == '\xBB' && utf8[2] == '\xBF';
    if (!startsWithByteOrderMark)
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}
