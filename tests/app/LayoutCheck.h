/*
 * Walks a window's visible widgets once, treating the window and each of its own visible
 * descendants in turn as a parent, and checks that parent's direct visible children. Each child is
 * checked for whether its text or group title fits, whether it stays inside the parent's
 * rectangle, and whether it overlaps any later sibling. Text is judged in two steps: TextBoxOf
 * asks the widget's style where the text is drawn, then CutText or CutTitle measure the text as it
 * is drawn with that widget's own font metrics. Each check returns nullopt when there is nothing
 * to report, so the caller collects only messages. Nothing on the widgets is changed, and the
 * results reflect their geometry at the moment of the call.
 */
#pragma once

// Reads a window as the operator sees it, in the fonts the machine really gives it: a label, button, check box or
// radio button that shows less than its whole text, a group box whose title is cut, a control that reaches
// outside its parent (where it is cut off), and two visible controls side by side that overlap.

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <optional>

namespace LayoutCheck {

// Qt's own parts of a control (scroll bars, viewports, the field inside a spin box) are the control's business.
inline bool IsOwnControl(const QWidget* widget) {
    // A widget that is its own window is skipped, because its geometry is not in its parent's
    // coordinates.
    return !widget->isWindow() && !widget->objectName().startsWith(QLatin1String("qt_"));
}

inline QString Name(const QWidget* widget) {
    // Every message names a control this way, for example "Label1 QLabel", or "(no name) QLabel"
    // when the object has no name.
    const QString name = widget->objectName().isEmpty() ? QStringLiteral("(no name)") : widget->objectName();
    return name + u' ' + QString::fromLatin1(widget->metaObject()->className());
}

// The text as drawn: "&&" shows "&", a single "&" only underlines the next letter.
inline QString WithoutMnemonics(const QString& text) {
    // "A && B" becomes "A & B": at the first '&' the loop skips one place and appends the second
    // '&'. "&Ok" becomes "Ok". A lone '&' at the very end is kept, because nothing follows it.
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// With Wrap set, the text breaks at Rect's width, so mainly its height can run out. Without it,
// each '\n' starts a line and both width and height are checked.
struct TTextBox {
    QRect Rect; // where the control draws its text
    QString Text;
    bool Wrap = false;
};

// Builds the same option the style gets when it lays out this button. The default and auto-default
// flags are copied because the style may size the contents rectangle differently for those
// buttons.
inline QStyleOptionButton ButtonOption(const QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
    }
    return option;
}

// Only labels, push buttons, check boxes and radio buttons with non-empty text give a box. Other
// buttons, such as tool buttons, are not checked.
inline std::optional<TTextBox> TextBoxOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty())
            return std::nullopt;
        const int margin = label->margin();
        const QRect rect = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        // Ampersands are stripped only when the label has a buddy. Without a buddy, the text is
        // measured exactly as written.
        const QString text = label->buddy() ? WithoutMnemonics(label->text()) : label->text();
        return TTextBox{rect, text, label->wordWrap()};
    }
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button || button->text().isEmpty())
        return std::nullopt;
    QStyle::SubElement element;
    if (qobject_cast<const QPushButton*>(button))
        element = QStyle::SE_PushButtonContents;
    else if (qobject_cast<const QCheckBox*>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        element = QStyle::SE_RadioButtonContents;
    else
        return std::nullopt;
    const QStyleOptionButton option = ButtonOption(button);
    return TTextBox{button->style()->subElementRect(element, &option, button), WithoutMnemonics(button->text()), false};
}

