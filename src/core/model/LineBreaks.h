#pragma once

#include <QStringView>

// What ends a line of the passing list: CR LF, a lone CR or a lone LF, in the list, its file and the clipboard alike.
// The text box also breaks at U+2029, the paragraph end of input methods and rich-text clipboards, so a pasted
// paragraph becomes a line; everywhere else U+2029 is a character of the line.
enum class TLineBreaks { List, TextBox };

// The length of the line break that starts at text[at]: 2 for CR LF, 1 for another break, 0 where none starts.
// Kept inline: every split of a million-line list asks it for each character.
inline qsizetype LineBreakAt(QStringView text, qsizetype at, TLineBreaks breaks = TLineBreaks::List) {
    const char16_t c = text[at].unicode();
    if (c == u'\r')
        return at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
    return c == u'\n' || (c == u'\u2029' && breaks == TLineBreaks::TextBox) ? 1 : 0;
}

// Whether the text's last character ends a line in the list: a final line break leaves no empty last line there.
inline bool TextEndsWithLineBreak(QStringView text) {
    return !text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r');
}
