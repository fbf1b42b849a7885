/*
 * Adds Enter and Return to the keys that click a focused push button.
 */
#include "BitButton.h"

#include <QKeyEvent>

BitButton::BitButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
}

void BitButton::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A held key clicks once here, and keypad Enter, which carries KeypadModifier, counts too.
    if (enter && !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
