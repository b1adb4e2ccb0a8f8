#pragma once

#include "shell.h"

#include <QList>

namespace vantor {

// Records what would have been opened, for tests.
class RecordingShell : public Shell
{
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return result;
    }
    QList<QUrl> opened;
    bool result = true;
};

} // namespace vantor