// Needed size: a wrapped text is laid out at the box's width, while a plain text takes its widest
// line times the number of lines. For example, two lines in a font of height 16 need 32 pixels of
// height.
inline std::optional<QString> CutText(const QWidget* widget) {
    const std::optional<TTextBox> box = TextBoxOf(widget);
    if (!box)
        return std::nullopt;
    const QFontMetrics metrics = widget->fontMetrics();
    QSize needed;
    if (box->Wrap) {
        // The very tall rectangle leaves room for every wrapped line. A single word wider than the
        // box still reports a larger width, which counts as cut.
        needed = metrics.boundingRect(QRect(0, 0, box->Rect.width(), 100000), Qt::TextWordWrap, box->Text).size();
    } else {
        const QStringList lines = box->Text.split(u'\n');
        for (const QString& line : lines)
            needed.setWidth(std::max(needed.width(), metrics.horizontalAdvance(line)));
        needed.setHeight(metrics.height() * static_cast<int>(lines.size()));
    }
    // The text fits only when both dimensions fit, and an exact fit counts as fitting.
    if (needed.width() <= box->Rect.width() && needed.height() <= box->Rect.height())
        return std::nullopt;
    return QStringLiteral("%1 shows \"%2\" in %3 x %4 but needs %5 x %6")
        .arg(Name(widget), box->Text)
        .arg(box->Rect.width())
        .arg(box->Rect.height())
        .arg(needed.width())
        .arg(needed.height());
}

// The style is asked where the title label goes in the group's own coordinates. The title counts
// as cut when that rectangle leaves the group or is narrower than the drawn title.
inline std::optional<QString> CutTitle(const QWidget* widget) {
    const auto* group = qobject_cast<const QGroupBox*>(widget);
    if (!group || group->title().isEmpty())
        return std::nullopt;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const int needed = group->fontMetrics().horizontalAdvance(WithoutMnemonics(group->title()));
    if (group->rect().contains(title) && title.width() >= needed)
        return std::nullopt;
    return QStringLiteral("%1: title \"%2\" does not fit").arg(Name(widget), group->title());
}

// Every visible own control of `window`, with the problems of each.
inline QStringList TextsCutOrOverlapping(const QWidget* window) {
    QStringList problems;
    // findChildren searches recursively, so every nesting level becomes a parent. A hidden
    // ancestor also hides its descendants from the check.
    QList<const QWidget*> parents{window};
    for (const QWidget* widget : window->findChildren<QWidget*>())
        if (IsOwnControl(widget) && widget->isVisibleTo(window))
            parents << widget;
    // Only direct children of one parent are compared with each other. Controls under different
    // parents are never tested for overlap.
    for (const QWidget* parent : parents) {
        QList<const QWidget*> children;
        for (const QObject* object : parent->children()) {
            const auto* child = qobject_cast<const QWidget*>(object);
            if (child && IsOwnControl(child) && child->isVisibleTo(window))
                children << child;
        }
        for (qsizetype i = 0; i < children.size(); ++i) {
            const QWidget* child = children[i];
            if (const auto cut = CutText(child))
                problems << *cut;
            if (const auto cut = CutTitle(child))
                problems << *cut;
            // geometry() is in the parent's coordinates, the same space as parent->rect(), so a
            // child sticking out by a single pixel is reported.
            if (!parent->rect().contains(child->geometry()))
                problems << QStringLiteral("%1 reaches outside %2").arg(Name(child), Name(parent));
            // Starting at i+1 compares each pair once: n children need n(n-1)/2 comparisons.
            // Rectangles that only touch at an edge do not count as intersecting.
            for (qsizetype j = i + 1; j < children.size(); ++j)
                if (child->geometry().intersects(children[j]->geometry()))
                    problems << QStringLiteral("%1 overlaps %2").arg(Name(child), Name(children[j]));
        }
    }
    return problems;
}

} // namespace LayoutCheck

// Fails the test with every problem found when `window` does not show its texts whole and apart.
#define VERIFY_TEXTS_WHOLE(window)                                                                                     \
    do {                                                                                                               \
        const QStringList layoutProblems = LayoutCheck::TextsCutOrOverlapping(window);                                 \
        QVERIFY2(layoutProblems.isEmpty(), qPrintable(layoutProblems.join(QStringLiteral("\n"))));                     \
    } while (false)
