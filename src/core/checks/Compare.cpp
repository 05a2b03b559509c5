#include "checks/Compare.h"

#include "model/PassingList.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Beyond this many edit steps in one split search, the split goes where the search got furthest. The cost of a
// capped split grows with the square of the cap, its progress only with the cap, so a small cap keeps lists that
// differ everywhere fast. On race lists with a tenth of the lines changed the capped script was no longer than
// the exact one; lists whose shortest script is shorter than about twice the cap are compared exactly.
constexpr int kMinCostCap = 256;

constexpr int kUnreached = -1;

struct TBox {
    int xoff, xlim, yoff, ylim;
};

struct TPoint {
    int x, y;
};

// The furthest-reaching paths of one direction, one per diagonal k = x - y of the current edit count, in
// coordinates relative to the box (backward paths in reversed coordinates).
struct TFront {
    int* v = nullptr; // v[k]: furthest x on diagonal k, kUnreached when none
    int lo = 0, hi = 0;
};

// Shortest edit script between two sequences of line codes: which lines of A go and which lines of B come.
class TDiff {
public:
    TDiff(const std::vector<int>& a, const std::vector<int>& b)
        : a_(a), b_(b), removed_(a.size(), 0), added_(b.size(), 0), forward_(a.size() + b.size() + 3),
          backward_(a.size() + b.size() + 3) {}

    void Run();
    bool Removed(int i) const { return removed_[static_cast<size_t>(i)] != 0; }
    bool Added(int j) const { return added_[static_cast<size_t>(j)] != 0; }

private:
    std::optional<TPoint> Split(const TBox& box);
    void MarkAll(const TBox& box);

    template <typename Eq> static void Advance(TFront& f, int n, int m, Eq eq);
    template <typename Eq> static void Slide(TFront& f, int k, int n, int m, Eq eq);

    const std::vector<int>& a_;
    const std::vector<int>& b_;
    std::vector<char> removed_;
    std::vector<char> added_;
    std::vector<int> forward_;
    std::vector<int> backward_;
};

template <typename Eq> void TDiff::Slide(TFront& f, int k, int n, int m, Eq eq) {
    int x = f.v[k];
    if (x == kUnreached)
        return;
    int y = x - k;
    while (x < n && y < m && eq(x, y))
        ++x, ++y;
    f.v[k] = x;
}

// One more edit step: each diagonal takes the better of a step down from the diagonal above and a step right
// from the one below, then follows equal lines.
template <typename Eq> void TDiff::Advance(TFront& f, int n, int m, Eq eq) {
    int lo = f.lo - 1;
    int hi = f.hi + 1;
    if (lo < -m)
        lo += 2;
    if (hi > n)
        hi -= 2;
    // The neighbours k - 1 and k + 1 belong to the previous step, whose diagonals have the other parity, so
    // rewriting v[k] in place loses nothing that is still needed.
    for (int k = lo; k <= hi; k += 2) {
        int x = kUnreached;
        if (k + 1 <= f.hi && f.v[k + 1] != kUnreached && f.v[k + 1] - k <= m)
            x = f.v[k + 1];
        if (k - 1 >= f.lo && f.v[k - 1] != kUnreached && f.v[k - 1] + 1 <= n)
            x = std::max(x, f.v[k - 1] + 1);
        if (x != kUnreached)
            for (int y = x - k; x < n && y < m && eq(x, y);)
                ++x, ++y;
        f.v[k] = x;
    }
    f.lo = lo;
    f.hi = hi;
}

