#pragma once

#include <QString>
#include <QStringList>

namespace vantor {

class Dialogs;

// The open-file dialog control: its properties are set before each opening,
// ShowOpen shows it through Dialogs::openFiles, and FileName then holds the
// result in the control's own form: "" when cancelled, one full path for one
// file, or the folder followed by each chosen name, all separated by NUL
// characters, for several.
class CommonDialog
{
public:
    // The file-name buffer, fixed for the control.
    static constexpr int MaxFileSize = 30000;
    // Flag bits under their published names.
    static constexpr int ReadOnly = 0x1;
    static constexpr int AllowMultiSelect = 0x200;
    static constexpr int Explorer = 0x80000;
    static constexpr int LongNames = 0x200000;

    explicit CommonDialog(Dialogs *dialogs) : m_dialogs(dialogs) {}

    const QString &FileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    int Flags() const { return m_flags; }
    void setFlags(int flags) { m_flags = flags; }
    const QString &DialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const QString &title) { m_dialogTitle = title; }
    // Pairs of label and pattern, all separated by "|".
    const QString &Filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }

    // Shows the dialog as an open dialog and waits until it closes. Throws a
    // Failure 20476 (and leaves FileName empty) when the result would not fit
    // the file-name buffer.
    void ShowOpen();

    // The filter as the dialog's name filters: "Label (patterns)" per pair.
    static QStringList nameFilters(const QString &filter);
    // The chosen full paths in the control's form (see the class comment).
    static QString resultText(const QStringList &chosenPaths);

private:
    Dialogs *m_dialogs;
    QString m_fileName;
    int m_flags = 0;
    QString m_dialogTitle;
    QString m_filter;
};

} // namespace vantor
