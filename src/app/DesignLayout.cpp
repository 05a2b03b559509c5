#include "DesignLayout.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <functional>
#include <map>

namespace {
bool Overlap(int a1, int b1, int a2, int b2) {
    return a1 < b2 && a2 < b1;
}

// Controls along one axis: their design start and end, and where and how large they are now. Across, centred
// controls form rows that are placed as a whole.
struct TAxis {
    std::vector<int> DesignStart, DesignEnd, Pos, Size;
    int DesignExtent = 0;
    std::vector<std::vector<size_t>> CentredRows;
    std::vector<bool> Centred;

    int End(size_t i) const { return Pos[i] + Size[i]; }

    // The container's extent: the design's, or more to keep each control's design margin to the far edge. A
    // centred row needs its width and, on both sides, the narrower of its two design margins.
    int Extent() const {
        int extent = DesignExtent;
        for (size_t i = 0; i < Pos.size(); ++i)
            if (!Centred[i])
                extent = std::max(extent, End(i) + DesignExtent - DesignEnd[i]);
        for (const auto& row : CentredRows) {
            const TSpan span = Span(row);
            extent =
                std::max(extent, span.End - span.Start + 2 * std::min(span.DesignStart, DesignExtent - span.DesignEnd));
        }
        return extent;
    }

    struct TSpan {
        int DesignStart, DesignEnd, Start, End;
    };
    TSpan Span(const std::vector<size_t>& row) const {
        TSpan span{DesignStart[row[0]], DesignEnd[row[0]], Pos[row[0]], End(row[0])};
        for (size_t i : row) {
            span.DesignStart = std::min(span.DesignStart, DesignStart[i]);
            span.DesignEnd = std::max(span.DesignEnd, DesignEnd[i]);
            span.Start = std::min(span.Start, Pos[i]);
            span.End = std::max(span.End, End(i));
        }
        return span;
    }
};

bool Raise(int& value, int atLeast) {
    if (atLeast <= value)
        return false;
    value = atLeast;
    return true;
}

// Moves each control past the controls before it that share its band, by at least the design gap; controls that
// started together in the design start together still. Those before a control start earlier, so the walk in
// order of design start settles each control after all it depends on.
bool PushAlong(TAxis& axis, const std::function<bool(size_t, size_t)>& sameBand) {
    std::map<int, std::vector<size_t>> byStart;
    for (size_t i = 0; i < axis.Pos.size(); ++i)
        byStart[axis.DesignStart[i]].push_back(i);
    bool moved = false;
    for (const auto& [start, group] : byStart) {
        int pos = start;
        for (size_t i : group) {
            pos = std::max(pos, axis.Pos[i]);
            for (size_t j = 0; j < axis.Pos.size(); ++j)
                if (axis.DesignEnd[j] <= start && sameBand(i, j))
                    pos = std::max(pos, axis.End(j) + start - axis.DesignEnd[j]);
        }
        for (size_t i : group)
            moved |= Raise(axis.Pos[i], pos);
    }
    return moved;
}

// Stretchable controls that ended together in the design end together again, at the furthest end of their set.
bool AlignEnds(TAxis& axis, const std::vector<bool>& stretch) {
    std::map<int, std::vector<size_t>> byEnd;
    for (size_t i = 0; i < axis.Pos.size(); ++i)
        byEnd[axis.DesignEnd[i]].push_back(i);
    bool moved = false;
    for (const auto& [end, group] : byEnd) {
        if (group.size() < 2)
            continue;
        int furthest = 0;
        for (size_t i : group)
            furthest = std::max(furthest, axis.End(i));
        for (size_t i : group)
            if (stretch[i])
                moved |= Raise(axis.Size[i], furthest - axis.Pos[i]);
    }
    return moved;
}

bool AnchorRight(TAxis& axis, const std::vector<TDesignItem>& items) {
    const int extent = axis.Extent();
    bool moved = false;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Anchor == TAnchor::Right)
            moved |= Raise(axis.Pos[i], extent - (axis.DesignExtent - axis.DesignEnd[i]) - axis.Size[i]);
    return moved;
}

