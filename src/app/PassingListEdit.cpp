#include "PassingListEdit.h"

#include "PassingListAccessible.h"

#include "LineMeasure.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <utility>

#include "model/LineBreaks.h"

namespace {
// The text box's inner margin, as a Qt text box draws it.
constexpr int kMargin = 4;
// A line every this many milliseconds while a drag holds the mouse past an edge.
constexpr int kAutoScrollMilliseconds = 50;

bool IsEnterKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Text a key types: printable characters and tabs, never control characters.
bool IsTypedText(const QString& text) {
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\t' || (c.isPrint() || c.isSurrogate() || c.category() == QChar::Other_Format);
    });
}

// The next or previous boundary of a kind in a line, from `column`; the line's end or start when there is none.
int Boundary(const QString& line, int column, QTextBoundaryFinder::BoundaryType type, bool forward) {
    QTextBoundaryFinder finder(type, line);
    finder.setPosition(column);
    const qsizetype next = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    return next < 0 ? (forward ? static_cast<int>(line.size()) : 0) : static_cast<int>(next);
}

// A column never between the halves of a surrogate pair: one inside a pair moves to the pair's start.
int WholeCharacter(const QString& line, int column) {
    return column > 0 && column < line.size() && line[column].isLowSurrogate() && line[column - 1].isHighSurrogate()
               ? column - 1
               : column;
}

// Word moves skip the spaces between words, as a text box does.
int WordBoundary(const QString& line, int column, bool forward) {
    if (forward) {
        int next = Boundary(line, column, QTextBoundaryFinder::Word, true);
        while (next < line.size() && line[next].isSpace())
            ++next;
        return next;
    }
    int previous = column;
    while (previous > 0 && line[previous - 1].isSpace())
        --previous;
    return Boundary(line, previous, QTextBoundaryFinder::Word, false);
}

QString EditMenuText(const char* source, QKeySequence::StandardKey key) {
    // Qt's own texts, so its translation gives the menu in the program's language.
    QString text = QCoreApplication::translate("QWidgetTextControl", source);
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    if (!shortcut.isEmpty())
        text += u'\t' + shortcut;
    return text;
}
} // namespace

namespace {
QAccessibleInterface* PassingListAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TPassingListEdit") && object && object->isWidgetType())
        return new TPassingListAccessible(static_cast<QWidget*>(object));
    return nullptr;
}
} // namespace

