#pragma once

namespace planhost {

// An automation object that works on one open project. When the client
// holding it goes away without letting go of it (killed in the middle of
// building the project), the object is told, so the project can say that it
// may be incomplete.
class ProjectBound
{
public:
    virtual ~ProjectBound() = default;
    virtual void holderGone() = 0;
};

} // namespace planhost
