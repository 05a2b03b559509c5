#include "model/PassingList.h"
#include "timing/Timing.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {
constexpr TDateTime kNow = 45424.75; // the moment registration is switched off

// An entry as the tables write it: text, then the record's line index, time and lap; line -1 means no record.
struct TEntry {
    const char* Text;
    qint64 Line = -1;
    TDateTime Time = 0;
    qint32 Lap = 0;
    qint32 Reserved = 0;
};

TTimeList MakeList(const std::vector<TEntry>& entries) {
    TTimeList list;
    for (const auto& e : entries) {
        TTimeEntry entry{e.Text, std::nullopt};
        if (e.Line != -1)
            entry.Record = TDataRec{e.Time, e.Reserved, static_cast<qint32>(e.Line), e.Lap};
        list.push_back(entry);
    }
    return list;
}

std::string Describe(const TTimeList& list) {
    std::ostringstream out;
    for (const auto& entry : list) {
        out << entry.Text.toStdString();
        if (entry.Record)
            out << "(line " << entry.Record->LineIndex << ", t " << entry.Record->PassTime << ", lap "
                << entry.Record->LapNo << ", r " << entry.Record->Reserved << ")";
        else
            out << "(no record)";
        out << " ";
    }
    return out.str();
}

struct TCase {
    const char* Name;
    QStringList Lines;
    std::vector<TEntry> Before;
    std::vector<TEntry> After;
};

// Times 1, 2, 3 ... stand for the moments the passings were taken, so a kept time is easy to follow.
const TCase kCases[] = {
    {"corrected start number keeps its time",
     {"5", "12", "7"},
     {{"5", 0, 1, 1}, {"21", 1, 2, 1}, {"7", 2, 3, 1}},
     {{"5", 0, 1, 1}, {"12", 1, 2, 1}, {"7", 2, 3, 1}}},
    {"last line is corrected",
     {"5", "12"},
     {{"5", 0, 1, 1}, {"21", 1, 2, 1, 44}},
     {{"5", 0, 1, 1}, {"12", 1, 2, 1, 44}}},
    {"no correction when the next entry differs from the next line",
     {"5", "12", "8"},
     {{"5", 0, 1, 1}, {"21", 1, 2, 1}, {"7", 2, 3, 1}},
     {{"5", 0, 1, 1}, {"21", 1, 2, 1}, {"8", 2, 3, 1}}},
    {"untimed lines in front get placeholder records",
     {"3", "9", "5", "12"},
     {{"5", 2, 1, 1}, {"12", 3, 2, 1}},
     {{"3", 0, kNow, 0}, {"9", 1, kNow, 0}, {"5", 2, 1, 1}, {"12", 3, 2, 1}}},
    {"surplus entry is removed",
     {"5", "7"},
     {{"5", 0, 1, 1}, {"X", 2, 2, 1}, {"7", 3, 3, 1}},
     {{"5", 0, 1, 1}, {"7", 3, 3, 1}}},
    {"a later record for the line moves to its new entry",
     {"3", "5", "12"},
     {{"5", 1, 1, 1}, {"12", 2, 2, 1}, {"3", 0, 3, 2, 77}},
     {{"3", 0, 3, 2, 77}, {"5", 1, 1, 1}, {"12", 2, 2, 1}}},
    {"empty passing list", {}, {{"5", 0, 1, 1}, {"21", 1, 2, 1}}, {{"5", 0, 1, 1}, {"21", 1, 2, 1}}},
    {"empty time list", {"5", "12"}, {}, {}},
    {"entries beyond the last line are not examined",
     {"5"},
     {{"5", 0, 1, 1}, {"21", 1, 2, 1}, {"9", 0, 3, 1}},
     {{"5", 0, 1, 1}, {"21", 1, 2, 1}, {"9", 0, 3, 1}}},
    {"entry recorded for an earlier line stays",
     {"5", "12"},
     {{"5", 0, 1, 1}, {"21", 0, 2, 1}},
     {{"5", 0, 1, 1}, {"21", 0, 2, 1}}},
    {"entry recorded further down whose line changed stays",
     {"5", "12", "8"},
     {{"5", 0, 1, 1}, {"21", 2, 2, 1}, {"8", 2, 3, 1}},
     {{"5", 0, 1, 1}, {"21", 2, 2, 1}, {"8", 2, 3, 1}}},
    {"no surplus removal unless the list is longer than the passing list",
     {"5", "7", "9"},
     {{"5", 0, 1, 1}, {"X", 2, 2, 1}, {"7", 3, 3, 1}},
     {{"5", 0, 1, 1}, {"X", 2, 2, 1}, {"7", 3, 3, 1}}},
    {"comparisons are exact", {"a12", "7"}, {{"A12", 0, 1, 1}, {"7", 1, 2, 1}}, {{"a12", 0, 1, 1}, {"7", 1, 2, 1}}},
    // Our choice where the rules leave it open: a list without entry i + 1 corrects as on the last line.
    {"correction with no entry below",
     {"5", "12", "7"},
     {{"5", 0, 1, 1}, {"21", 1, 2, 1}},
     {{"5", 0, 1, 1}, {"12", 1, 2, 1}}},
    // Our choice: an entry without record is left as it is, and is never the record found for a line.
    {"entry without record stays", {"5", "12"}, {{"5", 0, 1, 1}, {"21"}}, {{"5", 0, 1, 1}, {"21"}}},
    {"entry without record is not the record of a line",
     {"3", "5"},
     {{"5", 1, 1, 1}, {"3"}},
     {{"3", 0, kNow, 0}, {"5", 1, 1, 1}, {"3"}}},
    {"line indexes from a hostile file",
     {"5", "12", "7"},
     {{"5", 0, 1, 1}, {"21", std::numeric_limits<qint32>::max(), 2, 1}, {"9", std::numeric_limits<qint32>::min(), 3}},
     {{"5", 0, 1, 1}, {"21", std::numeric_limits<qint32>::max(), 2, 1}, {"9", std::numeric_limits<qint32>::min(), 3}}},
};
} // namespace

TEST(AlignTimeRecords, Examples) {
    for (const auto& c : kCases) {
        TTimeList list = MakeList(c.Before);
        AlignTimeRecords(list, TStringListLines(c.Lines), kNow);
        EXPECT_EQ(Describe(list), Describe(MakeList(c.After))) << c.Name;
    }
}

TEST(AlignTimeRecords, RunsOncePerLineWhateverItInserts) {
    // Every line lacks an entry of its own: each pass inserts one, and the loop still ends after n lines.
    const QStringList lines{"1", "2", "3", "4", "5"};
    TTimeList list = MakeList({{"5", 4, 1, 1}});
    AlignTimeRecords(list, TStringListLines(lines), kNow);
    EXPECT_EQ(Describe(list),
              Describe(MakeList(
                  {{"1", 0, kNow, 0}, {"2", 1, kNow, 0}, {"3", 2, kNow, 0}, {"4", 3, kNow, 0}, {"5", 4, 1, 1}})));
}
