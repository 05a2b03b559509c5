#include "files/DurableWrite.h"

#include <algorithm>
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace {
constexpr int kSuffixLength = 6;
// Room for the suffix within the usual 255-byte limit of a file name.
constexpr qsizetype kMaxTemporaryStem = 240;

TFileWrite Failure(int error) {
    return {false, error, SystemErrorText(error)};
}

TFileWrite Failure(int error, const QString& reason) {
    return {false, error, reason};
}

#ifdef Q_OS_UNIX
// Links are followed at most this often, as the kernel does.
constexpr int kMaxLinkHops = 40;

struct TTarget {
    QString Path;       // the file the rename replaces
    TFileWrite Refusal; // set when nothing may be written
};

TTarget Refused(int error, const QString& reason) {
    return {{}, Failure(error, reason)};
}

TTarget RefusedShape(mode_t mode) {
    if (S_ISDIR(mode))
        return Refused(EISDIR, SystemErrorText(EISDIR));
    return Refused(EINVAL, QStringLiteral("er staat geen gewoon bestand met die naam"));
}

// A link in a folder is trusted when its owner is the user or the owner of that folder.
bool TrustedLink(const struct stat& link, const QString& folder) {
    if (link.st_uid == ::geteuid())
        return true;
    struct stat owner {};
    return ::stat(QFile::encodeName(folder).constData(), &owner) == 0 && owner.st_uid == link.st_uid;
}

QString LinkText(const QByteArray& link) {
    QByteArray buffer(4096, '\0');
    const ssize_t size = ::readlink(link.constData(), buffer.data(), static_cast<size_t>(buffer.size()));
    if (size < 0 || size >= buffer.size())
        return {};
    return QFile::decodeName(buffer.left(size));
}

// The file that is really replaced, link by link, without opening anything.
TTarget WriteTarget(const QString& path, TFollowLinks follow) {
    const QString named = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString current = named;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        const QByteArray name = QFile::encodeName(current);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0) {
            if (errno != ENOENT)
                return Refused(errno, SystemErrorText(errno));
            // A link that leads nowhere is replaced by the file itself rather than made to create one elsewhere.
            return {hop == 0 ? current : named, {}};
        }
        if (!S_ISLNK(info.st_mode)) {
            if (!S_ISREG(info.st_mode))
                return RefusedShape(info.st_mode);
            return {current, {}};
        }
        if (follow == TFollowLinks::Never)
            return Refused(ELOOP, QStringLiteral("het is een koppeling (link), die niet wordt gevolgd"));
        const QString folder = QFileInfo(current).absolutePath();
        if (!TrustedLink(info, folder))
            return Refused(EACCES, QStringLiteral("een koppeling (link) van een andere gebruiker wordt niet gevolgd"));
        const QString to = LinkText(name);
        if (to.isEmpty())
            return Refused(EINVAL, SystemErrorText(EINVAL));
        current = QDir::cleanPath(QDir::isAbsolutePath(to) ? to : folder + u'/' + to);
    }
    return Refused(ELOOP, SystemErrorText(ELOOP));
}

QString RandomSuffix() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < kSuffixLength; ++i)
        suffix += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)]);
    return suffix;
}

int SyncFolderError(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0; // a folder we may write in but not read cannot be synced; nothing more to do
    int error = 0;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        error = errno;
    ::close(fd);
    return error;
}

int WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(std::min<qsizetype>(size, 1 << 30)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        data += written;
        size -= written;
    }
    return 0;
}

int SyncData(int fd) {
#ifdef Q_OS_LINUX
    const int result = ::fdatasync(fd);
#else
    const int result = ::fsync(fd);
#endif
    return result == 0 ? 0 : errno;
}

int CloseFile(int fd) {
    // Linux releases the descriptor even when close reports EINTR; only a real error (a network file system that
    // could not store the data) counts.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// A new file named `stem` plus a random suffix, never an existing one. -1 with errno set when none can be made.
int CreateTemporary(const QString& stem, QByteArray& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = QFile::encodeName(stem + u'.' + RandomSuffix());
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || (errno != EEXIST && errno != EINTR))
            return fd;
    }
    errno = EEXIST;
    return -1;
}

QString TemporaryStem(const QString& target) {
    const QFileInfo info(target);
    return info.absolutePath() + u'/' + info.fileName().left(kMaxTemporaryStem);
}

// Everything up to the rename; the temporary file is removed on failure.
int WriteTemporary(const QString& target, QByteArrayView bytes, QByteArray& temporary) {
    const int fd = CreateTemporary(TemporaryStem(target), temporary);
    if (fd < 0)
        return errno;
    struct stat old {};
    // A replaced file keeps its permissions; a new one gets what the umask allows, as any new file would.
    if (::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::fchmod(fd, old.st_mode & 07777);
    int error = WriteAll(fd, bytes.data(), bytes.size());
    if (error == 0)
        error = SyncData(fd);
    const int closeError = CloseFile(fd);
    if (error == 0)
        error = closeError;
    if (error != 0)
        ::unlink(temporary.constData());
    return error;
}

int MakeFolders(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0)
        if (const int error = MakeFolders(path.left(slash)))
            return error;
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    const int error = errno;
    // Made meanwhile by someone else is as good as made here.
    return error == EEXIST && ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : error;
}
#endif
} // namespace