std::optional<TPoint> TDiff::Split(const TBox& box) {
    const int n = box.xlim - box.xoff;
    const int m = box.ylim - box.yoff;
    const int* a = a_.data();
    const int* b = b_.data();
    auto ahead = [&](int x, int y) { return a[box.xoff + x] == b[box.yoff + y]; };
    auto behind = [&](int x, int y) { return a[box.xlim - 1 - x] == b[box.ylim - 1 - y]; };
    const int delta = n - m;
    const int costCap = std::max(kMinCostCap, static_cast<int>(std::sqrt(double(n) + m)));

    TFront f{forward_.data() + m + 1, 0, 0};
    TFront r{backward_.data() + m + 1, 0, 0};
    f.v[0] = 0;
    r.v[0] = 0;
    Slide(f, 0, n, m, ahead);
    Slide(r, 0, n, m, behind);
    const bool odd = (delta & 1) != 0;
    for (int d = 1; d <= (n + m + 1) / 2 + 1; ++d) {
        Advance(f, n, m, ahead);
        if (odd)
            for (int k = f.lo; k <= f.hi; k += 2) {
                const int kr = delta - k;
                if (kr < r.lo || kr > r.hi || f.v[k] == kUnreached || r.v[kr] == kUnreached)
                    continue;
                if (f.v[k] >= n - r.v[kr])
                    return TPoint{box.xoff + f.v[k], box.yoff + f.v[k] - k};
            }
        Advance(r, n, m, behind);
        if (!odd)
            for (int kr = r.lo; kr <= r.hi; kr += 2) {
                const int k = delta - kr;
                if (k < f.lo || k > f.hi || f.v[k] == kUnreached || r.v[kr] == kUnreached)
                    continue;
                const int x = n - r.v[kr];
                if (f.v[k] >= x)
                    return TPoint{box.xoff + x, box.yoff + x - k};
            }
        if (d < costCap)
            continue;
        // Too costly to find the best split: cut where either search got furthest.
        int bestForward = -1, bestBackward = -1;
        TPoint forwardPoint{0, 0}, backwardPoint{0, 0};
        for (int k = f.lo; k <= f.hi; k += 2)
            if (f.v[k] != kUnreached && 2 * f.v[k] - k > bestForward) {
                bestForward = 2 * f.v[k] - k;
                forwardPoint = {f.v[k], f.v[k] - k};
            }
        for (int kr = r.lo; kr <= r.hi; kr += 2)
            if (r.v[kr] != kUnreached && 2 * r.v[kr] - kr > bestBackward) {
                bestBackward = 2 * r.v[kr] - kr;
                backwardPoint = {n - r.v[kr], m - (r.v[kr] - kr)};
            }
        const TPoint p = bestForward >= bestBackward ? forwardPoint : backwardPoint;
        return TPoint{box.xoff + p.x, box.yoff + p.y};
    }
    return std::nullopt;
}

void TDiff::MarkAll(const TBox& box) {
    std::fill(removed_.begin() + box.xoff, removed_.begin() + box.xlim, 1);
    std::fill(added_.begin() + box.yoff, added_.begin() + box.ylim, 1);
}

void TDiff::Run() {
    // Boxes on a stack of our own: hostile lists must not run the call stack out.
    std::vector<TBox> boxes{{0, static_cast<int>(a_.size()), 0, static_cast<int>(b_.size())}};
    while (!boxes.empty()) {
        TBox box = boxes.back();
        boxes.pop_back();
        while (box.xoff < box.xlim && box.yoff < box.ylim && a_[size_t(box.xoff)] == b_[size_t(box.yoff)])
            ++box.xoff, ++box.yoff;
        while (box.xoff < box.xlim && box.yoff < box.ylim && a_[size_t(box.xlim - 1)] == b_[size_t(box.ylim - 1)])
            --box.xlim, --box.ylim;
        if (box.xoff == box.xlim || box.yoff == box.ylim) {
            MarkAll(box);
            continue;
        }
        const std::optional<TPoint> p = Split(box);
        // A split that leaves the whole box on one side would never end; such a box is taken as all different.
        if (!p || (p->x == box.xoff && p->y == box.yoff) || (p->x == box.xlim && p->y == box.ylim)) {
            MarkAll(box);
            continue;
        }
        boxes.push_back({box.xoff, p->x, box.yoff, p->y});
        boxes.push_back({p->x, box.xlim, p->y, box.ylim});
    }
}

// A run of removed lines of A and added lines of B between two lines both lists share.
struct THunk {
    int a0, a1, b0, b1;
    bool Removes() const { return a1 > a0; }
    bool Adds() const { return b1 > b0; }
};

std::vector<THunk> Hunks(const TDiff& diff, int n, int m) {
    std::vector<THunk> hunks;
    int i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && !diff.Removed(i) && !diff.Added(j)) {
            ++i, ++j;
            continue;
        }
        THunk h{i, i, j, j};
        while (i < n && diff.Removed(i))
            ++i;
        while (j < m && diff.Added(j))
            ++j;
        h.a1 = i;
        h.b1 = j;
        if (!h.Removes() && !h.Adds())
            break; // cannot happen with a consistent script; never loop on it
        hunks.push_back(h);
    }
    return hunks;
}

// Each line as a small number; lines the chart takes for the same rider get the same number.
void Encode(const TLineSource& a, const TLineSource& b, std::vector<int>& codesA, std::vector<int>& codesB,
            QStringList& textA, QStringList& textB) {
    QHash<QString, int> codes;
    auto encode = [&](const TLineSource& source, std::vector<int>& out, QStringList& text) {
        const int count = std::max(source.LineCount(), 0);
        out.resize(static_cast<size_t>(count));
        text.reserve(count);
        for (int i = 0; i < count; ++i) {
            text.append(source.Line(i));
            const QString key = FoldStartNumber(text.back());
            auto it = codes.constFind(key);
            if (it == codes.constEnd())
                it = codes.insert(key, static_cast<int>(codes.size()));
            out[size_t(i)] = it.value();
        }
    };
    encode(a, codesA, textA);
    encode(b, codesB, textB);
}

} // namespace

