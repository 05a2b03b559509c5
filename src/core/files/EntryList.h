#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// The riders entered for a race, as a club secretary exports them from a spreadsheet, keyed by start number.

struct TEntry {
    QString StartNumber; // trimmed
    QString Name;
    QString Club;
    QString Class;
    QString Machine;

    friend bool operator==(const TEntry&, const TEntry&) = default;
};

class TEntryList {
public:
    // The optional columns a list was read with; they are written back the same way.
    enum TColumn { ClubColumn = 1, ClassColumn = 2, MachineColumn = 4 };

    // False, and nothing added, for an empty start number, a flag ("vlag") or a number already on the list.
    bool Add(TEntry entry);
    // The entry of a start number as the chart holds it: surrounding blanks and ASCII letter case do not count.
    const TEntry* Find(const QString& startNumber) const;
    // Position in Entries(), or -1.
    qsizetype IndexOf(const QString& startNumber) const;

    const std::vector<TEntry>& Entries() const { return entries_; }
    qsizetype Size() const { return static_cast<qsizetype>(entries_.size()); }
    bool IsEmpty() const { return entries_.empty(); }

    int Columns() const { return columns_; }
    void SetColumns(int columns) { columns_ = columns; }
    // At least one entry is in a class: the result sheet then has a table per class.
    bool HasClasses() const;

    // The key start numbers are matched by, wherever an entry list is asked about a rider: trimmed, then ASCII
    // letters upper-cased as the chart matches riders. The list's numbers come from a club's file, where spaces
    // around a number are no part of it.
    static QString Key(const QString& startNumber);

    friend bool operator==(const TEntryList& a, const TEntryList& b) {
        return a.columns_ == b.columns_ && a.entries_ == b.entries_;
    }

private:
    std::vector<TEntry> entries_;
    QHash<QString, qsizetype> index_;
    int columns_ = 0;
};

// A row that was left out, with the line it started on (from 1) and the reason, in Dutch.
struct TEntryListProblem {
    int Line = 0;
    QString Message;
};

struct TEntryListImport {
    std::optional<TEntryList> List; // nothing: the file is no entry list, and the caller keeps the list it has
    QString Error;                  // why not, when there is no list
    std::vector<TEntryListProblem> Problems;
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

// The problems one per line, for a message box.
QString EntryListProblemText(const std::vector<TEntryListProblem>& problems);

// Start numbers in the order an official expects: by their number when they have one ("7" before "12", "12"
// before "12a"), otherwise by text.
bool StartNumberLess(const QString& a, const QString& b);
