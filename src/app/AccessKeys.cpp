/*
 * Walks the widgets of one dialog in findChildren order and collects the access key of each
 * caption in a set. A later caption whose key is already in the set gets its mark moved by
 * MarkFreeLetter, and the new key, if any, joins the set. CaptionOf and SetCaption read and write
 * the captions of buttons, group boxes and labels that have a buddy. Widgets that belong to
 * another window are skipped.
 */
#include "AccessKeys.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QString>

namespace {
// The position of the character the caption's "&" marks, or -1; "&&" is a plain ampersand.
qsizetype MarkedAt(const QString& caption) {
    // The test i + 1 < size means a lone "&" at the end marks nothing. For "A&&B&c" the pair at 1
    // is skipped and 5 is returned.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return i + 1;
        ++i;
    }
    return -1;
}

// `caption` with its mark on the first letter not in `taken`, or without a mark.
QString MarkFreeLetter(const QString& caption, qsizetype marked, const QSet<QChar>& taken) {
    QString plain = caption;
    // Removes the "&" just before the marked character. `marked` must therefore come from MarkedAt
    // and be at least 1.
    plain.remove(marked - 1, 1);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // Escaped "&&" pairs are stepped over, so neither half counts as a letter.
        if (plain[i] == u'&') {
            ++i;
            continue;
        }
        // Keys compare in lower case, as SpreadAccessKeys stores them. For "&Open" with "o" taken,
        // the plain text is "Open"; "O" is skipped and the result is "O&pen".
        if (plain[i].isLetter() && !taken.contains(plain[i].toLower()))
            return plain.left(i) + u'&' + plain.mid(i);
    }
    return plain;
}

QString CaptionOf(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    // A label counts only when it has a buddy, since otherwise its key leads nowhere.
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
        return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    return {};
}

void SetCaption(QWidget* widget, const QString& caption) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(caption);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(caption);
}
} // namespace

void SpreadAccessKeys(QWidget* dialog) {
    QSet<QChar> taken;
    QList<QWidget*> moved;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        // findChildren also returns widgets inside child windows; only widgets of this window
        // share its access keys.
        if (widget->window() != dialog)
            continue;
        const QString caption = CaptionOf(widget);
        const qsizetype marked = MarkedAt(caption);
        if (marked < 0)
            continue;
        const QChar key = caption[marked].toLower();
        // The first caption to use a key keeps it.
        if (!taken.contains(key)) {
            taken.insert(key);
            continue;
        }
        const QString spread = MarkFreeLetter(caption, marked, taken);
        SetCaption(widget, spread);
        // The new letter is taken too, so no later caption can reuse it. When no free letter is
        // left, the caption loses its mark and nothing is added.
        if (const qsizetype at = MarkedAt(spread); at >= 0)
            taken.insert(spread[at].toLower());
    }
}
