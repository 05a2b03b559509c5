#pragma once

#include "files/Checksum.h"
#include "model/DateTime.h"
#include "model/TimeList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A race on disk: the passing list as a text file (normally ".txt"), and beside it, when times were
// recorded, a ".tmn" file with the time-list texts and a ".tim" file with the race start, the circuit
// length and one 20-byte record per time-list entry.

inline const QString kTimeNamesExtension = QStringLiteral(".tmn");
inline const QString kTimeRecordsExtension = QStringLiteral(".tim");
inline const QString kDefaultRaceExtension = QStringLiteral(".txt");

// A real passing list or ".tmn" file is a few hundred kilobytes at most; anything larger than this is
// refused rather than loaded into the text box (and memory) line by line.
constexpr qint64 kMaxRaceTextBytes = 64 * 1024 * 1024;

// ".tim" layout: the head (race start, circuit length), then fixed-size records.
constexpr qsizetype kTimeHeadBytes = 12;
constexpr qsizetype kTimeRecordBytes = 20;

// ---- Names ----

// The path with its extension (from the last '.' of the file name) replaced by `extension`, or with
// `extension` appended when the file name has none. A leading '.' (a hidden file) starts no extension.
QString CompanionFileName(const QString& path, const QString& extension);
// A chosen save path without extension gets ".txt"; one with an extension is kept as it is.
QString AddDefaultExtension(const QString& path);

// ---- Formats, as bytes ----

// Memo text ('\n' line ends) to file bytes: Windows-1252, CR LF between lines, a final CR LF only when
// the text ends with a line break.
QByteArray EncodePassingText(const QString& memoText);
// File bytes to memo text: CR LF, LF and CR each end a line; the text gets '\n'.
QString DecodePassingText(const QByteArray& bytes);

// One line per entry, each followed by CR LF.
QByteArray EncodeTimeNames(const TTimeList& list);
// Entries without records; any line-break style, no entry for an empty last line.
TTimeList DecodeTimeNames(const QByteArray& bytes);

struct TTimeFileData {
    TDateTime RaceStart = 0;
    qint32 CircuitLength = 0;
    std::vector<TDataRec> Records; // for entries 0, 1, ... in order
};

// 12 + 20·N bytes, little-endian; an entry without record is 20 zero bytes.
QByteArray EncodeTimeRecords(TDateTime raceStart, qint32 circuitLength, const TTimeList& list);
// The head and the records for a time list of `entryCount` entries. Records are taken for entries
// 0, 1, ... until the bytes end or every entry has one; a record cut off by the end keeps the bytes
// present and zeros for the rest, and bytes that end right after the head still give entry 0 a record
// of zeros. Nothing at all when the head itself is cut short.
std::optional<TTimeFileData> DecodeTimeRecords(const QByteArray& bytes, qsizetype entryCount);
// Gives entries 0, 1, ... the records in order; entries beyond them keep what they had.
void AttachTimeRecords(TTimeList& list, const std::vector<TDataRec>& records);

// ---- Files ----

enum class TFileFault {
    None,
    Open,      // could not be opened (missing, no permission, a folder, FIFO or device, ...)
    Read,      // opened, but reading failed
    TooLarge,  // larger than kMaxRaceTextBytes
    CutShort,  // a ".tim" that ends inside its 12-byte head
    Write,     // could not be written; an earlier file of that name is left whole
    Remove,    // a stale companion could not be removed
    NameClash, // the race file's own name is one of its companions' names
    SetAside   // an unreadable companion could not be moved out of the way, so it was left as it is
};

struct TFileOutcome {
    TFileFault Fault = TFileFault::None;
    QString Path;
    QString Message; // the device's error text, or our own for the faults the device does not know

    bool Ok() const { return Fault == TFileFault::None; }
};

struct TTextFileRead {
    QString Text;
    TFileOutcome Outcome;
};

struct TTimeNamesRead {
    TTimeList List;
    TFileOutcome Outcome;
};

