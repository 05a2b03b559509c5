// The passing-list reader: file bytes to memo text, the memo's lines, and the start-number comparisons
// every later step relies on.
#include "FuzzSupport.h"

#include "files/RaceFiles.h"
#include "model/PassingList.h"

#include <QStringList>

namespace {
// True only when folded has the same length as text and each code unit is unchanged, except ASCII
// a to z, which must become A to Z; so "é1a" must fold to "é1A".
bool FoldsAsAscii(const QString& text, const QString& folded) {
    if (folded.size() != text.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // Subtracting 32 lowers 'a' (0x61) to 'A' (0x41); no other character is touched.
        const char16_t want = (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
        if (folded[i].unicode() != want)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = FuzzBytes(data, size);
    const QString text = DecodePassingText(bytes);
    FUZZ_REQUIRE(!text.contains(u'\r'));
    // Every byte survives apart from the line breaks, which come back as CR LF.
    FUZZ_REQUIRE(EncodePassingText(text) == CrLfBreaks(bytes));

    const QStringList lines = SplitPassingText(text);
    const qsizetype breaks = text.count(u'\n');
    const bool openLastLine = !text.isEmpty() && !text.endsWith(u'\n');
    // For example, "a\nb" has one break and an open last line, so two lines; "a\n" gives one line
    // and "" gives none.
    FUZZ_REQUIRE(lines.size() == breaks + (openLastLine ? 1 : 0));
    // Joining the lines with breaks, and adding the final break back only when the text ended on
    // one, rebuilds the text exactly.
    FUZZ_REQUIRE(lines.join(u'\n') + (openLastLine || text.isEmpty() ? QString() : QStringLiteral("\n")) == text);

    const TStringListLines source(lines);
    FUZZ_REQUIRE(source.LineCount() == lines.size());
    FUZZ_REQUIRE(source.Line(-1).isEmpty() && source.Line(source.LineCount()).isEmpty());

    // Holds the fold of line i - 1, so each neighbouring pair is compared once.
    QString previousFolded;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        FUZZ_REQUIRE(!line.contains(u'\n'));
        const QString folded = FoldStartNumber(line);
        FUZZ_REQUIRE(FoldsAsAscii(line, folded));
        // Since the fold uppercases a to z, "vlag" and "Vlag" count as flag lines too.
        FUZZ_REQUIRE(IsFlagLine(line) == (folded == QStringLiteral("VLAG")));
        FUZZ_REQUIRE(SameStartNumber(line, line));
        FUZZ_REQUIRE(SameStartNumber(line, folded));
        if (i > 0) {
            const bool same = SameStartNumber(lines[i - 1], line);
            // Two start numbers match exactly when their folds are equal, in either order.
            FUZZ_REQUIRE(same == (previousFolded == folded));
            FUZZ_REQUIRE(same == SameStartNumber(line, lines[i - 1]));
        }
        previousFolded = folded;
    }
    return 0;
}
