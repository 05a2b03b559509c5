#include "files/Win1252Check.h"

#include "files/Win1252.h"

QString CharactersWin1252CannotHold(const QString& text, int limit) {
    QString found;
    int count = 0;
    for (qsizetype i = 0; i < text.size() && count < limit; ++i) {
        const QChar c = text[i];
        QString character(c);
        // A character outside the first plane is a pair of units, and never a Windows-1252 byte.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            character += text[++i];
        else if (c == u'?' || EncodeWin1252Char(c.unicode()) != '?')
            continue;
        if (!found.contains(character)) {
            found += character;
            ++count;
        }
    }
    return found;
}
