#pragma once
// Base of the small settings groups the visual components own (colours,
// pen, animations ...). Each member is a Qt property, so one group can be
// assigned to another of a different kind, and layouts can set members by
// name. Every change is announced so the owner can repaint.

#include <QObject>

class TMPersistent : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Copies every property that both groups have.
    virtual void Assign(const TMPersistent* source);

signals:
    void Changed();

protected:
    template <class T>
    void Store(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit Changed();
    }
};
