#pragma once

#include <QString>

class QToolButton;

// A toggle that names what it switches in a word ("LIVE", "TIJD"), so its state reads at a glance and not only from
// a glyph and a tooltip: on, the word stands white on green; off, dark on the plain button. A screen reader hears the
// word with "aan" or "uit". The button takes the size its word needs, never less than the design's 23 x 22.
void SetUpStateButton(QToolButton& button, const QString& word);
// Shows the state without reporting a toggle: the state is already held elsewhere.
void ShowStateButton(QToolButton& button, bool on);
