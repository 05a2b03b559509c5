/*
 * Tests the comparison of two passing lists. CompareLines must give a shortest script of changed,
 * missing and extra lines, with the positions and texts of both lists. AlignedRows turns that
 * script into side-by-side rows, TakeOverLine and TakeOverEdit apply one place of it to a list or
 * to its text, and CompareReportText writes it out. Random lists check the script's length against
 * a textbook edit distance and replay the script from its last place to its first. Fixed seeds
 * make every run repeat exactly.
 */
#include "checks/Compare.h"
#include "model/LineBuffer.h"
#include "model/PassingList.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Splits on spaces and drops empty pieces, so "" gives an empty list and no line can be empty or
// hold a space; tests that need such lines build their lists directly.
QStringList Lines(const char* text) {
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

// Shows a difference as "A/B textA>textB", with 1-based line numbers and "-" for a side it lacks:
// a changed second line is "2/2 12>21", a removed one "2/- 12>".
std::string Describe(const TLineDifference& d) {
    return (d.InA ? std::to_string(d.LineA + 1) : "-") + "/" + (d.InB ? std::to_string(d.LineB + 1) : "-") + " " +
           d.TextA.toStdString() + ">" + d.TextB.toStdString();
}

std::vector<std::string> Describe(const std::vector<TLineDifference>& diffs) {
    std::vector<std::string> out;
    for (const auto& d : diffs)
        out.push_back(Describe(d));
    return out;
}

std::vector<TLineDifference> Compare(const QStringList& a, const QStringList& b) {
    return CompareLines(TStringListLines(a), TStringListLines(b));
}

// Both lists rebuilt from the rows: every line of each, in order, and B's text wherever the lists differ.
void ExpectRowsRebuildBoth(const QStringList& a, const QStringList& b, const std::vector<TLineDifference>& diffs) {
    // AlignedRows gets only the two lengths and the script, so a Same row follows from the gaps
    // between differences; the checks below confirm that those gaps really pair matching start
    // numbers.
    const std::vector<TCompareRow> rows = AlignedRows(int(a.size()), int(b.size()), diffs);
    int nextA = 0, nextB = 0;
    for (const TCompareRow& row : rows) {
        // A row must use the next unused line of each side it shows, so no line is skipped,
        // repeated or out of order; the totals at the end prove that every line was shown.
        if (row.LineA >= 0) {
            ASSERT_EQ(row.LineA, nextA++);
        }
        if (row.LineB >= 0) {
            ASSERT_EQ(row.LineB, nextB++);
        }
        if (row.Kind == TCompareRowKind::Same) {
            ASSERT_EQ(row.Difference, -1);
            ASSERT_TRUE(SameStartNumber(a[row.LineA], b[row.LineB])) << row.LineA << " " << row.LineB;
        } else {
            // A differing row points into the script, and its sides and indexes must agree with
            // that difference; a change shows both texts, which must then really differ.
            ASSERT_GE(row.Difference, 0);
            const TLineDifference& d = diffs[size_t(row.Difference)];
            ASSERT_EQ(d.InA, row.LineA >= 0);
            ASSERT_EQ(d.InB, row.LineB >= 0);
            if (d.InA) {
                ASSERT_EQ(d.LineA, row.LineA);
            }
            if (d.InB) {
                ASSERT_EQ(d.LineB, row.LineB);
            }
            if (d.InA && d.InB) {
                ASSERT_FALSE(SameStartNumber(d.TextA, d.TextB));
            }
        }
    }
    EXPECT_EQ(nextA, a.size());
    EXPECT_EQ(nextB, b.size());
}

// Shortest script length by the textbook table: lines that are not in a longest common subsequence.
int EditDistance(const QStringList& a, const QStringList& b) {
    // lcs[i][j] is the longest common subsequence of A's first i lines and B's first j lines under
    // SameStartNumber; for "5 12 7" against "5 21 7" it ends at 2, so the distance is 3 + 3 - 4 =
    // 2.
    const size_t n = size_t(a.size()), m = size_t(b.size());
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j)
            lcs[i][j] = SameStartNumber(a[qsizetype(i - 1)], b[qsizetype(j - 1)])
                            ? lcs[i - 1][j - 1] + 1
                            : std::max(lcs[i - 1][j], lcs[i][j - 1]);
    return int(n + m) - 2 * lcs[n][m];
}

