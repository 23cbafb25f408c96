#pragma once

// Where the build put the program and its application library, and where the sources are.
#include <QString>

#ifndef BREVANO_BUILD_DIR
#error "BREVANO_BUILD_DIR must name the build folder"
#endif

#ifndef BREVANO_SOURCE_DIR
#error "BREVANO_SOURCE_DIR must name the project's source folder"
#endif

inline QString buildDir() { return QStringLiteral(BREVANO_BUILD_DIR); }

// A path below the project's source folder, such as "tests/data/schema/fixtures".
inline QString sourcePath(const QString& relative)
{
    return QStringLiteral(BREVANO_SOURCE_DIR "/") + relative;
}
