/*
 * Checks that SafePath keeps names from untrusted input inside one folder. join builds a path and
 * gives back an empty optional for a name it refuses, while isInside only answers whether a
 * finished path lies in the folder. The two differ on purpose in these tables: join refuses "" and
 * ".", which isInside counts as the folder itself. No case needs a file on disk.
 */
#include "core/SafePath.h"

#include <gtest/gtest.h>

struct JoinCase {
    const char* relative;
    const char* expected; // nullptr: refused
};

class SafePathJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(SafePathJoin, KeepsPathsInsideTheirFolder)
{
    const auto [relative, expected] = GetParam();
    const auto joined = SafePath::join("/s/html", QString::fromUtf8(relative));
    // The failure message dereferences joined only when the expectation fails, which is when join
    // did return a path, so an empty optional is not read.
    if (expected)
        EXPECT_EQ(joined.value_or("<refused>"), QString(expected));
    else
        EXPECT_FALSE(joined.has_value()) << joined->toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, SafePathJoin,
    ::testing::Values(JoinCase{"index.html", "/s/html/index.html"}, JoinCase{"js/tarvel.js", "/s/html/js/tarvel.js"},
        JoinCase{"js//a.js", "/s/html/js/a.js"}, JoinCase{"../x", nullptr}, JoinCase{"js/../../x", nullptr},
        JoinCase{"/etc/passwd", nullptr}, JoinCase{"a\\b", nullptr}, JoinCase{"", nullptr}, JoinCase{".", nullptr},
        JoinCase{"C:/x", nullptr}));

TEST(SafePath, RefusesNulInAName)
{
    // The NUL is appended as a QChar because a C string literal would end at it and the name would
    // arrive as plain "a".
    EXPECT_FALSE(SafePath::isSafeElement(QString("a") + QChar(0) + "b"));
    EXPECT_FALSE(SafePath::join("/s", QString("a") + QChar(0)).has_value());
}

TEST(SafePath, IsInsideSeesThroughDots)
{
    EXPECT_TRUE(SafePath::isInside("/s/html", "/s/html/a/../b"));
    EXPECT_FALSE(SafePath::isInside("/s/html", "/s/html/../content"));
    // "/s/htmlx/a" begins with the text "/s/html", so a bare prefix comparison would wrongly take
    // it as inside.
    EXPECT_FALSE(SafePath::isInside("/s/html", "/s/htmlx/a"));
}

// The gate counts the working folder's own pages by this; the folder itself is inside.
TEST(SafePath, IsInsideCountsTheFolderItselfAndNothingBesideIt)
{
    struct Case {
        const char* path;
        bool inside;
    };
    // Relative paths are taken from the folder: "index.html" is inside, and ".." becomes "/s",
    // which is outside.
    const Case cases[] = {
        {"/s/html", true}, {"/s/html/", true}, {"/s/html/.", true}, {".", true}, {"", true},
        {"/s/html/a/..", true}, {"index.html", true}, {"/s/html/index.html", true},
        {"/s", false}, {"/s/", false}, {"/s/html/..", false}, {"..", false}, {"/s/htm", false},
        {"/s/html-copy", false}, {"/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafePath::isInside("/s/html", c.path), c.inside) << c.path;
    EXPECT_TRUE(SafePath::isInside("/s/html/", "/s/html")) << "a folder given with its slash";
}
