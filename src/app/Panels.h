#pragma once

#include <QWidget>

// A plain panel that reports its size changes, so the window can move the controls inside it.
class TPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void resized();

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        emit resized();
    }
};
