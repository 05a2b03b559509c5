#include "ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {
// One line: line breaks in outside text would make the label taller.
QString OneLine(QString text) {
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    return text;
}
} // namespace

QSize TElidedLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    // The text's width up to a bound: a longer one is shown cut, never by widening the window.
    const int width =
        std::min(metrics.horizontalAdvance(OneLine(text())), kHintCharacters * metrics.averageCharWidth());
    return QSize(width + margins.left() + margins.right(), metrics.height() + margins.top() + margins.bottom());
}

QSize TElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    return QSize(metrics.horizontalAdvance(QStringLiteral("…")) + margins.left() + margins.right(),
                 metrics.height() + margins.top() + margins.bottom());
}

QString TElidedLabel::ShownText() const {
    return fontMetrics().elidedText(OneLine(text()), Qt::ElideRight, std::max(0, contentsRect().width()));
}

void TElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

bool TElidedLabel::event(QEvent* event) {
    // A cut text can still be read whole.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString shown = ShownText();
        if (shown != OneLine(text())) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
            return true;
        }
    }
    return QLabel::event(event);
}
