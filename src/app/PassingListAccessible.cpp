/*
 * Translates the passing list's lines into the flat offsets that Qt's accessible text interfaces
 * use, with each line break counted as one character. OffsetOf and PositionOf convert between the
 * two, and every query and every edit from a tool goes through them to the edit's lines, caret and
 * anchor. The constructor seeds the heard text. ReportAccessibleTextChange later compares the
 * current text against it to send insert, remove or update events, and ReportAccessibleCaret sends
 * the caret and selection.
 */
#include "PassingListAccessible.h"

#include "PassingListEdit.h"

#include <QScrollBar>

#include <algorithm>
#include <limits>

TPassingListAccessible::TPassingListAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {
    // From here on the tool asking hears of every change, measured from the text it sees now.
    Edit()->AccessibleHeard() = Edit()->Text();
}

TPassingListEdit* TPassingListAccessible::Edit() const {
    return static_cast<TPassingListEdit*>(widget());
}

void* TPassingListAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TPassingListAccessible::text(QAccessible::Text type) const {
    if (type == QAccessible::Value)
        return Edit()->Text();
    return QAccessibleWidget::text(type);
}

QAccessible::State TPassingListAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

// Expects at least one line. The line is clamped into range, each earlier line adds its length
// plus one for its break, and the column is clamped to the line's length. For lines "ab" and
// "cde", position {1, 2} gives 3 + 2 = 5. The sum is capped at the int maximum.
int TPassingListAccessible::OffsetOf(const QStringList& lines, TTextPosition position) {
    const int line = std::clamp(position.Line, 0, static_cast<int>(lines.size()) - 1);
    qsizetype offset = 0;
    for (int i = 0; i < line; ++i)
        offset += lines[i].size() + 1;
    offset += std::clamp<qsizetype>(position.Column, 0, lines[line].size());
    return static_cast<int>(std::min<qsizetype>(offset, std::numeric_limits<int>::max()));
}

// A negative offset counts as 0. An offset equal to a line's length stays at that line's end,
// before its break. For "ab" and "cde", offset 2 gives {0, 2} and offset 3 gives {1, 0}. Any
// offset past the text gives the end of the last line.
TTextPosition TPassingListAccessible::PositionOf(const QStringList& lines, int offset) {
    qsizetype left = std::max(offset, 0);
    for (int line = 0; line < lines.size(); ++line) {
        if (left <= lines[line].size())
            return {line, static_cast<int>(left)};
        left -= lines[line].size() + 1;
    }
    const int last = static_cast<int>(lines.size()) - 1;
    return {last, static_cast<int>(lines[last].size())};
}

// ---- Text ----

void TPassingListAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // Only selection 0 exists; with no selection both offsets stay 0.
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    const QStringList& lines = Edit()->TextLines();
    const int anchor = OffsetOf(lines, Edit()->Anchor());
    const int caret = OffsetOf(lines, Edit()->Caret());
    *startOffset = std::min(anchor, caret);
    *endOffset = std::max(anchor, caret);
}

int TPassingListAccessible::selectionCount() const {
    // A selection exists exactly when anchor and caret differ.
    return Edit()->Anchor() != Edit()->Caret() ? 1 : 0;
}

void TPassingListAccessible::addSelection(int startOffset, int endOffset) {
    // One selection only, as in any text box: a new one replaces the old.
    setSelection(0, startOffset, endOffset);
}

void TPassingListAccessible::removeSelection(int selectionIndex) {
    // Collapses the selection onto the caret, so the caret does not move.
    if (selectionIndex == 0)
        Edit()->Select(Edit()->Caret(), Edit()->Caret());
}

void TPassingListAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    const QStringList& lines = Edit()->TextLines();
    // The start offset becomes the anchor and the end offset the caret, in the order given; Select
    // moves the caret in two steps.
    Edit()->Select(PositionOf(lines, startOffset), PositionOf(lines, endOffset));
}

int TPassingListAccessible::cursorPosition() const {
    return OffsetOf(Edit()->TextLines(), Edit()->Caret());
}

void TPassingListAccessible::setCursorPosition(int position) {
    const TTextPosition place = PositionOf(Edit()->TextLines(), position);
    Edit()->Select(place, place);
}

