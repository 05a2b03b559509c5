/*
 * Each text must yield the characters Windows-1252 cannot encode, each once and in the order first
 * met, or nothing. A literal question mark counts as holdable, and a character outside the first
 * plane is reported whole.
 */
#include "files/Win1252Check.h"

#include <gtest/gtest.h>

TEST(Win1252Check, NamesTheCharactersARaceFileCannotHold) {
    const struct Case {
        const char* name;
        QString text;
        QString cannot;
    } cases[] = {
        {"digits, letters and line breaks", QStringLiteral("12\n7a\nVLAG\n"), QString()},
        {"Windows-1252 letters and signs", QString::fromUtf8("5é\n€3\nŠ\n"), QString()},
        {"a question mark is no loss", QStringLiteral("5?\n"), QString()},
        {"a Polish letter", QString::fromUtf8("5Ł\n"), QString::fromUtf8("Ł")},
        {"each once, in order", QString::fromUtf8("Ł1\nω\nŁ2\n"), QString::fromUtf8("Łω")},
        {"a character outside the first plane", QString::fromUtf8("7😀\n"), QString::fromUtf8("😀")},
        {"a lone surrogate", QString(QChar(0xD800)), QString(QChar(0xD800))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharactersWin1252CannotHold(c.text).toStdString(), c.cannot.toStdString()) << c.name;
    // The second argument caps the answer: of three such characters only the first two come back.
    EXPECT_EQ(CharactersWin1252CannotHold(QString::fromUtf8("ŁωЖ"), 2).toStdString(), std::string("Łω"));
}
