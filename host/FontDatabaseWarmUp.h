#pragma once

#include <thread>

// Fills Qt's font database (fontconfig's list of every installed font, which the first text
// needs) on a thread of its own while the program loads its application library. QFontDatabase
// guards itself with one lock, so the first text drawn waits only for what is not done yet.
// Made after the QApplication, and ended before it: the destructor waits for the thread.
class FontDatabaseWarmUp
{
public:
    FontDatabaseWarmUp();
    ~FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

private:
    std::thread m_thread;
};
