// The passing list's editable text. Random edit runs are checked against a plain model (one flat string and a
// snapshot of it per undo step), so every text, caret and mark the buffer reports is compared with something that
// shares none of its line bookkeeping.

#include "model/LineBuffer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Lets gtest print QString values in failure messages with CR and LF escaped, so the kind of line
// break in a text stays visible.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toUtf8().replace("\r", "\\r").replace("\n", "\\n").toStdString() << '"';
}

// Prints a place as (line, column) in failure messages.
void PrintTo(const TTextPosition& position, std::ostream* out) {
    *out << '(' << position.Line << ", " << position.Column << ')';
}

namespace {

// U+2029, which the buffer splits on like any other line break.
const QString kParagraph(QChar::ParagraphSeparator);

// The model: the whole text in one string with '\n' breaks, and the text after every undo step.
class TReference {
public:
    // The normalised text is snapshot 0; done_ and clean_ both start at 0, so a new model is
    // unmodified and has nothing to undo.
    explicit TReference(const QString& text) : states_{Plain(text)} {}

    const QString& Text() const { return states_[done_]; }
    QStringList Lines() const { return Text().split(u'\n'); }
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ + 1 < states_.size(); }
    // Modified when the saved snapshot has been dropped from the history (clean_ empty) or the
    // current snapshot is a different one.
    bool IsModified() const { return !clean_ || *clean_ != done_; }
    void SetUnmodified() { clean_ = done_; }

    // Works on the current snapshot. With lines "12" and "34": {-1, 5} gives {0, 0}, {5, 0} gives
    // the end {1, 2}, and {0, 9} gives {0, 2}. A negative line ignores its column.
    TTextPosition Clamp(TTextPosition position) const {
        const QStringList lines = Lines();
        if (position.Line < 0)
            return {0, 0};
        if (position.Line >= lines.size())
            return {static_cast<int>(lines.size()) - 1, static_cast<int>(lines.back().size())};
        return {position.Line, std::clamp(position.Column, 0, static_cast<int>(lines[position.Line].size()))};
    }

    QString TextBetween(TTextPosition from, TTextPosition to) const {
        // Both ends are clamped before they become offsets, so places outside the text never index
        // past it.
        qsizetype a = Offset(Clamp(from));
        qsizetype b = Offset(Clamp(to));
        if (b < a)
            std::swap(a, b);
        return Text().mid(a, b - a);
    }

    // Answers the caret and the first line; `edited` tells whether it was an edit at all: nothing replaced by
    // nothing is none.
    TLineEdit Replace(TTextPosition from, TTextPosition to, const QString& text, TUndoJoin join, bool* edited) {
        from = Clamp(from);
        to = Clamp(to);
        if (to < from)
            std::swap(from, to);
        // Normalised before any offset is taken, so "\r\n" counts as one character, as it does in
        // the snapshots.
        const QString inserted = Plain(text);
        *edited = from != to || !inserted.isEmpty();
        // No step is recorded, so a pending redo survives and the caret is just the clamped place.
        if (!*edited)
            return {from, from.Line};
        const qsizetype a = Offset(from);
        const QString after = Text().left(a) + inserted + Text().mid(Offset(to));
        // The caret lands right after the inserted text, mapped back to a line and column in the
        // new snapshot.
        const TTextPosition caret = PositionIn(after, a + inserted.size());
        const bool typing = join == TUndoJoin::Typing;
        if (typing && from == to && JoinsTyping(from, inserted)) {
            // Joining grows the last step in place and overwrites its snapshot, while the step's
            // UndoCaret and the snapshot before it stay as they were. One undo therefore takes
            // back the whole run.
            TStep& last = steps_.back();
            last.Inserted += inserted;
            last.RedoCaret = caret;
            states_.back() = after;
        } else {
            // A new step drops every snapshot and step after done_, which discards anything
            // waiting to be redone.
            states_.resize(done_ + 1);
            steps_.resize(done_);
            // If the saved snapshot was among those dropped, it can no longer be reached, so the
            // text stays modified until the next SetUnmodified.
            if (clean_ && *clean_ > done_)
                clean_.reset();
            // Fields go in declaration order, so UndoCaret is the clamped end of the replaced
            // range. After an undo restores the removed text, that is the place right after it.
            steps_.push_back({from, to, caret, inserted, from != to, typing});
            states_.push_back(after);
            ++done_;
        }
        // FromLine is the first line the edit can have touched. Lines above it are unchanged.
        return TLineEdit{caret, from.Line};
    }

