#include "checks/FlagTrap.h"

#include "model/PassingList.h"

std::optional<TTextReplacement> MoveFlagBeforeEdit(const QStringList& textLines, int passingLine, int flagLine) {
    if (passingLine < 0 || flagLine <= passingLine || flagLine >= textLines.size())
        return std::nullopt;
    const QString& passing = textLines[passingLine];
    if (!IsFlagLine(textLines[flagLine]) || passing.isEmpty() || IsFlagLine(passing))
        return std::nullopt;
    // The lines from the passing to the flag are written again with the flag first, so undo takes it back in one.
    QStringList moved{textLines[flagLine]};
    moved << textLines.mid(passingLine, flagLine - passingLine);
    return TTextReplacement{
        {passingLine, 0}, {flagLine, static_cast<int>(textLines[flagLine].size())}, moved.join(u'\n')};
}
