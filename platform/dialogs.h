#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vantor {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Warning };
enum class MessageAnswer { Ok, Yes, No };

// One modal message box. An empty title means the application title.
struct MessageRequest
{
    QString text;
    QString title;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    MessageAnswer defaultButton = MessageAnswer::Ok;
};

// One modal input box. An empty title means the application title.
struct InputRequest
{
    QString prompt;
    QString title;
    QString defaultAnswer;
    bool secret = false; // a password: what is typed is not shown
};

// The open-file dialog as the platform shows it.
struct OpenFilesRequest
{
    QString title;
    QStringList nameFilters; // "Label (*.ext)" per entry, the first one shown
    bool allowMultiple = true;
    bool readOnlyChecked = true;
};

// The folder picker.
struct FolderRequest
{
    QWidget *owner = nullptr;
    QString instruction;
    QString startFolder;
};

// Every modal question of the program goes through here, so tests answer
// them with a scripted implementation instead of a person.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual MessageAnswer showMessage(const MessageRequest &request) = 0;
    // Returns the typed text, or "" when the user cancels.
    virtual QString inputBox(const InputRequest &request) = 0;
    // Returns the chosen folder and file names as the platform gives them:
    // empty when cancelled; the chosen full paths otherwise.
    virtual QStringList openFiles(const OpenFilesRequest &request) = 0;
    // Returns the chosen folder path, or "" when the user cancels.
    virtual QString browseForFolder(const FolderRequest &request) = 0;
};

// The application title that boxes without a title of their own show.
const QString &applicationTitle();
void setApplicationTitle(const QString &title);

// Resolves a request's title: its own, or the application title.
QString effectiveTitle(const QString &ownTitle);

} // namespace vantor