    std::optional<TLineEdit> Undo() {
        if (!CanUndo())
            return std::nullopt;
        // Only done_ moves; the step's snapshot stays for a redo. The caret returned sits after
        // the restored text.
        const TStep& step = steps_[--done_];
        return TLineEdit{step.UndoCaret, step.From.Line};
    }

    std::optional<TLineEdit> Redo() {
        if (!CanRedo())
            return std::nullopt;
        // Stepping done_ forward makes the next snapshot current again and puts the caret back
        // after the inserted text.
        const TStep& step = steps_[done_++];
        return TLineEdit{step.RedoCaret, step.From.Line};
    }

private:
    // From is where the replaced range starts, UndoCaret is its end in the text before the edit,
    // and RedoCaret is the caret after it. Inserted holds the normalised text and grows while
    // typing joins. RemovedSomething marks a non-empty range.
    struct TStep {
        TTextPosition From;
        TTextPosition UndoCaret;
        TTextPosition RedoCaret;
        QString Inserted;
        bool RemovedSomething = false;
        bool Typing = false;
    };

    // Order matters: "\r\n" goes first so it becomes a single break. Because one replace pass does
    // not rescan its own output, "a\r\r\nb" becomes "a\r\nb" and then "a\n\nb", which gives the
    // lines "a", "" and "b".
    static QString Plain(QString text) {
        return text.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n').replace(QChar::ParagraphSeparator, u'\n');
    }

    // The line is the count of breaks before the offset and the column the distance from the last
    // of them. lastIndexOf gives -1 when there is none, so the column is then the offset. For
    // "12\n345" at offset 5: the line is 1 and the column is 5 - 2 - 1 = 2.
    static TTextPosition PositionIn(const QString& text, qsizetype offset) {
        const QStringView before = QStringView(text).left(offset);
        const qsizetype lastBreak = before.lastIndexOf(u'\n');
        return {static_cast<int>(before.count(u'\n')), static_cast<int>(offset - lastBreak - 1)};
    }

    // Expects a clamped place, since it indexes lines directly. Each earlier line adds its length
    // plus one for its '\n'.
    qsizetype Offset(TTextPosition position) const {
        const QStringList lines = Lines();
        qsizetype offset = 0;
        for (int line = 0; line < position.Line; ++line)
            offset += lines[line].size() + 1;
        return offset + position.Column;
    }

    // Typing runs on at the end of an unbroken typed insertion, while nothing waits to be redone and the saved
    // state is not in between; its own line break is the last thing it takes.
    bool JoinsTyping(TTextPosition at, const QString& inserted) const {
        // Comparing the optional clean_ with done_ is false when clean_ is empty. A saved state at
        // the current step therefore blocks joining only while it is still reachable.
        if (done_ == 0 || CanRedo() || clean_ == done_)
            return false;
        const TStep& last = steps_.back();
        const qsizetype breakAt = inserted.indexOf(u'\n');
        // For example, "1" then "2\n" at its end join into one step, but a following "3" does not,
        // because the step now holds a break. "2\n3" does not join either, because its break is
        // not its last character.
        return last.Typing && !last.RemovedSomething && !last.Inserted.contains(u'\n') && last.RedoCaret == at &&
               (breakAt < 0 || breakAt == inserted.size() - 1);
    }

    // Always one more snapshot than steps. Snapshot i is the text after the first i steps, and
    // undo and redo only move done_ between them.
    std::vector<QString> states_;
    std::vector<TStep> steps_;
    size_t done_ = 0;
    // Index of the saved snapshot, or empty once that snapshot has been dropped from the history.
    std::optional<size_t> clean_ = 0;
};

// The pieces random texts are made of: every kind of line break, an accented letter and a surrogate pair.
const QStringList kPieces = {u"1"_qs,          u"2"_qs,  u"7"_qs,    u"a"_qs,  u" "_qs,   u"\u00e9"_qs,
                             u"\U0001F3C1"_qs, u"\n"_qs, u"\r\n"_qs, u"\r"_qs, kParagraph};

QString RandomText(std::mt19937& random, int maxPieces) {
    QString text;
    // May be zero pieces, giving an empty text. Each piece is picked uniformly.
    const int count = std::uniform_int_distribution<int>(0, maxPieces)(random);
    for (int i = 0; i < count; ++i)
        text += kPieces[std::uniform_int_distribution<int>(0, static_cast<int>(kPieces.size()) - 1)(random)];
    return text;
}

