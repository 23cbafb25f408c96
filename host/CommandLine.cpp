/*
 * Turns argv into texts; a malformed argument keeps its place in the list as an empty text, so
 * later positions don't shift.
 */
#include "CommandLine.h"

#include <QStringDecoder>

QString strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text;
}

QStringList commandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << strictUtf8(QByteArray(argv[i]));
    return arguments;
}