TPassingListEdit::TPassingListEdit(QWidget* parent) : QAbstractScrollArea(parent) {
    static const bool accessible = [] {
        QAccessible::installFactory(PassingListAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(20);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The window sees F12 before its focused control does, whichever control that is.
    qApp->installEventFilter(this);
    AfterReset();
}

TPassingListEdit::~TPassingListEdit() {
    qApp->removeEventFilter(this);
}

// ---- The passing list ----

int TPassingListEdit::LineCount() const {
    const int lines = buffer_.LineCount();
    return buffer_.Line(lines - 1).isEmpty() ? lines - 1 : lines;
}

QString TPassingListEdit::Line(int index) const {
    return index >= 0 && index < LineCount() ? buffer_.Line(index) : QString();
}

QStringList TPassingListEdit::AllLines() const {
    QStringList lines = buffer_.Lines();
    if (lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

void TPassingListEdit::SetText(const QString& text) {
    buffer_.Reset(text);
    AfterReset();
}

void TPassingListEdit::SetText(const QString& text, const QStringList& lines) {
    // The lines of the list are the lines of the text, but for the empty one a final line break leaves.
    QStringList all = lines;
    if (text.isEmpty() || TextEndsWithLineBreak(text))
        all << QString();
    buffer_.Reset(std::move(all));
    AfterReset();
}

bool TPassingListEdit::EndsWithLineBreak() const {
    return buffer_.LineCount() > 1 && buffer_.Line(buffer_.LineCount() - 1).isEmpty();
}

void TPassingListEdit::Append(const QString& text) {
    ReplaceText(buffer_.End(), buffer_.End(), text);
}

void TPassingListEdit::RemoveLine(int index) {
    if (index < 0 || index >= LineCount())
        return;
    // A line takes the break before it along; the first line has none, so it takes the one after it.
    const int length = static_cast<int>(buffer_.Line(index).size());
    if (index > 0)
        ReplaceText({index - 1, static_cast<int>(buffer_.Line(index - 1).size())}, {index, length}, QString());
    else if (buffer_.LineCount() > 1)
        ReplaceText({0, 0}, {1, 0}, QString());
    else
        ReplaceText({0, 0}, {0, length}, QString());
}

void TPassingListEdit::ReplaceText(TTextPosition from, TTextPosition to, const QString& text) {
    // The program's own edits (a flag, a taken-over line) may move lines: an open correction is kept as it reads.
    ConfirmCorrection();
    EditText(from, to, text);
}

void TPassingListEdit::EditText(TTextPosition from, TTextPosition to, const QString& text) {
    from = buffer_.Clamp(from);
    to = buffer_.Clamp(to);
    if (to < from)
        std::swap(from, to);
    const TLineEdit edit = buffer_.Replace(from, to, text);
    const TTextPosition caret = ShiftedByEdit(caret_, from, to, edit.Caret);
    anchor_ = ShiftedByEdit(anchor_, from, to, edit.Caret);
    caret_ = caret;
    AfterEdit({caret_, edit.FromLine});
}

// ---- Edits and the caret ----

void TPassingListEdit::TypeText(const QString& text, TUndoJoin join) {
    const TTextPosition from = std::min(anchor_, caret_);
    const TTextPosition to = std::max(anchor_, caret_);
    // Replacing a selection is an edit of its own, never part of the typing before it.
    const TLineEdit edit = buffer_.Replace(from, to, text, from == to ? join : TUndoJoin::Separate);
    caret_ = anchor_ = edit.Caret;
    AfterEdit(edit);
}

TTextPosition TPassingListEdit::PreviousCharacter() const {
    // Backspace takes one character, not the whole cluster an arrow key steps over; a surrogate pair is one.
    if (caret_.Column == 0)
        return MovedCaret(QTextCursor::Left);
    return {caret_.Line, WholeCharacter(buffer_.Line(caret_.Line), caret_.Column - 1)};
}

void TPassingListEdit::DeleteSelectionOr(TTextPosition other) {
    if (anchor_ == caret_)
        anchor_ = other;
    if (anchor_ != caret_)
        TypeText(QString(), TUndoJoin::Separate);
}

void TPassingListEdit::AfterEdit(const TLineEdit& edit) {
    wantedX_.reset();
    foundLine_ = -1;
    // Marks from the edit down may now stand on other lines; the window marks them afresh after its next check.
    markedLines_.erase(std::lower_bound(markedLines_.begin(), markedLines_.end(), edit.FromLine), markedLines_.end());
    caret_ = buffer_.Clamp(caret_);
    anchor_ = buffer_.Clamp(anchor_);
    // The scroll range follows the widest line. An edit at or above the line that set it may have narrowed or moved
    // that line (a line cut back below the long-line length is narrowed many times over): then the widest is found
    // again. Typing that only widens a line, the usual case at the end of a long race, costs no search.
    if (widestLine_ >= edit.FromLine &&
        (widestLine_ >= buffer_.LineCount() || TLineMeasure(font()).Width(buffer_.Line(widestLine_)) < textWidth_))
        MeasureWidestLine();
    GrowTextWidth(edit.FromLine);
    GrowTextWidth(caret_.Line);
    UpdateScrollBars();
    ensureCursorVisible();
    RestartBlink();
    viewport()->update();
    ReportEdit(edit.FromLine);
    ReportAccessibleTextChange(this, accessibleHeard_);
    ReportAccessibleCaret(this);
    emit textChanged();
    emit caretLineChanged(CaretLine());
}

void TPassingListEdit::AfterReset() {
    caret_ = anchor_ = {};
    EndCorrection();
    foundLine_ = -1;
    wantedX_.reset();
    markedLines_.clear();
    MeasureWidestLine();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
    ReportEdit(0);
    ReportAccessibleTextChange(this, accessibleHeard_);
    ReportAccessibleCaret(this);
    emit textChanged();
    emit caretLineChanged(CaretLine());
}

void TPassingListEdit::SetCaret(TTextPosition caret, bool keepAnchor) {
    const int line = caret_.Line;
    caret_ = buffer_.Clamp(caret);
    if (!keepAnchor)
        anchor_ = caret_;
    // Moving off the line being corrected keeps the correction.
    if (correction_ && (caret_.Line != correction_->Line || anchor_.Line != correction_->Line))
        ConfirmCorrection();
    ensureCursorVisible();
    RestartBlink();
    viewport()->update();
    ReportAccessibleCaret(this);
    if (caret_.Line != line)
        emit caretLineChanged(CaretLine());
}

void TPassingListEdit::Select(TTextPosition anchor, TTextPosition caret) {
    SetCaret(anchor, false);
    if (caret != anchor_)
        SetCaret(caret, true);
}

void TPassingListEdit::SelectInLine(int line, int length) {
    const TTextPosition start = buffer_.Clamp({line, 0});
    const QString& text = buffer_.Line(start.Line);
    const int end = WholeCharacter(text, std::clamp(length, 0, static_cast<int>(text.size())));
    setFocus();
    SetCaret(start, false);
    SetCaret({start.Line, end}, true);
}

void TPassingListEdit::GoToLine(int line) {
    SetCaret({line, 0}, false);
    centerCursor();
}

void TPassingListEdit::ShowFoundLine(int line) {
    TakeKeyboardAtEnd();
    foundLine_ = std::clamp(line, 0, buffer_.LineCount() - 1);
    // Centred as GoToLine centres, but the caret stays where the next passing goes.
    verticalScrollBar()->setValue(foundLine_ - VisibleLineCapacity() / 2);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void TPassingListEdit::TakeKeyboardAtEnd() {
    ConfirmCorrection();
    // Only a caret that is not there yet moves, so a found line in sight stays in sight.
    if (caret_ != buffer_.End() || anchor_ != caret_) {
        wantedX_.reset();
        SetCaret(buffer_.End(), false);
    }
    setFocus();
}

// ---- Corrections of earlier lines ----

bool TPassingListEdit::OnEntryLine() const {
    return std::min(anchor_, caret_).Line >= buffer_.LineCount() - 1;
}

std::optional<int> TPassingListEdit::CorrectionLine() const {
    return correction_ ? std::optional<int>(correction_->Line) : std::nullopt;
}

void TPassingListEdit::StartCorrection(int line, bool inserted) {
    correction_ = TCorrection{line, inserted ? QString() : buffer_.Line(line), inserted};
    foundLine_ = -1;
    viewport()->update();
    emit correctionChanged();
}

void TPassingListEdit::EndCorrection() {
    if (!correction_)
        return;
    correction_.reset();
    viewport()->update();
    emit correctionChanged();
}

bool TPassingListEdit::OpenCorrection() {
    const int line = caret_.Line;
    if (correction_ && correction_->Line == line)
        return true;
    ConfirmCorrection();
    if (line >= buffer_.LineCount() - 1)
        return false;
    SetCaret({line, static_cast<int>(buffer_.Line(line).size())}, false);
    StartCorrection(line, false);
    return true;
}

bool TPassingListEdit::InsertLineBefore() {
    ConfirmCorrection();
    const int line = caret_.Line;
    if (line >= buffer_.LineCount() - 1)
        return false;
    EditText({line, 0}, {line, 0}, QStringLiteral("\n"));
    SetCaret({line, 0}, false);
    StartCorrection(line, true);
    return true;
}

void TPassingListEdit::ConfirmCorrection() {
    if (!correction_)
        return;
    const TCorrection correction = *correction_;
    EndCorrection();
    // An inserted line that stayed empty inserted nothing.
    if (correction.Inserted && correction.Line < buffer_.LineCount() - 1 && buffer_.Line(correction.Line).isEmpty())
        EditText({correction.Line, 0}, {correction.Line + 1, 0}, QString());
}

void TPassingListEdit::CancelCorrection() {
    if (!correction_)
        return;
    const TCorrection correction = *correction_;
    EndCorrection();
    if (correction.Line >= buffer_.LineCount())
        return;
    if (correction.Inserted) {
        if (correction.Line < buffer_.LineCount() - 1)
            EditText({correction.Line, 0}, {correction.Line + 1, 0}, QString());
        return;
    }
    const QString& now = buffer_.Line(correction.Line);
    if (now != correction.Original)
        EditText({correction.Line, 0}, {correction.Line, static_cast<int>(now.size())}, correction.Original);
}

bool TPassingListEdit::HandleCorrectionKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (IsEnterKey(event) && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        // Confirmed in place: no line break in the middle of the list, and nothing new to place.
        ConfirmCorrection();
        TakeKeyboardAtEnd();
        return true;
    }
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        CancelCorrection();
        TakeKeyboardAtEnd();
        return true;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
        event->matches(QKeySequence::SelectAll)) {
        ConfirmCorrection();
        return false;
    }
    // A correction changes its own line only: it never joins it with a neighbour or runs off its ends.
    const bool collapsed = anchor_ == caret_;
    const int length = static_cast<int>(buffer_.Line(caret_.Line).size());
    if (collapsed && caret_.Column == 0 &&
        (event->key() == Qt::Key_Backspace || event->matches(QKeySequence::DeleteStartOfWord) ||
         event->matches(QKeySequence::MoveToPreviousChar)))
        return true;
    if (collapsed && caret_.Column >= length &&
        (event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteEndOfWord) ||
         event->matches(QKeySequence::MoveToNextChar)))
        return true;
    if (event->matches(QKeySequence::Paste)) {
        const QString text = TLineBuffer::SplitLines(QGuiApplication::clipboard()->text()).value(0);
        if (!text.isEmpty())
            TypeText(text, TUndoJoin::Separate);
        return true;
    }
    return modifiers == Qt::NoModifier && (event->key() == Qt::Key_F2 || event->key() == Qt::Key_Insert);
}

bool TPassingListEdit::HandleEarlierLineKey(QKeyEvent* event) {
    if (OnEntryLine())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_F2) {
        OpenCorrection();
        return true;
    }
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Insert) {
        InsertLineBefore();
        return true;
    }
    if (anchor_ == caret_ && ((event->key() == Qt::Key_Backspace && !(modifiers & ~Qt::ShiftModifier)) ||
                              event->matches(QKeySequence::Delete) || event->matches(QKeySequence::DeleteStartOfWord) ||
                              event->matches(QKeySequence::DeleteEndOfWord))) {
        StartCorrection(caret_.Line, false);
        return HandleCorrectionKey(event);
    }
    // A start number or Enter after a click, a search or a selection belongs to a new passing at the end.
    if (IsEnterKey(event) && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        TakeKeyboardAtEnd();
        // Enter there confirms a number still waiting on the entry line; an empty entry line gets no empty line.
        return buffer_.Line(buffer_.LineCount() - 1).isEmpty();
    }
    if (IsTypedText(event->text()) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        TakeKeyboardAtEnd();
    return false;
}

void TPassingListEdit::moveCursor(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode) {
    wantedX_.reset();
    SetCaret(MovedCaret(operation), mode == QTextCursor::KeepAnchor);
}

TTextPosition TPassingListEdit::MovedCaret(QTextCursor::MoveOperation operation) const {
    const QString& line = buffer_.Line(caret_.Line);
    const auto toLine = [&](int target) {
        target = std::clamp(target, 0, buffer_.LineCount() - 1);
        const qreal x = wantedX_.value_or(ColumnX(caret_.Line, caret_.Column));
        return PositionAt(QPoint(qRound(x + kMargin - horizontalScrollBar()->value()),
                                 (target - verticalScrollBar()->value()) * LineHeight() + kMargin));
    };
    switch (operation) {
    case QTextCursor::Start:
        return {0, 0};
    case QTextCursor::End:
        return buffer_.End();
    case QTextCursor::StartOfLine:
    case QTextCursor::StartOfBlock:
        return {caret_.Line, 0};
    case QTextCursor::EndOfLine:
    case QTextCursor::EndOfBlock:
        return {caret_.Line, static_cast<int>(line.size())};
    case QTextCursor::NextCharacter:
    case QTextCursor::Right:
        if (caret_.Column >= line.size())
            return caret_.Line + 1 < buffer_.LineCount() ? TTextPosition{caret_.Line + 1, 0} : caret_;
        return {caret_.Line, Boundary(line, caret_.Column, QTextBoundaryFinder::Grapheme, true)};
    case QTextCursor::PreviousCharacter:
    case QTextCursor::Left:
        if (caret_.Column == 0)
            return caret_.Line > 0
                       ? TTextPosition{caret_.Line - 1, static_cast<int>(buffer_.Line(caret_.Line - 1).size())}
                       : caret_;
        return {caret_.Line, Boundary(line, caret_.Column, QTextBoundaryFinder::Grapheme, false)};
    case QTextCursor::NextWord:
    case QTextCursor::WordRight:
        if (caret_.Column >= line.size())
            return caret_.Line + 1 < buffer_.LineCount() ? TTextPosition{caret_.Line + 1, 0} : caret_;
        return {caret_.Line, WordBoundary(line, caret_.Column, true)};
    case QTextCursor::PreviousWord:
    case QTextCursor::WordLeft:
        if (caret_.Column == 0)
            return MovedCaret(QTextCursor::Left);
        return {caret_.Line, WordBoundary(line, caret_.Column, false)};
    case QTextCursor::Up:
    case QTextCursor::PreviousBlock:
        // On the first or last line the caret stays put, as in Qt's own text boxes.
        return caret_.Line == 0 ? caret_ : toLine(caret_.Line - 1);
    case QTextCursor::Down:
    case QTextCursor::NextBlock:
        return caret_.Line + 1 >= buffer_.LineCount() ? caret_ : toLine(caret_.Line + 1);
    default:
        return caret_;
    }
}

// ---- Keys ----

bool TPassingListEdit::event(QEvent* event) {
    // The text box keeps the keys it edits with, even where the window has a shortcut on them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if ((modifiers == Qt::NoModifier &&
             (IsTypedText(key->text()) || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
              key->key() == Qt::Key_Home || key->key() == Qt::Key_End || key->key() == Qt::Key_Left ||
              key->key() == Qt::Key_Right || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
              IsEnterKey(key))) ||
            key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::MoveToNextWord) ||
            key->matches(QKeySequence::MoveToPreviousWord) || key->matches(QKeySequence::SelectNextWord) ||
            key->matches(QKeySequence::SelectPreviousWord) || key->matches(QKeySequence::MoveToStartOfDocument) ||
            key->matches(QKeySequence::MoveToEndOfDocument) || key->matches(QKeySequence::SelectStartOfDocument) ||
            key->matches(QKeySequence::SelectEndOfDocument) || key->matches(QKeySequence::DeleteStartOfWord) ||
            key->matches(QKeySequence::DeleteEndOfWord)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool TPassingListEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease && flagKeyEnabled_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F12 && !key->isAutoRepeat() && watched->isWidgetType() &&
            InListWindow(*static_cast<QWidget*>(watched))) {
            emit flagRequested();
            // Taken here, so the release does not travel on to the parents and ask for a second flag.
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool TPassingListEdit::InListWindow(const QWidget& widget) const {
    // The list's own window, or a dialog opened over it (also one opened from such a dialog).
    for (const QWidget* w = widget.window(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == window())
            return true;
    return false;
}

bool TPassingListEdit::focusNextPrevChild(bool) {
    // Tab stays in the list: a stray Tab would carry the next start numbers, and a space, to the buttons beside it.
    return false;
}

void TPassingListEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Ctrl+Tab leaves the list, as in other text boxes that keep Tab; a plain Tab types nothing.
        if (event->modifiers() & Qt::ControlModifier)
            QAbstractScrollArea::focusNextPrevChild(event->key() == Qt::Key_Tab &&
                                                    !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if ((correction_ ? HandleCorrectionKey(event) : HandleEarlierLineKey(event)) || HandleEditKey(event) ||
        HandleMoveKey(event)) {
        event->accept();
        return;
    }
    // Alt with a letter chooses an access key; where there is none it types nothing.
    if (IsTypedText(event->text()) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        TypeText(event->text(), TUndoJoin::Typing);
        event->accept();
        return;
    }
    event->ignore();
}

bool TPassingListEdit::HandleEditKey(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo))
        undo();
    else if (event->matches(QKeySequence::Redo))
        redo();
    else if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (IsEnterKey(event) && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        TypeText(QStringLiteral("\n"), TUndoJoin::Typing);
        enterBrokeLine_ = true;
    } else if (event->matches(QKeySequence::DeleteStartOfWord))
        DeleteSelectionOr(MovedCaret(QTextCursor::PreviousWord));
    else if (event->matches(QKeySequence::DeleteEndOfWord))
        DeleteSelectionOr(MovedCaret(QTextCursor::NextWord));
    else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier))
        DeleteSelectionOr(PreviousCharacter());
    else if (event->matches(QKeySequence::Delete))
        DeleteSelectionOr(MovedCaret(QTextCursor::Right));
    else
        return false;
    return true;
}

