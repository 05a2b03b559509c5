#pragma once

#include <QByteArrayView>
#include <QString>

// The outcome of writing a file: on failure the system's error and its reason in words for the operator.
struct TFileWrite {
    bool Ok = true;
    int SystemError = 0; // errno of the step that failed
    QString Reason;      // Dutch, e.g. "schijf vol"

    explicit operator bool() const { return Ok; }
};

// Which links a write may follow to the file it replaces.
enum class TFollowLinks {
    // A link the user or the owner of its folder made (the rule the kernel applies to opening in shared folders),
    // and only to a regular file: in a folder others can write to, a link planted by someone else must not turn a
    // save into an overwrite of a file the user never chose. A link that leads nowhere is itself replaced.
    Trusted,
    // None at all: a file the user did not name himself (a race's companions) is written only as a regular file
    // or made new.
    Never
};

// The one way this program writes a file. The bytes go to a new temporary file beside the target; every write is
// checked, the file is synced and closed, and only when all of that succeeded is it renamed over the target and the
// folder synced. On any failure before the rename the target keeps its old bytes (or stays absent) and the
// temporary file is gone; a failed folder sync after the rename is reported, but the new bytes are in place.
// A folder, FIFO, device or socket of that name is never replaced.
TFileWrite WriteFileDurably(const QString& path, QByteArrayView bytes, TFollowLinks follow = TFollowLinks::Trusted);

// Adds `bytes` at the end of the existing file `path` and makes them durable with one data sync: no temporary file, no
// rename, no folder sync. On failure the file is cut back to its old size where that can be done, and the failure says
// why; a file that does not exist is not made.
TFileWrite AppendFileDurably(const QString& path, QByteArrayView bytes);

// Creates `folder` and its missing parents, answering why when it cannot.
TFileWrite MakeFolder(const QString& folder);

// Whether new files can be written and synced in `folder`: writes a small temporary file there and removes it again.
// Tells why a step that gives no reason of its own (a lock file that cannot be made) failed.
TFileWrite ProbeFolder(const QString& folder);

// True for a temporary file WriteFileDurably leaves behind for `targetName` when the process dies mid-write.
bool IsTemporaryOf(const QString& fileName, const QString& targetName);

// A system error number in the operator's words.
QString SystemErrorText(int error);

// Makes a rename or removal inside `folder` durable: after a power cut the folder names the new file, not the old
// one. Best effort; a file system that cannot sync folders leaves the change as it is.
void SyncFolder(const QString& folder);
