#pragma once

#include "skinengine.h"

#include <QList>
#include <QPointer>
#include <QString>

class QWidget;

namespace vantor {

// The skin engine of the program: a skin file holds a Qt style sheet, which
// the engine checks when it loads it (a sheet that Qt cannot parse, text that
// is not UTF-8 or holds control characters is refused) and puts on the
// windows it is applied to.
class QtSkinEngine : public SkinEngine
{
public:
    QVariant getProperty(int member) override;
    void setProperty(int member, const QVariant &value) override;
    QVariant invoke(int member, const QVariantList &arguments) override;

    // The sheet of the loaded skin ("" before one is loaded).
    const QString &styleSheet() const { return m_sheet; }

    // Throws Failure when the text is not a style sheet that Qt can parse.
    static void checkStyleSheet(const QString &sheet, const QString &fileName);

private:
    void loadSkin(const QString &path);
    void applyToWindow(qint32 handle);
    void showSkin();
    void hideSkin();

    int m_options = 0;
    bool m_uniformBase = false;
    bool m_enabled = false;
    bool m_loaded = false;
    QString m_sheet;
    QList<QPointer<QWidget>> m_windows;
    bool m_applicationWide = false;
    bool m_uniformBaseShown = false;
};

} // namespace vantor
