#pragma once

#include <QAbstractSpinBox>

// A spin edit's value: its text as a whole number, or its minimum when the text is not one.
int SpinEditTextValue(const QString& text, int minimum);
// A spin edit keeps its value inside its bounds unless both bounds are 0.
int ClampSpinValue(int value, int minimum, int maximum);

// An integer field with spin buttons whose value is read from its text each time: a text that is not a whole
// number reads as the minimum, and a number outside the range stays readable as typed until the field is left.
// Setting a value, spinning and leaving the field keep the value inside the bounds, unless both bounds are 0.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }
    void SetRange(int minimum, int maximum);

    // Digits the field accepts; 0 means no limit. A leading sign does not count, so "-9" fits in one.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int digits);

    int Value() const;
    void SetValue(int value);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int Clamp(int value) const;
    int TextWidthHint() const;

    int minValue_ = 0;
    int maxValue_ = 0; // both bounds 0: no bounds at all
    int maxLength_ = 0;
};
