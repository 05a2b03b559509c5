/*
 * On Unix this opens the folder itself read-only and fsyncs it, which flushes its directory
 * entries; a folder that cannot be opened is ignored. Other platforms do nothing.
 */
#include "FileSync.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

void SyncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(QFileInfo(folder).absoluteFilePath());
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder);
#endif
}
