/*
 * Implements the late-bound Value conversions and the default deferred-access members of Object.
 * Each conversion switches on the stored alternative and accepts the kinds that make sense for its
 * target. Any other kind goes to mismatch, which throws Failure 13 and quotes describe. Text is
 * trimmed and parsed in the C locale, and reals become integers through roundToInteger, which
 * throws Failure 6 outside the 64-bit range. setLater and getLater run the ordinary set and get at
 * once and wrap the result or the exception in a function to call later.
 */
#include "automation.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace vantor::automation {

namespace {

const char *typeName(Value::Type type)
{
    // Names used by describe; the cases follow the order of Value::Type.
    switch (type) {
    case Value::Type::Empty: return "Empty";
    case Value::Type::Boolean: return "Boolean";
    case Value::Type::Integer: return "Integer";
    case Value::Type::Real: return "Real";
    case Value::Type::Text: return "Text";
    case Value::Type::DateTime: return "Date";
    case Value::Type::Object: return "Object";
    }
    return "?";
}

[[noreturn]] void mismatch(const Value &value, const char *wanted)
{
    throw Failure(errors::TypeMismatch,
                  QStringLiteral("Type mismatch: %1 cannot be used as %2").arg(value.describe(), QLatin1String(wanted)));
}

// Text that reads as a number, in the C locale; nothing else.
bool parseNumber(const QString &text, double &number)
{
    bool ok = false;
    number = text.trimmed().toDouble(&ok);
    return ok;
}

// 9.2233720368547758e18 is 2 to the 63rd, so only finite numbers in [-2^63, 2^63) pass, and NaN or
// infinities throw too. Rounding gives 2 for 2.5 and 4 for 3.5.
qint64 roundToInteger(double number, const Value &source)
{
    if (!std::isfinite(number) || number >= 9.2233720368547758e18 || number < -9.2233720368547758e18)
        throw Failure(errors::Overflow, QStringLiteral("Overflow: %1").arg(source.describe()));
    // Halves go to the even neighbour, as late-bound integer conversion does.
    return qint64(std::nearbyint(number));
}

} // namespace

QString Value::toString() const
{
    switch (type()) {
    case Type::Empty: return QString();
    case Type::Boolean: return std::get<bool>(m_storage) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Integer: return QString::number(std::get<qint64>(m_storage));
    // Fifteen significant digits: 0.1 prints as "0.1" and 1e20 as "1e+20".
    case Type::Real: return QString::number(std::get<double>(m_storage), 'g', 15);
    case Type::Text: return std::get<QString>(m_storage);
    case Type::DateTime: return std::get<QDateTime>(m_storage).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Type::Object: break;
    }
    mismatch(*this, "Text");
}

qint64 Value::toInt() const
{
    switch (type()) {
    case Type::Empty: return 0;
    case Type::Boolean: return std::get<bool>(m_storage) ? -1 : 0;
    case Type::Integer: return std::get<qint64>(m_storage);
    case Type::Real: return roundToInteger(std::get<double>(m_storage), *this);
    case Type::Text: {
        bool ok = false;
        // Whole-number text is parsed as an integer first, so digits beyond a double's precision
        // stay exact. Only other numeric text takes the real route, where " 2.5 " gives 2.
        const qint64 whole = std::get<QString>(m_storage).trimmed().toLongLong(&ok);
        if (ok)
            return whole;
        double number = 0;
        if (parseNumber(std::get<QString>(m_storage), number))
            return roundToInteger(number, *this);
        break;
    }
    case Type::DateTime:
    case Type::Object: break;
    }
    mismatch(*this, "Integer");
}

