/*
 * Tests whether bytes, or the start of a file, pass as a passing list of start numbers typed one
 * per line. The first test feeds byte strings straight to LooksLikePassingList. The second writes
 * files in a temporary folder and expects FileLooksLikePassingList to judge only the first
 * kPassingFileLookBytes.
 */
#include "files/PassingFileLook.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

TEST(PassingFileLook, TellsAPassingListFromOtherFiles) {
    const struct Case {
        const char* name;
        QByteArray head;
        bool looksLike;
    } cases[] = {
        {"empty file", QByteArray(), true},
        {"start numbers with CR LF", "12\r\n7\r\nvlag\r\n", true},
        {"old Mac and Unix breaks, letters, tabs", "12a\r7\n\t31\n", true},
        {"Windows-1252 letters", "5\xe9\r\n5\x80\r\n", true},
        {"a line as long as any start number may be", QByteArray(kLongestPassingLine, '9') + "\r\n1\r\n", true},
        {"one character more", QByteArray(kLongestPassingLine + 1, '9') + "\r\n", false},
        {"a long line without any break", QByteArray(1000, 'x'), false},
        {"PNG signature", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
        {"a NUL byte (UTF-16 text)", QByteArray("1\0002\0", 4), false},
        {"an escape byte", "12\r\n\x1b[0m\r\n", false},
    };
    // The case name is streamed into each failure message, so a failing row can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(LooksLikePassingList(c.head), c.looksLike) << c.name;
}

TEST(PassingFileLook, LooksOnlyAtTheStartOfAFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("lang.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray lines;
    // The text lines fill the whole part that is looked at, so the NUL bytes written after them
    // lie outside it.
    while (lines.size() < kPassingFileLookBytes)
        lines += "123\r\n";
    // What lies past the part looked at does not count.
    file.write(lines + QByteArray(5000, '\0'));
    file.close();
    EXPECT_TRUE(FileLooksLikePassingList(path));
    // A file that does not exist is expected to pass, like the empty case above.
    EXPECT_TRUE(FileLooksLikePassingList(folder.filePath("missing.txt")));
    QFile binary(folder.filePath("foto.png"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The eight-byte signature alone is expected to be enough for a rejection.
    binary.write(QByteArray("\x89PNG\r\n\x1a\n", 8));
    binary.close();
    EXPECT_FALSE(FileLooksLikePassingList(binary.fileName()));
}
