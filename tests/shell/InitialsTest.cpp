/*
 * Checks that initials ignore extra spaces, skip middle words and fall back to a question mark
 * when no word is left.
 */
#include "shell/Initials.h"

#include <gtest/gtest.h>

TEST(InitialsTest, FirstAndLastWordInCapitals)
{
    const std::pair<const char*, const char*> cases[] = {
        {"  ayşe   nur   kaya ", "AK"}, {"mehmet", "M"}, {"", "?"}, {"   ", "?"}, {"Zeynep Garson", "ZG"},
    };
    for (const auto& [name, initials] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(initialsOf(QString::fromUtf8(name)), QString::fromUtf8(initials));
    }
}
