#include "PassingListEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTimer>

namespace {
bool IsEnterKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}
} // namespace

TPassingListEdit::TPassingListEdit(QWidget* parent) : QPlainTextEdit(parent) {
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int) {
        lastBlock_ = QTextBlock();
        lastIndex_ = -1;
        ReportEdit(document()->findBlock(position).blockNumber());
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TPassingListEdit::ReportCaretLine);
    // The window sees F12 before its focused control does, whichever control that is.
    qApp->installEventFilter(this);
}

TPassingListEdit::~TPassingListEdit() {
    qApp->removeEventFilter(this);
}

int TPassingListEdit::LineCount() const {
    const QTextDocument* text = document();
    const int blocks = text->blockCount();
    return text->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

QString TPassingListEdit::Line(int index) const {
    if (lastBlock_.isValid() && index == lastIndex_ + 1)
        lastBlock_ = lastBlock_.next();
    else if (!lastBlock_.isValid() || index != lastIndex_)
        lastBlock_ = document()->findBlockByNumber(index);
    lastIndex_ = index;
    return lastBlock_.text();
}

QStringList TPassingListEdit::AllLines() const {
    QStringList lines;
    const int count = LineCount();
    lines.reserve(count);
    QTextBlock block = document()->begin();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next())
        lines << block.text();
    return lines;
}

QString TPassingListEdit::Text() const {
    const QTextDocument* text = document();
    QString whole;
    whole.reserve(text->characterCount());
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        if (block != text->begin())
            whole += u'\n';
        whole += block.text();
    }
    return whole;
}

void TPassingListEdit::Append(const QString& text) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

bool TPassingListEdit::EndsWithLineBreak() const {
    return document()->blockCount() > 1 && document()->lastBlock().length() <= 1;
}

void TPassingListEdit::RemoveLine(int index) {
    if (index < 0 || index >= LineCount())
        return;
    QTextCursor cursor(document()->findBlockByNumber(index));
    // A line takes the break before it along; the first line has none, so it takes the one after it.
    cursor.select(QTextCursor::BlockUnderCursor);
    if (index == 0) {
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        if (cursor.position() == cursor.anchor())
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

int TPassingListEdit::CaretLine() const {
    return document()->findBlock(textCursor().selectionEnd()).blockNumber();
}

void TPassingListEdit::SelectInLine(int line, int length) {
    const QTextBlock block = document()->findBlockByNumber(line);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + length, QTextCursor::KeepAnchor);
    setFocus();
    setTextCursor(cursor);
}

void TPassingListEdit::ReportCaretLine() {
    emit caretLineChanged(CaretLine());
}

void TPassingListEdit::ReportCaretLineLater() {
    QTimer::singleShot(0, this, &TPassingListEdit::ReportCaretLine);
}

bool TPassingListEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease && flagKeyEnabled_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F12 && !key->isAutoRepeat() && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window()) {
            emit flagRequested();
            // Taken here, so the release does not travel on to the parents and ask for a second flag.
            return true;
        }
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

void TPassingListEdit::keyPressEvent(QKeyEvent* event) {
    QPlainTextEdit::keyPressEvent(event);
    ReportCaretLineLater();
}

void TPassingListEdit::keyReleaseEvent(QKeyEvent* event) {
    // A held Enter repeats; only the real release confirms the line above the caret.
    if (IsEnterKey(event) && !event->isAutoRepeat())
        emit lineConfirmed(document()->findBlock(textCursor().selectionStart()).blockNumber());
    QPlainTextEdit::keyReleaseEvent(event);
    ReportCaretLine();
}

void TPassingListEdit::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    ReportCaretLineLater();
}
