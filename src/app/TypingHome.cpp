#include "TypingHome.h"

#include "PassingListEdit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {
// A start number's characters, typed without Ctrl, Alt or Meta (which choose commands and access keys).
bool IsStartNumberKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString text = key.text();
    return modifiers == Qt::NoModifier && !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

bool IsEnterKey(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Controls where typing writes text the operator sees: they keep what is typed into them.
bool TakesText(const QWidget& widget) {
    const auto* combo = qobject_cast<const QComboBox*>(&widget);
    return qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QTextEdit*>(&widget) || qobject_cast<const QPlainTextEdit*>(&widget) ||
           (combo && combo->isEditable()) || qobject_cast<const TPassingListEdit*>(&widget);
}
} // namespace

TTypingHome::TTypingHome(QWidget& window, TPassingListEdit& list) : QObject(&window), window_(window), list_(&list) {
    qApp->installEventFilter(this);
}

TTypingHome::~TTypingHome() {
    qApp->removeEventFilter(this);
}

void TTypingHome::SendKeyboardHome() {
    if (list_ && list_->isEnabled() && list_->isVisibleTo(&window_))
        list_->TakeKeyboardAtEnd();
}

bool TTypingHome::BelongsToWindow(const QWidget& widget) const {
    for (const QWidget* w = &widget; w; w = w->parentWidget())
        if (w == &window_)
            return true;
    return false;
}

bool TTypingHome::Redirects(const QWidget& focus) const {
    // Controls that take text of their own keep it; only the window's other controls hand it on.
    return list_ && &focus != list_ && focus.window() == &window_ && !focus.testAttribute(Qt::WA_InputMethodEnabled) &&
           list_->isEnabled() && list_->isVisibleTo(&window_);
}

bool TTypingHome::PassesOn(const QWidget& focus) const {
    const QWidget* dialog = focus.window();
    // A question asked in a message box is answered there, and Qt's own dialogs (a file, a font, a printer) use
    // typed letters and digits to find what they list.
    if (!list_ || dialog == &window_ || !qobject_cast<const QDialog*>(dialog))
        return false;
    for (const char* own : {"QMessageBox", "QFileDialog", "QFontDialog", "QColorDialog", "QInputDialog",
                            "QProgressDialog", "QAbstractPrintDialog", "QPageSetupDialog"})
        if (dialog->inherits(own))
            return false;
    return dialog->parentWidget() && BelongsToWindow(*dialog->parentWidget()) && !TakesText(focus) &&
           list_->isEnabled() && list_->isVisibleTo(&window_);
}

void TTypingHome::SendOn(const QKeyEvent& key) {
    SendKeyboardHome();
    std::unique_ptr<QEvent> copy(key.clone());
    QCoreApplication::sendEvent(list_, copy.get());
}

bool TTypingHome::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && watched == QApplication::focusWidget()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto& focus = *static_cast<QWidget*>(watched);
        if (IsStartNumberKey(*key) && Redirects(focus)) {
            SendOn(*key);
            return true;
        }
        if (PassesOn(focus)) {
            const bool waiting = numberFrom_ && numberFrom_ == focus.window();
            if (IsStartNumberKey(*key) || (waiting && key->key() == Qt::Key_Backspace)) {
                numberFrom_ = focus.window();
                SendOn(*key);
                return true;
            }
            if (waiting && IsEnterKey(*key)) {
                numberFrom_.clear();
                enterSentOn_ = !key->isAutoRepeat();
                SendOn(*key);
                return true;
            }
            if (key->key() != Qt::Key_Shift)
                numberFrom_.clear();
        }
    }
    if (event->type() == QEvent::KeyRelease && enterSentOn_ && watched->isWidgetType() &&
        watched == QApplication::focusWidget()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnterKey(*key) && !key->isAutoRepeat()) {
            enterSentOn_ = false;
            SendOn(*key);
            return true;
        }
    }
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && dialog->parentWidget() && BelongsToWindow(*dialog->parentWidget())) {
            // Once the dialog has gone and the window has its keyboard back; not while another dialog stays open.
            QTimer::singleShot(0, this, [this] {
                if (QApplication::activeModalWidget() || !window_.isVisible())
                    return;
                window_.activateWindow();
                SendKeyboardHome();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}
