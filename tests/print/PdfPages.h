#pragma once

// A PDF read back the way a reader sees it, through poppler's tools.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

// Writes `pdf` into `dir` and runs poppler's `tool` with the arguments `arguments` makes of that file's path; gives
// what the tool printed. A missing tool fails the test rather than passing it unread.
inline QByteArray RunPdfTool(const char* tool, const QByteArray& pdf, const QTemporaryDir& dir,
                             const std::function<QStringList(const QString& file)>& arguments) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty()) {
        ADD_FAILURE() << tool << " (poppler-utils) is needed to read the pages";
        return {};
    }
    QFile file(dir.filePath(QStringLiteral("sheet.pdf")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    QProcess process;
    process.start(program, arguments(file.fileName()));
    EXPECT_TRUE(process.waitForFinished(60000));
    return process.readAllStandardOutput();
}

// The text of each page, as pdftotext reads it with the layout kept: its lines that are not blank, blanks simplified.
inline std::vector<QStringList> PdfPageTexts(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QByteArray text = RunPdfTool("pdftotext", pdf, dir, [](const QString& file) {
        return QStringList{QStringLiteral("-layout"), file, QStringLiteral("-")};
    });
    std::vector<QStringList> pages;
    for (const QString& page : QString::fromUtf8(text).split(u'\f')) {
        QStringList lines;
        for (const QString& line : page.split(u'\n'))
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        if (!lines.isEmpty())
            pages.push_back(lines);
    }
    return pages;
}

// The pages as pdftoppm draws them at 96 dpi: one pixel to a pixel of a sheet laid out at 96 dpi.
inline std::vector<QImage> PdfPageImages(const QByteArray& pdf) {
    QTemporaryDir dir;
    RunPdfTool("pdftoppm", pdf, dir, [&dir](const QString& file) {
        return QStringList{QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), file,
                           dir.filePath(QStringLiteral("page"))};
    });
    std::vector<QImage> pages;
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
        pages.push_back(QImage(dir.filePath(name)));
    return pages;
}
