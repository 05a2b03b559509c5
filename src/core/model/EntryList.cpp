/*
 * Keeps entries in a vector in the order they were added, plus a hash from each folded start
 * number to its vector position, so every lookup by number goes through the same key. It also
 * orders start numbers by their leading number before their text.
 */
#include "model/EntryList.h"

#include "model/PassingList.h"

#include <algorithm>

namespace {
// A number at the start of a start number: its digits without leading zeros, and the rest.
struct TNumberParts {
    QString Digits;
    QString Rest;
    bool HasNumber = false;
};

// Leading zeros are dropped, but one digit is kept: "007" gives Digits "7", "000" gives "0", and
// "12a" gives "12" with Rest "a".
TNumberParts SplitNumber(const QString& text) {
    const QString t = text.trimmed();
    qsizetype end = 0;
    while (end < t.size() && t[end] >= u'0' && t[end] <= u'9')
        ++end;
    TNumberParts parts;
    parts.HasNumber = end > 0;
    qsizetype first = 0;
    while (first + 1 < end && t[first] == u'0')
        ++first;
    parts.Digits = t.mid(first, end - first);
    parts.Rest = t.mid(end);
    return parts;
}

} // namespace

// ---- The list ----

QString TEntryList::Key(const QString& startNumber) {
    return FoldStartNumber(startNumber.trimmed());
}

bool TEntryList::Add(TEntry entry) {
    entry.StartNumber = entry.StartNumber.trimmed();
    if (entry.StartNumber.isEmpty() || IsFlagLine(entry.StartNumber))
        return false;
    const QString key = Key(entry.StartNumber);
    if (index_.contains(key))
        return false;
    // The position recorded is the one the push_back below gives the entry.
    index_.insert(key, static_cast<qsizetype>(entries_.size()));
    entries_.push_back(std::move(entry));
    return true;
}

qsizetype TEntryList::IndexOf(const QString& startNumber) const {
    return index_.value(Key(startNumber), -1);
}

const TEntry* TEntryList::Find(const QString& startNumber) const {
    const qsizetype i = IndexOf(startNumber);
    return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)];
}

bool TEntryList::HasClasses() const {
    return std::any_of(entries_.cbegin(), entries_.cend(), [](const TEntry& e) { return !e.Class.isEmpty(); });
}

bool StartNumberLess(const QString& a, const QString& b) {
    const TNumberParts x = SplitNumber(a);
    const TNumberParts y = SplitNumber(b);
    if (x.HasNumber != y.HasNumber)
        return x.HasNumber;
    if (x.HasNumber) {
        // Digit strings without leading zeros compare as numbers: a shorter one is smaller ("7"
        // before "12"), and equal lengths compare by characters.
        if (x.Digits.size() != y.Digits.size())
            return x.Digits.size() < y.Digits.size();
        if (x.Digits != y.Digits)
            return x.Digits < y.Digits;
    }
    const QString restA = FoldStartNumber(x.HasNumber ? x.Rest : a.trimmed());
    const QString restB = FoldStartNumber(y.HasNumber ? y.Rest : b.trimmed());
    if (restA != restB)
        return restA < restB;
    // The raw text breaks the last tie, so numbers that fold alike still order: "012" comes before
    // "12".
    return a < b;
}
