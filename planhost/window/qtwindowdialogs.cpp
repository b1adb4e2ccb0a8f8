#include "qtwindowdialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace planhost {

namespace {
const QString Title = QStringLiteral("Planhost");
// Every format the front door reads; which one a file is comes from its
// content, so the patterns only narrow the list.
const QString PlanFilter = QStringLiteral(
    "Plan files (*.mpp *.xml *.mpx *.gan *.planner *.mrproject *.pod *.MPP *.XML *.MPX *.GAN *.PLANNER *.MRPROJECT *.POD);;"
    "Project XML (*.xml *.XML);;MPX (*.mpx *.MPX);;Binary plans (*.mpp *.MPP);;"
    "GanttProject (*.gan *.GAN);;Planner (*.planner *.mrproject *.PLANNER *.MRPROJECT);;ProjectLibre (*.pod *.POD);;"
    "All files (*)");
} // namespace

SaveAnswer QtWindowDialogs::askSaveChanges(QWidget *parent, const QString &projectName)
{
    const auto answer = QMessageBox::question(parent, Title,
                                              QStringLiteral("Do you want to save the changes to \"%1\"?").arg(projectName),
                                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return SaveAnswer::Save;
    return answer == QMessageBox::Discard ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

QString QtWindowDialogs::askOpenPath(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), QString(), PlanFilter);
}

QString QtWindowDialogs::askSavePath(QWidget *parent, const QString &suggestedPath)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), suggestedPath,
                                        QStringLiteral("Plan XML (*.xml);;All files (*)"));
}

void QtWindowDialogs::showError(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, Title, text);
}

} // namespace planhost
