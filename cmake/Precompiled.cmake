# Precompiled headers: the Qt, QCoro, GoogleTest and standard headers that nearly every file
# includes are parsed once per kind of target instead of once per file (a bare <QString> is about
# 100 000 lines). Only outside headers go in, never ours: a change to one of our headers rebuilds
# only its users, and the layer check still sees every include in the files themselves.
#
# Each file still includes what it uses. A build with -DBREVANO_PCH=OFF shows a missing include
# that a precompiled header would hide.
option(BREVANO_PCH "Precompile the heavy outside headers" ON)

# Logic: everything below the widgets (QtCore, QtConcurrent and QCoro's core only).
set(BREVANO_PCH_HEADERS_CORE
    <algorithm> <array> <chrono> <cmath> <exception> <functional> <limits> <memory> <optional>
    <stdexcept> <utility> <variant> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
    <QJsonObject> <QJsonValue> <QList> <QObject> <QPointer> <QRegularExpression> <QSet> <QString>
    <QStringList> <QTimer> <QUrl> <QCoroTask>)
# Screens.
set(BREVANO_PCH_HEADERS_WIDGETS ${BREVANO_PCH_HEADERS_CORE}
    <QAbstractButton> <QColor> <QComboBox> <QEvent> <QFrame> <QHBoxLayout> <QLabel> <QLineEdit>
    <QPainter> <QPushButton> <QScrollArea> <QToolButton> <QVBoxLayout> <QWidget>)
# Test suites. No QtTest header: they test QT_*_LIB, which differs between the suites that share
# one precompiled header.
set(BREVANO_PCH_HEADERS_TESTS ${BREVANO_PCH_HEADERS_WIDGETS}
    <gtest/gtest.h> <QCoreApplication> <QTemporaryDir>)

# Gives `target` the precompiled headers of `kind` (CORE, WIDGETS or TESTS). The first target of
# a kind builds them; the others of that kind reuse its file. A precompiled header is only used
# with the flags it was built with, and libraries (-fPIC) differ from programs (-fPIE), so each
# kind has one owner per target type; the test support library owns the suites' one (Qt's
# interface adds -fPIC to programs too). Every macro defined on the owner's command line must
# be defined alike in the user's, so the owner has the fewest: the Qt module macros
# (QT_WIDGETS_LIB, ...) that a user adds are not tested by the headers above.
function(brevano_precompile target kind)
    if(NOT BREVANO_PCH)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(kind STREQUAL "TESTS")
        set(key BREVANO_PCH_OWNER_TESTS)
    elseif(type STREQUAL "EXECUTABLE")
        set(key BREVANO_PCH_OWNER_${kind}_PROGRAM)
    else()
        set(key BREVANO_PCH_OWNER_${kind}_LIBRARY)
    endif()
    get_property(owner GLOBAL PROPERTY ${key})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        target_precompile_headers(${target} PRIVATE ${BREVANO_PCH_HEADERS_${kind}})
        set_property(GLOBAL PROPERTY ${key} ${target})
    endif()
endfunction()

# ccache hits on a file built with a precompiled header only when told to ignore the macros and
# times the header's file carries; set here, so builds started without scripts/build.sh hit too.
if(BREVANO_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
