#pragma once

#include "model/LineBuffer.h"

#include <QAccessibleWidget>
#include <QString>
#include <QStringList>

#include <optional>

class TPassingListEdit;

// What a screen reader reads of the passing list: its text, caret and selection, as offsets into the whole text
// with the lines joined by "\n" (as a text box gives them), and edits an assistive tool makes, each one step for
// undo as if typed. The box paints its lines itself, so without this it would be an empty client.
class TPassingListAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
public:
    explicit TPassingListAccessible(QWidget* widget);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;

    // Text
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // Editable text
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

    // Offsets and places in the lines, both ways; an offset out of range is clamped to the text.
    static int OffsetOf(const QStringList& lines, TTextPosition position);
    static TTextPosition PositionOf(const QStringList& lines, int offset);

private:
    TPassingListEdit* Edit() const;
};

// Tells assistive tools what the last edit changed: the part of the text that differs from `heard` (what they were
// told last, updated here) as a removal, an insertion or a replacement. Nothing is done while no tool listens.
void ReportAccessibleTextChange(TPassingListEdit* edit, std::optional<QString>& heard);
// Tells assistive tools where the caret and the selection are now.
void ReportAccessibleCaret(TPassingListEdit* edit);
