/*
 * Tests the passing-list text box, TPassingListEdit, with the keys, mouse, clipboard, input-method
 * and drag events a user produces. It checks the box's text, its caret and anchor as TTextPosition
 * values, its modified mark, its lineConfirmed signals and the pixels of its grabbed viewport.
 * Most tests run on a TBox, the box alone in a small window, built and shown in init. Tests whose
 * names start with inWindow get the full race window through TWindowFixture instead. Data-driven
 * tests pair a _data slot, listing rows of start text, selection, keys and expected outcome, with
 * a slot that fetches each row and replays it through Press.
 */
#include "AppTestSupport.h"

#include "Translation.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTranslator>

// The declaration lets TTextPosition be a QTest data column and a QFETCH target. The toString
// overload below makes a failing QCOMPARE of two positions print them as {line, column}.
Q_DECLARE_METATYPE(TTextPosition)

char* toString(const TTextPosition& position) {
    // QTest::toString hands back a new char array, which QTest deletes once the message is
    // printed.
    return QTest::toString(QStringLiteral("{%1, %2}").arg(position.Line).arg(position.Column));
}

namespace {
// A face with U+1F600 in two UTF-16 units.
const QString kSmiley = QString::fromUtf8("\xF0\x9F\x98\x80");

void Press(QWidget* widget, const QKeySequence& keys) {
    // A QKeySequence holds up to four key combinations, and each is clicked in turn with its own
    // modifiers, so "Shift+Right, Shift+Right, Right" becomes three clicks.
    for (int i = 0; i < keys.count(); ++i)
        QTest::keyClick(widget, keys[i].key(), keys[i].keyboardModifiers());
}

// A key event as a held key sends it: the repeats come as pairs of a release and a press marked as repeats.
void SendKey(QWidget* widget, QEvent::Type type, Qt::Key key, bool repeat, const QString& text = QString()) {
    // sendEvent delivers the event at once to the given widget, whatever has focus. The repeat
    // flag is set per event, so a test can build the release and press pairs of a held key.
    QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
    QCoreApplication::sendEvent(widget, &event);
}

// How many pixels of a part of an image are dark, as text in the default colours is drawn.
int DarkPixels(const QImage& image, const QRect& area) {
    // Each pixel of the area, edges included, is counted when its qGray value is below 96. For
    // example, QRect(0, 0, 10, 8) covers 80 pixels, x 0 to 9 and y 0 to 7.
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 96)
                ++dark;
    return dark;
}
} // namespace

// The text box alone in a window of its own, some lines high.
struct TBox {
    // The window owns the edit as its child, so destroying the TBox frees both. origin and
    // lineHeight stay 0 until Set measures them.
    QWidget window;
    TPassingListEdit* edit;
    QPoint origin;
    int lineHeight = 0;

    // The box is 30 zeros wide plus both frame edges and the vertical scroll bar, and its lines
    // plus half a line high, plus the frames. For example, with a 16-pixel line spacing and a
    // 1-pixel frame, 8 lines give 128 + 2 + 8 = 138 pixels. The window is three line spacings
    // taller, leaving room under the box for the extra controls some tests place at the box's
    // height.
    explicit TBox(int lines = 8) : edit(new TPassingListEdit(&window)) {
        const QFontMetrics metrics(edit->font());
        const int frame = 2 * edit->frameWidth();
        edit->resize(metrics.horizontalAdvance(QString(30, u'0')) + frame +
                         edit->verticalScrollBar()->sizeHint().width(),
                     lines * metrics.lineSpacing() + frame + metrics.lineSpacing() / 2);
        window.resize(edit->width(), edit->height() + 3 * metrics.lineSpacing());
        window.show();
        window.activateWindow();
        edit->setFocus();
    }

    // Keys, focus and active-window checks need the window both exposed and active, and init fails
    // the test if either wait times out.
    bool Ready() { return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window); }

    // A new text, the caret at its start; where its first character stands is the origin for clicks.
    void Set(const QString& text) {
        // setPlainText leaves the caret at the start, so the caret rectangle taken next marks
        // where the first character stands. Its height is the line height that all click points
        // are built from.
        edit->setPlainText(text);
        const QRect caret = edit->cursorRect();
        origin = caret.topLeft();
        lineHeight = caret.height();
    }

    // The caret to a place, by the caret commands; with `keepAnchor` the anchor stays where it was.
    void Place(TTextPosition at, bool keepAnchor = false) {
        // The caret walks from the start one block per line, then one character at a time while it
        // is short of the column and still on the line. A column past the line's end therefore
        // stops at that end. With KeepAnchor, every move extends the selection instead.
        const auto mode = keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
        edit->moveCursor(QTextCursor::Start, mode);
        for (int line = 0; line < at.Line; ++line)
            edit->moveCursor(QTextCursor::NextBlock, mode);
        while (edit->Caret().Column < at.Column && edit->Caret().Line == at.Line)
            edit->moveCursor(QTextCursor::NextCharacter, mode);
    }

    // The anchor is placed first and the caret then moved with the anchor kept. An anchor after
    // the caret therefore gives a backward selection, as in the rows whose anchor lies on a later
    // line.
    void Select(TTextPosition anchor, TTextPosition caret) {
        Place(anchor);
        Place(caret, true);
    }

    // A point in the viewport just right of the left edge of the character at (line, column), in the middle of
    // the line's height; the list is not scrolled.
    QPoint PointAt(int line, int column) const {
        // x is the advance of the line's first `column` characters, plus one pixel so the point
        // falls inside that character's cell and a click lands before it. y is the middle of the
        // line. With no scroll, origin plus these offsets is the character's point in the
        // viewport.
        const QFontMetricsF metrics(edit->font());
        const qreal x = metrics.horizontalAdvance(edit->Line(line).left(column));
        return origin + QPoint(qRound(x) + 1, line * lineHeight + lineHeight / 2);
    }
};

class PassingListEditTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TBox> box;
    // init sets this only for tests named inWindow…, which use the race window instead of box; the
    // other tests leave it empty.
    std::unique_ptr<TWindowFixture> fx;

    // Counts the entries among the list's lines that equal "vlag", which is the number of flags
    // put in so far.
    int Flags() { return static_cast<int>(fx->Memo1()->AllLines().count("vlag")); }

    TPassingListEdit* Edit() { return box->edit; }
    QWidget* Viewport() { return box->edit->viewport(); }
    // The viewport as drawn, one image pixel to a widget pixel.
    QImage Shot() {
        // grab() may return an image scaled by the device pixel ratio. Scaling it back to the
        // viewport's size with FastTransformation, which blends no colours, keeps one pixel per
        // widget pixel, so exact colour comparisons still hold.
        const QImage image = Viewport()->grab().toImage();
        return image.size() == Viewport()->size()
                   ? image
                   : image.scaled(Viewport()->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }

private slots:
    void init() {
        // The clipboard is cleared first so a paste cannot pick up text a previous test left
        // there.
        QGuiApplication::clipboard()->clear();
        // The test's own name decides its setup: inWindow… tests get the fixture and no box.
        if (QByteArray(QTest::currentTestFunction()).startsWith("inWindow")) {
            fx = std::make_unique<TWindowFixture>();
            return;
        }
        box = std::make_unique<TBox>();
        QVERIFY(box->Ready());
        // Setting an empty text still measures origin and lineHeight for the tests that start
        // typing or clicking without calling Set.
        box->Set(QString());
    }
    void cleanup() {
        // The box goes first, then the fixture after its modified mark is cleared, so the window
        // is destroyed with nothing unsaved.
        box.reset();
        if (fx)
            fx->Memo1()->SetModified(false);
        fx.reset();
    }

    // ---- Typing and Enter ----

    void typedNumbersAndEnterConfirmTheLine() {
        // The spy records each lineConfirmed emission with its arguments, and at(i).at(0) is the
        // line number it carried.
        QSignalSpy confirmed(Edit(), &TPassingListEdit::lineConfirmed);
        QTest::keyClicks(Edit(), "12a");
        QTest::keyClick(Edit(), Qt::Key_Return);
        // Letters are typed like digits: "12a" goes in as it is, and Return appends the break
        // after it.
        QCOMPARE(Edit()->toPlainText(), QString("12a\n"));
        QCOMPARE(Edit()->LineCount(), 1);
        QCOMPARE(confirmed.size(), 1);
        // The caret stands on the line below the confirmed one.
        QCOMPARE(confirmed.at(0).at(0).toInt(), 1);
        QTest::keyClicks(Edit(), "7");
        // The keypad Enter, with its keypad modifier, confirms just as Return does.
        QTest::keyClick(Edit(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(Edit()->toPlainText(), QString("12a\n7\n"));
        QCOMPARE(confirmed.size(), 2);
        QCOMPARE(confirmed.at(1).at(0).toInt(), 2);
        QCOMPARE(Edit()->CaretLine(), 2);
        // A key with Ctrl types nothing.
        QTest::keyClick(Edit(), Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(Edit()->toPlainText(), QString("12a\n7\n"));
        // Only the typing and the Enters changed the text, and they set the modified mark.
        QVERIFY(Edit()->IsModified());
    }

    void enterInsideTheEntryLineBreaksIt() {
        box->Set("5\n123");
        box->Place({1, 1});
        QSignalSpy confirmed(Edit(), &TPassingListEdit::lineConfirmed);
        QTest::keyClick(Edit(), Qt::Key_Return);
        QCOMPARE(Edit()->toPlainText(), QString("5\n1\n23"));
        QCOMPARE(Edit()->Caret(), (TTextPosition{2, 0}));
        QCOMPARE(confirmed.size(), 1);
        QCOMPARE(confirmed.at(0).at(0).toInt(), 2);
    }

    // ---- Earlier lines: typing goes to the end, changes only in a correction ----

    void keysOnAnEarlierLine_data() {
        // Each row sets up a text and a selection from anchor to caret, then presses the keys. It
        // expects the text, the count of lineConfirmed signals and the line left in correction.
        // keys are split at ", " and each part is parsed as its own QKeySequence.
        QTest::addColumn<QString>("text");
        QTest::addColumn<TTextPosition>("anchor");
        QTest::addColumn<TTextPosition>("caret");
        QTest::addColumn<QString>("keys"); // key names, comma-separated
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("confirmations");
        QTest::addColumn<int>("correction"); // the line still being corrected, -1 for none

        const QString list = "7\n12\n17\n";
        QTest::newRow("a number goes to the end")
            << list << TTextPosition{1, 1} << TTextPosition{1, 1} << "2, 3, Return"
            << "7\n12\n17\n23\n"
            << 1 << -1;
        // The selection from (0,0) to (2,1) covers earlier lines. Typing 5 leaves it in place and
        // adds 5 as a new passing at the end.
        QTest::newRow("a number replaces no selection")
            << list << TTextPosition{0, 0} << TTextPosition{2, 1} << "5, Return"
            << "7\n12\n17\n5\n"
            << 1 << -1;
        // Ctrl+A selects all, yet the 5 still goes to the end instead of replacing the text.
        QTest::newRow("ctrl+a then a number")
            << list << TTextPosition{1, 0} << TTextPosition{1, 0} << "Ctrl+A, 5, Return"
            << "7\n12\n17\n5\n"
            << 1 << -1;
        // On an earlier line, a lone Return neither splits the line nor confirms anything.
        QTest::newRow("a lone enter breaks no line")
            << list << TTextPosition{1, 1} << TTextPosition{1, 1} << "Return" << list << 0 << -1;
        QTest::newRow("enter confirms a number waiting at the end")
            << "7\n12" << TTextPosition{0, 1} << TTextPosition{0, 1} << "Return"
            << "7\n12\n"
            << 1 << -1;
        QTest::newRow("backspace corrects the line")
            << list << TTextPosition{1, 2} << TTextPosition{1, 2} << "Backspace, 3"
            << "7\n13\n17\n"
            << 0 << 1;
        // Return ends the correction: the line keeps "13" and no lineConfirmed is sent.
        QTest::newRow("enter confirms a correction in place")
            << list << TTextPosition{1, 2} << TTextPosition{1, 2} << "Backspace, 3, Return"
            << "7\n13\n17\n"
            << 0 << -1;
        // Once the correction is closed, the 4 goes to the end again, and its Return is the row's
        // one confirmation.
        QTest::newRow("after the correction numbers go to the end")
            << list << TTextPosition{1, 2} << TTextPosition{1, 2} << "Backspace, 3, Return, 4, Return"
            << "7\n13\n17\n4\n"
            << 1 << -1;
        // Esc restores the line's text from before the correction, so the two Backspaces and the 9
        // leave no trace.
        QTest::newRow("escape puts the line back")
            << list << TTextPosition{1, 2} << TTextPosition{1, 2} << "Backspace, Backspace, 9, Esc" << list << 0 << -1;
        // Del at (1,0) removes the 1 of "12", and the 4 typed goes where it stood, giving "42".
        QTest::newRow("delete corrects the line") << list << TTextPosition{1, 0} << TTextPosition{1, 0} << "Del, 4"
                                                  << "7\n42\n17\n"
                                                  << 0 << 1;
        QTest::newRow("a correction joins no lines")
            << list << TTextPosition{1, 0} << TTextPosition{1, 0} << "Backspace, Backspace" << list << 0 << 1;
        // Del at the line's end stops there, so "12" keeps its break before "17".
        QTest::newRow("delete at a line end joins no lines")
            << list << TTextPosition{1, 2} << TTextPosition{1, 2} << "Del, Del" << list << 0 << 1;
        QTest::newRow("f2 opens a correction at the line end")
            << list << TTextPosition{0, 0} << TTextPosition{0, 0} << "F2, 1, Return"
            << "71\n12\n17\n"
            << 0 << -1;
        QTest::newRow("down leaves the correction as it reads")
            << list << TTextPosition{0, 1} << TTextPosition{0, 1} << "Backspace, 8, Down, 5"
            << "8\n12\n17\n5" << 0 << -1;
        QTest::newRow("insert opens a line for a forgotten number")
            << list << TTextPosition{1, 1} << TTextPosition{1, 1} << "Ins, 9, Return"
            << "7\n9\n12\n17\n"
            << 0 << -1;
        // An inserted line closed empty with Return is removed again, leaving the list as it was.
        QTest::newRow("an inserted line left empty goes again")
            << list << TTextPosition{1, 1} << TTextPosition{1, 1} << "Ins, Return" << list << 0 << -1;
        // Esc removes the inserted line together with the 9 typed in it.
        QTest::newRow("escape takes an inserted line out")
            << list << TTextPosition{2, 0} << TTextPosition{2, 0} << "Ins, 9, Esc" << list << 0 << -1;
        QTest::newRow("a correction pastes one line only")
            << list << TTextPosition{0, 1} << TTextPosition{0, 1} << "F2, Ctrl+V"
            << "744\n12\n17\n"
            << 0 << 0;
        // Del still removes a selection: here the break after 7 and all of 12, so 7 and 17 become
        // neighbours.
        QTest::newRow("a selection is still deleted") << list << TTextPosition{0, 1} << TTextPosition{1, 2} << "Del"
                                                      << "7\n17\n"
                                                      << 0 << -1;
        // Alt+X types nothing, so the Return confirms "23" alone.
        QTest::newRow("alt with a letter types nothing")
            << "23" << TTextPosition{0, 2} << TTextPosition{0, 2} << "Alt+X, Return"
            << "23\n"
            << 1 << -1;
    }

    void theLineBeingCorrectedStandsOut() {
        box->Set("7\n12\n17\n");
        box->Place({1, 2});
        const int x = Viewport()->width() - 12;
        const int y = box->origin.y() + box->lineHeight * 3 / 2;
        QVERIFY(Shot().pixelColor(x, y) != TPassingListEdit::CorrectionColour());
        QTest::keyClick(Edit(), Qt::Key_F2);
        QCOMPARE(Edit()->CorrectionLine(), std::optional<int>(1));
        QCOMPARE(Shot().pixelColor(x, y), TPassingListEdit::CorrectionColour());
        // Only that line.
        QVERIFY(Shot().pixelColor(x, y + box->lineHeight) != TPassingListEdit::CorrectionColour());
        QTest::keyClick(Edit(), Qt::Key_Escape);
        QVERIFY(Shot().pixelColor(x, y) != TPassingListEdit::CorrectionColour());
    }

    // The clipboard is filled before the row's keys so the paste row has two lines to paste. Once
    // a line is confirmed with no correction open, the selection must be collapsed, with caret and
    // anchor equal.
    void keysOnAnEarlierLine() {
        QFETCH(QString, text);
        QFETCH(TTextPosition, anchor);
        QFETCH(TTextPosition, caret);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QFETCH(int, confirmations);
        QFETCH(int, correction);
        QGuiApplication::clipboard()->setText("44\n51\n");
        box->Set(text);
        box->Select(anchor, caret);
        QSignalSpy confirmed(Edit(), &TPassingListEdit::lineConfirmed);
        for (const QString& key : keys.split(QStringLiteral(", ")))
            Press(Edit(), QKeySequence(key));
        QCOMPARE(Edit()->toPlainText(), expected);
        QCOMPARE(confirmed.size(), confirmations);
        QCOMPARE(Edit()->CorrectionLine().value_or(-1), correction);
        if (correction < 0 && confirmations > 0)
            QCOMPARE(Edit()->Caret(), Edit()->Anchor());
    }

    void aHeldEnterConfirmsOnlyWhenReleased() {
        QSignalSpy confirmed(Edit(), &TPassingListEdit::lineConfirmed);
        QTest::keyClicks(Edit(), "5");
        SendKey(Edit(), QEvent::KeyPress, Qt::Key_Return, false, "\r");
        for (int repeat = 0; repeat < 3; ++repeat) {
            SendKey(Edit(), QEvent::KeyRelease, Qt::Key_Return, true, "\r");
            SendKey(Edit(), QEvent::KeyPress, Qt::Key_Return, true, "\r");
        }
        // The repeats break lines as a held key does, but confirm nothing.
        QCOMPARE(Edit()->toPlainText(), QString("5\n\n\n\n"));
        QCOMPARE(confirmed.size(), 0);
        SendKey(Edit(), QEvent::KeyRelease, Qt::Key_Return, false, "\r");
        QCOMPARE(confirmed.size(), 1);
        QCOMPARE(confirmed.at(0).at(0).toInt(), 4);
    }

    // Three ways an Enter must not count are tried in turn. The first is a release with no press
    // in this box. The second is the releases after Ctrl+Return and Alt+Return, which change no
    // text. The third is a press whose release comes after focus has left and come back.
    void anEnterReleaseWithoutItsPressHereConfirmsNothing() {
        QSignalSpy confirmed(Edit(), &TPassingListEdit::lineConfirmed);
        box->Set("7\n8\n");
        box->Place({2, 0});
        // The release of an Enter that was pressed elsewhere, say to close a dialog that gave the list focus.
        SendKey(Edit(), QEvent::KeyRelease, Qt::Key_Return, false, "\r");
        // Ctrl+Enter and Alt+Enter break no line, so their releases confirm nothing either.
        QTest::keyClick(Edit(), Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(Edit(), Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(confirmed.size(), 0);
        QCOMPARE(Edit()->toPlainText(), QString("7\n8\n"));
        // A press whose release comes after focus went away is forgotten too.
        SendKey(Edit(), QEvent::KeyPress, Qt::Key_Return, false, "\r");
        // QTRY_VERIFY waits for the focus change, which may arrive through the event loop rather
        // than at once.
        QLineEdit other(&box->window);
        other.show();
        other.setFocus();
        QTRY_VERIFY(other.hasFocus());
        Edit()->setFocus();
        QTRY_VERIFY(Edit()->hasFocus());
        SendKey(Edit(), QEvent::KeyRelease, Qt::Key_Return, false, "\r");
        QCOMPARE(confirmed.size(), 0);
    }

    // The other line edit is a neighbour in the focus chain. Tab and Shift+Tab still leave focus
    // in the list and type no tab character, and 6 then goes in after 5 as usual.
    void tabStaysInTheListAndTypesNothing() {
        QLineEdit other(&box->window);
        other.move(0, Edit()->height());
        other.show();
        box->Set("5");
        box->Place({0, 1});
        QTest::keyClick(Edit(), Qt::Key_Tab);
        QTest::keyClick(Edit(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(Edit()->hasFocus());
        QCOMPARE(Edit()->toPlainText(), QString("5"));
        QTest::keyClicks(Edit(), "6");
        QCOMPARE(Edit()->toPlainText(), QString("56"));
        // Ctrl+Tab leaves it.
        QTest::keyClick(Edit(), Qt::Key_Tab, Qt::ControlModifier);
        QTRY_VERIFY(other.hasFocus());
        QCOMPARE(Edit()->toPlainText(), QString("56"));
    }

    void marksFromAnEditDownAreDropped() {
        box->Set("7\n10\n10\n5");
        const QColor mark(255, 190, 60);
        Edit()->SetMarkedLines({0, 2, 3}, mark);
        // Typing in line 3, the entry line, leaves the marks above it alone.
        box->Place({3, 1});
        QTest::keyClicks(Edit(), "1");
        QCOMPARE(Edit()->MarkedLines(), (std::vector<int>{0, 2}));
        // Taking out line 1 shifts the lines below it: their marks would colour other lines. The edit starts at
        // the end of line 0, with the break it takes, so that line's mark goes as well.
        Edit()->RemoveLine(1);
        // RemoveLine(1) takes out the first "10" with one line break, so "7\n10\n10\n51" becomes
        // "7\n10\n51".
        QCOMPARE(Edit()->toPlainText(), QString("7\n10\n51"));
        QVERIFY(Edit()->MarkedLines().empty());
    }

    // The text is "a", the same four bytes as kSmiley, then "b", so the face takes columns 1 and
    // 2. Column 2 falls between its two halves, so the selection stops before it and gives only
    // "a"; column 3 takes the whole pair.
    void selectingPartOfALineNeverSplitsASurrogatePair() {
        box->Set(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                   "b"));
        Edit()->SelectInLine(0, 2);
        QCOMPARE(Edit()->SelectedText(), QString("a"));
        Edit()->SelectInLine(0, 3);
        QCOMPARE(Edit()->SelectedText(), QString::fromUtf8("a\xF0\x9F\x98\x80"));
    }

    // ---- Deleting ----

    void editKeys_data() {
        // Each row gives the start text, the anchor and caret of the selection, the keys, and the
        // text and caret expected after them.
        QTest::addColumn<QString>("text");
        QTest::addColumn<TTextPosition>("anchor");
        QTest::addColumn<TTextPosition>("caret");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<TTextPosition>("expectedCaret");

        const QKeySequence backspace(Qt::Key_Backspace), del(Qt::Key_Delete);
        QTest::newRow("backspace in a line")
            << "123" << TTextPosition{0, 2} << TTextPosition{0, 2} << backspace << "13" << TTextPosition{0, 1};
        QTest::newRow("backspace joins lines")
            << "12\n34" << TTextPosition{1, 0} << TTextPosition{1, 0} << backspace << "1234" << TTextPosition{0, 2};
        QTest::newRow("backspace at the start")
            << "12\n34" << TTextPosition{0, 0} << TTextPosition{0, 0} << backspace << "12\n34" << TTextPosition{0, 0};
        // The first Backspace removes the 4 and the second the break before it, so "123\n4" ends
        // as "123" with the caret after the 3.
        QTest::newRow("backspace twice") << "123\n4" << TTextPosition{1, 1} << TTextPosition{1, 1}
                                         << QKeySequence(Qt::Key_Backspace, Qt::Key_Backspace) << "123"
                                         << TTextPosition{0, 3};
        QTest::newRow("delete in a line")
            << "123" << TTextPosition{0, 1} << TTextPosition{0, 1} << del << "13" << TTextPosition{0, 1};
        QTest::newRow("delete at the end")
            << "12\n34" << TTextPosition{1, 2} << TTextPosition{1, 2} << del << "12\n34" << TTextPosition{1, 2};
        QTest::newRow("backspace takes a selection")
            << "12345" << TTextPosition{0, 1} << TTextPosition{0, 4} << backspace << "15" << TTextPosition{0, 1};
        // The anchor (2,1) lies after the caret (0,1). Del removes the span between them either
        // way, "2\n34\n5", leaving "16".
        QTest::newRow("delete takes a selection over lines")
            << "12\n34\n56" << TTextPosition{2, 1} << TTextPosition{0, 1} << del << "16" << TTextPosition{0, 1};
        QTest::newRow("backspace over a surrogate pair")
            << "a" + kSmiley + "b" << TTextPosition{0, 3} << TTextPosition{0, 3} << backspace << "ab"
            << TTextPosition{0, 1};
        QTest::newRow("delete over a surrogate pair")
            << "a" + kSmiley + "b" << TTextPosition{0, 1} << TTextPosition{0, 1} << del << "ab" << TTextPosition{0, 1};
        // From the end of "12 34", Ctrl+Backspace removes "34" back to the word start. With
        // trailing spaces it takes them together with the word; both rows end at column 3.
        QTest::newRow("ctrl+backspace takes a word")
            << "12 34" << TTextPosition{0, 5} << TTextPosition{0, 5} << QKeySequence(Qt::CTRL | Qt::Key_Backspace)
            << "12 " << TTextPosition{0, 3};
        QTest::newRow("ctrl+backspace takes the spaces too")
            << "12 34  " << TTextPosition{0, 7} << TTextPosition{0, 7} << QKeySequence(Qt::CTRL | Qt::Key_Backspace)
            << "12 " << TTextPosition{0, 3};
        // At a line's start, Ctrl+Backspace joins with the line above, as Backspace does.
        QTest::newRow("ctrl+backspace at a line start joins")
            << "12\n34" << TTextPosition{1, 0} << TTextPosition{1, 0} << QKeySequence(Qt::CTRL | Qt::Key_Backspace)
            << "1234" << TTextPosition{0, 2};
        // From column 0, Ctrl+Delete takes "12 " up to the next word. Inside "123" at column 1 it
        // takes "23 ", leaving "14".
        QTest::newRow("ctrl+delete takes a word")
            << "12 34" << TTextPosition{0, 0} << TTextPosition{0, 0} << QKeySequence(Qt::CTRL | Qt::Key_Delete) << "34"
            << TTextPosition{0, 0};
        QTest::newRow("ctrl+delete inside a word")
            << "123 4" << TTextPosition{0, 1} << TTextPosition{0, 1} << QKeySequence(Qt::CTRL | Qt::Key_Delete) << "14"
            << TTextPosition{0, 1};
        // With "23" selected backward, the 9 replaces it and the caret stands after the 9, at
        // column 2.
        QTest::newRow("typing replaces a selection") << "1234" << TTextPosition{0, 3} << TTextPosition{0, 1}
                                                     << QKeySequence(Qt::Key_9) << "194" << TTextPosition{0, 2};
        // Return replaces the selected "23" with a line break, leaving "1" and "4" with the caret
        // at the start of the second line.
        QTest::newRow("enter replaces a selection") << "1234" << TTextPosition{0, 1} << TTextPosition{0, 3}
                                                    << QKeySequence(Qt::Key_Return) << "1\n4" << TTextPosition{1, 0};
    }

    // Before the keys, the test checks that Select produced the anchor and caret asked for, so a
    // failure there points at the setup. After the keys nothing may be selected, and IsModified
    // must match whether the text changed: Backspace at the very start leaves both the text and
    // the mark untouched.
    void editKeys() {
        QFETCH(QString, text);
        QFETCH(TTextPosition, anchor);
        QFETCH(TTextPosition, caret);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, expected);
        QFETCH(TTextPosition, expectedCaret);
        box->Set(text);
        box->Select(anchor, caret);
        QCOMPARE(Edit()->Anchor(), anchor);
        QCOMPARE(Edit()->Caret(), caret);
        Press(Edit(), keys);
        QCOMPARE(Edit()->toPlainText(), expected);
        QCOMPARE(Edit()->Caret(), expectedCaret);
        QCOMPARE(Edit()->SelectedText(), QString());
        QCOMPARE(Edit()->IsModified(), expected != text);
    }

    // ---- Moving the caret ----

    void moveKeys_data() {
        // Each row starts with the caret at from and no selection. selected is the text expected
        // between anchor and caret afterwards, empty when the keys select nothing.
        QTest::addColumn<QString>("text");
        QTest::addColumn<TTextPosition>("from");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<TTextPosition>("caret");
        QTest::addColumn<QString>("selected");

        const QString lines = "12345\n1\n12345";
        const QString words = "12 34  56\n78";
        // Right crosses the line end: from (0,1) the first press reaches (0,2) and the second
        // (1,0).
        QTest::newRow("right over a line end")
            << "12\n34" << TTextPosition{0, 1} << QKeySequence("Right, Right") << TTextPosition{1, 0} << "";
        QTest::newRow("left over a line start")
            << "12\n34" << TTextPosition{1, 0} << QKeySequence("Left") << TTextPosition{0, 2} << "";
        QTest::newRow("right at the very end")
            << "12\n34" << TTextPosition{1, 2} << QKeySequence("Right") << TTextPosition{1, 2} << "";
        QTest::newRow("left at the very start")
            << "12\n34" << TTextPosition{0, 0} << QKeySequence("Left") << TTextPosition{0, 0} << "";
        // From column 1, one Right steps over both halves of the pair to column 3, and Left steps
        // back the same way.
        QTest::newRow("right over a surrogate pair")
            << "a" + kSmiley + "b" << TTextPosition{0, 1} << QKeySequence("Right") << TTextPosition{0, 3} << "";
        QTest::newRow("left over a surrogate pair")
            << "a" + kSmiley + "b" << TTextPosition{0, 3} << QKeySequence("Left") << TTextPosition{0, 1} << "";
        // The column is remembered over the one-character line. The first Down stops at (1,1) and
        // the second reaches (2,4), not (2,1).
        QTest::newRow("down keeps the column over a shorter line")
            << lines << TTextPosition{0, 4} << QKeySequence("Down, Down") << TTextPosition{2, 4} << "";
        QTest::newRow("up keeps the column over a shorter line")
            << lines << TTextPosition{2, 3} << QKeySequence("Up, Up") << TTextPosition{0, 3} << "";
        // As in Qt's own text boxes: no line to go to, so the caret stays where it is.
        QTest::newRow("up on the first line stays")
            << lines << TTextPosition{0, 3} << QKeySequence("Up") << TTextPosition{0, 3} << "";
        QTest::newRow("down on the last line stays")
            << lines << TTextPosition{2, 2} << QKeySequence("Down") << TTextPosition{2, 2} << "";
        QTest::newRow("down to a shorter line")
            << lines << TTextPosition{0, 4} << QKeySequence("Down") << TTextPosition{1, 1} << "";
        QTest::newRow("home") << lines << TTextPosition{2, 3} << QKeySequence("Home") << TTextPosition{2, 0} << "";
        QTest::newRow("end") << lines << TTextPosition{0, 2} << QKeySequence("End") << TTextPosition{0, 5} << "";
        QTest::newRow("ctrl+home") << lines << TTextPosition{2, 3} << QKeySequence("Ctrl+Home") << TTextPosition{0, 0}
                                   << "";
        QTest::newRow("ctrl+end") << lines << TTextPosition{0, 2} << QKeySequence("Ctrl+End") << TTextPosition{2, 5}
                                  << "";
        QTest::newRow("ctrl+right to the next word")
            << words << TTextPosition{0, 0} << QKeySequence("Ctrl+Right") << TTextPosition{0, 3} << "";
        QTest::newRow("ctrl+right past spaces")
            << words << TTextPosition{0, 3} << QKeySequence("Ctrl+Right") << TTextPosition{0, 7} << "";
        // From (0,7), two presses are needed to reach the next line, because the word 56 lies in
        // between.
        QTest::newRow("ctrl+right over a line end")
            << words << TTextPosition{0, 7} << QKeySequence("Ctrl+Right, Ctrl+Right") << TTextPosition{1, 0} << "";
        QTest::newRow("ctrl+left to the word start")
            << words << TTextPosition{0, 8} << QKeySequence("Ctrl+Left") << TTextPosition{0, 7} << "";
        QTest::newRow("ctrl+left past spaces")
            << words << TTextPosition{0, 7} << QKeySequence("Ctrl+Left") << TTextPosition{0, 3} << "";
        // Ctrl+Left at a line's start goes to the end of the line above, (0,9).
        QTest::newRow("ctrl+left over a line start")
            << words << TTextPosition{1, 0} << QKeySequence("Ctrl+Left") << TTextPosition{0, 9} << "";
        // Three Shift+Rights from (0,1) pass the 2, the break and the 3, selecting "2\n3" with the
        // anchor left at (0,1).
        QTest::newRow("shift+right over a line end")
            << "12\n34" << TTextPosition{0, 1} << QKeySequence("Shift+Right, Shift+Right, Shift+Right")
            << TTextPosition{1, 1} << "2\n3";
        QTest::newRow("shift+left") << "12\n34" << TTextPosition{1, 1} << QKeySequence("Shift+Left, Shift+Left")
                                    << TTextPosition{0, 2} << "\n3";
        // Shift+Down keeps the column just as Down does: from (0,4) to (2,4), selecting "5", the
        // break, "1", the break and "1234".
        QTest::newRow("shift+down keeps the column")
            << lines << TTextPosition{0, 4} << QKeySequence("Shift+Down, Shift+Down") << TTextPosition{2, 4}
            << "5\n1\n1234";
        QTest::newRow("shift+up") << lines << TTextPosition{2, 2} << QKeySequence("Shift+Up") << TTextPosition{1, 1}
                                  << "\n12";
        QTest::newRow("shift+home") << lines << TTextPosition{2, 3} << QKeySequence("Shift+Home") << TTextPosition{2, 0}
                                    << "123";
        QTest::newRow("shift+end") << lines << TTextPosition{0, 1} << QKeySequence("Shift+End") << TTextPosition{0, 5}
                                   << "2345";
        QTest::newRow("shift+ctrl+home") << lines << TTextPosition{1, 1} << QKeySequence("Shift+Ctrl+Home")
                                         << TTextPosition{0, 0} << "12345\n1";
        QTest::newRow("shift+ctrl+end") << lines << TTextPosition{1, 0} << QKeySequence("Shift+Ctrl+End")
                                        << TTextPosition{2, 5} << "1\n12345";
        QTest::newRow("shift+ctrl+right")
            << words << TTextPosition{0, 0} << QKeySequence("Shift+Ctrl+Right, Shift+Ctrl+Right") << TTextPosition{0, 7}
            << "12 34  ";
        QTest::newRow("shift+ctrl+left") << words << TTextPosition{1, 2} << QKeySequence("Shift+Ctrl+Left")
                                         << TTextPosition{1, 0} << "78";
        // A plain arrow ends a selection at its own side of it, as in any text box.
        QTest::newRow("right ends a selection at its end")
            << "12345" << TTextPosition{0, 1} << QKeySequence("Shift+Right, Shift+Right, Right") << TTextPosition{0, 3}
            << "";
        QTest::newRow("left ends a selection at its start")
            << "12345" << TTextPosition{0, 1} << QKeySequence("Shift+Right, Shift+Right, Left") << TTextPosition{0, 1}
            << "";
    }

    // The anchor stays at from when something is selected and equals the caret when nothing is. No
    // movement key may change the text or set the modified mark.
    void moveKeys() {
        QFETCH(QString, text);
        QFETCH(TTextPosition, from);
        QFETCH(QKeySequence, keys);
        QFETCH(TTextPosition, caret);
        QFETCH(QString, selected);
        box->Set(text);
        box->Place(from);
        QCOMPARE(Edit()->Caret(), from);
        Press(Edit(), keys);
        QCOMPARE(Edit()->Caret(), caret);
        QCOMPARE(Edit()->SelectedText(), selected);
        QCOMPARE(Edit()->Anchor(), selected.isEmpty() ? caret : from);
        QCOMPARE(Edit()->toPlainText(), text);
        QVERIFY(!Edit()->IsModified());
    }

    void upFromTheTopLineInSightGoesOneLineUp() {
        QStringList numbers;
        for (int i = 0; i < 60; ++i)
            numbers << QString::number(100 + i);
        box->Set(numbers.join(u'\n'));
        QTest::keyClick(Edit(), Qt::Key_End, Qt::ControlModifier);
        QVERIFY(Edit()->FirstVisibleLine() > 0);
        for (int line = 58; line >= 0; --line) {
            QTest::keyClick(Edit(), Qt::Key_Up);
            QCOMPARE(Edit()->Caret(), (TTextPosition{line, 3}));
            QVERIFY(Edit()->FirstVisibleLine() <= line && line <= Edit()->LastVisibleLine());
        }
    }

    void pageDownAndUpMoveByWhatIsInSight() {
        QStringList numbers;
        for (int i = 0; i < 100; ++i)
            numbers << QString::number(100 + i);
        box->Set(numbers.join(u'\n'));
        box->Place({0, 2});
        const int inSight = Edit()->LastVisibleLine() - Edit()->FirstVisibleLine();
        QVERIFY(inSight >= 5);
        QTest::keyClick(Edit(), Qt::Key_PageDown);
        const int page = Edit()->CaretLine();
        // Nearly a page: at least all but the last line in sight, at most up to it, so one line stays in sight.
        QVERIFY2(page >= inSight - 1 && page <= inSight, qPrintable(QString("%1 of %2").arg(page).arg(inSight)));
        QCOMPARE(Edit()->Caret().Column, 2);
        // The view went along, so the caret keeps its place on screen.
        QCOMPARE(Edit()->FirstVisibleLine(), page);
        QTest::keyClick(Edit(), Qt::Key_PageDown);
        QCOMPARE(Edit()->Caret(), (TTextPosition{2 * page, 2}));
        QTest::keyClick(Edit(), Qt::Key_PageUp);
        QCOMPARE(Edit()->Caret(), (TTextPosition{page, 2}));
        QTest::keyClick(Edit(), Qt::Key_PageUp);
        QCOMPARE(Edit()->Caret(), (TTextPosition{0, 2}));
        QCOMPARE(Edit()->FirstVisibleLine(), 0);
        // With Shift a page is selected.
        QTest::keyClick(Edit(), Qt::Key_PageDown, Qt::ShiftModifier);
        QCOMPARE(Edit()->Caret(), (TTextPosition{page, 2}));
        QCOMPARE(Edit()->SelectedText(), QStringList(numbers.mid(0, page + 1)).join(u'\n').mid(2, 4 * page));
        // Paging past the end stops at the last line.
        for (int i = 0; i < 100 / page + 1; ++i)
            QTest::keyClick(Edit(), Qt::Key_PageDown);
        QCOMPARE(Edit()->CaretLine(), 99);
        QVERIFY(!Edit()->IsModified());
    }

    // ---- Clipboard and select all ----

    void selectAllCopyCutAndPaste() {
        // Ctrl+A selects up to the very end, past the final break, so the caret lands at (2,0).
        // Copying sets the clipboard without setting the modified mark.
        QClipboard* clipboard = QGuiApplication::clipboard();
        box->Set("12\n34\n");
        QTest::keyClick(Edit(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Edit()->SelectedText(), QString("12\n34\n"));
        QCOMPARE(Edit()->Caret(), (TTextPosition{2, 0}));
        QTest::keyClick(Edit(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QString("12\n34\n"));
        QVERIFY(!Edit()->IsModified());

        // Cutting from (0,1) to (1,1) puts "2\n3" on the clipboard and leaves "14\n". Pasting it
        // at the end then gives three lines with the caret after the 3.
        box->Select({0, 1}, {1, 1});
        QTest::keyClick(Edit(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QString("2\n3"));
        QCOMPARE(Edit()->toPlainText(), QString("14\n"));
        QCOMPARE(Edit()->Caret(), (TTextPosition{0, 1}));
        QVERIFY(Edit()->IsModified());

        QTest::keyClick(Edit(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(Edit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Edit()->toPlainText(), QString("14\n2\n3"));
        QCOMPARE(Edit()->Caret(), (TTextPosition{2, 1}));

        // Copy and cut with nothing selected leave the clipboard alone.
        clipboard->setText("keep");
        // Neither copy nor cut with an empty selection may overwrite the clipboard.
        QTest::keyClick(Edit(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(Edit(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QString("keep"));
        QCOMPARE(Edit()->toPlainText(), QString("14\n2\n3"));
    }

    // The box holds "12" with the caret after the 1, so each paste lands between 1 and 2. Every
    // kind of break, CR LF, CR or LF, must become one line break, and the caret must end just
    // after the pasted text.
    void pasteBreaksLinesAtEveryKindOfLineBreak_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<TTextPosition>("caret");
        QTest::newRow("CR LF") << "5\r\n6\r\n"
                               << "15\n6\n2" << TTextPosition{2, 0};
        QTest::newRow("CR") << "5\r6"
                            << "15\n62" << TTextPosition{1, 1};
        QTest::newRow("LF") << "5\n6\n7"
                            << "15\n6\n72" << TTextPosition{2, 1};
        QTest::newRow("mixed") << "5\r\n6\r7\n8"
                               << "15\n6\n7\n82" << TTextPosition{3, 1};
        QTest::newRow("no break") << "56"
                                  << "1562" << TTextPosition{0, 3};
    }

    void pasteBreaksLinesAtEveryKindOfLineBreak() {
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        QFETCH(TTextPosition, caret);
        box->Set("12");
        box->Place({0, 1});
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(Edit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Edit()->toPlainText(), expected);
        QCOMPARE(Edit()->Caret(), caret);
        // The block count is the break count plus one, so every pasted break became a real line
        // and no CR stayed inside a line.
        QCOMPARE(Edit()->BlockCount(), static_cast<int>(expected.count(u'\n')) + 1);
        // One step for undo.
        QTest::keyClick(Edit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Edit()->toPlainText(), QString("12"));
    }

    // The selected "23" is replaced by 7, a line break for the CR LF, and 8, leaving "17\n84" with
    // the caret after the 8.
    void pasteReplacesTheSelection() {
        box->Set("1234");
        box->Select({0, 1}, {0, 3});
        QGuiApplication::clipboard()->setText("7\r\n8");
        QTest::keyClick(Edit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Edit()->toPlainText(), QString("17\n84"));
        QCOMPARE(Edit()->Caret(), (TTextPosition{1, 1}));
    }

    // ---- Undo and redo ----

    void undoTakesBackTheTypingAndRedoBringsItBack_data() {
        QTest::addColumn<QKeySequence>("redo");
        QTest::newRow("ctrl+y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
        QTest::newRow("ctrl+shift+z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    }

    // The two typed lines are undone in two steps: "34" first, then "12" with its Return, which
    // puts the caret back at (1,0). Undoing to the state Set left clears the modified mark, and no
    // undo remains. The row's redo key brings each step back, and a third press changes nothing.
    void undoTakesBackTheTypingAndRedoBringsItBack() {
        QFETCH(QKeySequence, redo);
        box->Set("5\n");
        box->Place({1, 0});
        QVERIFY(!Edit()->IsModified());
        QTest::keyClicks(Edit(), "12");
        QTest::keyClick(Edit(), Qt::Key_Return);
        QTest::keyClicks(Edit(), "34");
        QCOMPARE(Edit()->toPlainText(), QString("5\n12\n34"));
        QTest::keyClick(Edit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Edit()->toPlainText(), QString("5\n12\n"));
        QVERIFY(Edit()->IsModified());
        QTest::keyClick(Edit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Edit()->toPlainText(), QString("5\n"));
        QCOMPARE(Edit()->Caret(), (TTextPosition{1, 0}));
        // Back where it was saved.
        QVERIFY(!Edit()->IsModified());
        QVERIFY(!Edit()->IsUndoAvailable());
        Press(Edit(), redo);
        QCOMPARE(Edit()->toPlainText(), QString("5\n12\n"));
        QVERIFY(Edit()->IsModified());
        Press(Edit(), redo);
        QCOMPARE(Edit()->toPlainText(), QString("5\n12\n34"));
        QCOMPARE(Edit()->Caret(), (TTextPosition{2, 2}));
        Press(Edit(), redo);
        QCOMPARE(Edit()->toPlainText(), QString("5\n12\n34"));
    }

    // SetModified(false) marks the text "7\n" as saved. Undoing the 8 returns to that text and
    // clears the mark; undoing past it, to the empty text, sets the mark again.
    void undoToASaveInBetweenClearsTheModifiedMark() {
        QTest::keyClicks(Edit(), "7");
        QTest::keyClick(Edit(), Qt::Key_Return);
        Edit()->SetModified(false);
        QTest::keyClicks(Edit(), "8");
        QVERIFY(Edit()->IsModified());
        QTest::keyClick(Edit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Edit()->toPlainText(), QString("7\n"));
        QVERIFY(!Edit()->IsModified());
        QTest::keyClick(Edit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Edit()->toPlainText(), QString());
        QVERIFY(Edit()->IsModified());
    }

    // ---- The mouse ----

    void aClickPutsTheCaretWhereItIs_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("further"); // in line heights to the right
        QTest::addColumn<int>("lower");   // in lines down
        QTest::addColumn<TTextPosition>("caret");
        QTest::newRow("start") << 0 << 0 << 0 << 0 << TTextPosition{0, 0};
        QTest::newRow("inside the first line") << 0 << 3 << 0 << 0 << TTextPosition{0, 3};
        QTest::newRow("end of a line") << 1 << 2 << 0 << 0 << TTextPosition{1, 2};
        QTest::newRow("third line") << 2 << 4 << 0 << 0 << TTextPosition{2, 4};
        QTest::newRow("past a line end") << 1 << 2 << 8 << 0 << TTextPosition{1, 2};
        QTest::newRow("below the last line") << 3 << 2 << 0 << 3 << TTextPosition{3, 2};
    }

    // The caret starts at (0,1) so that even the click at the start has to move it. The click must
    // also leave nothing selected and the box focused.
    void aClickPutsTheCaretWhereItIs() {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, further);
        QFETCH(int, lower);
        QFETCH(TTextPosition, caret);
        box->Set("12345\n12\n12 345\n6789");
        box->Place({0, 1});
        const QPoint point = box->PointAt(line, column) + QPoint(further, lower) * box->lineHeight;
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(Edit()->Caret(), caret);
        QCOMPARE(Edit()->SelectedText(), QString());
        QVERIFY(Edit()->hasFocus());
    }

    // The plain click at (0,2) sets the anchor, and the Shift+clicks then move only the caret end.
    void shiftClickExtendsAndADragSelects() {
        box->Set("12345\n678\n90");
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, box->PointAt(0, 2));
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, box->PointAt(1, 1));
        QCOMPARE(Edit()->Anchor(), (TTextPosition{0, 2}));
        QCOMPARE(Edit()->Caret(), (TTextPosition{1, 1}));
        QCOMPARE(Edit()->SelectedText(), QString("345\n6"));
        // A second Shift+click moves the same selection's end.
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, box->PointAt(0, 1));
        QCOMPARE(Edit()->SelectedText(), QString("2"));
        // A plain click ends it.
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, box->PointAt(2, 1));
        QCOMPARE(Edit()->SelectedText(), QString());

        // A drag from (2,1) upward keeps its press point as the anchor and follows the pointer: at
        // (1,2) it holds "8\n9", and at (0,3) it holds "45\n678\n9".
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, box->PointAt(2, 1));
        QTest::mouseMove(Viewport(), box->PointAt(1, 2));
        QCOMPARE(Edit()->SelectedText(), QString("8\n9"));
        QTest::mouseMove(Viewport(), box->PointAt(0, 3));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, box->PointAt(0, 3));
        QCOMPARE(Edit()->Anchor(), (TTextPosition{2, 1}));
        QCOMPARE(Edit()->Caret(), (TTextPosition{0, 3}));
        QCOMPARE(Edit()->SelectedText(), QString("45\n678\n9"));
        // Moving without the button held selects nothing more.
        QTest::mouseMove(Viewport(), box->PointAt(0, 0));
        QCOMPARE(Edit()->Caret(), (TTextPosition{0, 3}));
    }

    void aDragHeldBelowTheListKeepsScrollingAndSelecting() {
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines << QString::number(100 + i);
        box->Set(lines.join('\n'));
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, box->PointAt(1, 0));
        const QPoint below(box->origin.x() + 2, Viewport()->height() + 5);
        QTest::mouseMove(Viewport(), below);
        const int first = Edit()->FirstVisibleLine();
        // The mouse stays where it is; the list goes on by itself.
        QTRY_VERIFY(Edit()->FirstVisibleLine() >= first + 5);
        QVERIFY(Edit()->CaretLine() >= Edit()->LastVisibleLine() - 1);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, below);
        const int stopped = Edit()->FirstVisibleLine();
        QTest::qWait(200);
        QCOMPARE(Edit()->FirstVisibleLine(), stopped);
        QCOMPARE(Edit()->Anchor(), (TTextPosition{1, 0}));
        QVERIFY(Edit()->SelectedText().startsWith("101\n102\n"));
    }

    // The clicked column picks the word. Column 4 is the first digit of 456, and a letter inside a
    // word, as in 12a or vlag, belongs to that word.
    void aDoubleClickSelectsAWord_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("word");
        QTest::newRow("first word") << 0 << 1 << "12a";
        QTest::newRow("second word") << 0 << 5 << "456";
        QTest::newRow("at a word's start") << 0 << 4 << "456";
        QTest::newRow("second line") << 1 << 0 << "vlag";
    }

    void aDoubleClickSelectsAWord() {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, word);
        box->Set("12a 456 7\nvlag");
        QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, box->PointAt(line, column));
        QCOMPARE(Edit()->SelectedText(), word);
        QCOMPARE(Edit()->Caret().Line, line);
    }

    // The third click, at the spot of the double-click, selects the whole line and puts the caret
    // at its end, column 9.
    void aThirdClickSelectsTheLine() {
        // A long double-click time, so a slow run cannot miss the third click.
        QStyleHints* hints = QGuiApplication::styleHints();
        const int interval = hints->mouseDoubleClickInterval();
        hints->setMouseDoubleClickInterval(60000);
        box->Set("12a 456 7\nvlag");
        QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, box->PointAt(0, 5));
        QCOMPARE(Edit()->SelectedText(), QString("456"));
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, box->PointAt(0, 5));
        QCOMPARE(Edit()->SelectedText(), QString("12a 456 7"));
        QCOMPARE(Edit()->Caret(), (TTextPosition{0, 9}));
        // A click somewhere else after a double-click is a plain click.
        QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, box->PointAt(0, 5));
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, box->PointAt(1, 2));
        QVERIFY(Edit()->SelectedText().isEmpty());
        QCOMPARE(Edit()->Caret(), (TTextPosition{1, 2}));
        hints->setMouseDoubleClickInterval(interval);
    }

    // ---- Keeping the caret in sight ----

    void typingPastTheBottomScrollsAlong() {
        QCOMPARE(Edit()->FirstVisibleLine(), 0);
        for (int i = 0; i < 40; ++i) {
            QTest::keyClicks(Edit(), QString::number(i));
            QTest::keyClick(Edit(), Qt::Key_Return);
            const int caret = Edit()->CaretLine();
            QCOMPARE(caret, i + 1);
            QVERIFY2(Edit()->FirstVisibleLine() <= caret && caret <= Edit()->LastVisibleLine(),
                     qPrintable(QString("line %1 not in %2..%3")
                                    .arg(caret)
                                    .arg(Edit()->FirstVisibleLine())
                                    .arg(Edit()->LastVisibleLine())));
            // Wholly in sight, not cut off at the bottom.
            QVERIFY(Viewport()->rect().contains(Edit()->cursorRect()));
        }
        QVERIFY(Edit()->FirstVisibleLine() > 20);
        QTest::keyClick(Edit(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(Edit()->FirstVisibleLine(), 0);
    }

    // GoToLine puts the caret at the line's start and scrolls so the lines in sight above and
    // below it differ by at most one, with more than one on each side.
    void goToLineCentresTheLine() {
        QStringList numbers;
        for (int i = 0; i < 500; ++i)
            numbers << QString::number(i);
        box->Set(numbers.join(u'\n'));
        for (int line : {250, 30, 420}) {
            Edit()->GoToLine(line);
            QCOMPARE(Edit()->Caret(), (TTextPosition{line, 0}));
            const int above = line - Edit()->FirstVisibleLine();
            const int below = Edit()->LastVisibleLine() - line;
            QVERIFY2(above > 1 && below > 1 && std::abs(above - below) <= 1,
                     qPrintable(QString("%1 above, %2 below").arg(above).arg(below)));
        }
        // Near the end the list does not scroll past its last line.
        Edit()->GoToLine(499);
        QCOMPARE(Edit()->LastVisibleLine(), 499);
    }

    // ---- Keys the window has shortcuts for ----

    void theTextBoxKeepsItsKeysFromTheWindowsShortcuts_data() {
        // Each row gives what the key alone does there. Ctrl+Z, Backspace and Ctrl+Backspace each
        // remove the typed 3, Delete removes the 4, 5 goes in after the 3, and Return splits the
        // entry line there.
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        // From "12\n34" with the caret after the 3, having typed the 3.
        QTest::newRow("ctrl+a") << QKeySequence(Qt::CTRL | Qt::Key_A) << "12\n34"
                                << "12\n34";
        QTest::newRow("ctrl+z") << QKeySequence(Qt::CTRL | Qt::Key_Z) << "12\n4"
                                << "";
        QTest::newRow("ctrl+shift+left") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left) << "12\n34"
                                         << "3";
        QTest::newRow("ctrl+home") << QKeySequence(Qt::CTRL | Qt::Key_Home) << "12\n34"
                                   << "";
        QTest::newRow("ctrl+backspace") << QKeySequence(Qt::CTRL | Qt::Key_Backspace) << "12\n4"
                                        << "";
        QTest::newRow("backspace") << QKeySequence(Qt::Key_Backspace) << "12\n4"
                                   << "";
        QTest::newRow("delete") << QKeySequence(Qt::Key_Delete) << "12\n3"
                                << "";
        QTest::newRow("digit") << QKeySequence(Qt::Key_5) << "12\n354"
                               << "";
        QTest::newRow("shift+home") << QKeySequence(Qt::SHIFT | Qt::Key_Home) << "12\n34"
                                    << "3";
        QTest::newRow("left") << QKeySequence(Qt::Key_Left) << "12\n34"
                              << "";
        QTest::newRow("up") << QKeySequence(Qt::Key_Up) << "12\n34"
                            << "";
        QTest::newRow("return") << QKeySequence(Qt::Key_Return) << "12\n3\n4"
                                << "";
    }

    // A window-wide action with the same key is added. With the box focused, the key must act in
    // the box and the action must not fire. Where the text is unchanged and nothing is selected,
    // the caret must have moved, so a key swallowed without effect fails too. The same key then
    // triggers the action once from a push button, showing the shortcut itself is live.
    void theTextBoxKeepsItsKeysFromTheWindowsShortcuts() {
        QFETCH(QKeySequence, key);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        auto* action = new QAction(&box->window);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        box->window.addAction(action);
        QSignalSpy triggered(action, &QAction::triggered);
        box->Set("12\n4");
        Edit()->SetModified(false);
        box->Place({1, 0});
        QTest::keyClick(Edit(), Qt::Key_3);
        const TTextPosition before = Edit()->Caret();
        QTest::keyClick(Edit(), key[0].key(), key[0].keyboardModifiers());
        QCOMPARE(triggered.size(), 0);
        QCOMPARE(Edit()->toPlainText(), text);
        QCOMPARE(Edit()->SelectedText(), selected);
        if (text == "12\n34" && selected.isEmpty())
            QVERIFY(Edit()->Caret() != before);
        // The same shortcut works from a control that does not edit text.
        auto* button = new QPushButton("x", &box->window);
        button->move(0, Edit()->height());
        button->show();
        button->setFocus();
        QTest::keyClick(button, key[0].key(), key[0].keyboardModifiers());
        QCOMPARE(triggered.size(), 1);
    }

    // ---- Context menu ----

    void theContextMenuSpeaksQtsDutch() {
        // The expected texts come from Qt's own Dutch qtbase catalogue under the
        // QWidgetTextControl context, with "-" standing for a separator. The test fails first if
        // that catalogue is missing, and a first text other than "&Undo" shows the translation
        // really applies.
        QTranslator dutch;
        QVERIFY2(dutch.load(QLocale(QLocale::Dutch, QLocale::Netherlands), "qtbase", "_",
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
                 "Qt's Dutch translation is not installed");
        QVERIFY(InstallQtDutchTranslation());
        const auto dutchText = [&dutch](const char* source) { return dutch.translate("QWidgetTextControl", source); };
        QStringList expected;
        for (const char* source : {"&Undo", "&Redo", "", "Cu&t", "&Copy", "&Paste", "Delete", "", "Select All"}) {
            const QString text = *source ? dutchText(source) : QString("-");
            QVERIFY2(!text.isEmpty(), source);
            expected << text;
        }
        QVERIFY(expected.first() != "&Undo");
        // The list's own commands on the line under the pointer: off on the entry line, where typing goes anyway.
        expected << "-"
                 << "Regel &corrigeren"
                 << "Regel &invoegen";

        box->Set("12\n34");
        QTest::keyClicks(Edit(), "5");
        QGuiApplication::clipboard()->setText("6");
        QStringList shown;
        QStringList enabled;
        bool answered = false;
        // Showing the context menu blocks inside sendEvent, so the menu is read from a timer. The
        // function re-arms itself every 10 ms until the popup is active, which is why it is a
        // std::function that captures itself by reference.
        std::function<void()> answer = [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                QTimer::singleShot(10, answer);
                return;
            }
            for (QAction* action : menu->actions()) {
                // Any shortcut text after a tab is cut off, leaving only the command's name.
                shown << (action->isSeparator() ? QString("-") : action->text().section(u'\t', 0, 0));
                if (action->isEnabled() && !action->isSeparator())
                    enabled << action->text().section(u'\t', 0, 0);
            }
            answered = true;
            // "Select All" from the menu.
            menu->actions().at(8)->trigger();
            menu->close();
        };
        QTimer::singleShot(0, answer);
        const QPoint at = box->PointAt(1, 1);
        // The menu is asked for at (1,1), on the entry line, so the two list commands appear but
        // are switched off.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(Viewport(), &event);
        QVERIFY(answered);
        QCOMPARE(shown, expected);
        // Nothing selected: only undo, paste and select all can be done.
        QCOMPARE(enabled, QStringList({expected[0], expected[5], expected[8]}));
        // The number typed with the caret at the start went to the end, as every new passing does.
        QCOMPARE(Edit()->SelectedText(), QString("12\n345"));
    }

    // ---- Drawing ----

    void markedLinesAreColouredAcrossAndTheTextIsDrawn() {
        box->Set("11\n22\n\n\n55");
        const QColor mark(255, 190, 60);
        Edit()->SetMarkedLines({1, 3}, mark);
        QCOMPARE(Edit()->MarkedLines(), (std::vector<int>{1, 3}));
        // The caret out of the way, on the last line.
        QTest::keyClick(Edit(), Qt::Key_End, Qt::ControlModifier);
        QImage image = Shot();
        const int top = box->origin.y();
        const int height = box->lineHeight;
        const auto row = [&](int line) { return QRect(0, top + line * height + 1, image.width(), height - 2); };
        const auto middle = [&](int line) { return top + line * height + height / 2; };
        const QColor base = Edit()->palette().color(QPalette::Base);
        for (int line : {1, 3}) {
            QCOMPARE(QColor(image.pixel(1, middle(line))), mark);
            QCOMPARE(QColor(image.pixel(image.width() - 2, middle(line))), mark);
        }
        for (int line : {0, 2}) {
            QCOMPARE(QColor(image.pixel(1, middle(line))), base);
            QCOMPARE(QColor(image.pixel(image.width() - 2, middle(line))), base);
        }
        QVERIFY(DarkPixels(image, row(0)) > 5);
        QVERIFY(DarkPixels(image, row(1)) > 5);
        QCOMPARE(DarkPixels(image, row(2)), 0);
        QCOMPARE(DarkPixels(image, row(3)), 0);
        // Unmarked again, plain.
        Edit()->SetMarkedLines({}, mark);
        image = Shot();
        QCOMPARE(QColor(image.pixel(image.width() - 2, middle(1))), base);
    }

    // Lines a little under, at and over the length where the list stops measuring each character, up to a few
    // thousand: every character is drawn where the caret says it stands, a click lands on it, typing there edits
    // it, and the list scrolls exactly as far as the line reaches.
    void aLongLineIsShownEditedAndMeasuredAlike_data() {
        // Each row is one line length, and the test body tries three positions of the digit within
        // it.
        QTest::addColumn<int>("length");
        for (int length : {511, 512, 513, 700, 2048, 4000})
            QTest::newRow(qPrintable(QString::number(length))) << length;
    }

    void aLongLineIsShownEditedAndMeasuredAlike() {
        QFETCH(int, length);
        QScrollBar* scroll = Edit()->horizontalScrollBar();
        for (const int marked : {0, length / 2, length - 1}) {
            // One digit among spaces, so whatever is dark on its line is that digit.
            QString line(length, u' ');
            line[marked] = u'8';
            // The entry line, where a click and typing edit in place.
            box->Set("7\n" + line);
            QCOMPARE(Edit()->Line(1).size(), length);

            // Where the caret says the digit's cell begins and ends, with the view scrolled to it.
            box->Place({1, marked + 1});
            QTest::keyClick(Edit(), Qt::Key_Left);
            QCOMPARE(Edit()->Caret(), (TTextPosition{1, marked}));
            const int scrolled = scroll->value();
            const int left = Edit()->cursorRect().x();
            QTest::keyClick(Edit(), Qt::Key_Right);
            const int right = Edit()->cursorRect().x();
            QCOMPARE(scroll->value(), scrolled);
            QVERIFY(right > left);
            QVERIFY(left >= 0 && right <= Viewport()->width());

            // Drawn there and nowhere else on its line (without the caret, which would be dark too).
            Edit()->clearFocus();
            // With focus cleared the caret is hidden and its dark pixels do not count. The cell
            // rectangle is widened by a pixel on each side, and every dark pixel of the row must
            // lie in it.
            const QImage image = Shot();
            const int top = box->origin.y() + box->lineHeight + 1;
            const QRect row(0, top, image.width(), box->lineHeight - 2);
            const QRect cell(left - 1, top, right - left + 2, box->lineHeight - 2);
            const int inCell = DarkPixels(image, cell);
            QVERIFY2(inCell > 5, qPrintable(QString("column %1: %2 dark pixels").arg(marked).arg(inCell)));
            QCOMPARE(DarkPixels(image, row), inCell);
            Edit()->setFocus();

            // A click just inside the cell puts the caret before the digit; what is typed goes there.
            QTest::mouseClick(Viewport(), Qt::LeftButton, {},
                              QPoint(left + 1, box->origin.y() + box->lineHeight * 3 / 2));
            QCOMPARE(Edit()->Caret(), (TTextPosition{1, marked}));
            // The x typed goes in before the digit, and the caret after it stays in view.
            // Backspace then takes the x out again, restoring the line.
            QTest::keyClicks(Edit(), "x");
            QCOMPARE(Edit()->Line(1), line.left(marked) + u'x' + line.mid(marked));
            QCOMPARE(Edit()->Caret(), (TTextPosition{1, marked + 1}));
            const QRect typed = Edit()->cursorRect();
            QVERIFY(typed.x() > 0 && typed.x() < Viewport()->width());
            QTest::keyClick(Edit(), Qt::Key_Backspace);
            QCOMPARE(Edit()->Line(1), line);

            // At the line's end the view is scrolled as far as it goes: the scroll width is the line's own.
            QTest::keyClick(Edit(), Qt::Key_End);
            // The scroll bar's maximum comes from the line's measured width, so a value within one
            // pixel of it at the line's end shows that the measured width matches the line as
            // drawn.
            QCOMPARE(Edit()->Caret(), (TTextPosition{1, length}));
            QVERIFY2(qAbs(scroll->value() - scroll->maximum()) <= 1,
                     qPrintable(QString("%1 of %2").arg(scroll->value()).arg(scroll->maximum())));
            QTest::keyClick(Edit(), Qt::Key_Home);
            QCOMPARE(scroll->value(), 0);
        }
    }

    // ---- Input methods ----

    void anInputMethodsCommitIsTyped() {
        // The preedit text is only being composed and does not change the list. The commit inserts
        // its text at the caret, after the 1, leaving the caret after it at column 3 and the text
        // modified. An input method asking about the surroundings gets the same text and position,
        // and one undo takes the whole commit back.
        box->Set("12");
        box->Place({0, 1});
        QInputMethodEvent preedit(QString::fromUtf8("\xC3\xA9"), {});
        QCoreApplication::sendEvent(Edit(), &preedit);
        // Text still being composed is not yet part of the list.
        QCOMPARE(Edit()->toPlainText(), QString("12"));
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("\xC3\xA9") + "7");
        QCoreApplication::sendEvent(Edit(), &commit);
        QCOMPARE(Edit()->toPlainText(), QString::fromUtf8("1\xC3\xA9"
                                                          "72"));
        QCOMPARE(Edit()->Caret(), (TTextPosition{0, 3}));
        QVERIFY(Edit()->IsModified());
        // What an input method asks about the caret's surroundings.
        QInputMethodQueryEvent query(Qt::ImSurroundingText | Qt::ImCursorPosition);
        QCoreApplication::sendEvent(Edit(), &query);
        QCOMPARE(query.value(Qt::ImSurroundingText).toString(), QString::fromUtf8("1\xC3\xA9"
                                                                                  "72"));
        QCOMPARE(query.value(Qt::ImCursorPosition).toInt(), 3);
        QTest::keyClick(Edit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Edit()->toPlainText(), QString("12"));
    }

    // caretRect asks the box what an input method would ask and moves the answer into viewport
    // coordinates. The strip right of the caret, four widest characters wide, is empty before the
    // preedit. The preedit "88" must darken that strip without changing the text, and the caret
    // reported must move past it on the same line.
    void aPreeditIsDrawnAtTheCaretAndAReplacementIsHonoured() {
        box->Set("12");
        box->Place({0, 2});
        const auto caretRect = [this] {
            QInputMethodQueryEvent query(Qt::ImCursorRectangle);
            QCoreApplication::sendEvent(Edit(), &query);
            // Reported in the box's coordinates; the shots are of its viewport.
            return query.value(Qt::ImCursorRectangle).toRect().translated(-Viewport()->pos());
        };
        const QRect before = caretRect();
        const QRect line(before.right() + 2, before.top() + 1, 4 * QFontMetrics(Edit()->font()).maxWidth(),
                         before.height() - 1);
        QCOMPARE(DarkPixels(Shot(), line), 0);
        QInputMethodEvent preedit("88", {{QInputMethodEvent::Cursor, 2, 1}});
        QCoreApplication::sendEvent(Edit(), &preedit);
        QCOMPARE(Edit()->toPlainText(), QString("12"));
        QCOMPARE(Edit()->PreeditText(), QString("88"));
        // Drawn right of the caret on its line, and the caret reported after it, where the composing goes on.
        QVERIFY(DarkPixels(Shot(), line) > 10);
        const QRect composing = caretRect();
        QCOMPARE(composing.top(), before.top());
        QVERIFY(composing.left() >= before.left() + QFontMetrics(Edit()->font()).horizontalAdvance("88") - 1);
        // The input method replaces the "2" before the caret with its "3": one edit, one undo step.
        QInputMethodEvent commit;
        // setCommitString("3", -1, 1) replaces the one character before the caret, the 2, with the
        // 3. The preedit then disappears from the strip, and one undo restores "12".
        commit.setCommitString("3", -1, 1);
        QCoreApplication::sendEvent(Edit(), &commit);
        QCOMPARE(Edit()->toPlainText(), QString("13"));
        QCOMPARE(Edit()->Caret(), (TTextPosition{0, 2}));
        QVERIFY(Edit()->PreeditText().isEmpty());
        QCOMPARE(DarkPixels(Shot(), line), 0);
        QTest::keyClick(Edit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Edit()->toPlainText(), QString("12"));
    }

    // ---- Drops ----

    void textDroppedOnTheListGoesInWhereItIsDropped() {
        // The enter, move and drop events are sent one by one, as a drag would send them. Dropped
        // at (1,0), "45\n" goes in before the 7 with the caret after it at (2,0), and one undo
        // takes it back. Image data alone is refused on entry.
        box->Set("12\n7\n");
        QVERIFY(Viewport()->acceptDrops());
        QMimeData data;
        data.setText("45\n");
        const QPoint at = box->PointAt(1, 0);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(Viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(Viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(Viewport(), &drop);
        QVERIFY(drop.isAccepted());
        // Copied, so a passing dragged from another list is never taken away there.
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        QCOMPARE(Edit()->toPlainText(), QString("12\n45\n7\n"));
        QCOMPARE(Edit()->Caret(), (TTextPosition{2, 0}));
        QVERIFY(Edit()->IsModified());
        QTest::keyClick(Edit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Edit()->toPlainText(), QString("12\n7\n"));
        // Anything but text is refused.
        QMimeData picture;
        picture.setImageData(QImage(4, 4, QImage::Format_RGB32));
        QDragEnterEvent other(at, Qt::CopyAction, &picture, Qt::LeftButton, {});
        QCoreApplication::sendEvent(Viewport(), &other);
        QVERIFY(!other.isAccepted());
    }

    // A drag needs a press inside the selection and a move farther than startDragDistance, so the
    // move is sent as an event with the button held. The timer cancels any drag loop the platform
    // runs as soon as control returns to the event loop. The QDrag is then found as a child of the
    // box.
    void theSelectionIsDraggedOutAsACopy() {
        box->Set("12\n7\n");
        box->Select({0, 0}, {0, 2});
        const QPoint inside = box->PointAt(0, 1);
        // Where the platform runs a drag of its own, it is ended at once.
        QTimer::singleShot(0, Edit(), [] { QDrag::cancel(); });
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, inside);
        QMouseEvent move(QEvent::MouseMove, QPointF(inside + QPoint(QApplication::startDragDistance() + 2, 0)),
                         QPointF(Viewport()->mapToGlobal(inside)), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(Viewport(), &move);
        // The drag that ran, not yet deleted: it carried the selected text, offered to be copied.
        const QDrag* drag = Edit()->findChild<QDrag*>();
        QVERIFY(drag);
        QCOMPARE(drag->mimeData()->text(), QString("12"));
        QCOMPARE(drag->supportedActions(), Qt::DropActions(Qt::CopyAction));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, inside);
        QCOMPARE(Edit()->toPlainText(), QString("12\n7\n"));
        // A click inside the selection without a drag places the caret there, as in any text box.
        box->Select({0, 0}, {0, 2});
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, inside);
        QCOMPARE(Edit()->Anchor(), Edit()->Caret());
        QCOMPARE(Edit()->Caret(), (TTextPosition{0, 1}));
    }

    // ---- In the race window, where the window's other controls and commands are around it ----

    // The first Enter ends the line and places it; the repeats only add empty lines, placed as nothing.
    void inWindowAHeldEnterPlacesTheLineOnceWhileItRepeats() {
        // After 7 is confirmed, 8 is typed and Return is pressed, followed by a repeat release, a
        // repeat press and a repeat release. The text gains one extra empty line, yet the chart
        // holds only 7 and 8: three rows with the heading, and two columns. The label reads 4, the
        // line the caret ends on.
        fx->TypeLine("7");
        fx->Memo1()->setFocus();
        QTest::keyClicks(fx->Memo1(), "8");
        SendKey(fx->Memo1(), QEvent::KeyPress, Qt::Key_Return, false, "\r");
        SendKey(fx->Memo1(), QEvent::KeyRelease, Qt::Key_Return, true, "\r");
        SendKey(fx->Memo1(), QEvent::KeyPress, Qt::Key_Return, true, "\r");
        SendKey(fx->Memo1(), QEvent::KeyRelease, Qt::Key_Return, true, "\r");
        QCOMPARE(fx->Memo1()->toPlainText(), QString("7\n8\n\n"));
        QCOMPARE(fx->Cell(1, 1), QString("7"));
        QCOMPARE(fx->Cell(1, 2), QString("8"));
        QCOMPARE(fx->Race().Grid().RowCount(), 3);
        QCOMPARE(fx->Race().Grid().ColCount(), 2);
        QCOMPARE(fx->Label1()->text(), QString("4"));
    }

    // With focus on the grid, the F12 press and its repeat pair add no flag. The single real
    // release adds exactly one flag, appended after the 5.
    void inWindowF12FromAnyControlAsksForOneFlag() {
        fx->TypeLine("5");
        fx->StringGrid1()->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(fx->form.get()));
        SendKey(fx->StringGrid1(), QEvent::KeyPress, Qt::Key_F12, false);
        SendKey(fx->StringGrid1(), QEvent::KeyRelease, Qt::Key_F12, true);
        SendKey(fx->StringGrid1(), QEvent::KeyPress, Qt::Key_F12, true);
        QCOMPARE(Flags(), 0);
        SendKey(fx->StringGrid1(), QEvent::KeyRelease, Qt::Key_F12, false);
        QCOMPARE(Flags(), 1);
        QCOMPARE(fx->Memo1()->toPlainText(), QString("5\nvlag\n"));
        // F12 in a window of its own is not the race's.
        QLineEdit other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTest::keyClick(&other, Qt::Key_F12);
        QCOMPARE(Flags(), 1);
    }

    // The window gets its own actions with the standard Undo and Select All sequences. With the
    // list focused, Ctrl+Z and Ctrl+A must still undo the typed 34 and select the whole list, and
    // neither action may fire.
    void inWindowUndoAndSelectAllReachTheListThoughTheWindowHasThemAsShortcuts() {
        auto* undo = new QAction(fx->form.get());
        undo->setShortcut(QKeySequence::Undo);
        auto* all = new QAction(fx->form.get());
        all->setShortcut(QKeySequence::SelectAll);
        fx->form->addActions({undo, all});
        QSignalSpy undone(undo, &QAction::triggered), selected(all, &QAction::triggered);
        fx->TypeLine("12");
        fx->Memo1()->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(fx->form.get()));
        QTest::keyClicks(fx->Memo1(), "34");
        QTest::keyClick(fx->Memo1(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(fx->Memo1()->toPlainText(), QString("12\n"));
        QTest::keyClick(fx->Memo1(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(fx->Memo1()->SelectedText(), QString("12\n"));
        QCOMPARE(undone.size(), 0);
        QCOMPARE(selected.size(), 0);
    }

    void inWindowTheLineNumberFollowsTheCaret() {
        fx->Memo1()->setPlainText("1\n2\n3\n4\n");
        fx->Memo1()->setFocus();
        QTest::keyClick(fx->Memo1(), Qt::Key_Down);
        QTest::keyClick(fx->Memo1(), Qt::Key_Down);
        QCOMPARE(fx->Label1()->text(), QString("3"));
        const QRect caret = fx->Memo1()->cursorRect();
        const QPoint below = caret.center() + QPoint(0, caret.height());
        QTest::mouseClick(fx->Memo1()->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(fx->Memo1()->CaretLine(), 3);
        QTRY_COMPARE(fx->Label1()->text(), QString("4"));
    }
};

// QTEST_MAIN supplies main() and runs each private slot, every data row included, between init and
// cleanup.
QTEST_MAIN(PassingListEditTest)

#include "test_passinglistedit.moc"
