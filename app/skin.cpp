/*
 * Skins a window from a skin file in the program folder through the SkinEngine's named members.
 * ApplySkin first gives the window and its option buttons, check boxes, group boxes and labels the
 * button-face colour. It then has the engine load the file, widens the engine's option flags,
 * turns on two switches and applies the skin by native window id.
 */
#include "skin.h"

#include "failure.h"
#include "skinengine.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

namespace vantor {

namespace {

void setBackground(QWidget &widget, const QColor &colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
}

} // namespace

void ApplySkin(QWidget &window, SkinEngine *engine, const QString &programFolder)
{
    const QString skinPath = programFolder + QLatin1String(SkinFile);
    // An ordinary file, or a link to one; a folder of that name does not count.
    if (!QFileInfo(skinPath).isFile())
        return;

    const QColor buttonFace = QApplication::palette().color(QPalette::Active, QPalette::Button);
    setBackground(window, buttonFace);
    // findChildren searches all descendants, not only direct children.
    for (QWidget *child : window.findChildren<QWidget *>()) {
        if (qobject_cast<QRadioButton *>(child) || qobject_cast<QCheckBox *>(child)
            || qobject_cast<QGroupBox *>(child) || qobject_cast<QLabel *>(child))
            setBackground(*child, buttonFace);
    }

    // The colours above are already applied when a missing engine throws here.
    if (!engine)
        throw Failure(errors::ObjectRequired, QStringLiteral("Object required"));
    engine->invoke(skinmember::LoadSkin, {skinPath, QString()});
    const QVariant options = engine->getProperty(skinmember::Options);
    bool isNumber = false;
    const int flags = options.toInt(&isNumber);
    // A non-numeric Options value throws before any property is changed.
    if (!isNumber)
        throw Failure(errors::TypeMismatch, QStringLiteral("Type mismatch"));
    // The existing flags are kept; ApplicationWide is only added to them.
    engine->setProperty(skinmember::Options, flags | skinoption::ApplicationWide);
    engine->setProperty(skinmember::UniformBase, true);
    engine->setProperty(skinmember::Enabled, true);
    // winId makes the window native if it is not yet, so the engine receives a real handle.
    engine->invoke(skinmember::ApplyWindow, {qint32(window.winId())});
}

} // namespace vantor
