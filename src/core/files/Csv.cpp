/*
 * Encodes and decodes single CSV fields: CsvField blanks control characters, guards formula-like
 * text with an apostrophe and quotes fields holding a separator or quote, while CsvFieldText
 * removes that one apostrophe again.
 */
#include "files/Csv.h"

#include <algorithm>

namespace {
bool IsFormulaLead(QChar c) {
    return QStringLiteral("=+-@\t\r\n").contains(c);
}

bool NeedsQuotes(QChar c) {
    return c == u';' || c == u',' || c == u'\t' || c == u'"';
}
} // namespace

bool StartsLikeFormula(const QString& text) {
    qsizetype i = 0;
    // Leading apostrophes are skipped, so "'=1" still counts as formula-like: it gets a second
    // apostrophe, and reading back strips exactly one.
    while (i < text.size() && text[i] == u'\'')
        ++i;
    return i < text.size() && IsFormulaLead(text[i]);
}

QString CsvField(const QString& text) {
    QString field = text;
    for (QChar& c : field)
        if (c.unicode() < 0x20 && c != u'\t')
            c = u' ';
    if (StartsLikeFormula(field))
        field.prepend(u'\'');
    if (std::none_of(field.cbegin(), field.cend(), NeedsQuotes))
        return field;
    // Embedded quotes are doubled, so a"b is written as "a""b".
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

QString CsvFieldText(const QString& field) {
    if (field.startsWith(u'\'') && StartsLikeFormula(field.mid(1)))
        return field.mid(1);
    return field;
}
