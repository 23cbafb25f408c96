#pragma once

// Where the build put the program and its application library.
#include <QString>

#ifndef BREVANO_BUILD_DIR
#error "BREVANO_BUILD_DIR must name the build folder"
#endif

inline QString buildDir()
{
    return QStringLiteral(BREVANO_BUILD_DIR);
}
