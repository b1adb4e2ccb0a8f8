#pragma once

#include "failure.h"
#include "guard.h"

#include <QString>

namespace vantor {

class Dialogs;

// The mailbox that every error report asks the user to write to.
inline constexpr char SupportAddress[] = "support@vantor.example";

// The report's text: the description, the procedure tag with the line label,
// and the request to send a screenshot to the support address.
QString errorReportText(const Failure &failure, const QString &procedureTag, int lineLabel);

// Shows the "Application Error" report (warning icon, OK only) and returns
// once it is dismissed.
void ShowErrorReport(Dialogs &dialogs, const QString &procedureTag, int lineLabel, const Failure &failure);

// The reporter that guarded procedures of the program use.
class ErrorReport : public FailureReporter
{
public:
    explicit ErrorReport(Dialogs &dialogs) : m_dialogs(dialogs) {}
    void reportFailure(const QString &procedureTag, int lineLabel, const Failure &failure) override;

private:
    Dialogs &m_dialogs;
};

// The procedure tags of the guarded procedures.
namespace tags {
inline const QString FormLoad = QStringLiteral("in Vantor2021/08/31.Form1.Form_Load ");
inline const QString AddFiles = QStringLiteral("in Vantor2021/08/31.Form1.PushButton1_Click ");
inline const QString MoveUp = QStringLiteral("in Vantor2021/08/31.Form1.PushButton3_Click ");
inline const QString AddFolder = QStringLiteral("in Vantor2021/08/31.Form1.PushButton4_Click ");
inline const QString MoveDown = QStringLiteral("in Vantor2021/08/31.Form1.PushButton5_Click ");
inline const QString ClearList = QStringLiteral("in Vantor2021/08/31.Form1.PushButton10_Click ");
inline const QString LoadSamples = QStringLiteral("in Vantor2021/08/31.Form1.PushButton11_Click ");
} // namespace tags

} // namespace vantor
