#pragma once

#include "PassingList.h"

#include <QPlainTextEdit>
#include <QTextBlock>

// The passing list on screen: the text box the operator types start numbers into, one per line. It is the race's
// passing list (a line is a text block; an empty last block after a final line break is not a line) and reports
// what the operator does to it: a line confirmed with Enter, a flag asked for with F12, the caret moving to
// another line.
class TPassingListEdit : public QPlainTextEdit, public TPassingList {
    Q_OBJECT
public:
    explicit TPassingListEdit(QWidget* parent = nullptr);
    ~TPassingListEdit() override;

    int LineCount() const override;
    QString Line(int index) const override;
    // The text exactly as typed: QPlainTextEdit::toPlainText() would turn non-breaking spaces into plain ones, so a
    // saved race would no longer match what was opened or typed.
    QString Text() const override;
    // The box also breaks lines at U+2029, U+FDD0 and U+FDD1, which no race file can hold.
    void SetText(const QString& text) override { setPlainText(text); }
    using TPassingList::SetText;
    void Append(const QString& text) override;
    bool EndsWithLineBreak() const override;
    void RemoveLine(int index) override;
    bool IsModified() const override { return document()->isModified(); }
    void SetModified(bool modified) override { document()->setModified(modified); }
    QStringList AllLines() const override;

    // The line the caret (the end of the selection) stands on, from 0.
    int CaretLine() const;
    // Selects `length` characters from the start of line `line`.
    void SelectInLine(int line, int length);
    // F12 asks for a flag only while the flag command is available; otherwise the key passes on untouched.
    void SetFlagKeyEnabled(bool enabled) { flagKeyEnabled_ = enabled; }

signals:
    // Enter was released (not a held key's repeat). The text box has already broken the line, so the caret
    // stands on the line below the one confirmed.
    void lineConfirmed(int caretLine);
    // F12 was released anywhere in this list's window.
    void flagRequested();
    // The caret may stand on another line.
    void caretLineChanged(int line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ReportCaretLine();
    void ReportCaretLineLater();

    bool flagKeyEnabled_ = true;
    // Work reads lines in order, so the next block is one step from the last one read; any edit forgets it.
    mutable QTextBlock lastBlock_;
    mutable int lastIndex_ = -1;
};
