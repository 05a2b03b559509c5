/*
 * Tests a layout that starts from fixed design rectangles and grows them only where a font needs
 * more room. Table rows pass items and a design size to GrowDesign and compare the grown
 * rectangles and box size with exact numbers. A seeded random run checks GrowDesign's invariants
 * over many designs. A widget test checks that LayoutCheck reports cut or overlapping texts. A
 * last test checks that TDesignLayout keeps the design with a small font and lays the controls out
 * again when the dialog's font changes.
 */
#include "DesignLayout.h"

#include "LayoutCheck.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>

#include <vector>

namespace {
// Builds a TDesignItem by aggregate initialisation in field order: design rectangle, need, stretch
// flag, anchor. The default need is QSize(), whose sides are -1, so it never exceeds a design size
// and asks for no growth.
TDesignItem Item(QRect design, QSize need = {}, bool stretch = false, TAnchor anchor = TAnchor::Left) {
    return {design, need, stretch, anchor};
}

using TItems = std::vector<TDesignItem>;
using TRects = std::vector<QRect>;
} // namespace

// TItems and TRects must be registered as metatypes before QTest::addColumn and QFETCH can carry
// them as row data.
Q_DECLARE_METATYPE(TItems)
Q_DECLARE_METATYPE(TRects)

class DesignLayoutTest : public QObject {
    Q_OBJECT
private slots:
    // In each row the growth moves only what lies after the grown control. For example, a label
    // whose need is 120 wide instead of 100 adds 20: the field moves from x 114 to 134, and the
    // box grows from 190 to 210, keeping the 16 pixel right margin (190-174 = 210-194). Needs
    // smaller than the design, as in the first row, change nothing.
    void growsOnlyWhereAFontNeedsRoom_data() {
        QTest::addColumn<TItems>("items");
        QTest::addColumn<QSize>("designSize");
        QTest::addColumn<TRects>("expected");
        QTest::addColumn<QSize>("expectedSize");

        // A label and a field on one row, a button below.
        const QRect label(10, 10, 100, 15), field(114, 8, 60, 20), button(10, 40, 75, 25);
        QTest::newRow("everything fits: the design")
            << TItems{Item(label, {90, 13}), Item(field), Item(button, {60, 23})} << QSize(190, 75)
            << TRects{label, field, button} << QSize(190, 75);
        QTest::newRow("a wider label pushes its row, the box keeps its margin")
            << TItems{Item(label, {120, 13}), Item(field), Item(button)} << QSize(190, 75)
            << TRects{{10, 10, 120, 15}, {134, 8, 60, 20}, button} << QSize(210, 75);
        // The label grows from 15 to 30 high, 15 more, so the button below goes from y 40 to 55
        // and the box from 75 to 90. The field beside the label keeps its place.
        QTest::newRow("a taller label pushes what is below it")
            << TItems{Item(label, {100, 30}), Item(field), Item(button)} << QSize(190, 75)
            << TRects{{10, 10, 100, 30}, field, {10, 55, 75, 25}} << QSize(190, 90);

        // Two rows of a caption and a control in a column: the columns stay aligned.
        const QRect a(8, 8, 40, 20), b(52, 8, 50, 20), c(8, 32, 40, 20), d(52, 32, 50, 20);
        // Only c needs more width, 55 instead of 40, but b and d both move to x 67 (52 + 15). A
        // keeps its width of 40, and the box grows by the same 15 to 125.
        QTest::newRow("a column keeps its left edge")
            << TItems{Item(a, {40, 13}), Item(b), Item(c, {55, 13}), Item(d)} << QSize(110, 60)
            << TRects{a, {67, 8, 50, 20}, {8, 32, 55, 20}, {67, 32, 50, 20}} << QSize(125, 60);

        // Two frames sharing the right edge, one pushed by a wider neighbour: the other stretches along.
        const QRect left(8, 8, 100, 40), right(112, 8, 100, 40), wide(8, 52, 204, 30);
        // Left grows by 10, so right moves from 112 to 122. Wide shares the right edge, so it
        // stretches from 204 to 214, and the box goes from 220 to 230.
        QTest::newRow("frames keep a shared right edge")
            << TItems{Item(left, {110, 0}, true), Item(right, {}, true), Item(wide, {}, true)} << QSize(220, 90)
            << TRects{{8, 8, 110, 40}, {122, 8, 100, 40}, {8, 52, 214, 30}} << QSize(230, 90);

        // Buttons in the right-hand corner follow it; a centred row stays centred.
        const QRect wider(8, 8, 100, 20), ok(60, 40, 70, 25), cancel(140, 40, 70, 25);
        // Wider grows by 40, from 100 to 140. Both right-anchored buttons move by the full 40 (60
        // to 100, 140 to 180), and the box goes from 218 to 258.
        QTest::newRow("right-hand buttons keep their corner")
            << TItems{Item(wider, {140, 13}), Item(ok, {}, false, TAnchor::Right),
                      Item(cancel, {}, false, TAnchor::Right)}
            << QSize(218, 73) << TRects{{8, 8, 140, 20}, {100, 40, 70, 25}, {180, 40, 70, 25}} << QSize(258, 73);
        const QRect title(8, 8, 212, 20), yes(39, 40, 70, 25), no(119, 40, 70, 25);
        // The title grows by 20 and the box by 20, to 248. The centred buttons move by half of
        // that, 10: yes from 39 to 49, no from 119 to 129.
        QTest::newRow("a centred row stays centred")
            << TItems{Item(title, {232, 13}), Item(yes, {}, false, TAnchor::Centre),
                      Item(no, {}, false, TAnchor::Centre)}
            << QSize(228, 73) << TRects{{8, 8, 232, 20}, {49, 40, 70, 25}, {129, 40, 70, 25}} << QSize(248, 73);
        // Only no grows, by 30, from 70 to 100; its height stays 25 because its need of 20 fits.
        // The box widens by 30 to 258 while yes stays at x 39.
        QTest::newRow("a centred row that grows widens the box on both sides")
            << TItems{Item(yes, {}, false, TAnchor::Centre), Item(no, {100, 20}, false, TAnchor::Centre)}
            << QSize(228, 73) << TRects{{39, 40, 70, 25}, {119, 40, 100, 25}} << QSize(258, 73);
    }
    void growsOnlyWhereAFontNeedsRoom() {
        QFETCH(TItems, items);
        QFETCH(QSize, designSize);
        QFETCH(TRects, expected);
        QFETCH(QSize, expectedSize);
        // Both the rectangles, in item order, and the grown box size must match the row.
        const TGrownDesign grown = GrowDesign(items, designSize);
        QCOMPARE(grown.Rects, expected);
        QCOMPARE(grown.Size, expectedSize);
    }

