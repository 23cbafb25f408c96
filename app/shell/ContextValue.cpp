/*
 * Resolves a view setting by walking up the parent chain, so the nearest object that sets it wins.
 */
#include "shell/ContextValue.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QObject>

QVariant contextValue(const QObject* context, const char* name)
{
    const QByteArrayView key(name);
    for (const QObject* object = context; object; object = object->parent()) {
        const QList<QByteArray> names = object->dynamicPropertyNames();
        for (const QByteArray& each : names) {
            if (each == key)
                return object->property(name);
        }
    }
    // Unlike the walk above, this also finds the application's declared properties, such as
    // applicationName.
    if (const QCoreApplication* application = QCoreApplication::instance())
        return application->property(name);
    return {};
}
