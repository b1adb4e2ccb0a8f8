#pragma once

#include <QString>
#include <QStringList>

namespace vantor {

// What vantor was asked to do by its arguments:
//   vantor [FILE...]                               the window, the files listed
//   vantor --join OUT.xml [--calculate] FILE...    the join alone, saved to OUT.xml
//   vantor --help | --version
struct CommandLine
{
    enum class Mode { Window, Join, Help, Version, Wrong };

    Mode mode = Mode::Window;
    QStringList files;
    QString output;
    bool calculate = false;
    QString problem; // why the arguments are wrong

    // arguments: without the program's own name.
    static CommandLine parse(const QStringList &arguments);
    static QString usage();
};

} // namespace vantor
