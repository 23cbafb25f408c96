#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The arguments after the program name, decoded as UTF-8; an argument that is not valid UTF-8
// becomes an empty text.
QStringList commandLineArguments(int argc, char** argv);
QString strictUtf8(const QByteArray& bytes);