std::vector<TLineDifference> CompareLines(const TLineSource& a, const TLineSource& b) {
    std::vector<int> codesA, codesB;
    QStringList textA, textB;
    Encode(a, b, codesA, codesB, textA, textB);
    TDiff diff(codesA, codesB);
    diff.Run();
    const std::vector<THunk> hunks = Hunks(diff, int(codesA.size()), int(codesB.size()));

    std::vector<TLineDifference> out;
    for (const THunk& h : hunks) {
        const int paired = std::min(h.a1 - h.a0, h.b1 - h.b0);
        for (int t = 0; t < paired; ++t)
            // A split cut short can leave a line both lists share inside a run of differences.
            if (codesA[size_t(h.a0 + t)] != codesB[size_t(h.b0 + t)])
                out.push_back({h.a0 + t, h.b0 + t, true, true, textA[h.a0 + t], textB[h.b0 + t]});
        for (int i = h.a0 + paired; i < h.a1; ++i)
            out.push_back({i, h.b1, true, false, textA[i], QString()});
        for (int j = h.b0 + paired; j < h.b1; ++j)
            out.push_back({h.a1, j, false, true, QString(), textB[j]});
    }
    return out;
}

std::vector<TCompareRow> AlignedRows(int lineCountA, int lineCountB, const std::vector<TLineDifference>& differences) {
    std::vector<TCompareRow> rows;
    rows.reserve(size_t(std::max(lineCountA, lineCountB)) + differences.size());
    int i = 0, j = 0;
    auto sameUntil = [&](int a) {
        for (; i < a && i < lineCountA && j < lineCountB; ++i, ++j)
            rows.push_back({i, j, TCompareRowKind::Same, -1});
    };
    for (size_t d = 0; d < differences.size(); ++d) {
        const TLineDifference& diff = differences[d];
        sameUntil(diff.LineA);
        const int index = static_cast<int>(d);
        if (diff.InA && diff.InB)
            rows.push_back({i++, j++, TCompareRowKind::Changed, index});
        else if (diff.InA)
            rows.push_back({i++, -1, TCompareRowKind::OnlyA, index});
        else
            rows.push_back({-1, j++, TCompareRowKind::OnlyB, index});
    }
    sameUntil(lineCountA);
    return rows;
}

std::optional<QStringList> TakeOverLine(const QStringList& a, const TLineDifference& difference) {
    const int line = difference.LineA;
    if (line < 0 || line > a.size() || (difference.InA && (line == a.size() || a[line] != difference.TextA)))
        return std::nullopt;
    QStringList edited = a;
    if (difference.InA && difference.InB)
        edited[line] = difference.TextB;
    else if (difference.InA)
        edited.removeAt(line);
    else if (difference.InB)
        edited.insert(line, difference.TextB);
    return edited;
}

std::optional<TTextReplacement> TakeOverEdit(const QStringList& textLines, const TLineDifference& difference) {
    const bool endsWithBreak = textLines.size() > 1 && textLines.back().isEmpty();
    const QStringList lines = textLines.size() == 1 && textLines[0].isEmpty() ? QStringList()
                              : endsWithBreak                                 ? textLines.first(textLines.size() - 1)
                                                                              : textLines;
    if (!TakeOverLine(lines, difference))
        return std::nullopt;
    const int line = difference.LineA;
    const auto lineEnd = [&](int index) { return TTextPosition{index, static_cast<int>(textLines[index].size())}; };
    if (difference.InA && difference.InB)
        return TTextReplacement{{line, 0}, lineEnd(line), difference.TextB};
    if (difference.InA) {
        if (line + 1 < textLines.size())
            return TTextReplacement{{line, 0}, {line + 1, 0}, QString()};
        if (line > 0)
            return TTextReplacement{lineEnd(line - 1), lineEnd(line), QString()};
        return TTextReplacement{{line, 0}, lineEnd(line), QString()};
    }
    // Before line `line`, or on the empty last line a final break leaves, the new line brings its own break.
    if (line < lines.size() || textLines.back().isEmpty())
        return TTextReplacement{{line, 0}, {line, 0}, difference.TextB + u'\n'};
    const TTextPosition end = lineEnd(static_cast<int>(textLines.size()) - 1);
    return TTextReplacement{end, end, u'\n' + difference.TextB};
}

QString CompareReportText(const std::vector<TLineDifference>& differences) {
    QString text;
    for (const TLineDifference& d : differences) {
        text += (d.InA ? QString::number(d.LineA + 1) : QString()) + u'\t';
        text += (d.InB ? QString::number(d.LineB + 1) : QString()) + u'\t';
        text += d.TextA + u'\t' + d.TextB + QStringLiteral("\r\n");
    }
    return text;
}

TOtherPassingList ReadOtherPassingList(const QString& path) {
    const TTextFileRead read = ReadPassingFile(path);
    if (!read.Outcome.Ok())
        return {read.Outcome, {}};
    return {read.Outcome, SplitPassingText(read.Text)};
}
