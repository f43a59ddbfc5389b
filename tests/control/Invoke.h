#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QVariantList>

// Calls the invokable method `name` of `object` with `args`, converted to
// the method's parameter types, the way the QML engine reaches the
// controller. Private slots are reachable too, so tests can hand the
// controller bytes as its link would. False when no method fits.
inline bool invokeByName(QObject *object, const QByteArray &name, const QVariantList &args = {})
{
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != name || method.parameterCount() != args.size())
            continue;
        QVariantList values = args;
        QList<QByteArray> typeNames;
        QGenericArgument a[10];
        for (int j = 0; j < values.size(); ++j) {
            if (!values[j].convert(method.parameterMetaType(j)))
                return false;
            typeNames.append(method.parameterTypeName(j));
        }
        for (int j = 0; j < values.size(); ++j)
            a[j] = QGenericArgument(typeNames[j].constData(), values[j].constData());
        return method.invoke(object, Qt::DirectConnection, a[0], a[1], a[2], a[3], a[4], a[5],
                             a[6], a[7], a[8], a[9]);
    }
    return false;
}

// True when `name` is reachable from QML: an invokable method or a public slot.
inline bool isInvokable(QObject *object, const QByteArray &name)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() == name && method.access() == QMetaMethod::Public
            && (method.methodType() == QMetaMethod::Method || method.methodType() == QMetaMethod::Slot))
            return true;
    }
    return false;
}
