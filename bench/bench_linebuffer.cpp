// The passing list's text at the size of a long race: opening it, typing at its end, reading it back whole and an
// edit in its middle.

#include "model/LineBuffer.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

constexpr int kLines = 1'000'000;

// Start numbers, one a line, as the operator types them.
const QStringList& MillionLines() {
    static const QStringList lines = [] {
        QStringList made;
        made.reserve(kLines);
        for (int i = 0; i < kLines; ++i)
            made << QString::number(i % 250 + 1);
        return made;
    }();
    return lines;
}

// A buffer that owns its lines already, so no timed edit pays for taking them over from the caller.
void OpenOwned(TLineBuffer& buffer) {
    buffer.Reset(MillionLines());
    buffer.Replace({0, 0}, {0, 0}, u"1"_qs);
    buffer.Undo();
}

void BM_LineBufferReset(benchmark::State& state) {
    const QStringList& lines = MillionLines();
    TLineBuffer buffer;
    for (auto _ : state) {
        buffer.Reset(lines);
        benchmark::DoNotOptimize(buffer.LineCount());
    }
}

// Opening, then the first edit, which makes the buffer's own copy of the caller's lines.
void BM_LineBufferResetAndFirstEdit(benchmark::State& state) {
    const QStringList& lines = MillionLines();
    TLineBuffer buffer;
    for (auto _ : state) {
        buffer.Reset(lines);
        buffer.Replace(buffer.End(), buffer.End(), u"1"_qs, TUndoJoin::Typing);
        benchmark::DoNotOptimize(buffer.LineCount());
    }
}

// One passing typed at the end: three digits and Enter, each a keystroke of its own.
void BM_LineBufferTypeLineAtEnd(benchmark::State& state) {
    TLineBuffer buffer;
    OpenOwned(buffer);
    for (auto _ : state) {
        TTextPosition caret = buffer.End();
        for (const QString& key : {u"1"_qs, u"2"_qs, u"3"_qs, u"\n"_qs})
            caret = buffer.Replace(caret, caret, key, TUndoJoin::Typing).Caret;
        benchmark::DoNotOptimize(caret);
    }
}

void BM_LineBufferText(benchmark::State& state) {
    TLineBuffer buffer;
    OpenOwned(buffer);
    for (auto _ : state) {
        const QString text = buffer.Text();
        benchmark::DoNotOptimize(text.size());
    }
}

// A passing inserted half-way: a line break and a start number after the middle line.
void BM_LineBufferInsertLineInMiddle(benchmark::State& state) {
    TLineBuffer buffer;
    OpenOwned(buffer);
    const int middle = kLines / 2;
    for (auto _ : state) {
        const TTextPosition at{middle, static_cast<int>(buffer.Line(middle).size())};
        benchmark::DoNotOptimize(buffer.Replace(at, at, u"\n42"_qs).Caret);
    }
}

} // namespace

BENCHMARK(BM_LineBufferReset)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LineBufferResetAndFirstEdit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineBufferTypeLineAtEnd)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LineBufferText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineBufferInsertLineInMiddle)->Unit(benchmark::kMicrosecond)->UseRealTime();
