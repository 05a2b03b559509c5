/*
 * Holds editable text as a list of lines with a linear undo history. Replace turns every break
 * into LF and records the removed and inserted text as a step, or extends the last typing step;
 * Apply then rewrites the lines. Undo and Redo replay a step's inverse or the step itself through
 * the same Apply. done_ counts the applied steps, steps past it can be redone, clean_ is the step
 * count of the unmodified state, and revision_ grows with every change.
 */
#include "model/LineBuffer.h"

#include "model/LineBreaks.h"

#include <algorithm>
#include <utility>

namespace {
// Where text inserted at `from` ends.
TTextPosition EndOfInsert(TTextPosition from, const QString& text) {
    const qsizetype lastBreak = text.lastIndexOf(u'\n');
    if (lastBreak < 0)
        return {from.Line, from.Column + static_cast<int>(text.size())};
    return {from.Line + static_cast<int>(text.count(u'\n')), static_cast<int>(text.size() - lastBreak - 1)};
}

// CR LF, a lone CR, a lone LF and U+2029 each become one LF: "a\r\nb" gives "a\nb", so Apply
// splits on LF alone.
QString WithPlainBreaks(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype lineBreak = LineBreakAt(text, i, TLineBreaks::TextBox);
        plain += lineBreak == 0 ? text[i] : QChar(u'\n');
        i += std::max<qsizetype>(lineBreak, 1);
    }
    return plain;
}
} // namespace

// A trailing break leaves a final empty line: "a\n" gives ["a", ""], and an empty text gives one
// empty line.
QStringList TLineBuffer::SplitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype lineBreak = LineBreakAt(text, i, TLineBreaks::TextBox);
        if (lineBreak == 0) {
            ++i;
            continue;
        }
        lines << text.mid(start, i - start);
        i += lineBreak;
        start = i;
    }
    lines << text.mid(start);
    return lines;
}

QString TLineBuffer::TextBetween(TTextPosition from, TTextPosition to) const {
    from = Clamp(from);
    to = Clamp(to);
    // The two ends may come in either order.
    if (to < from)
        std::swap(from, to);
    if (from.Line == to.Line)
        return lines_[from.Line].mid(from.Column, to.Column - from.Column);
    QString text = lines_[from.Line].mid(from.Column);
    for (int line = from.Line + 1; line < to.Line; ++line)
        text += u'\n' + lines_[line];
    text += u'\n' + lines_[to.Line].left(to.Column);
    return text;
}

// Positions before the text go to its start, lines past its end go to End(), and columns are
// clamped into their line.
TTextPosition TLineBuffer::Clamp(TTextPosition position) const {
    if (position.Line < 0)
        return {0, 0};
    if (position.Line >= LineCount())
        return End();
    const int length = static_cast<int>(lines_[position.Line].size());
    return {position.Line, std::clamp(position.Column, 0, length)};
}

void TLineBuffer::Reset(QStringList lines) {
    if (lines.isEmpty())
        lines << QString();
    lines_ = std::move(lines);
    // A reset drops all history, and the fresh text counts as unmodified at zero steps.
    steps_.clear();
    done_ = 0;
    clean_ = 0;
    ++revision_;
}

TLineEdit TLineBuffer::Replace(TTextPosition from, TTextPosition to, const QString& text, TUndoJoin join) {
    from = Clamp(from);
    to = Clamp(to);
    if (to < from)
        std::swap(from, to);
    const QString inserted = WithPlainBreaks(text);
    // Nothing taken away and nothing put in (a backspace at the very start) is no edit: it must not mark the text
    // modified, leave an undo step that does nothing or drop what can be redone.
    if (from == to && inserted.isEmpty())
        return {from, from.Line};
    const bool joins = JoinsLastStep(from, to, inserted, join);
    const QString removed = TextBetween(from, to);
    // What cannot be redone any more cannot be the saved state either.
    steps_.resize(done_);
    if (clean_ && *clean_ > done_)
        clean_.reset();
    if (joins) {
        // A joined step only grows at its end: a join needs an insertion at the step's end with
        // nothing removed.
        steps_.back().Inserted += inserted;
    } else {
        steps_.push_back({from, removed, inserted, join == TUndoJoin::Typing});
        ++done_;
    }
    return {Apply(from, to, inserted), from.Line};
}