// A change counts twice, as a removal plus an addition, which makes the sum comparable with
// EditDistance: "2/2 12>21" adds 2.
int ScriptLength(const std::vector<TLineDifference>& diffs) {
    int length = 0;
    for (const auto& d : diffs)
        length += int(d.InA) + int(d.InB);
    return length;
}

} // namespace

TEST(CompareLines, ReportsEachPlaceOnce) {
    struct Case {
        const char* a;
        const char* b;
        std::vector<std::string> expected;
    } cases[] = {
        {"", "", {}},
        {"5 12 7", "5 12 7", {}},
        {"5 12a 7", "5 12A 7", {}}, // the same rider, as the chart sees it
        {"5 12 7", "5 21 7", {"2/2 12>21"}},
        {"5 12 7", "5 7", {"2/- 12>"}},
        {"5 7", "5 12 7", {"-/2 >12"}},
        {"5 12 7", "9 12 7", {"1/1 5>9"}},
        {"5 12 7", "5 12 9", {"3/3 7>9"}},
        {"5 12", "5 12 7", {"-/3 >7"}},
        {"", "5 7", {"-/1 >5", "-/2 >7"}},
        {"5 7", "", {"1/- 5>", "2/- 7>"}},
        {"1 2 3 4", "1 8 9 4", {"2/2 2>8", "3/3 3>9"}},
        {"1 2 3", "1 8 9 3", {"2/2 2>8", "-/3 >9"}},
        {"1 2 3 4", "1 8 4", {"2/2 2>8", "3/- 3>"}},
        // A changed line that equals its neighbour is still one changed line, not a line gone here and one
        // come there.
        {"3 5 7", "3 7 7", {"2/2 5>7"}},
        {"7 7 3", "7 5 3", {"2/2 7>5"}},
        {"3 5 7 9", "3 7 7 9", {"2/2 5>7"}},
        {"1 2 1 2 3", "1 2 1 3", {"4/- 2>"}},
    };
    // The expected scripts are exact, so each test also fixes which places are reported and their
    // order, first line first.
    for (const Case& c : cases)
        EXPECT_EQ(Describe(Compare(Lines(c.a), Lines(c.b))), c.expected) << c.a << " | " << c.b;
}

// Lines are compared as given: a trailing space makes a different line, reported as one change
// with both texts.
TEST(CompareLines, LinesAreNotTrimmed) {
    const QStringList a{QStringLiteral("12"), QStringLiteral("7")};
    const QStringList b{QStringLiteral("12 "), QStringLiteral("7")};
    EXPECT_EQ(Describe(Compare(a, b)), std::vector<std::string>{"1/1 12>12 "});
}

