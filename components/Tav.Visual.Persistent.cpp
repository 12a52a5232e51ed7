/*
 * Copies settings between groups, even of different kinds, by matching their Qt properties by name
 * and type and writing through the setters.
 */
#include "components/Tav.Visual.Persistent.h"

#include <QMetaProperty>

void TMPersistent::Assign(const TMPersistent* source)
{
    if (!source || source == this)
        return;
    const QMetaObject* from = source->metaObject();
    const QMetaObject* to = metaObject();
    // Starting after QObject's own properties keeps objectName from being copied.
    for (int i = QObject::staticMetaObject.propertyCount(); i < from->propertyCount(); ++i) {
        const QMetaProperty property = from->property(i);
        const int index = to->indexOfProperty(property.name());
        // An unknown name gives -1, which this test skips as well.
        if (index < QObject::staticMetaObject.propertyCount())
            continue;
        const QMetaProperty target = to->property(index);
        if (target.isWritable() && target.metaType() == property.metaType())
            target.write(this, property.read(source));
    }
}
