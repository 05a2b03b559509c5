/*
 * Holds a passing list as lines in memory and provides the start-number helpers. TTextPassingList
 * keeps the lines SplitPassingText finds plus a flag for a final break, so Text can rebuild the
 * whole text. Every change calls ReportEdit with the first line it may alter. Start numbers
 * compare after folding only ASCII a-z to A-Z.
 */
#include "model/PassingList.h"

#include "model/LineBreaks.h"
#include "model/SharedTexts.h"

#include <algorithm>

namespace {
// Only a-z moves to A-Z; every other character, accented letters included, stays as it is.
QChar FoldChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - (u'a' - u'A'))) : c;
}
} // namespace

QStringList TPassingList::AllLines() const {
    QStringList lines;
    const int count = LineCount();
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << Line(i);
    return lines;
}

QString TTextPassingList::Text() const {
    QString text = lines_.join(u'\n');
    if (endsWithBreak_)
        text += u'\n';
    return text;
}

void TTextPassingList::SetText(const QString& text) {
    SetText(text, SplitPassingText(text));
}

void TTextPassingList::SetText(const QString& text, const QStringList& lines) {
    lines_ = lines;
    endsWithBreak_ = TextEndsWithLineBreak(text);
    ReportEdit(0);
}

void TTextPassingList::Append(const QString& text) {
    // Without a final break the appended text continues the last line.
    const int firstTouched = std::max(0, LineCount() - (endsWithBreak_ ? 0 : 1));
    const QString whole = Text() + text;
    lines_ = SplitPassingText(whole);
    endsWithBreak_ = TextEndsWithLineBreak(whole);
    modified_ = true;
    ReportEdit(firstTouched);
}

void TTextPassingList::RemoveLine(int index) {
    if (index < 0 || index >= LineCount())
        return;
    lines_.removeAt(index);
    // An empty list has no last character, so it has no final break either.
    if (lines_.isEmpty())
        endsWithBreak_ = false;
    modified_ = true;
    ReportEdit(index);
}

QString FoldStartNumber(const QString& text) {
    // Most start numbers are digits only: they come back as they are, without a copy.
    const auto lower = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return FoldChar(c) != c; });
    if (lower == text.cend())
        return text;
    QString folded = text;
    for (auto it = folded.begin() + (lower - text.cbegin()); it != folded.end(); ++it)
        *it = FoldChar(*it);
    return folded;
}

bool SameStartNumber(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i]))
            return false;
    return true;
}

bool IsFlagLine(const QString& text) {
    return text.size() == 4 && SameStartNumber(text, QStringLiteral("VLAG"));
}

QStringList SplitPassingText(const QString& text) {
    QStringList lines;
    // One line per line feed, give or take one: the list is allocated once.
    lines.reserve(text.count(u'\n') + 1);
    TSharedTexts<QStringView> shared;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // LineBreakAt answers the length of the break starting at i, or 0; two adjacent breaks give an
    // empty line between them.
    for (qsizetype i = 0; i < n;) {
        const qsizetype lineBreak = LineBreakAt(text, i);
        if (lineBreak == 0) {
            ++i;
            continue;
        }
        lines.append(shared.Take(QStringView(text).sliced(start, i - start)));
        i += lineBreak;
        start = i;
    }
    // Only a non-empty tail is a line, so a final break leaves no empty line and an empty text
    // gives no lines at all.
    if (start < n)
        lines.append(shared.Take(QStringView(text).sliced(start)));
    return lines;
}
