#include "WindowRole.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace WindowRole {
namespace {

constexpr char PublishedAsWindow[] = "publishedAsWindow";

// Qt asks the factories for each class of an object, most derived first, and
// keeps the first answer; this one answers for the window's own class, before
// Qt would answer for QWidget.
QAccessibleInterface* WindowInterface(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType() || className != QLatin1StringView(object->metaObject()->className())
        || !object->property(PublishedAsWindow).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

void PublishAsWindow(QWidget* window)
{
    // Installing the same factory again changes nothing.
    QAccessible::installFactory(&WindowInterface);
    window->setProperty(PublishedAsWindow, true);
}

}  // namespace WindowRole
