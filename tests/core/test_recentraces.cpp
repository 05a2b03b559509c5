/*
 * Checks the list functions behind the recent races: AddRecentRace puts a path in front once and
 * keeps at most five, RemoveRecentRace keeps the rest in order, and CleanRecentRaces tidies a
 * stored list.
 */
#include <gtest/gtest.h>

#include "files/RecentRaces.h"

namespace {
const QString a = "/races/a.txt", b = "/races/b.txt", c = "/races/c.txt", d = "/races/d.txt", e = "/races/e.txt",
              f = "/races/f.txt";
} // namespace

// A path already listed moves to the front instead of being added twice, so only a new path can
// push out the fifth; an empty path changes nothing.
TEST(RecentRaces, NewestFirstOnceAndAtMostFive) {
    const struct {
        const char* what;
        QStringList before;
        QString added;
        QStringList after;
    } cases[] = {
        {"first race", {}, a, {a}},
        {"goes in front", {a, b}, c, {c, a, b}},
        {"opened again moves to the front, once", {a, b, c}, c, {c, a, b}},
        {"already newest", {a, b}, a, {a, b}},
        {"the sixth pushes out the oldest", {a, b, c, d, e}, f, {f, a, b, c, d}},
        {"a reopened one pushes out nothing", {a, b, c, d, e}, e, {e, a, b, c, d}},
        {"no file adds nothing", {a, b}, QString(), {a, b}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(AddRecentRace(test.before, test.added), test.after) << test.what;
}

TEST(RecentRaces, RemovedRaceLeavesTheOthersInOrder) {
    EXPECT_EQ(RemoveRecentRace({a, b, c}, b), (QStringList{a, c}));
    // Removing a path that is not listed leaves the list as it was.
    EXPECT_EQ(RemoveRecentRace({a, b, c}, d), (QStringList{a, b, c}));
    EXPECT_EQ(RemoveRecentRace({}, a), QStringList());
}

TEST(RecentRaces, StoredListFromOutsideIsMadeSafe) {
    // The preferences file is the user's to edit: empty entries, repeats and a long list are tidied when read.
    EXPECT_EQ(CleanRecentRaces({a, "", b, a, c, "", d, e, f}), (QStringList{a, b, c, d, e}));
    EXPECT_EQ(CleanRecentRaces({"", ""}), QStringList());
}
