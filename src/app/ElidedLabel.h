#pragma once

#include <QLabel>

// A one-line label for text that comes from outside (typed start numbers, file contents, error reasons): it asks
// for no more room than its caption needs and cuts a longer text with "…" to the room it is given, so no text can
// widen its window. text() stays the whole text; the tooltip shows it when it is cut.
class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    TElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setTextFormat(Qt::PlainText); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as drawn in the present width.
    QString ShownText() const;
    // The widest the hint asks for, in characters of the font's average width.
    static constexpr int kHintCharacters = 60;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
