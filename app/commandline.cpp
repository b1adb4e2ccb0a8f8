/*
 * Turns the program's arguments into a CommandLine in one pass: each argument is either a file or
 * an option, and help or version ends the pass at once. Checks after the pass reject combinations
 * that only make sense with --join, because those options may come in any order. Every rejection
 * returns the line in Wrong mode with a problem text, and usage() supplies the help text printed
 * with it.
 */
#include "commandline.h"

namespace vantor {

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    // Sets Wrong mode and the reason, then returns a copy of the line so that each failing branch
    // can return in one statement; files gathered so far stay in the copy.
    auto wrong = [&line](const QString &problem) {
        line.mode = Mode::Wrong;
        line.problem = problem;
        return line;
    };
    bool optionsEnd = false;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString &argument = arguments.at(at);
        // After "--" every argument is a file, and a lone "-" is also a file. For example, {"--",
        // "-x"} lists "-x" as a file instead of rejecting it.
        if (optionsEnd || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            line.files << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnd = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            // Arguments after this one are never looked at, so "-h --bogus" prints help. A wrong
            // option before it has already returned Wrong.
            line.mode = Mode::Help;
            return line;
        } else if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
            line.mode = Mode::Version;
            return line;
        } else if (argument == QLatin1String("--join")) {
            // The next argument becomes the output even when it starts with a dash; when --join is
            // the last argument there is none to take.
            if (at + 1 >= arguments.size())
                return wrong(QStringLiteral("--join needs the file to save the joined plan to"));
            if (line.mode == Mode::Join)
                return wrong(QStringLiteral("--join is given twice"));
            line.mode = Mode::Join;
            // The pre-increment consumes the output argument so the loop does not treat it as a
            // file.
            line.output = arguments.at(++at);
        } else if (argument.startsWith(QLatin1String("--join="))) {
            if (line.mode == Mode::Join)
                return wrong(QStringLiteral("--join is given twice"));
            line.mode = Mode::Join;
            // mid(7) drops the seven characters of "--join=". A bare "--join=" leaves an empty
            // output, which the check after the loop rejects.
            line.output = argument.mid(7);
        } else if (argument == QLatin1String("--calculate")) {
            line.calculate = true;
        } else {
            return wrong(QStringLiteral("unknown option %1").arg(argument));
        }
    }
    // This is checked after the loop so "--calculate --join OUT.xml a" is accepted as well as the
    // reverse order.
    if (line.calculate && line.mode != Mode::Join)
        return wrong(QStringLiteral("--calculate goes with --join"));
    if (line.mode == Mode::Join && line.output.isEmpty())
        return wrong(QStringLiteral("--join needs the file to save the joined plan to"));
    if (line.mode == Mode::Join && line.files.isEmpty())
        return wrong(QStringLiteral("--join needs the plan files to join"));
    return line;
}

QString CommandLine::usage()
{
    return QStringLiteral("Usage: vantor [FILE...]\n"
                          "       vantor --join OUT.xml [--calculate] FILE...\n"
                          "\n"
                          "Merges several project plans into one.\n"
                          "\n"
                          "With FILEs, the window opens with them in the list (folders add every\n"
                          "plan file under them).\n"
                          "\n"
                          "  --join OUT.xml  join the FILEs in order without a window and save the\n"
                          "                  joined plan as Project XML to OUT.xml; progress goes to\n"
                          "                  standard error; exit status 1 when a file failed\n"
                          "  --calculate     calculate the joined plan's schedule before saving it\n"
                          "  -h, --help      show this help and exit\n"
                          "  -v, --version   show the version and exit\n");
}

} // namespace vantor
