#pragma once

#include <QString>
#include <QStringList>

// Read access to the passing list by line index. The window answers straight from its text document,
// so nothing has to copy the whole list for one passing.
class TLineSource {
public:
    virtual ~TLineSource() = default;
    virtual int LineCount() const = 0;
    virtual QString Line(int index) const = 0;
};

class TStringListLines : public TLineSource {
public:
    explicit TStringListLines(const QStringList& lines) : lines_(lines) {}
    int LineCount() const override { return static_cast<int>(lines_.size()); }
    QString Line(int index) const override { return lines_.value(index); }

private:
    const QStringList& lines_;
};

// ASCII letters a-z taken as A-Z, nothing else folded.
QString FoldStartNumber(const QString& text);
// The same rider: same length, equal after ASCII folding.
bool SameStartNumber(const QString& a, const QString& b);
// A line that reads "VLAG" in any ASCII letter case.
bool IsFlagLine(const QString& text);

// Lines of a text as the passing list counts them: CR LF, LF or CR end a line, and an empty last line
// after a final line break is not a line.
QStringList SplitPassingText(const QString& text);
