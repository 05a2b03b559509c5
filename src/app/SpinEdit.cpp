#include "SpinEdit.h"

#include <algorithm>
#include <limits>

#include <QFocusEvent>
#include <QLineEdit>

int SpinEditTextValue(const QString& text, int minimum) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : minimum;
}

int ClampSpinValue(int value, int minimum, int maximum) {
    if (minimum == 0 && maximum == 0)
        return value;
    return std::clamp(value, minimum, std::max(minimum, maximum));
}

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    SetValue(0);
}

void TSpinEdit::SetRange(int minimum, int maximum) {
    minValue_ = minimum;
    maxValue_ = maximum;
    updateGeometry();
}

void TSpinEdit::SetMaxLength(int digits) {
    maxLength_ = std::max(digits, 0);
    // Room for the sign; the validator holds the digits to the limit.
    lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ + 1 : 32767);
    updateGeometry();
}

int TSpinEdit::Value() const {
    return SpinEditTextValue(lineEdit()->text(), minValue_);
}

void TSpinEdit::SetValue(int value) {
    lineEdit()->setText(QString::number(Clamp(value)));
}

int TSpinEdit::Clamp(int value) const {
    return ClampSpinValue(value, minValue_, maxValue_);
}

void TSpinEdit::stepBy(int steps) {
    // Widened so that spinning at the ends of the int range cannot overflow.
    const qint64 target = qint64(Value()) + steps;
    SetValue(int(std::clamp<qint64>(target, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    if (isReadOnly())
        return StepNone;
    const bool unbounded = minValue_ == 0 && maxValue_ == 0;
    const int value = Value();
    StepEnabled enabled = StepNone;
    if (unbounded || value < maxValue_)
        enabled |= StepUpEnabled;
    if (unbounded || value > minValue_)
        enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State TSpinEdit::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);
    // Only what could become a whole number may be typed: an optional sign, then digits up to the limit.
    const qsizetype start = input.startsWith(u'-') || input.startsWith(u'+') ? 1 : 0;
    const qsizetype digits = input.size() - start;
    if (maxLength_ > 0 && digits > maxLength_)
        return QValidator::Invalid;
    for (qsizetype i = start; i < input.size(); ++i)
        if (input[i] < u'0' || input[i] > u'9')
            return QValidator::Invalid;
    // An empty field or a lone sign is accepted; it reads as the minimum.
    return QValidator::Acceptable;
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    // Only a move to another control leaves the field; closing or switching windows keeps the text as typed, so
    // that a dialog confirmed with Enter still sees it.
    const bool leftForControl =
        event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    const int value = Value();
    if (leftForControl && Clamp(value) != value)
        SetValue(value);
    QAbstractSpinBox::focusOutEvent(event);
}

int TSpinEdit::TextWidthHint() const {
    const QFontMetrics metrics = fontMetrics();
    int width = std::max(metrics.horizontalAdvance(QString::number(minValue_)),
                         metrics.horizontalAdvance(QString::number(maxValue_)));
    if (maxLength_ > 0) {
        const QString widest = (minValue_ < 0 ? QStringLiteral("-") : QString()) + QString(maxLength_, u'8');
        width = std::max(width, metrics.horizontalAdvance(widest));
    }
    return width;
}

QSize TSpinEdit::sizeHint() const {
    // The base class knows the frame and the buttons but nothing of the numbers shown.
    return QAbstractSpinBox::sizeHint() + QSize(TextWidthHint(), 0);
}

QSize TSpinEdit::minimumSizeHint() const {
    return QAbstractSpinBox::minimumSizeHint() + QSize(TextWidthHint(), 0);
}
