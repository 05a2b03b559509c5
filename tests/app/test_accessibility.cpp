// The passing list and the lap chart as a screen reader meets them: the interfaces it asks for, what they read,
// and the updates it hears while the operator types and clicks.
#include "AppTestSupport.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTableInterface>
#include <QAccessibleTextInterface>

#include <QRegularExpression>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <vector>

namespace {
// One recorded update. Cursor and Changed are filled in only for text events and stay -1 and empty
// for all others.
struct THeard {
    QAccessible::Event Type;
    QObject* Object;
    int Child = -1;
    int Cursor = -1;
    QString Changed; // inserted or removed text
};

// The update handler is a plain function with no context, so it reaches the current test's vector
// through this pointer. While the pointer is null, events are ignored.
std::vector<THeard>* heard = nullptr;

// Each cast relies on the event class that Qt pairs with that event type. For TextUpdated, the
// replacement text is the part that is kept.
void Listen(QAccessibleEvent* event) {
    if (!heard)
        return;
    THeard entry{event->type(), event->object(), event->child(), -1, QString()};
    switch (event->type()) {
    case QAccessible::TextCaretMoved:
        entry.Cursor = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        break;
    case QAccessible::TextInserted:
        entry.Cursor = static_cast<QAccessibleTextInsertEvent*>(event)->changePosition();
        entry.Changed = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        break;
    case QAccessible::TextRemoved:
        entry.Cursor = static_cast<QAccessibleTextRemoveEvent*>(event)->changePosition();
        entry.Changed = static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
        break;
    case QAccessible::TextUpdated:
        entry.Cursor = static_cast<QAccessibleTextUpdateEvent*>(event)->changePosition();
        entry.Changed = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
        break;
    default:
        break;
    }
    heard->push_back(entry);
}

// Keeps only the text and caret events of one object, in the order they were heard. For example,
// "insert 3 3" means "3" was inserted at offset 3.
QStringList Summary(const std::vector<THeard>& events, QObject* object) {
    QStringList lines;
    for (const THeard& e : events) {
        if (e.Object != object)
            continue;
        switch (e.Type) {
        case QAccessible::TextInserted:
            lines << QStringLiteral("insert %1 %2").arg(e.Cursor).arg(e.Changed);
            break;
        case QAccessible::TextRemoved:
            lines << QStringLiteral("remove %1 %2").arg(e.Cursor).arg(e.Changed);
            break;
        case QAccessible::TextUpdated:
            lines << QStringLiteral("update %1 %2").arg(e.Cursor).arg(e.Changed);
            break;
        case QAccessible::TextCaretMoved:
            lines << QStringLiteral("caret %1").arg(e.Cursor);
            break;
        case QAccessible::TextSelectionChanged:
            lines << QStringLiteral("selection");
            break;
        default:
            break;
        }
    }
    return lines;
}
} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TWindowFixture> fx;
    std::vector<THeard> events;

