#pragma once

#include "planfileaccess.h"

namespace planhost {

// Plan files through the format readers (recognised by content) and the
// MSPDI writer, which saves atomically.
class FormatsFileAccess : public PlanFileAccess
{
public:
    Project read(const QString &path) override;
    Project readWithPassword(const QString &path, const QString &password) override;
    Project readNoting(const QString &path, const QString &password, QStringList *notices) override;
    void write(const Project &project, const QString &path) override;
};

} // namespace planhost
