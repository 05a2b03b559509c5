#pragma once

#include "PassingList.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

// The passing list straight from the text box's document: a line is a text block, and an empty last block
// after a final line break is not a line.
class TMemoLines : public TLineSource {
public:
    explicit TMemoLines(const QTextDocument& document) : document_(document) {}
    int LineCount() const override {
        const int blocks = document_.blockCount();
        return document_.lastBlock().length() <= 1 ? blocks - 1 : blocks;
    }
    QString Line(int index) const override {
        // Work reads lines in order, so the next block is one step from the last one; a jump looks it up.
        if (last_.isValid() && index == lastIndex_ + 1)
            last_ = last_.next();
        else if (!last_.isValid() || index != lastIndex_)
            last_ = document_.findBlockByNumber(index);
        lastIndex_ = index;
        return last_.text();
    }
    // All lines in one pass, for work that reads the whole list.
    QStringList All() const {
        QStringList lines;
        const int count = LineCount();
        lines.reserve(count);
        QTextBlock block = document_.begin();
        for (int i = 0; i < count && block.isValid(); ++i, block = block.next())
            lines << block.text();
        return lines;
    }

private:
    const QTextDocument& document_;
    mutable QTextBlock last_;
    mutable int lastIndex_ = -1;
};

// The whole text exactly as typed: the blocks joined with line breaks. QTextDocument::toPlainText() would turn
// non-breaking spaces into plain ones, so a saved race would no longer match what was opened or typed.
inline QString MemoText(const QTextDocument& document) {
    QString text;
    text.reserve(document.characterCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            text += u'\n';
        text += block.text();
    }
    return text;
}
