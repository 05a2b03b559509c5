/*
 * Start numbers are compared after ASCII-only case folding, and flag lines are recognised the same
 * way. Passing text is split into lines the way the list counts them.
 */
#include "PassingList.h"

namespace {
QChar FoldChar(QChar c) {
    const char16_t u = c.unicode();
    // Only a to z are shifted: 'b' becomes 'B', while digits and accented letters pass unchanged.
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - (u'a' - u'A'))) : c;
}
} // namespace

QString FoldStartNumber(const QString& text) {
    QString folded = text;
    for (QChar& c : folded)
        c = FoldChar(c);
    return folded;
}

bool SameStartNumber(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    // Compares character by character without building folded copies.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i]))
            return false;
    return true;
}

bool IsFlagLine(const QString& text) {
    return text.size() == 4 && SameStartNumber(text, QStringLiteral("VLAG"));
}

// For example, "12\r\n7\r\r\n" gives "12", "7" and "". The CR LF counts as one break, the lone CR
// as another, and nothing follows the last break.
QStringList SplitPassingText(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}