// Centred controls whose design rows overlap form one row. Such a row holds no other control.
std::vector<std::vector<size_t>> CentredRows(const std::vector<TDesignItem>& items) {
    std::vector<std::vector<size_t>> rows;
    std::vector<bool> done(items.size(), false);
    for (size_t first = 0; first < items.size(); ++first) {
        if (done[first] || items[first].Anchor != TAnchor::Centre)
            continue;
        std::vector<size_t> row{first};
        done[first] = true;
        for (size_t k = 0; k < row.size(); ++k)
            for (size_t j = 0; j < items.size(); ++j)
                if (!done[j] && items[j].Anchor == TAnchor::Centre &&
                    Overlap(items[row[k]].Design.top(), items[row[k]].Design.bottom() + 1, items[j].Design.top(),
                            items[j].Design.bottom() + 1)) {
                    done[j] = true;
                    row.push_back(j);
                }
        rows.push_back(row);
    }
    return rows;
}

// Each centred row keeps its design offset from the container's centre.
void Centre(TAxis& x) {
    const int extent = x.Extent();
    for (const auto& row : x.CentredRows) {
        const TAxis::TSpan span = x.Span(row);
        const int width = span.End - span.Start;
        const int start = (extent + span.DesignStart + span.DesignEnd - x.DesignExtent - width) / 2;
        const int shift = std::clamp(start, 0, extent - width) - span.Start;
        for (size_t i : row)
            x.Pos[i] += shift;
    }
}

// Pushes and aligns until nothing moves. Pushes only go from a control to controls that start after it ends,
// and aligned ends are equal design ends, so each round settles at least one more design edge.
void Settle(TAxis& axis, const std::function<bool(size_t, size_t)>& sameBand, const std::vector<bool>& stretch) {
    const size_t rounds = 2 * axis.Pos.size() + 2;
    for (size_t round = 0; round < rounds; ++round) {
        bool moved = PushAlong(axis, sameBand);
        moved |= AlignEnds(axis, stretch);
        if (!moved)
            return;
    }
}

TAxis MakeAxis(const std::vector<TDesignItem>& items, bool horizontal, int designExtent) {
    TAxis axis;
    axis.DesignExtent = designExtent;
    for (const TDesignItem& item : items) {
        const int start = horizontal ? item.Design.x() : item.Design.y();
        const int size = horizontal ? item.Design.width() : item.Design.height();
        const int need = horizontal ? item.Need.width() : item.Need.height();
        axis.DesignStart.push_back(start);
        axis.DesignEnd.push_back(start + size);
        axis.Pos.push_back(start);
        axis.Size.push_back(std::max(size, need));
        axis.Centred.push_back(horizontal && item.Anchor == TAnchor::Centre);
    }
    if (horizontal)
        axis.CentredRows = CentredRows(items);
    return axis;
}
} // namespace

TGrownDesign GrowDesign(const std::vector<TDesignItem>& items, QSize designSize) {
    std::vector<bool> stretch;
    for (const TDesignItem& item : items)
        stretch.push_back(item.Stretch);

    // Across: a row is made of the controls whose design heights overlap.
    TAxis x = MakeAxis(items, true, designSize.width());
    const auto sameRow = [&items](size_t i, size_t j) {
        return Overlap(items[i].Design.top(), items[i].Design.bottom() + 1, items[j].Design.top(),
                       items[j].Design.bottom() + 1);
    };
    Settle(x, sameRow, stretch);
    // Anchored once the rest has settled: anchoring again after what it pushed would chase a growing edge.
    if (AnchorRight(x, items))
        Settle(x, sameRow, stretch);
    Centre(x);

    // Down: a column is made of the controls whose places across, as they now are, overlap, so that nothing
    // that moved across comes to lie over a control below it.
    TAxis y = MakeAxis(items, false, designSize.height());
    const auto sameColumn = [&x](size_t i, size_t j) { return Overlap(x.Pos[i], x.End(i), x.Pos[j], x.End(j)); };
    Settle(y, sameColumn, stretch);

    TGrownDesign grown;
    for (size_t i = 0; i < items.size(); ++i)
        grown.Rects.emplace_back(x.Pos[i], y.Pos[i], x.Size[i], y.Size[i]);
    grown.Size = QSize(x.Extent(), y.Extent());
    return grown;
}

