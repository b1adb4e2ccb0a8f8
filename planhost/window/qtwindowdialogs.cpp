#include "qtwindowdialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace planhost {

namespace {
const QString Title = QStringLiteral("Planhost");
// Every format the front door reads; which one a file is comes from its
// content, so the patterns only narrow the list.
const QString PlanFilter = QStringLiteral(
    "Plan files (*.mpp *.xml *.mpx *.gan *.planner *.mrproject *.pod *.xer *.plan"
    " *.MPP *.XML *.MPX *.GAN *.PLANNER *.MRPROJECT *.POD *.XER *.PLAN);;"
    "Project XML (*.xml *.XML);;MPX (*.mpx *.MPX);;Binary plans (*.mpp *.MPP);;"
    "GanttProject (*.gan *.GAN);;Planner (*.planner *.mrproject *.PLANNER *.MRPROJECT);;ProjectLibre (*.pod *.POD);;"
    "Primavera P6 exports (*.xer *.XER);;Calligra Plan documents (*.plan *.PLAN);;"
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

QString QtWindowDialogs::askPassword(QWidget *parent, const QString &fileName)
{
    return QInputDialog::getText(parent, Title,
                                 QStringLiteral("\"%1\" is protected by a password.\nPassword:").arg(fileName),
                                 QLineEdit::Password);
}

void QtWindowDialogs::showError(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, Title, text);
}

} // namespace planhost