#ifdef Q_OS_UNIX
TFileWrite WriteFileDurably(const QString& path, QByteArrayView bytes, TFollowLinks follow) {
    if (path.isEmpty())
        return Failure(ENOENT);
    const TTarget resolved = WriteTarget(path, follow);
    if (!resolved.Refusal)
        return resolved.Refusal;
    const QString& target = resolved.Path;
    QByteArray temporary;
    if (const int error = WriteTemporary(target, bytes, temporary))
        return Failure(error);
    if (::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return Failure(error);
    }
    // The new bytes are in place; until the folder entry is on disk a power cut could still bring back the old ones.
    if (const int error = SyncFolderError(QFileInfo(target).absolutePath()))
        return Failure(error);
    return {};
}

TFileWrite AppendFileDurably(const QString& path, QByteArrayView bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return Failure(errno);
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
    int error = WriteAll(fd, bytes.data(), bytes.size());
    if (error == 0)
        error = SyncData(fd);
    // A record cut off by a full disk or a size limit would end every later one; what was there stays readable.
    if (error != 0 && sized && ::ftruncate(fd, before.st_size) == 0)
        (void)SyncData(fd);
    const int closeError = CloseFile(fd);
    if (error == 0)
        error = closeError;
    return error ? Failure(error) : TFileWrite{};
}

TFileWrite MakeFolder(const QString& folder) {
    if (folder.isEmpty())
        return Failure(ENOENT);
    const QByteArray path = QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (const int error = MakeFolders(path))
        return Failure(error);
    return {};
}

TFileWrite ProbeFolder(const QString& folder) {
    QByteArray name;
    const int fd = CreateTemporary(QDir(folder).absoluteFilePath(QStringLiteral(".kalvitor-probe")), name);
    if (fd < 0)
        return Failure(errno);
    // About what a lock file or the smallest journal needs, so a nearly full disk is not taken for a usable one.
    const QByteArray block(512, 'x');
    int error = WriteAll(fd, block.constData(), block.size());
    if (error == 0)
        error = SyncData(fd);
    const int closeError = CloseFile(fd);
    ::unlink(name.constData());
    if (error == 0)
        error = closeError;
    return error ? Failure(error) : TFileWrite{};
}

void SyncFolder(const QString& folder) {
    (void)SyncFolderError(QFileInfo(folder).absoluteFilePath());
}
#else
// Elsewhere Qt's own atomic file, with the data flushed and checked before the commit may rename it.
TFileWrite WriteFileDurably(const QString& path, QByteArrayView bytes, TFollowLinks follow) {
    const QFileInfo info(path);
    if (info.isSymLink() && follow == TFollowLinks::Never)
        return Failure(ELOOP, QStringLiteral("het is een koppeling (link), die niet wordt gevolgd"));
    if (info.exists() && !info.isFile())
        return Failure(EISDIR, SystemErrorText(EISDIR));
    const QString canonical = info.canonicalFilePath();
    QSaveFile file(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    if (!file.open(QIODevice::WriteOnly))
        return {false, EIO, file.errorString()};
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {false, EIO, reason};
    }
    if (!file.commit() || file.error() != QFileDevice::NoError)
        return {false, EIO, file.errorString()};
    return {};
}

TFileWrite AppendFileDurably(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return {false, ENOENT, file.errorString()};
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush())
        return {false, EIO, file.errorString()};
    return {};
}

TFileWrite MakeFolder(const QString& folder) {
    return QDir().mkpath(folder) ? TFileWrite{} : Failure(ENOENT);
}

TFileWrite ProbeFolder(const QString& folder) {
    return QFileInfo(folder).isWritable() ? TFileWrite{} : Failure(EACCES);
}

void SyncFolder(const QString&) {}
#endif

bool IsTemporaryOf(const QString& fileName, const QString& targetName) {
    const QString stem = targetName.left(kMaxTemporaryStem) + u'.';
    if (fileName.size() != stem.size() + kSuffixLength || !fileName.startsWith(stem))
        return false;
    return std::all_of(fileName.cbegin() + stem.size(), fileName.cend(),
                       [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); });
}

QString SystemErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("schijf vol");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("schijfquotum bereikt");
#endif
    case EFBIG:
        return QStringLiteral("bestand te groot");
    case EACCES:
    case EPERM:
        return QStringLiteral("geen toegang");
    case EROFS:
        return QStringLiteral("schijf is alleen-lezen");
    case ENOENT:
        return QStringLiteral("map bestaat niet");
    case ENOTDIR:
        return QStringLiteral("een deel van het pad is geen map");
    case EISDIR:
        return QStringLiteral("er staat een map met die naam");
    case ENAMETOOLONG:
        return QStringLiteral("naam te lang");
    case EIO:
        return QStringLiteral("schrijffout op de schijf");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("te veel open bestanden");
    case EBUSY:
        return QStringLiteral("bestand is in gebruik");
    case ELOOP:
        return QStringLiteral("te veel koppelingen (links) na elkaar");
    default:
        return qt_error_string(error);
    }
}
