#pragma once

// Real write failures for tests, for any user: a file-size limit (EFBIG), a full disk (a 64 KiB tmpfs, root only)
// and a read-only folder (a read-only tmpfs for root, whom permissions do not hold back; file modes otherwise).
// Each runs in a forked child: the limit and the mounts end with it, and so does anything the code under test does
// to the process. The child reports back through a pipe.

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace FailureInjection {

enum class TFault { None, FileSizeLimit, FullDisk, ReadOnly };

inline const char* FaultName(TFault fault) {
    switch (fault) {
    case TFault::None:
        return "none";
    case TFault::FileSizeLimit:
        return "file-size limit";
    case TFault::FullDisk:
        return "full disk";
    case TFault::ReadOnly:
        return "read-only folder";
    }
    return "?";
}

inline bool IsRoot() {
    return ::geteuid() == 0;
}

// The error a write meets under each fault.
inline int ExpectedError(TFault fault) {
    switch (fault) {
    case TFault::FileSizeLimit:
        return EFBIG;
    case TFault::FullDisk:
        return ENOSPC;
    case TFault::ReadOnly:
        return IsRoot() ? EROFS : EACCES;
    case TFault::None:
        return 0;
    }
    return 0;
}

// Why a fault cannot be made by this user, or empty when it can.
inline QString Unavailable(TFault fault) {
    if (fault == TFault::FullDisk && !IsRoot())
        return QStringLiteral("a full disk needs root to mount a small tmpfs");
    return {};
}

inline const QString kFiller = QStringLiteral("filler");

// The files of a folder and their bytes, the filler that fills a disk left out.
using TFiles = QMap<QString, QByteArray>;

inline TFiles FilesIn(const QString& folder) {
    TFiles files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name == kFiller)
            continue;
        QFile file(dir.filePath(name));
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

inline QString SystemProblem(const char* what) {
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Runs in the child. A full disk gets a small file system of its own in the folder; empty or a problem.
inline QString PrepareFolder(TFault fault, const QString& folder) {
    if (fault != TFault::FullDisk && !(fault == TFault::ReadOnly && IsRoot()))
        return {};
    // A mount namespace of the child's own: its mounts vanish with it, whatever happens.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return SystemProblem("no mount namespace");
    if (fault == TFault::FullDisk &&
        ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0)
        return SystemProblem("cannot mount a tmpfs");
    return {};
}

// Runs in the child: makes every later write in `folder` fail. Empty or a problem.
inline QString Inject(TFault fault, const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    switch (fault) {
    case TFault::None:
        return {};
    case TFault::FileSizeLimit: {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4;
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? QString() : QStringLiteral("setrlimit failed");
    }
    case TFault::FullDisk: {
        QFile filler(QDir(folder).filePath(kFiller));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return QStringLiteral("cannot make the filler");
        const QByteArray block(512, 'f');
        while (filler.write(block) > 0) {
        }
        // Whatever part of a page is left, down to the last byte.
        while (filler.write("f", 1) > 0) {
        }
        return {};
    }
    case TFault::ReadOnly:
        // Root passes every permission, but not a read-only mount: the folder is bound over itself read-only. Files
        // already open (a lock file) stay as they are.
        if (IsRoot()) {
            if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return SystemProblem("cannot bind the folder read-only");
            return {};
        }
        return ::chmod(path.constData(), 0555) == 0 ? QString() : SystemProblem("chmod");
    }
    return {};
}

// Runs in the child after the work: what the parent must be able to clean up again.
inline void Undo(TFault fault, const QString& folder) {
    if (fault == TFault::ReadOnly && !IsRoot())
        ::chmod(QFile::encodeName(folder).constData(), 0700);
}

// Runs `body` in a forked child and hands back the map it returned. A child that dies reports "Problem".
inline QVariantMap RunInChild(const std::function<QVariantMap()>& body) {
    int channel[2];
    if (::pipe(channel) != 0)
        return {{QStringLiteral("Problem"), QStringLiteral("no pipe")}};
    const pid_t child = ::fork();
    if (child < 0)
        return {{QStringLiteral("Problem"), QStringLiteral("no fork")}};
    if (child == 0) {
        ::close(channel[0]);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << body();
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::write(channel[1], bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
            if (n <= 0)
                ::_exit(2);
            at += n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {{QStringLiteral("Problem"), QStringLiteral("the child ended with status %1").arg(status)}};
    QVariantMap report;
    QDataStream in(bytes);
    in >> report;
    return report;
}

inline QVariant FilesVariant(const TFiles& files) {
    QVariantMap map;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

inline TFiles FilesFromVariant(const QVariant& value) {
    TFiles files;
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        files.insert(it.key(), it.value().toByteArray());
    return files;
}

} // namespace FailureInjection
#endif