// Mostly real places, sometimes just outside the text on any side.
TTextPosition RandomPosition(std::mt19937& random, const TLineBuffer& buffer) {
    // Lines run from one above the text to one below it. Columns run from -1 to one past the line
    // end, and a line outside the text uses length 3.
    const int line = std::uniform_int_distribution<int>(-1, buffer.LineCount())(random);
    const int length = line >= 0 && line < buffer.LineCount() ? static_cast<int>(buffer.Line(line).size()) : 3;
    return {line, std::uniform_int_distribution<int>(-1, length + 1)(random)};
}

::testing::AssertionResult SameEdit(const std::optional<TLineEdit>& actual, const std::optional<TLineEdit>& expected) {
    // Presence is compared first, so a missing edit on either side is reported instead of being
    // dereferenced.
    if (actual.has_value() != expected.has_value())
        return ::testing::AssertionFailure()
               << "edit reported: " << actual.has_value() << ", expected " << expected.has_value();
    if (actual && (actual->Caret != expected->Caret || actual->FromLine != expected->FromLine))
        return ::testing::AssertionFailure()
               << "caret (" << actual->Caret.Line << ", " << actual->Caret.Column << ") from line " << actual->FromLine
               << ", expected (" << expected->Caret.Line << ", " << expected->Caret.Column << ") from line "
               << expected->FromLine;
    return ::testing::AssertionSuccess();
}

// Draws from the same generator as the edits, so for one seed the whole run, checks included,
// repeats exactly.
void ExpectSameState(const TLineBuffer& buffer, const TReference& reference, std::mt19937& random) {
    const QStringList lines = reference.Lines();
    EXPECT_EQ(buffer.Text(), reference.Text());
    ASSERT_EQ(buffer.LineCount(), lines.size());
    for (int i = 0; i < buffer.LineCount(); ++i)
        EXPECT_EQ(buffer.Line(i), lines[i]) << "line " << i;
    EXPECT_EQ(buffer.Lines(), lines);
    // A line far below any text clamps to the end of the last line, which is what End must report.
    EXPECT_EQ(buffer.End(), reference.Clamp({1 << 30, 0}));
    for (int i = 0; i < 3; ++i) {
        const TTextPosition from = RandomPosition(random, buffer);
        const TTextPosition to = RandomPosition(random, buffer);
        EXPECT_EQ(buffer.Clamp(from), reference.Clamp(from));
        EXPECT_EQ(buffer.TextBetween(from, to), reference.TextBetween(from, to));
    }
    EXPECT_EQ(buffer.IsModified(), reference.IsModified());
    EXPECT_EQ(buffer.CanUndo(), reference.CanUndo());
    EXPECT_EQ(buffer.CanRedo(), reference.CanRedo());
}

} // namespace

