#pragma once

#include "scripteddialogs.h"

#include <QList>
#include <QStringList>

namespace vantor::test {

// The texts of the "Application Error" reports shown, in order.
inline QStringList reportTexts(const ScriptedDialogs &dialogs)
{
    QStringList texts;
    for (const MessageRequest &message : dialogs.messages) {
        if (message.title == QLatin1String("Application Error"))
            texts << message.text;
    }
    return texts;
}

// The line labels of the "Application Error" reports shown, in order.
inline QList<int> reportedLines(const ScriptedDialogs &dialogs)
{
    QList<int> lines;
    for (const QString &text : reportTexts(dialogs))
        lines << text.section(QStringLiteral("at line "), 1).section(QLatin1Char('\r'), 0, 0).toInt();
    return lines;
}

// The texts of every other message box shown, in order.
inline QStringList plainMessages(const ScriptedDialogs &dialogs)
{
    QStringList texts;
    for (const MessageRequest &message : dialogs.messages) {
        if (message.title != QLatin1String("Application Error"))
            texts << message.text;
    }
    return texts;
}

} // namespace vantor::test
