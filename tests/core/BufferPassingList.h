/*
 * Adapts a line buffer with undo to the passing-list interface. Each change goes through SetText,
 * Replace, Undo or Redo, and each calls ReportEdit with the first line that change touched. A
 * final line break leaves an empty last line in the buffer: LineCount and Line hide it, while Text
 * and EndsWithLineBreak see it.
 */
#pragma once

#include "model/LineBuffer.h"
#include "model/PassingList.h"

// The passing list as the window's text box keeps it: lines in a buffer with undo, every edit reported from the first
// line it touched.
class TBufferPassingList : public TPassingList {
public:
    int LineCount() const override {
        const int lines = buffer_.LineCount();
        // For "100\n8\n" the buffer holds three lines and two are counted.
        return buffer_.Line(lines - 1).isEmpty() ? lines - 1 : lines;
    }
    QString Line(int index) const override {
        return index >= 0 && index < LineCount() ? buffer_.Line(index) : QString();
    }
    QString Text() const override { return buffer_.Text(); }
    void SetText(const QString& text) override {
        buffer_.Reset(text);
        ReportEdit(0);
    }
    void Append(const QString& text) override { Replace(buffer_.End(), buffer_.End(), text); }
    bool EndsWithLineBreak() const override {
        // A buffer of a single line has no break at all, even when that line is empty.
        return buffer_.LineCount() > 1 && buffer_.Line(buffer_.LineCount() - 1).isEmpty();
    }
    void RemoveLine(int index) override {
        if (index < 0 || index >= LineCount())
            return;
        const int length = static_cast<int>(buffer_.Line(index).size());
        if (index > 0)
            Replace({index - 1, static_cast<int>(buffer_.Line(index - 1).size())}, {index, length}, QString());
        else if (buffer_.LineCount() > 1)
            Replace({0, 0}, {1, 0}, QString());
        else
            Replace({0, 0}, {0, length}, QString());
    }
    bool IsModified() const override { return buffer_.IsModified(); }
    void SetModified(bool modified) override { buffer_.SetModified(modified); }

    void Replace(TTextPosition from, TTextPosition to, const QString& text, TUndoJoin join = TUndoJoin::Separate) {
        ReportEdit(buffer_.Replace(from, to, text, join).FromLine);
    }
    void Undo() {
        if (const std::optional<TLineEdit> edit = buffer_.Undo())
            ReportEdit(edit->FromLine);
    }
    void Redo() {
        if (const std::optional<TLineEdit> edit = buffer_.Redo())
            ReportEdit(edit->FromLine);
    }
    const TLineBuffer& Buffer() const { return buffer_; }

private:
    TLineBuffer buffer_;
};
