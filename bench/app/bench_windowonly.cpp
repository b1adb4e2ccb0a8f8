// A middle mark for the start-up benchmark: vantor's main window, built by
// the same code, shown without its load step. What it takes is what Qt
// needs for the window's own widgets (fonts, the list, the buttons, the
// accessibility bridge); what vantor takes beyond it is the load step and
// the installed check.
#include "automationclient.h"
#include "form1.h"
#include "qtdialogs.h"
#include "services.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    vantor::QtDialogs dialogs;
    // Never asked for an instance: the window only needs it to exist.
    vantor::automation::AutomationClient automation;
    vantor::Services services;
    services.dialogs = &dialogs;
    services.automation = &automation;
    vantor::Form1 window(services);
    dialogs.setOwner(&window);
    window.show();
    window.centreOnScreen();
    return application.exec();
}
