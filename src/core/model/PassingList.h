#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Read access to the passing list by line index. The window's text box answers straight from the lines it keeps,
// so nothing has to copy the whole list for one passing.
class TLineSource {
public:
    virtual ~TLineSource() = default;
    virtual int LineCount() const = 0;
    virtual QString Line(int index) const = 0;
};

class TStringListLines : public TLineSource {
public:
    explicit TStringListLines(const QStringList& lines) : lines_(lines) {}
    int LineCount() const override { return static_cast<int>(lines_.size()); }
    QString Line(int index) const override { return lines_.value(index); }

private:
    const QStringList& lines_;
};

// The passing list a race keeps and edits: the window's text box, or plain text in memory for the command-line
// tool and the tests. Texts use '\n' line ends. Every change, made here or by the operator typing, is reported to
// the listener with the first line it may have touched, so whatever was counted over the lines above stays valid.
class TPassingList : public TLineSource {
public:
    using TEditListener = std::function<void(int fromLine)>;

    // The whole list, with a final '\n' when it ends with a line break.
    virtual QString Text() const = 0;
    // Replaces the whole list; the modified mark is left to the caller. The lines are those SplitPassingText finds
    // in `text`.
    virtual void SetText(const QString& text) = 0;
    // The same, when the caller has split the text already: `lines` must be SplitPassingText(text).
    virtual void SetText(const QString& text, const QStringList& /*lines*/) { SetText(text); }
    // Adds text after the very end, wherever the caret is; marks the list modified.
    virtual void Append(const QString& text) = 0;
    // Whether the text's last character is a line break (an empty list has none).
    virtual bool EndsWithLineBreak() const = 0;
    // Takes line `index` out with one line break, so the lines around it close up; marks the list modified.
    virtual void RemoveLine(int index) = 0;
    // The mark of unsaved work: set by any edit, cleared by the race when it is saved or replaced.
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
    // Every line in one pass, for work that reads the whole list.
    virtual QStringList AllLines() const;

    void SetEditListener(TEditListener listener) { listener_ = std::move(listener); }

protected:
    void ReportEdit(int fromLine) const {
        if (listener_)
            listener_(fromLine);
    }

private:
    TEditListener listener_;
};

// A passing list held as lines in memory.
class TTextPassingList : public TPassingList {
public:
    TTextPassingList() = default;
    explicit TTextPassingList(const QString& text) { SetText(text); }

    int LineCount() const override { return static_cast<int>(lines_.size()); }
    QString Line(int index) const override { return lines_.value(index); }
    QString Text() const override;
    void SetText(const QString& text) override;
    void SetText(const QString& text, const QStringList& lines) override;
    void Append(const QString& text) override;
    bool EndsWithLineBreak() const override { return endsWithBreak_; }
    void RemoveLine(int index) override;
    bool IsModified() const override { return modified_; }
    void SetModified(bool modified) override { modified_ = modified; }
    QStringList AllLines() const override { return lines_; }

private:
    QStringList lines_;
    bool endsWithBreak_ = false;
    bool modified_ = false;
};

// ASCII letters a-z taken as A-Z, nothing else folded.
QString FoldStartNumber(const QString& text);
// The same rider: same length, equal after ASCII folding.
bool SameStartNumber(const QString& a, const QString& b);
// A line that reads "VLAG" in any ASCII letter case.
bool IsFlagLine(const QString& text);

// The text of a flag line as F12 and the flag button append it.
inline const QString kFlagLineText = QStringLiteral("vlag");

// Lines of a text as the passing list counts them: a line break (LineBreakAt) ends a line, and an empty last line
// after a final line break is not a line.
QStringList SplitPassingText(const QString& text);
