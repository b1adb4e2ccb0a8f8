#pragma once

#include "failure.h"
#include "skinengine.h"

#include <QList>
#include <QMap>

namespace vantor {

// A skin engine for tests: records every call in order, keeps property
// values, and fails the call to one chosen member.
class ScriptedSkinEngine : public SkinEngine
{
public:
    enum class Kind { Get, Set, Invoke };
    struct Call
    {
        Kind kind;
        int member;
        QVariantList values; // the written value, or the method's arguments
    };

    QVariant getProperty(int member) override
    {
        record({Kind::Get, member, {}});
        return properties.value(member);
    }
    void setProperty(int member, const QVariant &value) override
    {
        record({Kind::Set, member, {value}});
        properties.insert(member, value);
    }
    QVariant invoke(int member, const QVariantList &arguments) override
    {
        record({Kind::Invoke, member, arguments});
        return {};
    }

    QList<Call> calls;
    QMap<int, QVariant> properties;
    // The member whose calls fail (0: none), with the failure's text.
    int failingMember = 0;
    QString failureText = QStringLiteral("The skin engine refused the call");

private:
    void record(const Call &call)
    {
        calls.append(call);
        if (call.member == failingMember)
            throw Failure(errors::AutomationError, failureText);
    }
};

} // namespace vantor
