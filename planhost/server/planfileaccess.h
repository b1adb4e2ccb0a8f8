#pragma once

#include "project.h"

#include <QString>
#include <QStringList>

namespace planhost {

// Reading and saving plan files, as the session needs them. The program
// plugs in the format readers and the writer; tests may plug in their own.
class PlanFileAccess
{
public:
    virtual ~PlanFileAccess() = default;
    // Reads a plan file; throws vantor::Failure naming the file and the reason.
    virtual Project read(const QString &path) = 0;
    // Reads a plan file protected by a password for reading with its
    // password; throws PlanPasswordError when it is wrong.
    virtual Project readWithPassword(const QString &path, const QString &password)
    {
        Q_UNUSED(password)
        return read(path);
    }
    // Reads as read() or readWithPassword() (an empty password: none), and
    // adds to notices what the reader left out of the project and why.
    virtual Project readNoting(const QString &path, const QString &password, QStringList *notices)
    {
        Q_UNUSED(notices)
        return password.isEmpty() ? read(path) : readWithPassword(path, password);
    }
    // Saves a project to path, replacing the file only once the new one is
    // complete; throws vantor::Failure when it cannot.
    virtual void write(const Project &project, const QString &path) = 0;
};

} // namespace planhost