bool TPassingListEdit::HandleMoveKey(QKeyEvent* event) {
    struct TMoveKey {
        QKeySequence::StandardKey Move;
        QKeySequence::StandardKey Select;
        QTextCursor::MoveOperation Operation;
    };
    static const TMoveKey keys[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, QTextCursor::Right},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, QTextCursor::Left},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, QTextCursor::NextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, QTextCursor::PreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, QTextCursor::Down},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, QTextCursor::Up},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, QTextCursor::Start},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, QTextCursor::End},
    };
    for (const TMoveKey& key : keys) {
        const bool select = event->matches(key.Select);
        if (!select && !event->matches(key.Move))
            continue;
        const bool vertical = key.Operation == QTextCursor::Up || key.Operation == QTextCursor::Down;
        TTextPosition target = MovedCaret(key.Operation);
        // A plain Left or Right ends a selection at its own side of it.
        if (!select && anchor_ != caret_ && key.Operation == QTextCursor::Left)
            target = std::min(anchor_, caret_);
        else if (!select && anchor_ != caret_ && key.Operation == QTextCursor::Right)
            target = std::max(anchor_, caret_);
        if (vertical && !wantedX_)
            wantedX_ = ColumnX(caret_.Line, caret_.Column);
        else if (!vertical)
            wantedX_.reset();
        SetCaret(target, select);
        if (select)
            ShareSelection();
        return true;
    }
    const bool pageDown = event->matches(QKeySequence::MoveToNextPage) || event->matches(QKeySequence::SelectNextPage);
    const bool pageUp =
        event->matches(QKeySequence::MoveToPreviousPage) || event->matches(QKeySequence::SelectPreviousPage);
    if (!pageDown && !pageUp)
        return false;
    const int step = std::max(1, VisibleLineCapacity() - 1) * (pageDown ? 1 : -1);
    if (!wantedX_)
        wantedX_ = ColumnX(caret_.Line, caret_.Column);
    const int target = std::clamp(caret_.Line + step, 0, buffer_.LineCount() - 1);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
    const TTextPosition place = PositionAt(QPoint(qRound(*wantedX_ + kMargin - horizontalScrollBar()->value()),
                                                  (target - verticalScrollBar()->value()) * LineHeight() + kMargin));
    SetCaret(place, event->matches(QKeySequence::SelectNextPage) || event->matches(QKeySequence::SelectPreviousPage));
    ShareSelection();
    return true;
}

