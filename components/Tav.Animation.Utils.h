#pragma once
// Curves and property access shared by the animation components.

#include <QString>
#include <QVariant>

#include <optional>

class QObject;

enum class TAnimationKind : quint8 {
    Linear,
    Exponential,
    ReverseExpo,
    Random,
    Spring,
    Sinus,
    SinusArc,
    Wobbly,
    Pulse,
};

// Only its own type so that a layout editor could offer a property picker.
using TAnimationPropertyName = QString;

// The value of curve `kind` at step `step` of `totalSteps` (at least 2) for a
// distance `delta`: 0 at the first step and, except for the curves that come
// back (Wobbly, Pulse) or jitter (Random), `delta` at the last.
double EaseValue(TAnimationKind kind, int step, int totalSteps, double delta);

// The type kinds an animation distinguishes when it decides whether it can
// write a property.
enum class TPropertyKind : quint8 {
    Unknown, // no such property
    Integer,
    Int64,
    Float,
    String,
    Object,
    Other,
};

struct TResolvedProperty {
    QObject* Owner = nullptr;
    QString Name;
};

// Walks all but the last part of a dotted path ("Panel.Title.Text") through
// object-valued properties. Empty when a part is missing or holds no object.
std::optional<TResolvedProperty> ResolvePropertyPath(QObject* component, const QString& path);

// Properties are the object's Qt properties. Widgets also answer "Left",
// "Top", "Width" and "Height" (their geometry), the names layouts and
// animations use to move them.
TPropertyKind GetPropertyKind(const QObject* object, const QString& name);
QVariant GetPropertyValue(const QObject* object, const QString& name);
bool SetPropertyValue(QObject* object, const QString& name, const QVariant& value);
