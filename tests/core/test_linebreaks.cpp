// What ends a line: the passing list, its file and the text box share one rule, and only the text box breaks at
// U+2029.

#include "files/RaceFiles.h"
#include "model/LineBreaks.h"
#include "model/LineBuffer.h"
#include "model/PassingList.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {
const QString kParagraph = QString(QChar::ParagraphSeparator);
} // namespace

TEST(LineBreaks, LengthOfTheBreakAtEachPlace) {
    const struct {
        QString text;
        qsizetype at;
        qsizetype list;    // as the list, its file and the clipboard read
        qsizetype textBox; // as the text box reads
    } cases[] = {
        {u"a\r\nb"_qs, 1, 2, 2}, {u"a\r\nb"_qs, 2, 1, 1}, {u"a\rb"_qs, 1, 1, 1},     {u"a\nb"_qs, 1, 1, 1},
        {u"a\n\rb"_qs, 1, 1, 1}, {u"a\r"_qs, 1, 1, 1},    {u"ab"_qs, 0, 0, 0},       {u"a\u2029b"_qs, 1, 0, 1},
        {u"\u2028"_qs, 0, 0, 0}, {u"\u0085"_qs, 0, 0, 0}, {u"\u000b\f"_qs, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " at " + std::to_string(c.at));
        EXPECT_EQ(LineBreakAt(c.text, c.at), c.list);
        EXPECT_EQ(LineBreakAt(c.text, c.at, TLineBreaks::TextBox), c.textBox);
    }
}

// The list and the text box give the same lines, but for the empty line a final break leaves in the text box;
// U+2029 is a character of the line in the list and a break in the text box. The file writes each break as CR LF.
TEST(LineBreaks, TheListAndTheTextBoxSplitAlike) {
    const struct {
        QString text;
        QStringList listLines;
        QStringList boxLines; // without the empty line after a final break
    } cases[] = {
        {u""_qs, {}, {}},
        {u"7"_qs, {u"7"_qs}, {u"7"_qs}},
        {u"7\r\n12\r\n"_qs, {u"7"_qs, u"12"_qs}, {u"7"_qs, u"12"_qs}},
        {u"7\r12\n\n3"_qs, {u"7"_qs, u"12"_qs, u""_qs, u"3"_qs}, {u"7"_qs, u"12"_qs, u""_qs, u"3"_qs}},
        {u"a\r\r\nb\r"_qs, {u"a"_qs, u""_qs, u"b"_qs}, {u"a"_qs, u""_qs, u"b"_qs}},
        {u"1"_qs + kParagraph + u"2\n"_qs, {u"1"_qs + kParagraph + u"2"_qs}, {u"1"_qs, u"2"_qs}},
        {u"1"_qs + kParagraph + u"\n"_qs, {u"1"_qs + kParagraph}, {u"1"_qs, u""_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(SplitPassingText(c.text), c.listLines);
        EXPECT_EQ(TTextPassingList(c.text).LineCount(), c.listLines.size());
        QStringList boxLines = TLineBuffer::SplitLines(c.text);
        if (c.text.isEmpty() || TextEndsWithLineBreak(c.text))
            boxLines.removeLast();
        EXPECT_EQ(boxLines, c.boxLines);
        TLineBuffer typed;
        typed.Replace({0, 0}, {0, 0}, c.text);
        EXPECT_EQ(typed.Text(), c.boxLines.join(u'\n') + (TextEndsWithLineBreak(c.text) ? u"\n"_qs : QString()));
        if (!c.text.contains(kParagraph)) { // Windows-1252 has no byte for it
            EXPECT_EQ(SplitPassingText(DecodePassingText(EncodePassingText(c.text))), c.listLines);
        }
    }
}