void TPassingListEdit::keyReleaseEvent(QKeyEvent* event) {
    // A held Enter repeats; only the real release confirms the line above the caret, and only after a press here
    // broke a line: the release of an Enter that closed a dialog, or of Ctrl+Enter, places nothing.
    if (IsEnterKey(event) && !event->isAutoRepeat() && std::exchange(enterBrokeLine_, false))
        emit lineConfirmed(std::min(anchor_, caret_).Line);
    QAbstractScrollArea::keyReleaseEvent(event);
    emit caretLineChanged(CaretLine());
}

void TPassingListEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Composed text is typed text: on an earlier line with no correction open it starts at the end too.
    if (!correction_ && !OnEntryLine() && (!event->commitString().isEmpty() || !event->preeditString().isEmpty()))
        TakeKeyboardAtEnd();
    // The range the input method replaces counts from the caret, inside the caret's line.
    if (event->replacementLength() > 0 || event->replacementStart() != 0) {
        const int size = static_cast<int>(buffer_.Line(caret_.Line).size());
        const int from = std::clamp(caret_.Column + event->replacementStart(), 0, size);
        const int to = std::clamp(from + event->replacementLength(), from, size);
        anchor_ = {caret_.Line, from};
        caret_ = {caret_.Line, to};
    }
    if (!event->commitString().isEmpty() || anchor_ != caret_)
        TypeText(event->commitString(), TUndoJoin::Typing);
    // The text being composed is shown at the caret, underlined, and is no part of the list until committed.
    preedit_ = event->preeditString();
    preeditCursor_ = static_cast<int>(preedit_.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            preeditCursor_ = std::clamp(attribute.start, 0, static_cast<int>(preedit_.size()));
    }
    viewport()->update();
    event->accept();
}

