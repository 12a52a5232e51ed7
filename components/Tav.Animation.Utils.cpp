/*
 * Turns an animation step into an offset, and reads or writes the target property by name.
 * EaseValue is pure arithmetic on step, count and distance, apart from its random curve.
 * ResolvePropertyPath narrows a dotted path to an owner and a last name, which the property
 * functions then take. Those look for a Qt property first and fall back to widget geometry names.
 */
#include "components/Tav.Animation.Utils.h"

#include <QMetaProperty>
#include <QObject>
#include <QRandomGenerator>
#include <QWidget>

#include <cmath>
#include <numbers>

namespace {

double Sign(double value)
{
    return value > 0 ? 1.0 : (value < 0 ? -1.0 : 0.0);
}

// The first fifth of the steps pulls back from the target, the rest closes in on it. For 11 steps
// and delta 100, u is 2 and t is 20: step 0 gives 20 - 20 = 0, step 1 about 4.5 - 20 = -15.5, step
// 2 gives 100 - 120 = -20.
double Spring(int step, int totalSteps, double delta)
{
    const double s = Sign(delta);
    const double u = (totalSteps - 1) / 5.0;
    const double t = delta / 5.0;
    if (step < u)
        return s * std::pow(std::abs(t), 1.0 - step / u) - t;
    return delta - s * std::pow(1.2 * std::abs(delta), 1.0 - (step - u) / (totalSteps - u));
}

} // namespace

double EaseValue(TAnimationKind kind, int step, int totalSteps, double delta)
{
    constexpr double pi = std::numbers::pi;
    // Dividing by one less than the count makes the last step land on 1: five steps give 0, 0.25,
    // 0.5, 0.75, 1.
    const double p = double(step) / (totalSteps - 1);
    const double s = Sign(delta);
    switch (kind) {
    case TAnimationKind::Linear:
        return p * delta;
    case TAnimationKind::Exponential:
        // The sign stays outside because pow of a negative base with a fractional exponent is NaN.
        // Adding and removing 1 pins both ends: delta 99 gives 0, then 9 halfway, then 99.
        return s * (std::pow(std::abs(delta) + 1, p) - 1);
    case TAnimationKind::ReverseExpo:
        return delta - s * (std::pow(std::abs(delta) + 1, 1 - p) - 1);
    case TAnimationKind::Random:
        // Ignores the step. bounded() stays below totalSteps, so the full delta is not reached.
        return double(QRandomGenerator::global()->bounded(totalSteps)) / totalSteps * delta;
    case TAnimationKind::Spring:
        return Spring(step, totalSteps, delta);
    case TAnimationKind::Sinus:
        return std::sin(p * pi / 2) * delta;
    case TAnimationKind::SinusArc:
        // Two quarter waves that meet at half of delta: sin(pi/2)/2 is 0.5, and so is sin(1.5
        // pi)/2 + 1.
        if (p <= 0.5)
            return std::sin(p * pi) / 2 * delta;
        return (std::sin((p + 1) * pi) / 2 + 1) * delta;
    case TAnimationKind::Wobbly:
        return std::sin(2 * pi * p) * delta;
    case TAnimationKind::Pulse:
        return std::sin(pi * p) * delta;
    }
    return 0;
}

namespace {

// QWidget keeps its geometry in read-only or compound properties; these are
// the separate, writable names a layout speaks of.
enum class Geometry { None, Left, Top, Width, Height };

// A result other than None proves that the object is a non-null widget, which lets callers use
// their cast pointer unchecked.
Geometry GeometryName(const QObject* object, const QString& name)
{
    if (!qobject_cast<const QWidget*>(object))
        return Geometry::None;
    if (name.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
        return Geometry::Left;
    if (name.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0)
        return Geometry::Top;
    if (name.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0)
        return Geometry::Width;
    if (name.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0)
        return Geometry::Height;
    return Geometry::None;
}

std::optional<QMetaProperty> FindProperty(const QObject* object, const QString& name)
{
    if (!object || name.isEmpty())
        return std::nullopt;
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(name.toUtf8().constData());
    if (index < 0)
        return std::nullopt;
    return meta->property(index);
}

TPropertyKind KindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return TPropertyKind::Integer;
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TPropertyKind::Int64;
    case QMetaType::Float:
    case QMetaType::Double:
        return TPropertyKind::Float;
    case QMetaType::QString:
        return TPropertyKind::String;
    default:
        break;
    }
    // What is left, such as bool, ends as Other.
    if (type.flags() & QMetaType::PointerToQObject)
        return TPropertyKind::Object;
    return TPropertyKind::Other;
}

} // namespace

std::optional<TResolvedProperty> ResolvePropertyPath(QObject* component, const QString& path)
{
    if (!component)
        return std::nullopt;
    const QStringList parts = path.split(QLatin1Char('.'));
    QObject* owner = component;
    // Stops before the last part, which is returned without being looked up. A path without dots
    // therefore yields the component itself as owner.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const auto property = FindProperty(owner, parts[i]);
        if (!property || KindOf(property->metaType()) != TPropertyKind::Object)
            return std::nullopt;
        owner = property->read(owner).value<QObject*>();
        if (!owner)
            return std::nullopt;
    }
    return TResolvedProperty{owner, parts.last()};
}

TPropertyKind GetPropertyKind(const QObject* object, const QString& name)
{
    // A declared property wins over a geometry name. The lookup is case-sensitive, so "width"
    // finds QWidget's own property while "Width" reaches the geometry branch.
    if (const auto property = FindProperty(object, name))
        return KindOf(property->metaType());
    return GeometryName(object, name) == Geometry::None ? TPropertyKind::Unknown : TPropertyKind::Integer;
}

QVariant GetPropertyValue(const QObject* object, const QString& name)
{
    if (const auto property = FindProperty(object, name))
        return property->read(object);
    const auto* widget = qobject_cast<const QWidget*>(object);
    switch (GeometryName(object, name)) {
    case Geometry::Left:
        return widget->x();
    case Geometry::Top:
        return widget->y();
    case Geometry::Width:
        return widget->width();
    case Geometry::Height:
        return widget->height();
    case Geometry::None:
        break;
    }
    return {};
}

bool SetPropertyValue(QObject* object, const QString& name, const QVariant& value)
{
    if (const auto property = FindProperty(object, name)) {
        QVariant converted = value;
        // Converts a copy to the declared type first; a value that can't be converted leaves the
        // object untouched.
        if (!converted.convert(property->metaType()))
            return false;
        return property->write(object, converted);
    }
    auto* widget = qobject_cast<QWidget*>(object);
    const int v = value.toInt();
    switch (GeometryName(object, name)) {
    case Geometry::Left:
        widget->move(v, widget->y());
        return true;
    case Geometry::Top:
        widget->move(widget->x(), v);
        return true;
    case Geometry::Width:
        widget->resize(v, widget->height());
        return true;
    case Geometry::Height:
        widget->resize(widget->width(), v);
        return true;
    case Geometry::None:
        break;
    }
    return false;
}
