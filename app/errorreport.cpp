/*
 * Builds the error report's text and shows it as a warning box with only OK; ErrorReport answers
 * every failure reported to it this way.
 */
#include "errorreport.h"

#include "dialogs.h"

namespace vantor {

QString errorReportText(const Failure &failure, const QString &procedureTag, int lineLabel)
{
    return failure.description() + QStringLiteral("\r\n") + procedureTag + QStringLiteral("at line ")
        + QString::number(lineLabel) + QStringLiteral("\r\r") + QStringLiteral("Please email screenshot of this message to ")
        + QLatin1String(SupportAddress);
}

void ShowErrorReport(Dialogs &dialogs, const QString &procedureTag, int lineLabel, const Failure &failure)
{
    MessageRequest request;
    request.text = errorReportText(failure, procedureTag, lineLabel);
    request.title = QStringLiteral("Application Error");
    request.buttons = MessageButtons::Ok;
    request.icon = MessageIcon::Warning;
    dialogs.showMessage(request);
}

void ErrorReport::reportFailure(const QString &procedureTag, int lineLabel, const Failure &failure)
{
    ShowErrorReport(m_dialogs, procedureTag, lineLabel, failure);
}

} // namespace vantor
