#pragma once

#include <QString>

// Puts `text` on the system clipboard as plain text. Empty text copies nothing, so the clipboard keeps what it
// held before.
void CopyTextToClipboard(const QString& text);
