#pragma once

#include "automation.h"
#include "plansession.h"

namespace planhost {

// The application object of a planhost instance: FileOpen, ActiveProject,
// FileClose, quit, Projects, Visible, Name, and the default value
// "Microsoft Project", the name the class is known by.
class ApplicationObject : public vantor::automation::Object
{
public:
    explicit ApplicationObject(PlanSession &session);

    vantor::automation::Value get(const QString &member) override;
    void set(const QString &member, const vantor::automation::Value &value) override;
    vantor::automation::Value call(const QString &member, const QList<vantor::automation::Value> &positional,
                                   const QList<vantor::automation::NamedArgument> &named) override;
    vantor::automation::Value defaultValue() override;

    // The application's name.
    static QString applicationName();

private:
    vantor::automation::Value fileOpen(const QList<vantor::automation::Value> &positional,
                                       const QList<vantor::automation::NamedArgument> &named);
    vantor::automation::Value fileSaveAs(const QList<vantor::automation::Value> &positional,
                                        const QList<vantor::automation::NamedArgument> &named);
    vantor::automation::Value fileClose(const QList<vantor::automation::Value> &positional,
                                        const QList<vantor::automation::NamedArgument> &named);

    PlanSession &m_session;
};

} // namespace planhost
