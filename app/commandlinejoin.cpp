/*
 * Runs the join from the command line, putting the terminal in place of the window's parts.
 * TerminalDialogs prints message boxes and reads a secret from the terminal, and TerminalReporter
 * counts and prints failures. An unshown FileListView and TextProgressBar carry the files and
 * progress. RunCommandLineJoin fills the list, forwards progress text to standard error, gives
 * JoinRun a JoinResult to save, then turns the run's outcome into the exit status.
 */
#include "commandlinejoin.h"

#include "commandline.h"
#include "dialogs.h"
#include "filelistview.h"
#include "guard.h"
#include "joinrun.h"
#include "listcommands.h"
#include "textprogressbar.h"

#include <QFileInfo>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace vantor {

namespace {

void say(const QString &text)
{
    // Text is converted to the local 8-bit encoding and flushed at once, so each line appears
    // before the next join step goes on.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The terminal takes the place of the window's boxes: messages are printed,
// a password is read from the terminal without echo, and nothing else can
// be asked.
class TerminalDialogs : public Dialogs
{
public:
    // A question is answered by going on: the joined plan is made in an
    // instance of its own and disturbs no other.
    MessageAnswer showMessage(const MessageRequest &request) override
    {
        // Box text uses "\r\n" breaks; these become plain newlines for the terminal.
        say(QString(request.text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        // A Yes/No question is answered Yes; every other box counts as acknowledged with Ok.
        return request.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }

    QString inputBox(const InputRequest &request) override
    {
        // Only a secret prompt is read from the terminal; any other input box gets an empty
        // answer.
        if (!request.secret)
            return {};
        // The controlling terminal is opened directly, so the prompt and the answer do not go
        // through redirected standard streams. With no terminal the answer is empty.
        FILE *terminal = std::fopen("/dev/tty", "r+");
        if (!terminal)
            return {};
        std::fprintf(terminal, "%s ", request.prompt.toLocal8Bit().constData());
        std::fflush(terminal);
        termios before{};
        // When the terminal settings cannot be read, the password is still read, but with echo on.
        const bool quiet = tcgetattr(fileno(terminal), &before) == 0;
        if (quiet) {
            termios silent = before;
            silent.c_lflag &= ~tcflag_t(ECHO);
            // TCSAFLUSH also discards input typed before the prompt appeared.
            tcsetattr(fileno(terminal), TCSAFLUSH, &silent);
        }
        // A longer line is cut at 1023 bytes by fgets.
        char buffer[1024] = {};
        const bool read = std::fgets(buffer, sizeof buffer, terminal) != nullptr;
        // Echo is restored right after the read, whether or not the read succeeded.
        if (quiet)
            tcsetattr(fileno(terminal), TCSAFLUSH, &before);
        std::fprintf(terminal, "\n");
        std::fclose(terminal);
        QString password = read ? QString::fromLocal8Bit(buffer) : QString();
        // fgets keeps the line end, so trailing "\n" and "\r" are stripped; "secret\r\n" becomes
        // "secret".
        while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
            password.chop(1);
        return password;
    }

    QStringList openFiles(const OpenFilesRequest &) override { return {}; }
    QString browseForFolder(const FolderRequest &) override { return {}; }
};

class TerminalReporter : public FailureReporter
{
public:
    // The procedure tag and line label are ignored; only the description is printed.
    void reportFailure(const QString &, int, const Failure &failure) override
    {
        ++failures;
        say(QStringLiteral("vantor: %1").arg(failure.description()));
    }

    int failures = 0;
};

} // namespace

int RunCommandLineJoin(const CommandLine &line, automation::ObjectFactory &factory)
{
    TerminalDialogs dialogs;
    TerminalReporter reporter;
    FileListView list;
    TextProgressBar progress;
    // Each path is made absolute against the current directory before it is listed.
    for (const QString &file : line.files)
        AddFileEntry(list, QFileInfo(file).absoluteFilePath());
    QString lastText;
    // A run of "Creating task" texts prints one line, when the first of the run arrives. The bar's
    // idle text "Progress Bar" is dropped, and any other text is printed. For example, "Creating
    // task 1", "Creating task 2", "Saving" prints "Creating the joined plan" and then "Saving".
    QObject::connect(&progress, &TextProgressBar::barTextChanged, [&lastText](const QString &text) {
        const bool creating = text.startsWith(QLatin1String("Creating task"));
        if (creating && !lastText.startsWith(QLatin1String("Creating task")))
            say(QStringLiteral("Creating the joined plan"));
        else if (!creating && text != QLatin1String("Progress Bar"))
            say(text);
        lastText = text;
    });

    JoinRun run(factory, dialogs, reporter);
    JoinResult result;
    result.show = false;
    result.calculate = line.calculate;
    result.saveAs = QFileInfo(line.output).absoluteFilePath();
    run.setResult(result);
    // The pointer callback does nothing, since there is no window pointer to change.
    JoinWindow window{list, progress, [](int) {}};
    // The summary and the saved state are read only after this call returns.
    run.PushButton2_Click(window);
    for (const QString &summaryLine : run.summary())
        say(summaryLine);
    if (run.resultSaved())
        say(QStringLiteral("Saved the joined plan to %1").arg(result.saveAs));
    // Exits 0 only when the result was saved, no failure was reported and no file failed;
    // otherwise exits 1.
    return run.resultSaved() && reporter.failures == 0 && run.failedFiles().isEmpty() ? 0 : 1;
}

} // namespace vantor
