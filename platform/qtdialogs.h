/*
 * Qt-backed Dialogs whose boxes are parented to m_owner. The owner can be replaced later, and a
 * null owner makes each dialog a top-level window.
 */
#pragma once

#include "dialogs.h"

namespace vantor {

// The dialogs a person sees: QMessageBox, QInputDialog, QFileDialog.
class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QWidget *owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget *owner) { m_owner = owner; }

    MessageAnswer showMessage(const MessageRequest &request) override;
    QString inputBox(const InputRequest &request) override;
    QStringList openFiles(const OpenFilesRequest &request) override;
    QString browseForFolder(const FolderRequest &request) override;

private:
    QWidget *m_owner;
};

} // namespace vantor