    // Random designs of controls that do not overlap, with random needs: whatever grows, every control gets at
    // least its design size and its need, stays inside the box with the design's margins, and nothing that was
    // apart comes to overlap. With needs inside the design, the design comes back as it was.
    void nothingThatWasApartComesToOverlap() {
        // The fixed seed makes every run repeat the same designs, so the run number in a failure
        // message reproduces it.
        QRandomGenerator random(13);
        for (int run = 0; run < 2000; ++run) {
            const QSize designSize(300, 200);
            TItems items;
            // At most 60 attempts to place up to 14 controls; rejected attempts still count toward
            // the 60.
            for (int tries = 0; tries < 60 && items.size() < 14; ++tries) {
                // bounded(low, high) excludes high, so x is 2..249, y 2..169, width 8..47 and
                // height 8..27.
                const QRect rect(random.bounded(2, 250), random.bounded(2, 170), random.bounded(8, 48),
                                 random.bounded(8, 28));
                // QRect::right() is x + width - 1, so this keeps at least a 2 pixel margin to the
                // box's right and bottom edges.
                if (rect.right() >= designSize.width() - 2 || rect.bottom() >= designSize.height() - 2)
                    continue;
                // A rectangle that touches any control placed earlier is dropped, so the design
                // starts without overlaps.
                bool free = true;
                for (const TDesignItem& item : items)
                    free = free && !item.Design.intersects(rect);
                if (!free)
                    continue;
                // One control in three needs more than its design: up to 29 more pixels wide and
                // 11 more high. The rest need at most the design width and exactly the design
                // height.
                const bool grows = random.bounded(3) == 0;
                const QSize need = grows ? rect.size() + QSize(random.bounded(30), random.bounded(12))
                                         : rect.size() - QSize(random.bounded(rect.width()), 0);
                // Half the controls stretch, and one in four is anchored right.
                items.push_back(
                    Item(rect, need, random.bounded(2) == 0, random.bounded(4) == 0 ? TAnchor::Right : TAnchor::Left));
            }
            const TGrownDesign grown = GrowDesign(items, designSize);
            const QRect box(QPoint(0, 0), grown.Size);
            bool anyGrows = false;
            for (size_t i = 0; i < items.size(); ++i) {
                const QRect& r = grown.Rects[i];
                const QRect& d = items[i].Design;
                anyGrows = anyGrows || items[i].Need.width() > d.width() || items[i].Need.height() > d.height();
                // Each grown control is at least as large as both its design and its need, and it
                // never moves up or left.
                QVERIFY(r.width() >= std::max(d.width(), items[i].Need.width()));
                QVERIFY(r.height() >= std::max(d.height(), items[i].Need.height()));
                QVERIFY(r.x() >= d.x() && r.y() >= d.y());
                QVERIFY(box.contains(r));
                // The distance from a control to the box's right and bottom edges never becomes
                // smaller than in the design.
                QVERIFY(grown.Size.width() - r.right() >= designSize.width() - d.right());
                QVERIFY(grown.Size.height() - r.bottom() >= designSize.height() - d.bottom());
                for (size_t j = i + 1; j < items.size(); ++j)
                    QVERIFY2(!r.intersects(grown.Rects[j]), qPrintable(QStringLiteral("run %1").arg(run)));
            }
            // When no need exceeds its design, the result must be the design unchanged, box size
            // included.
            if (!anyGrows) {
                for (size_t i = 0; i < items.size(); ++i)
                    QCOMPARE(grown.Rects[i], items[i].Design);
                QCOMPARE(grown.Size, designSize);
            }
        }
    }