bool TLineBuffer::JoinsLastStep(TTextPosition from, TTextPosition to, const QString& text, TUndoJoin join) const {
    // Nothing joins with redo steps pending, over a selection, or when the last step is the saved
    // state, so undo never jumps past the clean point. Typed "ab" from (0,0) ends at (0,2): a "c"
    // typed there joins, giving "abc". A "\n" typed there joins too, but it ends the step, so the
    // next key starts a new one.
    if (join != TUndoJoin::Typing || done_ == 0 || done_ != steps_.size() || from != to || clean_ == done_)
        return false;
    const TStep& last = steps_.back();
    // A line break ends the step it is typed into.
    return last.Typing && last.Removed.isEmpty() && !last.Inserted.contains(u'\n') &&
           EndOfInsert(last.From, last.Inserted) == from && !text.isEmpty() && text.count(u'\n') <= 1 &&
           (!text.contains(u'\n') || text.endsWith(u'\n'));
}

std::optional<TLineEdit> TLineBuffer::Undo() {
    if (!CanUndo())
        return std::nullopt;
    // done_ is lowered first, so the latest applied step is undone: the span its insertion covers
    // gets back what it removed.
    const TStep& step = steps_[--done_];
    return TLineEdit{Apply(step.From, EndOfInsert(step.From, step.Inserted), step.Removed), step.From.Line};
}

std::optional<TLineEdit> TLineBuffer::Redo() {
    if (!CanRedo())
        return std::nullopt;
    const TStep& step = steps_[done_++];
    return TLineEdit{Apply(step.From, EndOfInsert(step.From, step.Removed), step.Inserted), step.From.Line};
}

void TLineBuffer::SetModified(bool modified) {
    if (modified)
        clean_.reset();
    else
        clean_ = done_;
}

TTextPosition TLineBuffer::Apply(TTextPosition from, TTextPosition to, const QString& text) {
    ++revision_;
    // The tail after `to` is taken before the lines are overwritten.
    const QString suffix = lines_[to.Line].mid(to.Column);
    QStringList parts = text.split(u'\n');
    const TTextPosition end =
        parts.size() == 1
            ? TTextPosition{from.Line, from.Column + static_cast<int>(parts[0].size())}
            : TTextPosition{from.Line + static_cast<int>(parts.size()) - 1, static_cast<int>(parts.back().size())};
    // For lines ["abc","def"], replacing (0,1)-(1,2) with "X\nY" gives suffix "f" and parts
    // ["aX","Yf"]: two lines replace two, and the end is (1,1).
    parts.front().prepend(QStringView(lines_[from.Line]).left(from.Column));
    parts.back() += suffix;
    // Lines from.Line..to.Line become `parts`: overwrite those both have, then add or take away the rest.
    const qsizetype replaced = to.Line - from.Line + 1;
    const qsizetype common = std::min<qsizetype>(replaced, parts.size());
    for (qsizetype i = 0; i < common; ++i)
        lines_[from.Line + i] = std::move(parts[i]);
    if (parts.size() > replaced)
        lines_.insert(from.Line + common, parts.size() - replaced, QString());
    else if (replaced > parts.size())
        lines_.remove(from.Line + common, replaced - parts.size());
    for (qsizetype i = common; i < parts.size(); ++i)
        lines_[from.Line + i] = std::move(parts[i]);
    return end;
}

// Positions before the edit stay put, those inside the removed span go to its start, and those
// after it move with its end. For the edit (0,1)-(1,2) ending at (1,1), position (1,4) becomes
// (1,3).
TTextPosition ShiftedByEdit(TTextPosition position, TTextPosition from, TTextPosition to, TTextPosition end) {
    if (position < from)
        return position;
    if (position < to)
        return from;
    if (position.Line == to.Line)
        return {end.Line, end.Column + position.Column - to.Column};
    return {position.Line + end.Line - to.Line, position.Column};
}
