#pragma once

#include "files/RaceFiles.h"
#include "model/LineBuffer.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TLineSource;

// One place where two operators' passing lists differ. A line that one side changed is one difference with a
// line on both sides; a line only one side has leaves the other side without one. Line indices count from 0.
struct TLineDifference {
    int LineA = 0; // A's line, or where B's line would go in A
    int LineB = 0; // B's line, or where A's line would be in B
    bool InA = false;
    bool InB = false;
    QString TextA; // empty where A has no line
    QString TextB;

    friend bool operator==(const TLineDifference&, const TLineDifference&) = default;
};

// The differences between two lists, lines compared as the chart compares start numbers: a shortest edit script
// (Myers' O(ND) algorithm in linear space) in which a deletion and an insertion at the same place pair up as a
// changed line, in list order. Applying TakeOverLine to every difference from the last to the first turns A
// into a list the chart reads as B: lines that differ only in ASCII letter case are no difference and keep A's
// text. On lists that differ in many places the search for each split is capped, so the script may then be a
// little longer than the shortest; up to about five hundred removed and added lines it is the shortest.
std::vector<TLineDifference> CompareLines(const TLineSource& a, const TLineSource& b);

enum class TCompareRowKind { Same, Changed, OnlyA, OnlyB };

// One row of the two lists side by side.
struct TCompareRow {
    int LineA = -1; // -1: A has no line in this row
    int LineB = -1;
    TCompareRowKind Kind = TCompareRowKind::Same;
    int Difference = -1; // index in the differences, -1 for a row both lists share

    friend bool operator==(const TCompareRow&, const TCompareRow&) = default;
};

// Both lists aligned row by row around their differences.
std::vector<TCompareRow> AlignedRows(int lineCountA, int lineCountB, const std::vector<TLineDifference>& differences);

// A with the other operator's version of this place taken over: the changed line replaced, the missing line
// inserted, the surplus line removed. Nothing when A no longer matches the difference.
std::optional<QStringList> TakeOverLine(const QStringList& a, const TLineDifference& difference);

// The same as one edit of a text kept as lines (TLineBuffer's lines: a final line break leaves an empty last line):
// the text from `From` to `To` becomes `Text`. A changed line keeps its line break; a removed line takes one with it
// (the one after it, or before it for the last line); a line added at the end of a text without a final break gets
// one before it. Nothing when the list no longer reads as compared.
struct TTextReplacement {
    TTextPosition From;
    TTextPosition To;
    QString Text;
};
std::optional<TTextReplacement> TakeOverEdit(const QStringList& textLines, const TLineDifference& difference);

// One line per difference: line number in A, line number in B (from 1; empty where that side has no line),
// A's text and B's text, tab-separated, each ending in CR LF.
QString CompareReportText(const std::vector<TLineDifference>& differences);

// The other operator's passing list, read as a race's own passing list is: Windows-1252, any line breaks. No
// lines when the file could not be read.
struct TOtherPassingList {
    TFileOutcome Outcome;
    QStringList Lines;
};
TOtherPassingList ReadOtherPassingList(const QString& path);
