#pragma once

#include <QUrl>

namespace vantor {

// Opens folders and addresses in the desktop's own programs. Always through
// Qt, never through a shell command line.
class Shell
{
public:
    virtual ~Shell() = default;
    // Returns whether the desktop accepted the request.
    virtual bool open(const QUrl &url) = 0;
};

class QtShell : public Shell
{
public:
    bool open(const QUrl &url) override;
};

} // namespace vantor
