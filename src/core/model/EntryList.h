#pragma once

#include <QHash>
#include <QString>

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

// Start numbers in the order an official expects: by their number when they have one ("7" before "12", "12"
// before "12a"), otherwise by text.
bool StartNumberLess(const QString& a, const QString& b);
