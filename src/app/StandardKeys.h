#pragma once

#include <QKeySequence>
#include <QList>

class TForm1;

// The shortcuts every desktop program has, beside the access keys of the menus: Ctrl+N new, Ctrl+O open, Ctrl+S
// save, Ctrl+P print, Ctrl+Q quit. None of them is a key the passing list needs for typing and editing.
struct TStandardKey {
    const char* Action; // object name of the menu command
    QKeySequence Key;
};
QList<TStandardKey> StandardKeys();

void AddStandardShortcuts(TForm1& form);
