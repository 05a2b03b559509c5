#include "files/FileRead.h"

#include "files/DurableWrite.h"

#include <algorithm>
#include <cerrno>

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
TFileRead Failed(TReadFault fault, const QString& reason) {
    return {{}, fault, reason};
}

QString KindText(bool folder) {
    return folder ? QStringLiteral("geen bestand maar een map")
                  : QStringLiteral("geen gewoon bestand (een FIFO, apparaat of socket)");
}

// Reading stops this far past the limit, so a file that grows while it is read is still told apart from one that
// fits.
qint64 WantedBytes(qint64 limit, bool refuseLonger) {
    return refuseLonger ? limit + 1 : limit;
}
} // namespace

#ifdef Q_OS_UNIX
namespace {
class TDescriptor {
public:
    explicit TDescriptor(int fd) : fd_(fd) {}
    ~TDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Up to `wanted` bytes until the end of the file; errno when a read fails.
int ReadUpTo(int fd, qint64 wanted, qint64 sizeHint, QByteArray& bytes) {
    bytes.reserve(static_cast<qsizetype>(std::min(wanted, std::max<qint64>(sizeHint, 0))));
    constexpr qint64 kChunk = 1 << 20;
    while (bytes.size() < wanted) {
        const qint64 room = std::min(kChunk, wanted - bytes.size());
        const qsizetype before = bytes.size();
        bytes.resize(before + static_cast<qsizetype>(room));
        const ssize_t got = ::read(fd, bytes.data() + before, static_cast<size_t>(room));
        if (got < 0) {
            bytes.resize(before);
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.resize(before + got);
        if (got == 0)
            break;
    }
    return 0;
}
} // namespace

TFileRead ReadRegularFile(const QString& path, qint64 limit, bool refuseLonger) {
    if (path.isEmpty())
        return Failed(TReadFault::Open, SystemErrorText(ENOENT));
    const TDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is rather than the system's puzzling reason.
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return Failed(TReadFault::NotRegular, KindText(S_ISDIR(info.st_mode)));
        return Failed(TReadFault::Open, SystemErrorText(error));
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        return Failed(TReadFault::Open, SystemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        return Failed(TReadFault::NotRegular, KindText(S_ISDIR(info.st_mode)));
    if (refuseLonger && info.st_size > limit)
        return Failed(TReadFault::TooLarge, QStringLiteral("bestand is te groot"));
    // A regular file never waits, but a network file system may honour the flag; reading is plain from here on.
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    TFileRead read;
    if (const int error = ReadUpTo(fd.Get(), WantedBytes(limit, refuseLonger), info.st_size, read.Bytes))
        // The system's I/O error says nothing of the direction; the shared text is a write's.
        return Failed(TReadFault::Read,
                      error == EIO ? QStringLiteral("leesfout op de schijf") : SystemErrorText(error));
    if (refuseLonger && read.Bytes.size() > limit)
        return Failed(TReadFault::TooLarge, QStringLiteral("bestand is te groot"));
    return read;
}
#else
TFileRead ReadRegularFile(const QString& path, qint64 limit, bool refuseLonger) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return Failed(TReadFault::NotRegular, KindText(info.isDir()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failed(TReadFault::Open, file.errorString());
    if (refuseLonger && file.size() > limit)
        return Failed(TReadFault::TooLarge, QStringLiteral("bestand is te groot"));
    TFileRead read;
    read.Bytes = file.read(WantedBytes(limit, refuseLonger));
    if (file.error() != QFileDevice::NoError)
        return Failed(TReadFault::Read, file.errorString());
    if (refuseLonger && read.Bytes.size() > limit)
        return Failed(TReadFault::TooLarge, QStringLiteral("bestand is te groot"));
    return read;
}
#endif
