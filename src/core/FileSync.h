#pragma once

#include <QString>

// Makes a rename inside `folder` durable: after a power cut the folder names the new file, not the old one.
// Best effort; a file system that cannot sync folders leaves the committed file as it is.
void SyncFolder(const QString& folder);