qint16 Value::toInt16() const
{
    const qint64 whole = toInt();
    // The range is -32768 to 32767; 40000 throws Failure 6.
    if (whole < std::numeric_limits<qint16>::min() || whole > std::numeric_limits<qint16>::max())
        throw Failure(errors::Overflow, QStringLiteral("Overflow: %1 does not fit a 16-bit integer").arg(whole));
    return qint16(whole);
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Empty: return 0.0;
    case Type::Boolean: return std::get<bool>(m_storage) ? -1.0 : 0.0;
    case Type::Integer: return double(std::get<qint64>(m_storage));
    case Type::Real: return std::get<double>(m_storage);
    case Type::Text: {
        double number = 0;
        if (parseNumber(std::get<QString>(m_storage), number))
            return number;
        break;
    }
    case Type::DateTime:
    case Type::Object: break;
    }
    mismatch(*this, "Real");
}

bool Value::toBool() const
{
    switch (type()) {
    case Type::Empty: return false;
    case Type::Boolean: return std::get<bool>(m_storage);
    case Type::Integer: return std::get<qint64>(m_storage) != 0;
    case Type::Real: return std::get<double>(m_storage) != 0.0;
    case Type::Text: {
        const QString text = std::get<QString>(m_storage).trimmed();
        // "true", "FALSE" and other letter cases count. After them, numeric text is compared with
        // zero, so "0.0" is false and "abc" throws.
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        double number = 0;
        if (parseNumber(text, number))
            return number != 0.0;
        break;
    }
    case Type::DateTime:
    case Type::Object: break;
    }
    mismatch(*this, "Boolean");
}

QDateTime Value::toDateTime() const
{
    if (type() == Type::DateTime)
        return std::get<QDateTime>(m_storage);
    if (type() == Type::Text) {
        const QString text = std::get<QString>(m_storage).trimmed();
        // The formats are tried in turn and the first valid parse wins; a text without seconds, or
        // without a time, needs the later formats.
        for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                      QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd")}) {
            const QDateTime moment = QDateTime::fromString(text, format);
            if (moment.isValid())
                return moment;
        }
    }
    mismatch(*this, "Date");
}

ObjectPtr Value::toObject() const
{
    // A null reference, described as Nothing, also throws 424.
    if (type() == Type::Object && std::get<ObjectPtr>(m_storage))
        return std::get<ObjectPtr>(m_storage);
    throw Failure(errors::ObjectRequired, QStringLiteral("Object required: %1 is not an object").arg(describe()));
}

bool Value::operator==(const Value &other) const
{
    // Comparing the variants means different kinds never match: Integer 1 differs from Real 1.0,
    // and objects compare by pointer.
    return m_storage == other.m_storage;
}

QString Value::describe() const
{
    switch (type()) {
    case Type::Empty: return QStringLiteral("Empty");
    case Type::Object: return std::get<ObjectPtr>(m_storage) ? QStringLiteral("Object") : QStringLiteral("Nothing");
    case Type::Text: return QStringLiteral("%1 \"%2\"").arg(QLatin1String(typeName(type())), std::get<QString>(m_storage));
    // Object and Empty are handled above, so toString cannot throw here.
    default: return QStringLiteral("%1 %2").arg(QLatin1String(typeName(type())), toString());
    }
}

QString planClassName()
{
    return QStringLiteral("MSProject.Application");
}

bool isPlanClass(const QString &className)
{
    // The comparison ignores letter case, as for all class names.
    return className.compare(planClassName(), Qt::CaseInsensitive) == 0;
}

std::function<void()> Object::setLater(const QString &member, const Value &value)
{
    // Objects without a way to send ahead assign at once and hand over the
    // outcome.
    try {
        set(member, value);
        return [] {};
    } catch (...) {
        // The failure is stored and rethrown only when the caller runs the returned function, so
        // it surfaces where the outcomes are collected.
        return [failure = std::current_exception()] { std::rethrow_exception(failure); };
    }
}

std::function<Value()> Object::getLater(const QString &member)
{
    try {
        // get runs now; the returned function only hands back the value already read.
        return [value = get(member)] { return value; };
    } catch (...) {
        return [failure = std::current_exception()]() -> Value { std::rethrow_exception(failure); };
    }
}

} // namespace vantor::automation