struct TTimeRecordsRead {
    std::optional<TTimeFileData> Data;
    TFileOutcome Outcome;
};

TTextFileRead ReadPassingFile(const QString& path);
TTimeNamesRead ReadTimeNamesFile(const QString& path);
// Reads only as many bytes as `entryCount` records need.
TTimeRecordsRead ReadTimeFile(const QString& path, qsizetype entryCount);

// Writers replace the file atomically: on any failure the earlier file stays as it was. The race file itself may be
// reached through a link the user trusts; the companions, which the operator never named, are never written
// through a link, nor over anything but a regular file.
TFileOutcome WritePassingFile(const QString& path, const QString& memoText);
TFileOutcome WriteTimeNamesFile(const QString& path, const TTimeList& list);
TFileOutcome WriteTimeFile(const QString& path, TDateTime raceStart, qint32 circuitLength, const TTimeList& list);

// ---- A whole race ----

struct TRaceRead {
    QString PassingText;                 // for the memo, '\n' line ends
    bool HasTimeNames = false;           // a ".tmn" companion was read (it may hold no entries)
    TTimeList TimeList;                  // entries from the ".tmn", records from the ".tim"
    std::optional<TDateTime> RaceStart;  // only when a ".tim" head was read
    std::optional<qint32> CircuitLength; // likewise; otherwise the current length stays
    TFileOutcome PassingFile;            // failed: the open fails, nothing else was read
    TFileOutcome TimeNamesFile;          // failed: the open fails, the ".tim" was not read
    TFileOutcome TimeRecordsFile;        // failed: reported, but the race opens without records
    // The bytes each file gave, so a later read can tell whether the race on disk is still the one read here.
    TFilePrint PassingPrint;
    TFilePrint TimeNamesPrint;
    TFilePrint TimeRecordsPrint;

    bool Ok() const { return PassingFile.Ok() && TimeNamesFile.Ok(); }
};

// The passing-list file at `path` and its companions. The ".tmn" is read only when it exists, the ".tim"
// only when it exists and the ".tmn" gave at least one entry.
TRaceRead ReadRaceFile(const QString& path);
// The companions of a race just read that exist but could not be read: a ".tim" that failed, or both when the
// ".tmn" failed (its ".tim" means nothing without it). A later save must not destroy them.
QStringList UnreadCompanions(const TRaceRead& race);

struct TSetAsideFile {
    QString From;
    QString To;
};

struct TRaceWrite {
    TFileOutcome PassingFile;            // failed: nothing was written; the race keeps its unsaved state
    TFileOutcome TimeNamesFile;          // failed: the save ends there and the ".tim" is left alone
    TFileOutcome TimeRecordsFile;        // failed: the passing list and the ".tmn" were saved, the times were not
    std::vector<TSetAsideFile> SetAside; // unreadable companions moved out of the way, to tell the operator
    TFileOutcome EntryListFile;          // the race's entry list, written by the race after the passing list
    TFileOutcome StatusFile;             // the officials' decisions, likewise
    QStringList OnlyCopies;              // temporaries of an interrupted save of a file that is missing, left in place

    bool Ok() const { return PassingFile.Ok() && TimeNamesFile.Ok(); }
    bool Complete() const { return Ok() && TimeRecordsFile.Ok() && EntryListFile.Ok() && StatusFile.Ok(); }
};

// Writes the passing list to `path` (used as given: apply AddDefaultExtension first), then the ".tmn" and
// ".tim" companions. An empty time list writes no companions and removes those of an earlier race saved
// under this name, so they cannot load as this race's times. A companion named in `unreadCompanions` is
// neither replaced nor removed: it is first renamed to "<name>-onleesbaar.<ext>" (or "-onleesbaar-2", ...).
TRaceWrite WriteRaceFile(const QString& path, const QString& memoText, const TTimeList& list, TDateTime raceStart,
                         qint32 circuitLength, const QStringList& unreadCompanions = {});
