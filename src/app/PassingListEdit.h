#pragma once

#include "model/LineBuffer.h"
#include "model/PassingList.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QTextCursor>

#include <optional>
#include <vector>

// The passing list on screen: the text box the operator types start numbers into, one per line. It is the race's
// passing list and reports what the operator does to it: a line confirmed with Enter, a flag asked for with F12,
// the caret moving to another line, any change of the text.
//
// New passings are typed on the entry line, the last line of the text. Wherever the caret was put (a click, a
// search, a selection, Ctrl+A), a typed start number goes to the end of the list, so it can never land in, or
// replace, an earlier line unseen. An earlier line is changed only deliberately: Backspace, Delete or F2 open a
// correction of the caret's line, and Insert opens an empty line before it for a forgotten number. A correction
// changes that one line: Enter confirms it without breaking the line, Escape puts the line back, and moving off the
// line (arrow keys, a click elsewhere) keeps the change. Edits of a selection (Delete, cut, paste, a drop), undo and
// redo stay what they are in any text box.
//
// The text is kept as its lines (TLineBuffer), not in a text document: a 24-hour race opens with a million lines,
// and only the few in sight are ever measured or drawn. An empty last line after a final line break is not a line
// of the list.
class QPainter;

class TPassingListEdit : public QAbstractScrollArea, public TPassingList {
    Q_OBJECT
public:
    explicit TPassingListEdit(QWidget* parent = nullptr);
    ~TPassingListEdit() override;

    int LineCount() const override;
    QString Line(int index) const override;
    // The text exactly as typed: non-breaking spaces and every other character stay as they are.
    QString Text() const override { return buffer_.Text(); }
    void SetText(const QString& text) override;
    void SetText(const QString& text, const QStringList& lines) override;
    using TPassingList::SetText;
    void Append(const QString& text) override;
    bool EndsWithLineBreak() const override;
    void RemoveLine(int index) override;
    bool IsModified() const override { return buffer_.IsModified(); }
    void SetModified(bool modified) override { buffer_.SetModified(modified); }
    QStringList AllLines() const override;

    // The line the caret (the end of the selection) stands on, from 0.
    int CaretLine() const { return caret_.Line; }
    TTextPosition Caret() const { return caret_; }
    TTextPosition Anchor() const { return anchor_; }
    QString SelectedText() const { return buffer_.TextBetween(anchor_, caret_); }
    // Selects `length` characters from the start of line `line`.
    void SelectInLine(int line, int length);
    // The caret to the start of a line, with that line in the middle of the box.
    void GoToLine(int line);
    // A line a search found: shown in the middle of the box and framed, while the caret goes to the end of the list
    // with nothing selected, so the next number typed is a new passing and never overwrites the one found. A click
    // into the line still edits it there. The frame goes with the next edit or click.
    void ShowFoundLine(int line);
    // -1 when no found line is shown.
    int FoundLine() const { return foundLine_; }
    // The keyboard to the list, the caret at its end and nothing selected: where the next passing is typed. An open
    // correction is confirmed first.
    void TakeKeyboardAtEnd();

    // ---- Corrections of earlier lines ----
    // The line being corrected, from 0; nothing while new passings are typed at the end.
    std::optional<int> CorrectionLine() const;
    // Whether the line being corrected was inserted for a forgotten number (Escape takes it out again).
    bool CorrectionInserted() const { return correction_ && correction_->Inserted; }
    // Opens a correction of the caret's line (F2), when that is an earlier line; the caret to the line's end.
    bool OpenCorrection();
    // Inserts an empty line before the caret's line and opens a correction of it (Insert), when the caret stands on
    // an earlier line: the way a forgotten number goes between lines.
    bool InsertLineBefore();
    // The background of the line being corrected, and of the window's notice of it.
    static QColor CorrectionColour() { return QColor(0xFF, 0xF1, 0x8A); }
    // Keeps the corrected line as it now reads (an inserted line left empty goes again); Escape's opposite.
    void ConfirmCorrection();
    // Puts the corrected line back as it was, or takes the inserted line out.
    void CancelCorrection();
    // Replaces the text between two places, as one step for undo; the caret keeps its place in the text.
    void ReplaceText(TTextPosition from, TTextPosition to, const QString& text);
    // Lines counted as the text box counts them: with the empty one after a final line break.
    int BlockCount() const { return buffer_.LineCount(); }
    const QStringList& TextLines() const { return buffer_.Lines(); }
    quint64 Revision() const { return buffer_.Revision(); }
    bool IsUndoAvailable() const { return buffer_.CanUndo(); }

    // The lines (partly) in sight.
    int FirstVisibleLine() const;
    int LastVisibleLine() const;
    // Lines drawn on a background of `colour` across the whole width; nothing else about them changes.
    void SetMarkedLines(std::vector<int> lines, const QColor& colour);
    const std::vector<int>& MarkedLines() const { return markedLines_; }
    // F12 asks for a flag only while the flag command is available; otherwise the key passes on untouched. It works
    // in the list's window and in every dialog opened over it.
    void SetFlagKeyEnabled(bool enabled) { flagKeyEnabled_ = enabled; }