TEST(CompareLines, ShortestOnRandomSmallLists) {
    // Few different lines, so the lists share much and there are many equally short scripts to choose from.
    std::mt19937 random(1234);
    // The empty string and the pair "4a"/"4A" bring in empty lines and lines that SameStartNumber
    // counts as one; letters uses only a prefix of this alphabet, so some rounds have very few
    // distinct lines.
    const QStringList alphabet{"1", "2", "3", "4a", "4A", "vlag", ""};
    for (int round = 0; round < 3000; ++round) {
        const int letters = std::uniform_int_distribution<int>(1, int(alphabet.size()))(random);
        auto make = [&] {
            QStringList list;
            const int n = std::uniform_int_distribution<int>(0, 30)(random);
            for (int i = 0; i < n; ++i)
                list << alphabet[std::uniform_int_distribution<int>(0, letters - 1)(random)];
            return list;
        };
        const QStringList a = make();
        // Odd rounds compare two unrelated lists; even rounds edit a copy of A a few times, so
        // most of its lines still match.
        QStringList b = round % 2 ? make() : a;
        if (round % 2 == 0) // B a few edits away from A
            for (int e = std::uniform_int_distribution<int>(0, 4)(random); e > 0; --e) {
                const int at = std::uniform_int_distribution<int>(0, int(b.size()))(random);
                const QString text = alphabet[std::uniform_int_distribution<int>(0, letters - 1)(random)];
                // e % 3 picks removing, replacing or inserting; a position equal to the list's
                // size can only insert, which appends.
                if (at < b.size() && e % 3 == 0)
                    b.removeAt(at);
                else if (at < b.size() && e % 3 == 1)
                    b[at] = text;
                else
                    b.insert(at, text);
            }
        const auto diffs = Compare(a, b);
        // Matching the edit distance proves that the script is a shortest one, not merely a valid
        // one.
        ASSERT_EQ(ScriptLength(diffs), EditDistance(a, b))
            << a.join(u',').toStdString() << " | " << b.join(u',').toStdString();
        ASSERT_NO_FATAL_FAILURE(ExpectRowsRebuildBoth(a, b, diffs));

        // Taking every place over, from the last to the first, leaves the other operator's list.
        QStringList taken = a;
        // Going from the last place to the first keeps the line indexes of the places still to
        // come valid, because each place changes the list only at or after its own position.
        for (auto it = diffs.rbegin(); it != diffs.rend(); ++it) {
            const auto next = TakeOverLine(taken, *it);
            ASSERT_TRUE(next.has_value()) << Describe(*it);
            taken = *next;
        }
        ASSERT_EQ(taken.size(), b.size());
        for (qsizetype i = 0; i < b.size(); ++i)
            ASSERT_TRUE(SameStartNumber(taken[i], b[i])) << i;

        // The same places taken over as edits of the text give the same lines. With a final line break every list
        // can be a text; without one, a list that ends in an empty line cannot, so those take the break.
        const bool finalBreak = round % 4 < 2 || a.contains(QString()) || b.contains(QString());
        TLineBuffer text;
        text.Reset(a.join(u'\n') + (finalBreak && !a.isEmpty() ? "\n" : ""));
        for (auto it = diffs.rbegin(); it != diffs.rend(); ++it) {
            const std::optional<TTextReplacement> edit = TakeOverEdit(text.Lines(), *it);
            ASSERT_TRUE(edit.has_value()) << Describe(*it);
            text.Replace(edit->From, edit->To, edit->Text);
        }
        // Parsing the edited text must give the same lines as the list edits, so both ways of
        // taking over agree line for line.
        ASSERT_EQ(TTextPassingList(text.Text()).AllLines(), taken) << text.Text().toStdString();
    }
}

