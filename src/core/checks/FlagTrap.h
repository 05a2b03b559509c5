#pragma once

#include "checks/Compare.h"

#include <QStringList>

#include <optional>

// A flag typed after the passing it came with: the passing list with flag line `flagLine` moved to just before line
// `passingLine`, as one edit of a text kept as lines (a final line break leaves an empty last line). Nothing when the
// list no longer reads so: `flagLine` is no flag line, or `passingLine` no rider line before it.
std::optional<TTextReplacement> MoveFlagBeforeEdit(const QStringList& textLines, int passingLine, int flagLine);
