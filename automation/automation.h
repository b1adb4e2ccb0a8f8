#pragma once

#include "failure.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <variant>

// Late-bound automation: objects reached by class name whose members are
// read, written and called by name at run time, with untyped values.
namespace vantor::automation {

class Object;
using ObjectPtr = std::shared_ptr<Object>;

// One late-bound value: empty, Boolean, integer, real, text, date-time or an
// object reference. Conversions follow the usual late-bound rules: empty
// reads as "", 0 and False; True converts to -1; text converts to a number
// when it reads as one. A conversion that makes no sense throws Failure 13
// (type mismatch); an integer out of range throws 6 (overflow).
class Value
{
public:
    enum class Type { Empty, Boolean, Integer, Real, Text, DateTime, Object };
    using Storage = std::variant<std::monostate, bool, qint64, double, QString, QDateTime, ObjectPtr>;

    Value() = default;
    Value(bool value) : m_storage(value) {}
    Value(int value) : m_storage(qint64(value)) {}
    Value(qint64 value) : m_storage(value) {}
    Value(double value) : m_storage(value) {}
    Value(const QString &text) : m_storage(text) {}
    Value(const char *text) : m_storage(QString::fromUtf8(text)) {}
    Value(const QDateTime &moment) : m_storage(moment) {}
    Value(ObjectPtr object) : m_storage(std::move(object)) {}

    Type type() const { return Type(m_storage.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isObject() const { return type() == Type::Object; }
    const Storage &storage() const { return m_storage; }

    QString toString() const;
    qint64 toInt() const;
    // The 16-bit conversion callers apply to counts and positions.
    qint16 toInt16() const;
    double toDouble() const;
    bool toBool() const;
    QDateTime toDateTime() const;
    // The referenced object; throws Failure 424 for anything else.
    ObjectPtr toObject() const;

    // Same type and same content (objects: the same reference).
    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }

    // A short readable form for messages and test output.
    QString describe() const;

private:
    Storage m_storage;
};

// An argument passed by name, as in FileOpen(path, ReadOnly:=True).
struct NamedArgument
{
    QString name;
    Value value;
};

// A late-bound object. Member names match without regard to case; every
// call may throw vantor::Failure(number, description).
class Object
{
public:
    virtual ~Object() = default;
    // Reads a property.
    virtual Value get(const QString &member) = 0;
    // Assigns a property.
    virtual void set(const QString &member, const Value &value) = 0;
    // Calls a method (or reads a property with arguments, such as Item(j)).
    virtual Value call(const QString &member, const QList<Value> &positional = {},
                       const QList<NamedArgument> &named = {}) = 0;
    // The object's default value, read without naming a member.
    virtual Value defaultValue() = 0;

    // Assigns a property without waiting for the outcome, so that several
    // assignments can be on their way at once. The returned function
    // delivers the outcome: it returns, or throws the assignment's failure.
    // Call each one, in the order the assignments were made.
    virtual std::function<void()> setLater(const QString &member, const Value &value);
    // Reads a property in the same way: the returned function delivers the
    // value, or throws the read's failure.
    virtual std::function<Value()> getLater(const QString &member);
};

// "CreateObject" and "GetObject" by class name; class names match without
// regard to case.
class ObjectFactory
{
public:
    virtual ~ObjectFactory() = default;
    // Starts a new instance of the class and returns its application object.
    virtual ObjectPtr createObject(const QString &className) = 0;
    // Attaches to the running instance of the class; throws when none runs.
    virtual ObjectPtr getObject(const QString &className) = 0;
};

// The class name under which planhost serves automation.
QString planClassName();
// True when className names the plan application (any letter case).
bool isPlanClass(const QString &className);

} // namespace vantor::automation