namespace {

// A passing list as a race gives it: each lap the field in nearly the same order as the lap before.
QStringList RaceLines(int riders, int laps, unsigned seed) {
    // Riders are numbered 1 to riders; each lap makes riders / 4 random swaps of neighbours and
    // then lists the whole field, so there are riders * laps lines and each lap looks much like
    // the one before.
    std::mt19937 random(seed);
    std::vector<int> order(static_cast<size_t>(riders));
    for (int i = 0; i < riders; ++i)
        order[size_t(i)] = i + 1;
    QStringList lines;
    for (int lap = 0; lap < laps; ++lap) {
        for (int s = 0; s < riders / 4; ++s) {
            const int at = std::uniform_int_distribution<int>(0, riders - 2)(random);
            std::swap(order[size_t(at)], order[size_t(at + 1)]);
        }
        for (int r : order)
            lines << QString::number(r);
    }
    return lines;
}

struct TPlanted {
    QStringList b;
    std::vector<std::string> expected;
};

// B is A with changed, missing and extra lines planted at least `spacing` lines apart, each unlike its
// neighbours so that only one place can explain it.
TPlanted Plant(const QStringList& a, int riders, int spacing, unsigned seed) {
    std::mt19937 random(seed);
    TPlanted out;
    // Draws numbers up to riders + 20, some of them held by no rider, until one differs by
    // SameStartNumber from every text to avoid.
    auto other = [&](std::initializer_list<QString> avoid) {
        for (;;) {
            const QString text = QString::number(std::uniform_int_distribution<int>(1, riders + 20)(random));
            if (std::none_of(avoid.begin(), avoid.end(), [&](const QString& s) { return SameStartNumber(s, text); }))
                return text;
        }
    };
    // Starting at spacing lets the first line be planted; after a plant, quiet restarts at 0, so
    // the next spacing lines are copied unchanged.
    int quiet = spacing;
    for (int i = 0; i < a.size(); ++i) {
        const QString before = i > 0 ? a[i - 1] : QString();
        const QString after = i + 1 < a.size() ? a[i + 1] : QString();
        // Kinds 0, 1 and 2 change, remove or insert a line; 3 to 5 copy it, so about half of the
        // chances plant nothing.
        const int kind = ++quiet > spacing ? std::uniform_int_distribution<int>(0, 5)(random) : 5;
        const int lineB = int(out.b.size());
        if (kind == 0) {
            const QString text = other({before, a[i], after});
            out.expected.push_back(std::to_string(i + 1) + "/" + std::to_string(lineB + 1) + " " + a[i].toStdString() +
                                   ">" + text.toStdString());
            out.b << text;
            quiet = 0;
        } else if (kind == 1 && !SameStartNumber(a[i], before) && !SameStartNumber(a[i], after)) {
            out.expected.push_back(std::to_string(i + 1) + "/- " + a[i].toStdString() + ">");
            quiet = 0;
        } else if (kind == 2) {
            const QString text = other({before, a[i]});
            out.expected.push_back("-/" + std::to_string(lineB + 1) + " >" + text.toStdString());
            // The new text goes just before a[i], so its B line is B's current length, and it must
            // differ from both of the lines it lands between.
            out.b << text << a[i];
            quiet = 0;
        } else {
            out.b << a[i];
        }
    }
    return out;
}

} // namespace

TEST(CompareLines, FindsExactlyThePlantedPlaces) {
    struct Case {
        int riders, laps, spacing;
        unsigned seed;
    } cases[] = {
        {8, 20, 5, 1},   {30, 40, 5, 2},  {30, 40, 40, 3},  {60, 200, 20, 4},
        {200, 50, 8, 5}, {500, 40, 6, 6}, {12, 300, 10, 7}, {25, 100, 5, 8},
    };
    for (const Case& c : cases) {
        const QStringList a = RaceLines(c.riders, c.laps, c.seed);
        const TPlanted planted = Plant(a, c.riders, c.spacing, c.seed * 31);
        // A case that planted nothing would pass without testing anything, so it stops the test.
        ASSERT_FALSE(planted.expected.empty());
        const auto diffs = Compare(a, planted.b);
        EXPECT_EQ(Describe(diffs), planted.expected) << c.riders << " riders, seed " << c.seed;
        ASSERT_NO_FATAL_FAILURE(ExpectRowsRebuildBoth(a, planted.b, diffs));
    }
}

TEST(CompareLines, ListsThatDifferEverywhereStillLineUp) {
    // Far more differences than an exact search affords: the split search is capped, and the script must still
    // turn one list into the other, no longer than the edits that were made.
    const QStringList a = RaceLines(40, 1000, 11);
    QStringList b = a;
    std::mt19937 random(12);
    int edits = 0; // lines removed plus lines added
    // Edits fall every one to six lines across 40000 lines; a replacement counts as a removal plus
    // an addition, as in ScriptLength.
    for (int i = 0; i < b.size(); i += std::uniform_int_distribution<int>(1, 6)(random)) {
        switch (std::uniform_int_distribution<int>(0, 2)(random)) {
        case 0:
            b[i] = QString::number(std::uniform_int_distribution<int>(1, 60)(random));
            edits += 2;
            break;
        case 1:
            b.removeAt(i);
            edits += 1;
            break;
        default:
            b.insert(i, QString::number(std::uniform_int_distribution<int>(1, 60)(random)));
            edits += 1;
            break;
        }
    }
    const auto diffs = Compare(a, b);
    ASSERT_NO_FATAL_FAILURE(ExpectRowsRebuildBoth(a, b, diffs));
    std::printf("%d lines removed and added, compare found a script of %d\n", edits, ScriptLength(diffs));
    // The edits that were made are themselves a script from A to B, so even the capped search must
    // find one no longer than that.
    EXPECT_LE(ScriptLength(diffs), edits);

    const QStringList c = RaceLines(40, 100, 13);
    QStringList d;
    for (const QString& line : c)
        d << line + QStringLiteral("x"); // nothing in common
    const auto all = Compare(c, d);
    // With nothing in common, each line of C pairs with a line of D as one change, so there are
    // exactly as many differences as lines.
    EXPECT_EQ(all.size(), size_t(c.size()));
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](const TLineDifference& x) { return x.InA && x.InB; }));
    ASSERT_NO_FATAL_FAILURE(ExpectRowsRebuildBoth(c, d, all));
}

