/*
 * Puts non-empty text on the system clipboard and leaves it unchanged otherwise.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void CopyTextToClipboard(const QString& text) {
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}