private slots:
    // QAccessible sends updates only while it is active. The test switches the platform
    // accessibility on itself and checks that this took effect. The handler is installed before
    // the window exists, so updates are heard from the window's creation on.
    void init() {
        events.clear();
        heard = &events;
        QAccessible::installUpdateHandler(Listen);
        QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());
        fx = std::make_unique<TWindowFixture>();
        fx->form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx->form.get()));
    }
    void cleanup() {
        if (fx)
            fx->Memo1()->SetModified(false);
        // The window is destroyed while the handler still writes to events, a member that is still
        // alive. Only after that are the handler and the pointer removed.
        fx.reset();
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        heard = nullptr;
    }

    // After "12" and "7" the text is '1','2','\n','7','\n', which is five characters. The caret
    // stands at 5, on the empty line after the last Enter, and the second line starts at offset 3.
    void thePassingListReadsItsTextCaretAndSelection() {
        fx->TypeLine("12");
        fx->TypeLine("7");
        TPassingListEdit* list = fx->Memo1();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().editable && iface->state().multiLine);
        QCOMPARE(iface->text(QAccessible::Value), QString("12\n7\n"));
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 5);
        QCOMPARE(text->text(0, 5), QString("12\n7\n"));
        QCOMPARE(text->text(1, 4), QString("2\n7"));
        QCOMPARE(text->cursorPosition(), 5);
        QCOMPARE(text->selectionCount(), 0);
        int lineStart = -1;
        int lineEnd = -1;
        QCOMPARE(text->textAtOffset(3, QAccessible::LineBoundary, &lineStart, &lineEnd).trimmed(), QString("7"));
        QCOMPARE(lineStart, 3);

        // Shift+Up from the end selects back to the same column of the line above: offset 3 ("7" starts there).
        QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
        // The selection is reported in order, from 3 to 5, while the caret sits at its start, 3.
        QCOMPARE(text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 3);
        QCOMPARE(end, 5);
        QCOMPARE(text->cursorPosition(), 3);

        // The tool sets the caret and a selection; the box shows them as its own.
        text->setSelection(0, 0, 2);
        QCOMPARE(list->SelectedText(), QString("12"));
        text->setCursorPosition(4);
        QCOMPARE(list->Caret(), (TTextPosition{1, 1}));
        QCOMPARE(list->Anchor(), list->Caret());

        // Where the second line's first character is on screen, and back.
        const QRect seven = text->characterRect(3);
        // characterRect is in screen coordinates, so it must lie inside the viewport mapped to the
        // screen. offsetAtPoint maps it back to the same offset.
        QVERIFY(!seven.isEmpty());
        QVERIFY(QRect(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size()).contains(seven.center()));
        QCOMPARE(text->offsetAtPoint(seven.center()), 3);
    }

    // After "12" and Enter the caret is at 3. Typing "3" inserts at 3 and moves the caret to 4.
    // Typing "1" inserts at 4 and moves it to 5. Backspace removes "1" at 4 and moves it back to
    // 4, and Left moves it to 3. Each change is heard before its caret move.
    void typingIsHeardAsInsertionsAndCaretMoves() {
        fx->TypeLine("12");
        TPassingListEdit* list = fx->Memo1();
        QVERIFY(QAccessible::queryAccessibleInterface(list));
        events.clear();
        QTest::keyClicks(list, "31");
        QTest::keyClick(list, Qt::Key_Backspace);
        QTest::keyClick(list, Qt::Key_Left);
        QCOMPARE(Summary(events, list),
                 QStringList({"insert 3 3", "caret 4", "insert 4 1", "caret 5", "remove 4 1", "caret 4", "caret 3"}));
    }

    void aToolsEditIsOneUndoStep() {
        fx->TypeLine("12");
        fx->TypeLine("7");
        TPassingListEdit* list = fx->Memo1();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
        QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
        QVERIFY(editable);
        events.clear();
        // Inserting at 3 gives "12\n5\n7\n". Replacing offsets 0 to 2 with "13" is heard as one
        // update of only the character that differs: "3" at offset 1. Deleting offsets 3 to 5
        // removes "5\n" again.
        editable->insertText(3, QStringLiteral("5\n"));
        QCOMPARE(list->AllLines(), QStringList({"12", "5", "7"}));
        editable->replaceText(0, 2, QStringLiteral("13"));
        QCOMPARE(list->AllLines(), QStringList({"13", "5", "7"}));
        editable->deleteText(3, 5);
        QCOMPARE(list->AllLines(), QStringList({"13", "7"}));
        QCOMPARE(Summary(events, list).filter(QRegularExpression("^(insert|remove|update)")),
                 QStringList({"insert 3 5\n", "update 1 3", "remove 3 5\n"}));
        // The last edit, taken back by the operator's Ctrl+Z, goes back as a whole.
        list->setFocus();
        // One Ctrl+Z restores only the deleted "5", so the list is back to 13, 5, 7.
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(list->AllLines(), QStringList({"13", "5", "7"}));
    }

    // Passings 12, 7 and 12 give a table of two rows and two columns, with the 7 in row 1, column
    // 0.
    void theChartIsATableOfStartNumbers() {
        for (const char* line : {"12", "7", "12"})
            fx->TypeLine(QString::fromLatin1(line));
        TChartView* chart = fx->StringGrid1();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(chart);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Table);
        QAccessibleTableInterface* table = iface->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->columnDescription(0), QString("1"));
        QCOMPARE(table->columnDescription(1), QString("2"));
        QCOMPARE(table->rowDescription(1), QString("2"));
        QAccessibleInterface* cell = table->cellAt(1, 0);
        QVERIFY(cell);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->text(QAccessible::Name), QString("7"));
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        QVERIFY(place);
        QCOMPARE(place->rowIndex(), 1);
        QCOMPARE(place->columnIndex(), 0);
        QCOMPARE(place->columnHeaderCells().value(0)->text(QAccessible::Name), QString("1"));
        QCOMPARE(place->rowHeaderCells().value(0)->text(QAccessible::Name), QString("2"));
        QCOMPARE(cell->parent(), iface);
        QCOMPARE(iface->child(0)->text(QAccessible::Name), QString("PL"));
        QCOMPARE(iface->child(0)->role(), QAccessible::ColumnHeader);
        // The chart's children start with a header row and a header column, so each row here is
        // three children wide. Row 1, column 0 is therefore child (1+1)*3+(0+1), which is 7.
        QCOMPARE(iface->indexOfChild(cell), 2 * 3 + 1);
        QVERIFY(table->cellAt(2, 0) == nullptr);
        // Where the cell is on screen.
        const QRect shown = chart->CellRect(1, 2);
        QCOMPARE(cell->rect(), QRect(chart->viewport()->mapToGlobal(shown.topLeft()), shown.size()));

        // A click selects the cell, and the tool hears which.
        events.clear();
        QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, shown.center());
        QCOMPARE(table->selectedCellCount(), 1);
        QCOMPARE(table->selectedCells().value(0)->text(QAccessible::Name), QString("7"));
        QVERIFY(cell->state().selected);
        QVERIFY(place->isSelected());
        bool selectionHeard = false;
        for (const THeard& e : events)
            selectionHeard |= e.Object == chart && e.Type == QAccessible::Selection && e.Child == 2 * 3 + 1;
        QVERIFY(selectionHeard);

        // A new passing: the table grows and the tool hears the chart changed.
        events.clear();
        // A fourth passing, 7, fills row 1, column 1. It is heard as a change to the whole table
        // model, not as an update of one cell.
        fx->TypeLine("7");
        bool resetHeard = false;
        for (const THeard& e : events)
            resetHeard |= e.Object == chart && e.Type == QAccessible::TableModelChanged;
        QVERIFY(resetHeard);
        QCOMPARE(table->cellAt(1, 1)->text(QAccessible::Name), QString("7"));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
