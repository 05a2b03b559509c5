#pragma once

#include <QString>

// The characters of `text` that Windows-1252 cannot hold, each once, in the order they first appear, at most
// `limit` of them: a race file would keep them as "?". Empty when the text can be saved as it is.
QString CharactersWin1252CannotHold(const QString& text, int limit = 8);
