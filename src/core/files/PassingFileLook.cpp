/*
 * Judges from the first 64 KiB of a file whether it reads as a passing list. The file variants
 * read that head through ReadRegularFile, and the byte checks decide. The start-number check adds
 * a tighter line length to the passing-list check.
 */
#include "files/PassingFileLook.h"

#include "files/FileRead.h"

bool LooksLikePassingList(const QByteArray& head) {
    qsizetype lineLength = 0;
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        // CR and LF both reset the count, so CR LF is one break and empty lines cost nothing.
        if (byte == '\r' || byte == '\n') {
            lineLength = 0;
            continue;
        }
        if (byte < 0x20 && byte != '\t')
            return false;
        // A line of 201 characters, tabs included, already fails.
        if (++lineLength > kLongestPassingLine)
            return false;
    }
    return true;
}

bool FileLooksLikePassingList(const QString& path) {
    // Only the head of a regular file is looked at: a FIFO chosen in the open dialog must not hang the window here.
    const TFileRead read = ReadRegularFile(path, kPassingFileLookBytes, false);
    if (!read.Ok())
        return true;
    return LooksLikePassingList(read.Bytes);
}

bool LooksLikeStartNumbers(const QByteArray& head) {
    if (!LooksLikePassingList(head))
        return false;
    qsizetype lineLength = 0;
    for (const char c : head) {
        if (c == '\r' || c == '\n') {
            lineLength = 0;
            continue;
        }
        // Control bytes are already ruled out, so only length is checked here; a 25-character line
        // fails.
        if (++lineLength > kLongestStartNumberLine)
            return false;
    }
    return true;
}

bool FileLooksLikeStartNumbers(const QString& path) {
    const TFileRead read = ReadRegularFile(path, kPassingFileLookBytes, false);
    if (!read.Ok())
        return true;
    return LooksLikeStartNumbers(read.Bytes);
}