QVariant TPassingListEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return cursorRect().translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return caret_.Column;
    case Qt::ImAnchorPosition:
        return anchor_.Line == caret_.Line ? anchor_.Column : caret_.Column;
    case Qt::ImSurroundingText:
        return buffer_.Line(caret_.Line);
    case Qt::ImCurrentSelection:
        return SelectedText();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- Commands ----

void TPassingListEdit::undo() {
    ConfirmCorrection();
    if (const std::optional<TLineEdit> edit = buffer_.Undo()) {
        caret_ = anchor_ = edit->Caret;
        AfterEdit(*edit);
        emit undoneOrRedone();
    }
}

void TPassingListEdit::redo() {
    ConfirmCorrection();
    if (const std::optional<TLineEdit> edit = buffer_.Redo()) {
        caret_ = anchor_ = edit->Caret;
        AfterEdit(*edit);
        emit undoneOrRedone();
    }
}

void TPassingListEdit::copy() {
    if (anchor_ != caret_)
        QGuiApplication::clipboard()->setText(SelectedText());
}

void TPassingListEdit::cut() {
    if (anchor_ == caret_)
        return;
    copy();
    TypeText(QString(), TUndoJoin::Separate);
}

void TPassingListEdit::paste() {
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        TypeText(text, TUndoJoin::Separate);
}

void TPassingListEdit::selectAll() {
    anchor_ = {0, 0};
    SetCaret(buffer_.End(), true);
    ShareSelection();
}

