#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QLabel;
class QWidget;

// How a control follows its container when the container grows.
enum class TAnchor {
    Left,   // keeps its place from the left edge
    Right,  // keeps its distance to the right edge
    Centre, // stays centred across the container with the other centred controls of its row
};

// One control of a design: where it was drawn at the design font and the room its content needs in the font it
// really gets.
struct TDesignItem {
    QRect Design;
    QSize Need;
    // May widen or grow taller to keep an edge it shares with other controls (frames and fields, not captions).
    bool Stretch = false;
    TAnchor Anchor = TAnchor::Left;
};

struct TGrownDesign {
    std::vector<QRect> Rects;
    QSize Size;
};

// Lays out a design of `designSize` so that every control gets at least the room it needs. Where every need fits
// its design rectangle, the design comes back unchanged. Otherwise a control grows, and what follows it moves by
// as much: controls to its right on its row, controls below it in its column (with the gap the design had), so
// nothing that was apart in the design comes to overlap. Controls that shared a left or top edge keep sharing
// it; stretchable ones that shared a right or bottom edge keep sharing that too. The container grows to keep the
// design's margins around everything.
TGrownDesign GrowDesign(const std::vector<TDesignItem>& items, QSize designSize);

// The controls of a dialog or group at their design rectangles, grown by GrowDesign for the font each control
// really has. Apply places them; a change of the container's font applies again.
class TDesignLayout : public QObject {
    Q_OBJECT
public:
    // A fixed container takes exactly the grown size; otherwise the grown size is its minimum.
    TDesignLayout(QWidget* container, QSize designSize, bool fixedSize = true);

    template <class T> T* Add(T* widget, QRect design, TAnchor anchor = TAnchor::Left) {
        AddWidget(widget, design, anchor);
        return widget;
    }
    // A group box with a design of its own inside: its controls go into the layout answered.
    TDesignLayout* AddGroup(QWidget* group, QRect design, TAnchor anchor = TAnchor::Left);
    // Keeps room for `widest` in `label`, so the layout does not change as the label's text does.
    void Reserve(QLabel* label, const QString& widest);
    void SetAnchor(QWidget* widget, TAnchor anchor);

    QWidget* Container() const { return container_; }
    // The layout of `container`'s own controls, if it has one.
    static TDesignLayout* Of(const QWidget* container);

    // Places every control for the fonts they have now, sizes the container and answers that size.
    QSize Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEntry {
        QWidget* Widget = nullptr;
        QRect Design;
        TAnchor Anchor = TAnchor::Left;
        TDesignLayout* Inner = nullptr;
        QString Reserve;
    };

    void AddWidget(QWidget* widget, QRect design, TAnchor anchor);
    QSize Grow();
    QSize NeedOf(const TEntry& entry) const;

    QWidget* container_;
    QSize designSize_;
    bool fixedSize_;
    bool nested_ = false;
    std::vector<TEntry> entries_;
};

// The width and height a control needs to show its whole text in its own font; the design size for controls
// without text of their own.
QSize NeededSize(const QWidget* widget, QSize design);