    // The caret's rectangle in the viewport (inside the text an input method is composing, while it composes).
    QRect cursorRect() const;
    QString PreeditText() const { return preedit_; }
    // A character's rectangle in the viewport, and the place in the text nearest to a point of the viewport.
    QRect CharacterRect(TTextPosition position) const;
    TTextPosition PositionAtPoint(const QPoint& point) const { return PositionAt(point); }
    // Selects from `anchor` to `caret` (the same place: only the caret moves), as a drag of the mouse would.
    void Select(TTextPosition anchor, TTextPosition caret);
    // The text an assistive tool was last told of; none while no tool has asked about this box.
    std::optional<QString>& AccessibleHeard() { return accessibleHeard_; }
    // Named as a Qt text box names them, since callers use them the same way.
    QString toPlainText() const { return Text(); }
    void setPlainText(const QString& text) { SetText(text); }
    void moveCursor(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor);

public slots:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void centerCursor();
    void ensureCursorVisible();

signals:
    // Enter was released (not a held key's repeat). The text box has already broken the line, so the caret
    // stands on the line below the one confirmed.
    void lineConfirmed(int caretLine);
    // F12 was released anywhere in this list's window or a dialog over it.
    void flagRequested();
    // The caret may stand on another line.
    void caretLineChanged(int line);
    // The text changed, by the operator or by the program.
    void textChanged();
    // An undo or redo changed the text (after textChanged).
    void undoneOrRedone();
    // A correction of an earlier line was opened, confirmed or cancelled.
    void correctionChanged();

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    struct TCorrection {
        int Line = 0;
        QString Original; // the line before the correction; empty for an inserted line
        bool Inserted = false;
    };
    // The caret and the selection stand on the entry line, where typing goes in place.
    bool OnEntryLine() const;
    // Keys while a correction is open; answers whether the key was taken.
    bool HandleCorrectionKey(QKeyEvent* event);
    // Keys on an earlier line with no correction open: typing goes to the end, deleting opens a correction.
    bool HandleEarlierLineKey(QKeyEvent* event);
    void StartCorrection(int line, bool inserted);
    // Ends an open correction without touching the text.
    void EndCorrection();
    // The change itself, with no regard to an open correction.
    void EditText(TTextPosition from, TTextPosition to, const QString& text);
    bool InListWindow(const QWidget& widget) const;
    bool HandleEditKey(QKeyEvent* event);
    bool HandleMoveKey(QKeyEvent* event);
    // The operator's own edit at the caret: the selection replaced by `text`.
    void TypeText(const QString& text, TUndoJoin join);
    void DeleteSelectionOr(TTextPosition other);
    TTextPosition PreviousCharacter() const;
    void ShareSelection() const;
    // Every change of the text ends here: positions follow it, the race hears of it, the view catches up.
    void AfterEdit(const TLineEdit& edit);
    void AfterReset();
    void SetCaret(TTextPosition caret, bool keepAnchor);
    TTextPosition MovedCaret(QTextCursor::MoveOperation operation) const;
    TTextPosition PositionAt(const QPoint& point) const;
    qreal ColumnX(int line, int column) const;
    int VisibleLineCapacity() const;
    int LineHeight() const;
    void UpdateScrollBars();
    void GrowTextWidth(int line);
    // The caret's line with the input method's text at the caret, underlined.
    void PaintWithPreedit(QPainter& painter, const QString& text, const QPointF& origin) const;
    void MeasureWidestLine();
    void RestartBlink();
    void AutoScroll();
    void DragSelectionOut();

    TLineBuffer buffer_;
    TTextPosition caret_;
    TTextPosition anchor_;
    // Where Up and Down aim, so a column survives passing a shorter line.
    std::optional<qreal> wantedX_;
    std::vector<int> markedLines_;
    QColor markColour_;
    int foundLine_ = -1;
    std::optional<TCorrection> correction_;
    // The widest line measured so far, for the horizontal scroll range, and the line that has that width.
    qreal textWidth_ = 0;
    int widestLine_ = 0;
    bool caretShown_ = true;
    bool selecting_ = false;
    bool flagKeyEnabled_ = true;
    // An Enter pressed here broke a line and waits for its release to be confirmed.
    bool enterBrokeLine_ = false;
    QBasicTimer blink_;
    // Runs for a double-click's time after a double-click, waiting for a third click.
    QBasicTimer tripleClick_;
    QPoint doubleClickAt_;
    // While a drag holds the mouse past the top or bottom edge: where it is, and the timer that scrolls on.
    QPoint dragAt_;
    QBasicTimer autoScroll_;
    // Where a press inside the selection was, while it may still become a drag of the selection.
    std::optional<QPoint> dragFrom_;
    std::optional<QString> accessibleHeard_;
    // What an input method is composing, and where in it its caret stands.
    QString preedit_;
    int preeditCursor_ = 0;
};