void TPassingListEdit::ShareSelection() const {
    // Where the desktop has a primary selection (X11, Wayland), what is selected there is pasted with the middle
    // mouse button, as in any other text box.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && anchor_ != caret_)
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

// ---- Mouse ----

void TPassingListEdit::mousePressEvent(QMouseEvent* event) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        const QString text = clipboard->text(QClipboard::Selection);
        SetCaret(PositionAt(event->position().toPoint()), false);
        if (!text.isEmpty())
            TypeText(text, TUndoJoin::Separate);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    wantedX_.reset();
    if (std::exchange(foundLine_, -1) >= 0)
        viewport()->update();
    const QPoint point = event->position().toPoint();
    // A third click soon after a double-click, in the same place, takes the whole line.
    if (tripleClick_.isActive() && (point - doubleClickAt_).manhattanLength() < QApplication::startDragDistance() &&
        !(event->modifiers() & Qt::ShiftModifier)) {
        tripleClick_.stop();
        const int line = PositionAt(point).Line;
        SetCaret({line, 0}, false);
        SetCaret({line, static_cast<int>(buffer_.Line(line).size())}, true);
        ShareSelection();
        return;
    }
    // A press inside the selection may start dragging it out; only a release without a drag places the caret.
    const TTextPosition at = PositionAt(point);
    if (!(event->modifiers() & Qt::ShiftModifier) && anchor_ != caret_ && std::min(anchor_, caret_) <= at &&
        at < std::max(anchor_, caret_)) {
        dragFrom_ = point;
        return;
    }
    selecting_ = true;
    SetCaret(at, event->modifiers() & Qt::ShiftModifier);
}

void TPassingListEdit::DragSelectionOut() {
    dragFrom_.reset();
    auto* data = new QMimeData;
    data->setText(SelectedText());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Copied out: a passing dragged to another program stays in the list.
    drag->exec(Qt::CopyAction);
    drag->deleteLater();
}

void TPassingListEdit::mouseMoveEvent(QMouseEvent* event) {
    if (dragFrom_ && (event->buttons() & Qt::LeftButton)) {
        if ((event->position().toPoint() - *dragFrom_).manhattanLength() >= QApplication::startDragDistance())
            DragSelectionOut();
        return;
    }
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(event);
    dragAt_ = event->position().toPoint();
    // Past the top or bottom edge the list keeps scrolling while the button is held, as text boxes do.
    if (dragAt_.y() < 0 || dragAt_.y() >= viewport()->height()) {
        if (!autoScroll_.isActive())
            autoScroll_.start(kAutoScrollMilliseconds, this);
    } else {
        autoScroll_.stop();
    }
    SetCaret(PositionAt(dragAt_), true);
}

void TPassingListEdit::AutoScroll() {
    QScrollBar* vertical = verticalScrollBar();
    vertical->setValue(vertical->value() + (dragAt_.y() < 0 ? -1 : 1));
    SetCaret(PositionAt(dragAt_), true);
}

void TPassingListEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (dragFrom_) {
        SetCaret(PositionAt(*dragFrom_), false);
        dragFrom_.reset();
    }
    autoScroll_.stop();
    if (selecting_)
        ShareSelection();
    selecting_ = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
    QTimer::singleShot(0, this, [this] { emit caretLineChanged(CaretLine()); });
}

void TPassingListEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const TTextPosition at = PositionAt(event->position().toPoint());
    const QString& line = buffer_.Line(at.Line);
    const int start =
        at.Column > 0 ? Boundary(line, at.Column + (at.Column < line.size() ? 1 : 0), QTextBoundaryFinder::Word, false)
                      : 0;
    const int end = Boundary(line, start, QTextBoundaryFinder::Word, true);
    SetCaret({at.Line, start}, false);
    SetCaret({at.Line, end}, true);
    ShareSelection();
    doubleClickAt_ = event->position().toPoint();
    tripleClick_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
}

// ---- Drops ----

// Text dragged onto the list goes in where it is dropped, as if pasted there: one step for undo. It is copied, never
// taken away from where it came from.
void TPassingListEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasText()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TPassingListEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasText())
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TPassingListEdit::dropEvent(QDropEvent* event) {
    const QString text = event->mimeData()->text();
    if (text.isEmpty())
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setFocus();
    SetCaret(PositionAt(event->position().toPoint()), false);
    TypeText(text, TUndoJoin::Separate);
}

void TPassingListEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const bool selection = anchor_ != caret_;
    menu.addAction(EditMenuText("&Undo", QKeySequence::Undo), this, &TPassingListEdit::undo)
        ->setEnabled(buffer_.CanUndo());
    menu.addAction(EditMenuText("&Redo", QKeySequence::Redo), this, &TPassingListEdit::redo)
        ->setEnabled(buffer_.CanRedo());
    menu.addSeparator();
    menu.addAction(EditMenuText("Cu&t", QKeySequence::Cut), this, &TPassingListEdit::cut)->setEnabled(selection);
    menu.addAction(EditMenuText("&Copy", QKeySequence::Copy), this, &TPassingListEdit::copy)->setEnabled(selection);
    menu.addAction(EditMenuText("&Paste", QKeySequence::Paste), this, &TPassingListEdit::paste)
        ->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Delete"), this,
                   [this] { TypeText(QString(), TUndoJoin::Separate); })
        ->setEnabled(selection);
    menu.addSeparator();
    menu.addAction(EditMenuText("Select All", QKeySequence::SelectAll), this, &TPassingListEdit::selectAll);
    // The line under the pointer, corrected or preceded by a forgotten number. A correction of another line ends
    // first, as with a click there, so the line counted is the one shown.
    const QPoint pointer = viewport()->mapFromGlobal(event->globalPos());
    if (correction_ && PositionAt(pointer).Line != correction_->Line)
        ConfirmCorrection();
    const int line = PositionAt(pointer).Line;
    const bool earlier = line < buffer_.LineCount() - 1;
    const auto onLine = [this, line](bool (TPassingListEdit::*command)()) {
        return [this, line, command] {
            if (line >= buffer_.LineCount() - 1)
                return;
            SetCaret({line, static_cast<int>(buffer_.Line(line).size())}, false);
            (this->*command)();
        };
    };
    menu.addSeparator();
    menu.addAction(QStringLiteral("Regel &corrigeren\tF2"), this, onLine(&TPassingListEdit::OpenCorrection))
        ->setEnabled(earlier);
    menu.addAction(QStringLiteral("Regel &invoegen\tIns"), this, onLine(&TPassingListEdit::InsertLineBefore))
        ->setEnabled(earlier);
    menu.exec(event->globalPos());
}

