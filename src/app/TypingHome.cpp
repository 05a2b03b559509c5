#include "TypingHome.h"

#include "PassingListEdit.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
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

bool TTypingHome::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && watched == QApplication::focusWidget()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsStartNumberKey(*key) && Redirects(*static_cast<QWidget*>(watched))) {
            SendKeyboardHome();
            std::unique_ptr<QEvent> copy(key->clone());
            QCoreApplication::sendEvent(list_, copy.get());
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