QString TPassingListAccessible::text(int startOffset, int endOffset) const {
    const QStringList& lines = Edit()->TextLines();
    const int count = characterCount();
    // Clamping `to` to at least `from` makes a reversed range read as empty.
    const int from = std::clamp(startOffset, 0, count);
    const int to = std::clamp(endOffset, from, count);
    TTextPosition at = PositionOf(lines, from);
    const TTextPosition end = PositionOf(lines, to);
    QString text;
    // Each line before the last one in range adds its remaining part and a "\n"; the last line
    // adds up to the end column.
    while (at.Line < end.Line) {
        text += lines[at.Line].mid(at.Column) + u'\n';
        at = {at.Line + 1, 0};
    }
    return text + lines[at.Line].mid(at.Column, end.Column - at.Column);
}

int TPassingListAccessible::characterCount() const {
    const QStringList& lines = Edit()->TextLines();
    // The offset of the very end: all characters plus one per break between lines, so "ab" and
    // "cde" give 6.
    return OffsetOf(lines, {static_cast<int>(lines.size()) - 1, static_cast<int>(lines.back().size())});
}

QRect TPassingListAccessible::characterRect(int offset) const {
    const QRect rect = Edit()->CharacterRect(PositionOf(Edit()->TextLines(), offset));
    // CharacterRect is in viewport coordinates, and tools expect screen coordinates.
    return QRect(Edit()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int TPassingListAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = Edit()->viewport()->mapFromGlobal(point);
    // A point outside the viewport answers -1, meaning no character.
    if (!Edit()->viewport()->rect().contains(local))
        return -1;
    return OffsetOf(Edit()->TextLines(), Edit()->PositionAtPoint(local));
}

void TPassingListAccessible::scrollToSubstring(int startIndex, int endIndex) {
    const QStringList& lines = Edit()->TextLines();
    const int first = PositionOf(lines, startIndex).Line;
    // Taking the max makes a reversed range end on its start line. The view scrolls only when
    // either end is out of sight, and then the first line goes to the top, since the scroll value
    // counts lines.
    const int last = PositionOf(lines, std::max(startIndex, endIndex)).Line;
    if (first < Edit()->FirstVisibleLine() || last > Edit()->LastVisibleLine())
        Edit()->verticalScrollBar()->setValue(first);
}

QString TPassingListAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One font and colour for the whole text.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

// ---- Editable text ----

void TPassingListAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void TPassingListAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void TPassingListAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    const QStringList& lines = Edit()->TextLines();
    // Either offset order works. ReplaceText confirms an open correction before the edit, as the
    // program's own edits do.
    const TTextPosition from = PositionOf(lines, std::min(startOffset, endOffset));
    const TTextPosition to = PositionOf(lines, std::max(startOffset, endOffset));
    Edit()->ReplaceText(from, to, text);
}

// ---- Reports ----

void ReportAccessibleTextChange(TPassingListEdit* edit, std::optional<QString>& heardText) {
    // Nothing happens while no tool listens or before the constructor has seeded the heard text.
    if (!QAccessible::isActive() || !heardText)
        return;
    QString& heard = *heardText;
    // The difference is found by comparing whole texts, which costs only while a tool listens.
    const QString now = edit->Text();
    // The common prefix comes first; the suffix that follows may not reach back into it.
    qsizetype head = 0;
    const qsizetype shorter = std::min(heard.size(), now.size());
    while (head < shorter && heard[head] == now[head])
        ++head;
    qsizetype tail = 0;
    // Example: heard "12\n34" and now "12\n354" give head 4 and tail 1, so nothing is removed and
    // "5" is inserted at offset 4.
    while (tail < shorter - head && heard[heard.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const QString removed = heard.mid(head, heard.size() - head - tail);
    const QString inserted = now.mid(head, now.size() - head - tail);
    // The heard text is updated before any early return, so the next change is measured from this
    // text.
    heard = now;
    const int at = static_cast<int>(head);
    // Identical texts send no event.
    if (removed.isEmpty() && inserted.isEmpty())
        return;
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(edit, at, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(edit, at, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(edit, at, removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

void ReportAccessibleCaret(TPassingListEdit* edit) {
    if (!QAccessible::isActive())
        return;
    const QStringList& lines = edit->TextLines();
    const int caret = TPassingListAccessible::OffsetOf(lines, edit->Caret());
    const int anchor = TPassingListAccessible::OffsetOf(lines, edit->Anchor());
    // A selection event is sent only for a real selection, carrying the caret as its cursor; the
    // cursor event always follows.
    if (anchor != caret) {
        QAccessibleTextSelectionEvent selection(edit, std::min(anchor, caret), std::max(anchor, caret));
        selection.setCursorPosition(caret);
        QAccessible::updateAccessibility(&selection);
    }
    QAccessibleTextCursorEvent event(edit, caret);
    QAccessible::updateAccessibility(&event);
}