// ---- Geometry and drawing ----

int TPassingListEdit::LineHeight() const {
    return std::max(1, QFontMetrics(font()).lineSpacing());
}

int TPassingListEdit::VisibleLineCapacity() const {
    return std::max(1, (viewport()->height() - kMargin) / LineHeight());
}

int TPassingListEdit::FirstVisibleLine() const {
    return verticalScrollBar()->value();
}

int TPassingListEdit::LastVisibleLine() const {
    const int partly = (viewport()->height() - kMargin + LineHeight() - 1) / LineHeight();
    return std::min(buffer_.LineCount() - 1, FirstVisibleLine() + std::max(0, partly - 1));
}

qreal TPassingListEdit::ColumnX(int line, int column) const {
    return TLineMeasure(font()).X(buffer_.Line(line), column);
}

TTextPosition TPassingListEdit::PositionAt(const QPoint& point) const {
    // Rounded down, also above the first line in sight, where the offset is negative.
    const int offset = point.y() - kMargin;
    const int row = offset >= 0 ? offset / LineHeight() : -((LineHeight() - 1 - offset) / LineHeight());
    const int line = std::clamp(FirstVisibleLine() + row, 0, buffer_.LineCount() - 1);
    const QString& text = buffer_.Line(line);
    const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
    return {line, WholeCharacter(text, static_cast<int>(TLineMeasure(font()).ColumnAt(text, x)))};
}

QRect TPassingListEdit::cursorRect() const {
    qreal at = ColumnX(caret_.Line, caret_.Column);
    if (!preedit_.isEmpty())
        at += TLineMeasure(font()).X(preedit_, preeditCursor_);
    const int x = qRound(at) + kMargin - horizontalScrollBar()->value();
    const int y = (caret_.Line - FirstVisibleLine()) * LineHeight() + kMargin;
    return QRect(x, y, 1, LineHeight());
}

QRect TPassingListEdit::CharacterRect(TTextPosition position) const {
    const TTextPosition at = buffer_.Clamp(position);
    const qreal left = ColumnX(at.Line, at.Column);
    const qreal right = at.Column < buffer_.Line(at.Line).size() ? ColumnX(at.Line, at.Column + 1) : left + 1;
    const int x = qRound(left) + kMargin - horizontalScrollBar()->value();
    const int y = (at.Line - FirstVisibleLine()) * LineHeight() + kMargin;
    return QRect(x, y, std::max(1, qRound(right - left)), LineHeight());
}

void TPassingListEdit::ensureCursorVisible() {
    const int capacity = VisibleLineCapacity();
    QScrollBar* vertical = verticalScrollBar();
    if (caret_.Line < vertical->value())
        vertical->setValue(caret_.Line);
    else if (caret_.Line >= vertical->value() + capacity)
        vertical->setValue(caret_.Line - capacity + 1);
    QScrollBar* horizontal = horizontalScrollBar();
    const int x = qRound(ColumnX(caret_.Line, caret_.Column));
    const int width = viewport()->width() - 2 * kMargin;
    if (x < horizontal->value())
        horizontal->setValue(x);
    else if (x >= horizontal->value() + width)
        horizontal->setValue(x - width + 1);
}

void TPassingListEdit::centerCursor() {
    verticalScrollBar()->setValue(caret_.Line - VisibleLineCapacity() / 2);
    ensureCursorVisible();
}

void TPassingListEdit::UpdateScrollBars() {
    const int capacity = VisibleLineCapacity();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setPageStep(capacity);
    vertical->setRange(0, std::max(0, buffer_.LineCount() - capacity));
    QScrollBar* horizontal = horizontalScrollBar();
    const int content = qCeil(textWidth_) + 2 * kMargin + 1;
    horizontal->setPageStep(viewport()->width());
    horizontal->setRange(0, std::max(0, content - viewport()->width()));
}

void TPassingListEdit::MeasureWidestLine() {
    // The longest line by characters stands for the widest; lines drawn later widen the range if need be.
    int longest = 0;
    for (int line = 0; line < buffer_.LineCount(); ++line)
        if (buffer_.Line(line).size() > buffer_.Line(longest).size())
            longest = line;
    textWidth_ = 0;
    widestLine_ = 0;
    GrowTextWidth(longest);
}

void TPassingListEdit::GrowTextWidth(int line) {
    if (line < 0 || line >= buffer_.LineCount())
        return;
    const qreal width = TLineMeasure(font()).Width(buffer_.Line(line));
    if (width > textWidth_) {
        textWidth_ = width;
        widestLine_ = line;
        UpdateScrollBars();
    }
}

