#pragma once

#include <QStringList>

namespace vantor {

struct CommandLine;
namespace automation {
class ObjectFactory;
}

// "vantor --join OUT.xml [--calculate] FILE...": the window's join without a
// window. Progress, failures and the join's summary go to standard error; a
// password a file needs is asked for on the terminal when there is one.
// Returns the exit status: 0 when every file was joined and the result
// saved, 1 otherwise.
int RunCommandLineJoin(const CommandLine &line, automation::ObjectFactory &factory);

} // namespace vantor
