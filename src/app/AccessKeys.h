#pragma once

class QWidget;

// Qt's standard dialogs in Dutch can give two captions the same access key (Alt+letter then reaches only one).
// This keeps the first caption's key and moves a later one's mark to a letter of its own caption that no caption
// before it uses, or drops the mark when there is none. Buttons, labels that lead to a field and group titles.
void SpreadAccessKeys(QWidget* dialog);