TEST(LineBuffer, RandomEditsMatchAFlatTextWithSnapshots) {
    // 300 seeds, each an initial text of up to 12 pieces followed by up to 50 random operations.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        const QString initial = RandomText(random, 12);
        TLineBuffer buffer;
        buffer.Reset(initial);
        TReference reference(initial);
        // Tracks the caret each edit reports, so typing goes on where the last edit left off and
        // runs can join.
        TTextPosition caret{0, 0};
        ExpectSameState(buffer, reference, random);
        // Stops a seed at its first failure, so the trace points at the operation that broke.
        for (int op = 0; op < 50 && !HasFailure(); ++op) {
            SCOPED_TRACE(testing::Message() << "op " << op);
            const quint64 revision = buffer.Revision();
            const QStringList before = buffer.Lines();
            std::optional<TLineEdit> actual;
            std::optional<TLineEdit> expected;
            // Whether the op changes the text (or undoes or redoes a change), so the revision must move.
            bool changes = false;
            // What the op was, for the failure message.
            std::string what;
            // Out of 100: 0–44 replace (0–19 over a random range, the rest at a single place),
            // 45–69 type at the caret (45–64 one piece, 65–69 several), 70–82 undo, 83–92 redo,
            // 93–99 mark saved.
            const int kind = std::uniform_int_distribution<int>(0, 99)(random);
            if (kind < 45) {
                const TTextPosition from = RandomPosition(random, buffer);
                // Now and then a range over many lines.
                const TTextPosition to = kind < 20 ? RandomPosition(random, buffer) : from;
                const QString text = RandomText(random, 6);
                // Odd kinds record the replace as typing, even ones as a separate edit.
                const TUndoJoin join = kind % 2 ? TUndoJoin::Typing : TUndoJoin::Separate;
                what = "replace " + testing::PrintToString(from) + ".." + testing::PrintToString(to) + " by " +
                       testing::PrintToString(text) + (join == TUndoJoin::Typing ? " typing" : "");
                // The model runs first because it is what sets changes.
                expected = reference.Replace(from, to, text, join, &changes);
                actual = buffer.Replace(from, to, text, join);
            } else if (kind < 70) {
                // Typing at the caret: mostly one piece, sometimes a line break, now and then a few pieces at once.
                const QString text =
                    kind < 65
                        ? kPieces[std::uniform_int_distribution<int>(0, static_cast<int>(kPieces.size()) - 1)(random)]
                        : RandomText(random, 3);
                what = "type " + testing::PrintToString(text) + " at " + testing::PrintToString(caret);
                expected = reference.Replace(caret, caret, text, TUndoJoin::Typing, &changes);
                actual = buffer.Replace(caret, caret, text, TUndoJoin::Typing);
            } else if (kind < 83) {
                what = "undo";
                expected = reference.Undo();
                actual = buffer.Undo();
                // Undo and redo change the text exactly when there was a step to move over.
                changes = expected.has_value();
            } else if (kind < 93) {
                what = "redo";
                expected = reference.Redo();
                actual = buffer.Redo();
                changes = expected.has_value();
            } else {
                what = "saved";
                reference.SetUnmodified();
                buffer.SetModified(false);
            }
            SCOPED_TRACE(what + " on " + testing::PrintToString(before.join(u'\n')));
            EXPECT_TRUE(SameEdit(actual, expected));
            // The revision must move on every change and stay put on every no-op, including a
            // save.
            EXPECT_EQ(buffer.Revision() != revision, changes);
            if (actual) {
                caret = actual->Caret;
                // Nothing above the line the edit reports may have changed.
                for (int line = 0; line < actual->FromLine; ++line)
                    EXPECT_EQ(buffer.Line(line), before[line]) << "line " << line;
            }
            ExpectSameState(buffer, reference, random);
        }
    }
}

