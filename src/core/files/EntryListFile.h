#pragma once

#include "model/EntryList.h"
#include "model/FirstMessages.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A row that was left out, with the line it started on (from 1) and the reason, in Dutch.
struct TEntryListProblem {
    int Line = 0;
    QString Message;
};

// The first rows left out, word for word, and how many there were.
using TEntryListProblems = TFirstMessages<TEntryListProblem>;

struct TEntryListImport {
    std::optional<TEntryList> List; // nothing: the file is no entry list, and the caller keeps the list it has
    QString Error;                  // why not, when there is no list
    TEntryListProblems Problems;
};

// A real entry list is a few hundred kilobytes; more than this is no entry list.
constexpr qint64 kMaxEntryListBytes = 16 * 1024 * 1024;

// Reads an entry list from a CSV or tab-separated file: UTF-8 with or without BOM, UTF-16 with BOM or
// Windows-1252; `;`, `,` or tab between fields, fields in double quotes where they hold one; a header row naming
// its columns in any order, or else the columns start number, name, club, class. Rows without a start number or
// with one already seen are reported and left out; the others load.
TEntryListImport ImportEntryList(const QByteArray& bytes);

// ImportEntryList on the file at `path`; a file that cannot be opened or read gives no list and says why.
TEntryListImport ReadEntryListFile(const QString& path);

// The list as the race keeps it beside its files: UTF-8 with BOM (so a spreadsheet opens it right), `;` between
// fields, a header row, CR LF. ImportEntryList reads it back to an equal list.
QByteArray EncodeEntryList(const TEntryList& list);

// "NAME.deelnemers.csv" beside the race file "NAME.txt".
QString EntryListFileName(const QString& racePath);

// The kept problems one per line, for a message box, and a last line with how many more rows were left out.
QString EntryListProblemText(const TEntryListProblems& problems);