TEST(AlignedRows, PutsBothListsSideBySide) {
    const QStringList a = Lines("1 2 3 4 5");
    const QStringList b = Lines("1 9 3 5 6");
    const auto diffs = Compare(a, b);
    ASSERT_EQ(Describe(diffs), (std::vector<std::string>{"2/2 2>9", "4/- 4>", "-/5 >6"}));
    using K = TCompareRowKind;
    const std::vector<TCompareRow> expected{
        {0, 0, K::Same, -1},  {1, 1, K::Changed, 0}, {2, 2, K::Same, -1},
        {3, -1, K::OnlyA, 1}, {4, 3, K::Same, -1},   {-1, 4, K::OnlyB, 2},
    };
    // A row holds LineA, LineB, its kind and its script index, with -1 for a missing side or for
    // no difference; the OnlyB row for 6 comes after A's last line.
    EXPECT_EQ(AlignedRows(int(a.size()), int(b.size()), diffs), expected);
}

TEST(TakeOverLine, TakesTheOtherVersionOfOnePlace) {
    const QStringList a = Lines("1 2 3 4 5");
    const QStringList b = Lines("1 9 3 5 6");
    const auto diffs = Compare(a, b);
    ASSERT_EQ(diffs.size(), 3u);
    EXPECT_EQ(TakeOverLine(a, diffs[0]).value(), Lines("1 9 3 4 5"));
    EXPECT_EQ(TakeOverLine(a, diffs[1]).value(), Lines("1 2 3 5"));
    EXPECT_EQ(TakeOverLine(a, diffs[2]).value(), Lines("1 2 3 4 5 6"));
}

TEST(TakeOverLine, RefusesAPlaceTheListNoLongerHas) {
    const QStringList a = Lines("1 2 3");
    struct Case {
        TLineDifference d;
        const char* why;
    } cases[] = {
        {{1, 1, true, true, "7", "9"}, "the line was edited since"},
        {{3, 3, true, false, "3", ""}, "beyond the last line"},
        {{-1, 0, false, true, "", "9"}, "before the first line"},
        {{4, 3, false, true, "", "9"}, "past the end"},
    };
    // A place is refused when A's line no longer holds its TextA or its position lies outside the
    // list; an addition may go at any position from 0 up to the list's size, and at the size it
    // appends.
    for (const Case& c : cases)
        EXPECT_FALSE(TakeOverLine(a, c.d).has_value()) << c.why;
    EXPECT_EQ(TakeOverLine(a, {3, 3, false, true, "", "9"}).value(), Lines("1 2 3 9")) << "appending is a place";
}

TEST(CompareReportText, OneTabSeparatedLinePerDifference) {
    const auto diffs = Compare(Lines("1 2 3 4 5"), Lines("1 9 3 5 6"));
    // Each difference becomes one CRLF-ended line of four tab-separated fields: A's and B's
    // 1-based line numbers, then A's and B's texts, with a field left empty for a side the
    // difference lacks.
    EXPECT_EQ(CompareReportText(diffs).toStdString(), "2\t2\t2\t9\r\n"
                                                      "4\t\t4\t\r\n"
                                                      "\t5\t\t6\r\n");
    EXPECT_EQ(CompareReportText({}), QString());
}