void TPassingListEdit::SetMarkedLines(std::vector<int> lines, const QColor& colour) {
    if (lines == markedLines_ && colour == markColour_)
        return;
    markedLines_ = std::move(lines);
    markColour_ = colour;
    viewport()->update();
}

void TPassingListEdit::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const TLineMeasure measure(font());
    const int height = LineHeight();
    const int left = kMargin - horizontalScrollBar()->value();
    const int width = viewport()->width();
    const TTextPosition selectionStart = std::min(anchor_, caret_);
    const TTextPosition selectionEnd = std::max(anchor_, caret_);
    const QPalette& colours = palette();
    // Only the lines the update touches: the caret's blink repaints one line, not all in sight.
    const QRect area = event->rect();
    const int first = FirstVisibleLine() + std::max(0, (area.top() - kMargin) / height);
    const int last = std::min(LastVisibleLine(), FirstVisibleLine() + std::max(0, (area.bottom() - kMargin) / height));
    for (int line = first, y = kMargin + (first - FirstVisibleLine()) * height; line <= last; ++line, y += height) {
        const QString& text = buffer_.Line(line);
        if (line == caret_.Line && !preedit_.isEmpty()) {
            PaintWithPreedit(painter, text, QPointF(left, y + metrics.ascent()));
            continue;
        }
        const QRect row(0, y, width, height);
        if (std::binary_search(markedLines_.begin(), markedLines_.end(), line))
            painter.fillRect(row, markColour_);
        if (correction_ && line == correction_->Line) {
            // The line being corrected stands out, so digits meant as a new passing cannot vanish into it unseen.
            painter.fillRect(row, CorrectionColour());
            painter.save();
            painter.setPen(QPen(QColor(0xC0, 0x60, 0x00), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(row).adjusted(1, 1, -1, -1));
            painter.restore();
        }
        if (line == foundLine_) {
            // A frame, not a selection: a warning's colour inside stays visible, and typing cannot replace it.
            painter.save();
            painter.setPen(QPen(colours.color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(row).adjusted(1, 1, -1, -1));
            painter.restore();
        }
        painter.setPen(colours.color(QPalette::Text));
        measure.Draw(painter, QPointF(left, y + metrics.ascent()), text, area.left(), area.right() + 1);
        // A line cannot be wider than its characters at their widest.
        if (text.size() * metrics.maxWidth() > textWidth_)
            GrowTextWidth(line);
        if (line < selectionStart.Line || line > selectionEnd.Line || selectionStart == selectionEnd)
            continue;
        // The selected part: from its start (or the line's) to its end, or past the line's end when the break
        // is selected too.
        const qreal from = line == selectionStart.Line ? measure.X(text, selectionStart.Column) : 0;
        const qreal to = line == selectionEnd.Line ? measure.X(text, selectionEnd.Column)
                                                   : measure.Width(text) + metrics.horizontalAdvance(u' ');
        const QRectF selected(left + from, y, to - from, height);
        painter.fillRect(selected, colours.color(QPalette::Highlight));
        painter.save();
        painter.setClipRect(selected);
        painter.setPen(colours.color(QPalette::HighlightedText));
        measure.Draw(painter, QPointF(left, y + metrics.ascent()), text, area.left(), area.right() + 1);
        painter.restore();
    }
    if (hasFocus() && caretShown_) {
        const QRect caret = cursorRect();
        painter.fillRect(caret, colours.color(QPalette::Text));
    }
}

void TPassingListEdit::PaintWithPreedit(QPainter& painter, const QString& text, const QPointF& origin) const {
    const TLineMeasure measure(font());
    const QString shown = text.left(caret_.Column) + preedit_ + text.mid(caret_.Column);
    painter.setPen(palette().color(QPalette::Text));
    measure.Draw(painter, origin, shown, 0, viewport()->width());
    const qreal from = origin.x() + measure.X(shown, caret_.Column);
    const qreal to = origin.x() + measure.X(shown, caret_.Column + preedit_.size());
    const qreal underline = origin.y() + QFontMetricsF(font()).underlinePos();
    painter.drawLine(QLineF(from, underline, to, underline));
}

void TPassingListEdit::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    ensureCursorVisible();
}

void TPassingListEdit::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        textWidth_ = 0;
        widestLine_ = 0;
        GrowTextWidth(caret_.Line);
        UpdateScrollBars();
        ensureCursorVisible();
        viewport()->update();
    }
}

void TPassingListEdit::scrollContentsBy(int, int) {
    viewport()->update();
}

void TPassingListEdit::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void TPassingListEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // A click elsewhere leaves the correction as it reads; a dialog over the window does not.
    if (event->reason() == Qt::MouseFocusReason || event->reason() == Qt::TabFocusReason ||
        event->reason() == Qt::BacktabFocusReason)
        ConfirmCorrection();
    enterBrokeLine_ = false;
    blink_.stop();
    viewport()->update();
}

void TPassingListEdit::RestartBlink() {
    caretShown_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0 && hasFocus())
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void TPassingListEdit::timerEvent(QTimerEvent* event) {
    if (event->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
        return;
    }
    if (event->timerId() == autoScroll_.timerId()) {
        AutoScroll();
        return;
    }
    if (event->timerId() != blink_.timerId())
        return QAbstractScrollArea::timerEvent(event);
    caretShown_ = !caretShown_;
    viewport()->update(cursorRect().adjusted(-1, 0, 1, 0));
}