QSize NeededSize(const QWidget* widget, QSize design) {
    const QStyle* style = widget->style();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->wordWrap())
            return {design.width(), label->heightForWidth(design.width())};
        return label->sizeHint();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        // What the style asks around a text, without its taste for a wide button: the design decides that.
        QStyleOptionButton option;
        option.initFrom(button);
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        int indicator = 0;
        if (button->autoDefault())
            indicator = style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, button);
        const QString text = QString(button->text()).remove(u'&');
        return {button->fontMetrics().horizontalAdvance(text) + margin + 2 * frame + 2 * indicator,
                button->fontMetrics().height() + margin + 2 * frame + 2 * indicator};
    }
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
        // The row must hold the text and the box; the style's extra height for a focus frame is not needed.
        const bool radio = qobject_cast<const QRadioButton*>(widget);
        const int box = style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight,
                                           nullptr, widget);
        return {widget->sizeHint().width(), std::max(box, widget->fontMetrics().height())};
    }
    if (qobject_cast<const QGroupBox*>(widget))
        return {widget->minimumSizeHint().width(), 0};
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return {qobject_cast<const QLineEdit*>(widget) ? 0 : widget->minimumSizeHint().width(),
                widget->minimumSizeHint().height()};
    return design;
}

TDesignLayout::TDesignLayout(QWidget* container, QSize designSize, bool fixedSize)
    : QObject(container), container_(container), designSize_(designSize), fixedSize_(fixedSize) {
    container->installEventFilter(this);
}

void TDesignLayout::AddWidget(QWidget* widget, QRect design, TAnchor anchor) {
    widget->setGeometry(design);
    entries_.push_back({widget, design, anchor, nullptr, {}});
}

TDesignLayout* TDesignLayout::AddGroup(QWidget* group, QRect design, TAnchor anchor) {
    auto* inner = new TDesignLayout(group, design.size());
    inner->nested_ = true;
    group->setGeometry(design);
    entries_.push_back({group, design, anchor, inner, {}});
    return inner;
}

void TDesignLayout::Reserve(QLabel* label, const QString& widest) {
    for (TEntry& entry : entries_)
        if (entry.Widget == label)
            entry.Reserve = widest;
}

void TDesignLayout::SetAnchor(QWidget* widget, TAnchor anchor) {
    for (TEntry& entry : entries_)
        if (entry.Widget == widget)
            entry.Anchor = anchor;
}

TDesignLayout* TDesignLayout::Of(const QWidget* container) {
    return container ? container->findChild<TDesignLayout*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QSize TDesignLayout::NeedOf(const TEntry& entry) const {
    if (entry.Inner) {
        const QSize inner = entry.Inner->Grow();
        return inner.expandedTo(NeededSize(entry.Widget, entry.Design.size()));
    }
    QSize need = NeededSize(entry.Widget, entry.Design.size());
    if (!entry.Reserve.isEmpty())
        need.setWidth(std::max(need.width(), entry.Widget->fontMetrics().horizontalAdvance(entry.Reserve)));
    return need;
}

QSize TDesignLayout::Grow() {
    std::vector<TDesignItem> items;
    for (const TEntry& entry : entries_) {
        const bool frame = entry.Inner || qobject_cast<QGroupBox*>(entry.Widget) ||
                           qobject_cast<QLineEdit*>(entry.Widget) || qobject_cast<QAbstractScrollArea*>(entry.Widget);
        items.push_back({entry.Design, NeedOf(entry), frame, entry.Anchor});
    }
    const TGrownDesign grown = GrowDesign(items, designSize_);
    for (size_t i = 0; i < entries_.size(); ++i)
        entries_[i].Widget->setGeometry(grown.Rects[i]);
    return grown.Size;
}

QSize TDesignLayout::Apply() {
    const QSize size = Grow();
    if (nested_)
        return size;
    if (fixedSize_) {
        container_->setFixedSize(size);
    } else {
        // A window the operator may have made larger keeps its size once shown; before that it takes the grown one.
        container_->setMinimumSize(size);
        container_->resize(container_->isVisible() ? container_->size().expandedTo(size) : size);
    }
    return size;
}

bool TDesignLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == container_ && !nested_ &&
        (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        Apply();
    return QObject::eventFilter(watched, event);
}