TEST(LineBuffer, SplitsEveryKindOfLineBreakIntoOne) {
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {u""_qs, {u""_qs}},
        {u"\n"_qs, {u""_qs, u""_qs}},
        {u"a\r\nb"_qs, {u"a"_qs, u"b"_qs}},
        {u"a\rb"_qs, {u"a"_qs, u"b"_qs}},
        {u"a"_qs + kParagraph + u"b"_qs, {u"a"_qs, u"b"_qs}},
        {u"a\r"_qs, {u"a"_qs, u""_qs}},
        {u"12\r\n34\r\n"_qs, {u"12"_qs, u"34"_qs, u""_qs}},
        {u"\r\n\r\n"_qs, {u""_qs, u""_qs, u""_qs}},
        {u"a\n\rb"_qs, {u"a"_qs, u""_qs, u"b"_qs}},
        {u"a\r\r\nb"_qs, {u"a"_qs, u""_qs, u"b"_qs}},
        {u"1\r2\n3"_qs + kParagraph + u"4\r\n5"_qs, {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // Every kind of break, and any mix of them, yields the same lines. A break at the very end
        // leaves an empty last line.
        EXPECT_EQ(TLineBuffer::SplitLines(c.text), c.lines);
        TLineBuffer buffer;
        buffer.Reset(c.text);
        EXPECT_EQ(buffer.Lines(), c.lines);
        // Text always joins with '\n', whatever breaks the input used.
        EXPECT_EQ(buffer.Text(), c.lines.join(u'\n'));
        // Typed in, the same breaks give the same lines.
        TLineBuffer typed;
        typed.Replace({0, 0}, {0, 0}, c.text);
        EXPECT_EQ(typed.Lines(), c.lines);
    }
}

TEST(LineBuffer, AnEmptyBufferHasOneEmptyLineAndNoHistory) {
    TLineBuffer fresh;
    TLineBuffer reset;
    reset.Replace({0, 0}, {0, 0}, u"12\n34"_qs);
    // Reset with an empty list also clears the history left by the earlier edit.
    reset.Reset(QStringList());
    for (const TLineBuffer* buffer : {&fresh, &reset}) {
        EXPECT_EQ(buffer->LineCount(), 1);
        EXPECT_EQ(buffer->Line(0), QString());
        EXPECT_EQ(buffer->Text(), QString());
        EXPECT_EQ(buffer->End(), (TTextPosition{0, 0}));
        // Any place clamps to the only place an empty buffer has.
        EXPECT_EQ(buffer->Clamp({3, 7}), (TTextPosition{0, 0}));
        EXPECT_EQ(buffer->Clamp({-2, 7}), (TTextPosition{0, 0}));
        EXPECT_EQ(buffer->TextBetween({-1, -1}, {5, 5}), QString());
        EXPECT_FALSE(buffer->IsModified());
        EXPECT_FALSE(buffer->CanUndo());
        EXPECT_FALSE(buffer->CanRedo());
    }
    const quint64 revision = fresh.Revision();
    // With no history, undo and redo report nothing and the revision stays the same.
    EXPECT_FALSE(fresh.Undo().has_value());
    EXPECT_FALSE(fresh.Redo().has_value());
    EXPECT_EQ(fresh.Revision(), revision);
    EXPECT_FALSE(fresh.IsModified());
}

namespace {
// Ten lines "l0" .. "l9".
QString TenLines() {
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QString("l%1").arg(i);
    return lines.join(u'\n');
}
} // namespace

TEST(LineBuffer, ReplacesWithPositionsInEitherOrderAndOutOfRangeClamped) {
    const struct {
        const char* name;
        TTextPosition from, to;
        QString text;
        QString result;
        TTextPosition caret;
        QString removed;
    } cases[] = {
        {"many lines backwards",
         {7, 1},
         {2, 1},
         u"X\r\nY"_qs,
         u"l0\nl1\nlX\nY7\nl8\nl9"_qs,
         {3, 1},
         u"2\nl3\nl4\nl5\nl6\nl"_qs},
        {"many lines forwards",
         {2, 1},
         {7, 1},
         u"X\r\nY"_qs,
         u"l0\nl1\nlX\nY7\nl8\nl9"_qs,
         {3, 1},
         u"2\nl3\nl4\nl5\nl6\nl"_qs},
        {"all of it, from past the end", {99, 99}, {-5, 3}, u"new"_qs, u"new"_qs, {0, 3}, TenLines()},
        {"column past the line end",
         {4, 40},
         {5, 0},
         QString(),
         u"l0\nl1\nl2\nl3\nl4l5\nl6\nl7\nl8\nl9"_qs,
         {4, 2},
         u"\n"_qs},
        {"negative column", {3, -4}, {3, 1}, u"L"_qs, u"l0\nl1\nl2\nL3\nl4\nl5\nl6\nl7\nl8\nl9"_qs, {3, 1}, u"l"_qs},
        {"below the last line", {12, 0}, {12, 0}, u"\n"_qs, TenLines() + u"\n"_qs, {10, 0}, QString()},
        {"above the first line", {-1, 1}, {-1, 1}, u"x"_qs + kParagraph, u"x\n"_qs + TenLines(), {1, 0}, QString()},
        {"lines joined, break inserted", {0, 2}, {1, 0}, u"\r"_qs, TenLines(), {1, 0}, u"\n"_qs},
    };
    // In "many lines backwards", the range from {2, 1} to {7, 1} removes "2\nl3…l6\nl". The
    // inserted "X\r\nY" becomes "X\nY", leaving "lX" and "Y7", and the caret at {3, 1} after "Y".
    // In "all of it", {99, 99} clamps to {9, 2} and {-5, 3} clamps to {0, 0}.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLineBuffer buffer;
        buffer.Reset(TenLines());
        EXPECT_EQ(buffer.TextBetween(c.from, c.to), c.removed);
        EXPECT_EQ(buffer.TextBetween(c.to, c.from), c.removed);
        // The edit's start is the earlier of the two clamped ends, whichever order they were given
        // in.
        const TTextPosition start = std::min(buffer.Clamp(c.from), buffer.Clamp(c.to));
        const TLineEdit edit = buffer.Replace(c.from, c.to, c.text);
        EXPECT_EQ(buffer.Text(), c.result);
        EXPECT_EQ(edit.Caret, c.caret);
        EXPECT_EQ(edit.FromLine, start.Line);
        EXPECT_TRUE(buffer.IsModified());
        // Undo puts back exactly what was there and leaves the caret after it.
        const std::optional<TLineEdit> undone = buffer.Undo();
        ASSERT_TRUE(undone);
        EXPECT_EQ(buffer.Text(), TenLines());
        // The undo caret sits right after the restored text, so the text from the start to it is
        // exactly what was removed.
        EXPECT_EQ(buffer.TextBetween(start, undone->Caret), c.removed);
        // Undo returns to the text Reset marked as saved, so the mark clears again.
        EXPECT_FALSE(buffer.IsModified());
        const std::optional<TLineEdit> redone = buffer.Redo();
        ASSERT_TRUE(redone);
        EXPECT_EQ(buffer.Text(), c.result);
        EXPECT_EQ(redone->Caret, c.caret);
    }
}