    // The window check finds each way a text can be lost, and nothing in a window where all is well.
    void theWindowCheckFindsCutTextsAndOverlaps() {
        QWidget window;
        window.resize(400, 300);
        auto* label = new QLabel(QStringLiteral("Lengte van het circuit:"), &window);
        label->setGeometry(10, 10, 300, 20);
        auto* button = new QPushButton(QStringLiteral("&Annuleren"), &window);
        button->setGeometry(10, 40, 120, 30);
        auto* box = new QCheckBox(QStringLiteral("Winnaar is eerste afgevlagd"), &window);
        box->setGeometry(10, 80, 300, 20);
        auto* radio = new QRadioButton(QStringLiteral("Alle gegevens"), &window);
        radio->setGeometry(10, 110, 200, 20);
        auto* group = new QGroupBox(QStringLiteral("Kantlijnen (mm)"), &window);
        group->setGeometry(10, 140, 300, 100);
        auto* inside = new QLabel(QStringLiteral("Links"), group);
        inside->setGeometry(10, 20, 100, 20);
        // With every control large enough, the report must be empty; the joined report becomes the
        // failure message.
        QVERIFY2(LayoutCheck::TextsCutOrOverlapping(&window).isEmpty(),
                 qPrintable(LayoutCheck::TextsCutOrOverlapping(&window).join(u'\n')));

        // Each change below loses a text in a different way. Label, button, check box and group
        // are made too narrow for their texts. The radio is only 8 high. Inside moves to y 90 in a
        // group 100 high, so its 20 pixel height reaches outside the group.
        label->resize(40, 20);
        button->resize(30, 30);
        box->resize(60, 20);
        radio->resize(60, 8);
        group->resize(40, 100);
        inside->move(10, 90);
        // The button now spans x 10..39 and y 40..69; this label at x 20..79 and y 45..64 lies
        // over it.
        auto* over = new QLabel(QStringLiteral("meter"), &window);
        over->setGeometry(20, 45, 60, 20);
        const QStringList problems = LayoutCheck::TextsCutOrOverlapping(&window);
        const QStringList expected = {"Lengte van het circuit:",
                                      "Annuleren",
                                      "Winnaar is eerste afgevlagd",
                                      "Alle gegevens",
                                      "title \"Kantlijnen (mm)\"",
                                      "reaches outside",
                                      "overlaps"};
        // Only checks that each expected text appears somewhere in the joined report, not the
        // order or the number of lines.
        for (const QString& text : expected)
            QVERIFY2(problems.join(u'\n').contains(text), qPrintable(text + u'\n' + problems.join(u'\n')));
        // A hidden control is not seen.
        over->hide();
        QVERIFY(!LayoutCheck::TextsCutOrOverlapping(&window).join(u'\n').contains("overlaps"));
    }

    // A dialog laid out from its design follows a change of its font.
    void aNewFontLaysTheControlsOutAgain() {
        QWidget dialog;
        // A fixed family and pixel size keep the measured text widths the same from one machine to
        // the next.
        QFont small(QStringLiteral("DejaVu Sans"));
        small.setPixelSize(8);
        dialog.setFont(small);
        auto* layout = new TDesignLayout(&dialog, QSize(200, 60));
        auto* caption =
            layout->Add(new QLabel(QStringLiteral("Lengte van het circuit:"), &dialog), QRect(8, 8, 120, 20));
        auto* unit = layout->Add(new QLabel(QStringLiteral("meter"), &dialog), QRect(132, 8, 40, 20));
        // With 8 pixel text everything fits, so Apply must reproduce the design exactly.
        layout->Apply();
        QCOMPARE(caption->geometry(), QRect(8, 8, 120, 20));
        QCOMPARE(unit->geometry(), QRect(132, 8, 40, 20));
        QCOMPARE(dialog.size(), QSize(200, 60));

        QFont large = small;
        large.setPixelSize(16);
        // Only the font is changed and Apply is not called again, so the new layout must follow
        // from the font change itself.
        dialog.setFont(large);
        QVERIFY(caption->width() >= caption->fontMetrics().horizontalAdvance(caption->text()));
        // The design gap of 4 pixels between caption and unit (132 - (8 + 120)) is kept after the
        // caption grows.
        QCOMPARE(unit->x(), caption->geometry().right() + 1 + 4);
        QVERIFY(dialog.width() > 200);
        // Equal minimum and maximum sizes mean the dialog's grown size is fixed, not just a
        // starting size.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }
};

QTEST_MAIN(DesignLayoutTest)
#include "test_designlayout.moc"
