#pragma once

#include <QString>
#include <QStringList>

#include <compare>
#include <optional>
#include <vector>

// A place in the text: a line and the UTF-16 column in it.
struct TTextPosition {
    int Line = 0;
    int Column = 0;
    friend auto operator<=>(const TTextPosition&, const TTextPosition&) = default;
};

// How an edit joins the undo history: typing at the caret runs on as one step until its line is broken.
enum class TUndoJoin { Separate, Typing };

// What an edit, an undo or a redo did: where the caret goes and the first line it may have changed.
struct TLineEdit {
    TTextPosition Caret;
    int FromLine = 0;
};

// Editable text kept as its lines, with an undo history and a modified mark. The passing list of a long race holds
// a million lines; as a list of lines it opens without building anything per line and every edit touches only the
// lines it changes. There is always at least one line: a text ending in a line break ends in an empty line.
class TLineBuffer {
public:
    TLineBuffer() : lines_{QString()} {}

    int LineCount() const { return static_cast<int>(lines_.size()); }
    const QString& Line(int index) const { return lines_[index]; }
    const QStringList& Lines() const { return lines_; }
    // The lines joined with '\n'.
    QString Text() const { return lines_.join(u'\n'); }
    QString TextBetween(TTextPosition from, TTextPosition to) const;
    TTextPosition End() const { return {LineCount() - 1, static_cast<int>(lines_.back().size())}; }
    // The nearest place that exists.
    TTextPosition Clamp(TTextPosition position) const;

    // A new text with no history, unmodified. `lines` are SplitLines of the text, so a caller that has them saves
    // the split.
    void Reset(const QString& text) { Reset(SplitLines(text)); }
    void Reset(QStringList lines);

    // Replaces the text between two places (in either order) with `text`, broken into lines as the text box breaks
    // them (TLineBreaks::TextBox); one step for undo.
    TLineEdit Replace(TTextPosition from, TTextPosition to, const QString& text, TUndoJoin join = TUndoJoin::Separate);
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    std::optional<TLineEdit> Undo();
    std::optional<TLineEdit> Redo();

    // Set by every edit; an undo back to where it was cleared clears it again.
    bool IsModified() const { return !clean_ || *clean_ != done_; }
    void SetModified(bool modified);
    // Counts every change of the text, so a caller can tell that nothing changed.
    quint64 Revision() const { return revision_; }

    // The lines of a text as the text box breaks them (TLineBreaks::TextBox: the list's breaks and U+2029); a final
    // line break leaves an empty last line.
    static QStringList SplitLines(const QString& text);

private:
    struct TStep {
        TTextPosition From;
        QString Removed;
        QString Inserted;
        bool Typing = false;
    };

    // The change itself, without history; `text` holds only '\n' breaks. Answers the end of the inserted text.
    TTextPosition Apply(TTextPosition from, TTextPosition to, const QString& text);
    bool JoinsLastStep(TTextPosition from, TTextPosition to, const QString& text, TUndoJoin join) const;

    QStringList lines_;
    std::vector<TStep> steps_;
    // steps_[0, done_) are applied; the rest can be redone.
    size_t done_ = 0;
    // The history position the saved text matches; none when no undo or redo can get back to it.
    std::optional<size_t> clean_ = 0;
    quint64 revision_ = 0;
};

// Where a place in the text ends up when the text from `from` to `to` is replaced by text that ends at `end`: a place
// before the change stays, one inside the replaced text goes to its start, one after it moves along with the text.
TTextPosition ShiftedByEdit(TTextPosition position, TTextPosition from, TTextPosition to, TTextPosition end);