TEST(LineBuffer, ReplacingNothingWithNothingIsNoEdit) {
    TLineBuffer buffer;
    buffer.Reset(u"12\n34"_qs);
    // This join and undo leave a redo pending, which the empty replaces below must not drop.
    buffer.Replace({0, 2}, {1, 0}, QString());
    ASSERT_TRUE(buffer.Undo());
    ASSERT_TRUE(buffer.CanRedo());
    const quint64 revision = buffer.Revision();
    // Backspace at the very start, delete at the very end: nothing to take away.
    for (const TTextPosition at : {TTextPosition{0, 0}, TTextPosition{1, 2}, TTextPosition{9, 9}}) {
        const TLineEdit edit = buffer.Replace(at, at, QString(), TUndoJoin::Typing);
        EXPECT_EQ(edit.Caret, buffer.Clamp(at));
        EXPECT_EQ(edit.FromLine, buffer.Clamp(at).Line);
    }
    EXPECT_EQ(buffer.Text(), u"12\n34"_qs);
    EXPECT_EQ(buffer.Revision(), revision);
    EXPECT_FALSE(buffer.IsModified());
    EXPECT_FALSE(buffer.CanUndo());
    EXPECT_TRUE(buffer.CanRedo());
}

TEST(LineBuffer, TypingRunsOnAsOneUndoStep) {
    // An action is typing a text at a place, marking the text saved or an undo.
    enum class TKind { Edit, Save, Undo };
    struct TAction {
        TTextPosition at;
        QString text;
        TUndoJoin join = TUndoJoin::Typing;
        TKind kind = TKind::Edit;
    };
    // Markers that mark the text saved or undo in the middle of a run. Their place and text are
    // unused.
    const TAction saved{{}, {}, TUndoJoin::Typing, TKind::Save};
    const TAction undo{{}, {}, TUndoJoin::Typing, TKind::Undo};
    const struct {
        const char* name;
        std::vector<TAction> actions;
        // The text after each undo, until there is nothing left to undo.
        QStringList undone;
    } cases[] = {
        {"characters at the caret", {{{0, 0}, u"1"_qs}, {{0, 1}, u"2"_qs}, {{0, 2}, u"3"_qs}}, {QString()}},
        {"a line break ends the step it is typed into",
         {{{0, 0}, u"1"_qs}, {{0, 1}, u"2"_qs}, {{0, 2}, u"\n"_qs}, {{1, 0}, u"3"_qs}},
         {u"12\n"_qs, QString()}},
        {"any kind of break ends it",
         {{{0, 0}, u"1"_qs}, {{0, 1}, u"\r\n"_qs}, {{1, 0}, u"2"_qs}, {{1, 1}, kParagraph}, {{2, 0}, u"3"_qs}},
         {u"1\n2\n"_qs, u"1\n"_qs, QString()}},
        {"a save in between splits",
         {{{0, 0}, u"1"_qs}, saved, {{0, 1}, u"2"_qs}, {{0, 2}, u"3"_qs}},
         {u"1"_qs, QString()}},
        {"typing elsewhere splits",
         {{{0, 0}, u"1"_qs}, {{0, 1}, u"2"_qs}, {{0, 0}, u"3"_qs}, {{0, 1}, u"4"_qs}},
         {u"12"_qs, QString()}},
        {"separate edits never join",
         {{{0, 0}, u"1"_qs, TUndoJoin::Separate}, {{0, 1}, u"2"_qs, TUndoJoin::Separate}},
         {u"1"_qs, QString()}},
        {"typing after a separate edit starts a step",
         {{{0, 0}, u"1"_qs, TUndoJoin::Separate}, {{0, 1}, u"2"_qs}, {{0, 2}, u"3"_qs}},
         {u"1"_qs, QString()}},
        {"a separate edit at the caret does not join typing",
         {{{0, 0}, u"1"_qs}, {{0, 1}, u"2"_qs, TUndoJoin::Separate}, {{0, 2}, u"3"_qs}},
         {u"12"_qs, u"1"_qs, QString()}},
        {"several characters at once run on too",
         {{{0, 0}, u"12"_qs}, {{0, 2}, u"34"_qs}, {{0, 4}, u"5\n"_qs}},
         {QString()}},
        {"a break inside what is typed ends the step before it",
         {{{0, 0}, u"1"_qs}, {{0, 1}, u"2\n3"_qs}, {{1, 1}, u"4"_qs}},
         {u"12\n3"_qs, u"1"_qs, QString()}},
        {"typing where an undone step ended starts a step",
         {{{0, 0}, u"ab"_qs, TUndoJoin::Separate}, {{0, 0}, u"1"_qs}, undo, {{0, 1}, u"c"_qs}, {{0, 2}, u"d"_qs}},
         {u"ab"_qs, QString()}},
        {"a break alone is a step of its own",
         {{{0, 0}, u"\n"_qs}, {{1, 0}, u"1"_qs}, {{1, 1}, u"2"_qs}},
         {u"\n"_qs, QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLineBuffer buffer;
        for (const TAction& action : c.actions) {
            if (action.kind == TKind::Save)
                buffer.SetModified(false);
            else if (action.kind == TKind::Undo)
                ASSERT_TRUE(buffer.Undo());
            else
                buffer.Replace(action.at, action.at, action.text, action.join);
        }
        QStringList undone;
        // The cap ends the loop if undo never runs out.
        while (buffer.Undo() && undone.size() < 10)
            undone << buffer.Text();
        EXPECT_EQ(undone, c.undone);
    }
}

TEST(LineBuffer, TypingAfterAnUndoStartsAStepAndDropsTheRedo) {
    TLineBuffer buffer;
    // The two typed characters join. The separate break is its own step.
    buffer.Replace({0, 0}, {0, 0}, u"1"_qs, TUndoJoin::Typing);
    buffer.Replace({0, 1}, {0, 1}, u"2"_qs, TUndoJoin::Typing);
    buffer.Replace({0, 2}, {0, 2}, u"\n"_qs, TUndoJoin::Separate);
    ASSERT_TRUE(buffer.Undo());
    // A redo is pending, so this typing cannot join "12". It starts a new step and drops the redo.
    buffer.Replace({0, 2}, {0, 2}, u"3"_qs, TUndoJoin::Typing);
    EXPECT_EQ(buffer.Text(), u"123"_qs);
    EXPECT_FALSE(buffer.CanRedo());
    ASSERT_TRUE(buffer.Undo());
    EXPECT_EQ(buffer.Text(), u"12"_qs);
}

TEST(LineBuffer, TheModifiedMarkFollowsUndoBackToTheSavedText) {
    TLineBuffer buffer;
    // Reset marks its text as saved.
    buffer.Reset(u"1"_qs);
    buffer.Replace({0, 1}, {0, 1}, u"\n2"_qs);
    buffer.Replace({1, 1}, {1, 1}, u"\n3"_qs);
    buffer.SetModified(false);
    EXPECT_FALSE(buffer.IsModified());
    // Saved after both edits, so one undo and then two undos away from that text are both
    // modified.
    ASSERT_TRUE(buffer.Undo());
    EXPECT_TRUE(buffer.IsModified());
    ASSERT_TRUE(buffer.Undo());
    EXPECT_TRUE(buffer.IsModified());
    ASSERT_TRUE(buffer.Redo());
    ASSERT_TRUE(buffer.Redo());
    EXPECT_FALSE(buffer.IsModified());
    // Marked modified by hand, no undo or redo reaches the saved text any more.
    buffer.SetModified(true);
    ASSERT_TRUE(buffer.Undo());
    ASSERT_TRUE(buffer.Redo());
    EXPECT_TRUE(buffer.IsModified());
    // Saved, undone, then edited: the saved text is gone from the history for good.
    buffer.SetModified(false);
    ASSERT_TRUE(buffer.Undo());
    // This step replaces the saved snapshot in the history, so neither undo nor redo can clear the
    // mark again.
    buffer.Replace({0, 0}, {0, 0}, u"x"_qs);
    ASSERT_TRUE(buffer.Undo());
    EXPECT_TRUE(buffer.IsModified());
    ASSERT_TRUE(buffer.Redo());
    EXPECT_TRUE(buffer.IsModified());
}

TEST(LineBuffer, RevisionCountsChangesOnly) {
    TLineBuffer buffer;
    quint64 last = buffer.Revision();
    // Whether each step must change the revision.
    const struct {
        const char* name;
        std::function<void()> step;
        bool changes;
    } steps[] = {
        {"reset", [&] { buffer.Reset(u"1\n2"_qs); }, true},
        {"reading",
         [&] {
             (void)buffer.Text();
             (void)buffer.TextBetween({0, 0}, {1, 1});
             (void)buffer.Clamp({5, 5});
         },
         false},
        {"replace",
         [&] {
             buffer.Replace({1, 1}, {1, 1}, u"3"_qs);
         },
         true},
        {"typing",
         [&] {
             buffer.Replace({1, 2}, {1, 2}, u"4"_qs, TUndoJoin::Typing);
         },
         true},
        {"joined typing",
         [&] {
             buffer.Replace({1, 3}, {1, 3}, u"5"_qs, TUndoJoin::Typing);
         },
         true},
        {"empty replace",
         [&] {
             buffer.Replace({0, 0}, {0, 0}, QString());
         },
         false},
        {"saved", [&] { buffer.SetModified(false); }, false},
        {"marked modified", [&] { buffer.SetModified(true); }, false},
        {"undo", [&] { buffer.Undo(); }, true},
        {"redo", [&] { buffer.Redo(); }, true},
        {"redo with nothing to redo", [&] { buffer.Redo(); }, false},
        {"deletion",
         [&] {
             buffer.Replace({0, 1}, {1, 0}, QString());
         },
         true},
        {"undo", [&] { buffer.Undo(); }, true},
        {"undo", [&] { buffer.Undo(); }, true},
        {"undo", [&] { buffer.Undo(); }, true},
        {"undo with nothing to undo", [&] { buffer.Undo(); }, false},
        {"reset to the same text", [&] { buffer.Reset(u"1\n2"_qs); }, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        EXPECT_EQ(buffer.Revision() != last, s.changes);
        last = buffer.Revision();
    }
}

namespace {
// A place as an offset into the text with '\n' breaks, and back.
qsizetype OffsetOf(const TLineBuffer& buffer, TTextPosition position) {
    // The length of the text from the start to the place, with '\n' breaks counted once each.
    return buffer.TextBetween({0, 0}, position).size();
}
} // namespace

TEST(LineBuffer, PlacesFollowAnEditAsATextCursorWould) {
    // Each place is checked as an offset: before the edit it stays, inside the replaced text it goes to its start,
    // at or after the end it moves by what the edit added.
    std::mt19937 random(7);
    for (int run = 0; run < 200; ++run) {
        TLineBuffer buffer;
        buffer.Reset(QStringLiteral("12\n345\n\n6789\nA"));
        // Always a real place in the current text, so the expected offsets need no clamping.
        const auto place = [&] {
            const int line = std::uniform_int_distribution<int>(0, buffer.LineCount() - 1)(random);
            const int column =
                std::uniform_int_distribution<int>(0, static_cast<int>(buffer.Line(line).size()))(random);
            return TTextPosition{line, column};
        };
        TTextPosition from = place(), to = place(), watched = place();
        if (to < from)
            std::swap(from, to);
        // Cycles through a pure deletion, an insertion that adds a line, and an insertion within
        // one line.
        const QString inserted = run % 3 == 0   ? QString()
                                 : run % 3 == 1 ? QStringLiteral("x\ny")
                                                : QStringLiteral("zz");
        const qsizetype fromOffset = OffsetOf(buffer, from), toOffset = OffsetOf(buffer, to);
        const qsizetype watchedOffset = OffsetOf(buffer, watched);
        const TLineEdit edit = buffer.Replace(from, to, inserted);
        const TTextPosition shifted = ShiftedByEdit(watched, from, to, edit.Caret);
        // For example, with from at offset 1, to at offset 5 and "zz" inserted: a watched offset
        // of 0 stays 0, 3 moves to 1, and 7 moves to 7 + 2 - 4 = 5.
        const qsizetype expected = watchedOffset < fromOffset ? watchedOffset
                                   : watchedOffset < toOffset
                                       ? fromOffset
                                       : watchedOffset + inserted.size() - (toOffset - fromOffset);
        ASSERT_EQ(OffsetOf(buffer, shifted), expected) << "run " << run;
        // The shifted place must already be a real place in the new text.
        ASSERT_EQ(buffer.Clamp(shifted), shifted) << "run " << run;
    }
}
