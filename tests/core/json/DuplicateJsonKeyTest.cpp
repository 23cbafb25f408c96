/*
 * Checks the search for a name that occurs twice within one JSON object, using a table of
 * documents with the expected name or nullopt.
 */
#include "core/json/DuplicateJsonKey.h"

#include <gtest/gtest.h>

TEST(DuplicateJsonKeyTest, FindsANameGivenTwiceInOneObjectAtAnyDepth)
{
    const struct
    {
        const char* json;
        std::optional<QString> twice;
    } cases[] = {
        {R"({"a": 1, "b": 2})", std::nullopt},
        {R"({"a": 1, "a": 2})", QStringLiteral("a")},
        {R"({"a": 1, "\u0061": 2})", QStringLiteral("a")},
        {R"({"a": {"b": 1, "b": 2}})", QStringLiteral("b")},
        {R"([{"a": 1}, {"a": 2}])", std::nullopt},             // one name in two objects
        {R"({"a": {"a": 1}, "b": [{"a": 2}]})", std::nullopt}, // and at other depths
        {R"({"a": "a", "b": "a"})", std::nullopt},             // values are not names
        {R"({"x\"y": 1, "x\"y": 2})", QStringLiteral("x\"y")},
        {R"({"a,b": ",", "c": {"d": "}"}, "a,b": 0})", QStringLiteral("a,b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(duplicateJsonKey(QByteArray(c.json)), c.twice);
    }
}
