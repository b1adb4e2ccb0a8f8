/*
 * Implements the numbered-member skin engine over Qt style sheets, converting QVariant values with
 * script-like rules. LoadSkin reads, decodes and checks a file before storing its sheet.
 * ApplyWindow records a top-level window and reads the application-wide option. showSkin and
 * hideSkin then put the sheet on those windows, or on the whole application, as Enabled changes.
 * The parse check briefly installs a process-wide message handler.
 */
#include "qtskinengine.h"

#include "failure.h"

#include <QApplication>
#include <QFile>
#include <QStringDecoder>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <cmath>
#include <limits>

namespace vantor {

namespace {

constexpr int SkinRefused = errors::AutomationError;
// The largest skin file the engine reads; a style sheet is a few kilobytes.
constexpr qint64 MaximumSkinSize = 1024 * 1024;

Failure unknownMember(int member)
{
    return Failure(errors::UnknownMember,
                   QStringLiteral("Object doesn't support this property or method (member %1)").arg(member));
}

// Strings and other types are not numbers here, so "1" given as text is a type mismatch rather
// than 1.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool toBoolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (!isNumber(value))
        throw Failure(errors::TypeMismatch, QStringLiteral("Type mismatch"));
    return value.toDouble() != 0;
}

qint32 toInt32(const QVariant &value)
{
    if (!isNumber(value) && value.typeId() != QMetaType::Bool)
        throw Failure(errors::TypeMismatch, QStringLiteral("Type mismatch"));
    const double number = value.toDouble();
    // The range is checked on the unrounded value, so 2147483647.6 overflows while 2.5 passes and
    // llround makes it 3. A Boolean true converts to 1.
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        throw Failure(errors::Overflow, QStringLiteral("Overflow"));
    return qint32(std::llround(number));
}

// Qt reports a sheet it cannot parse only as a warning; catch that warning
// while a probe widget takes the sheet.
bool g_parseFailed = false;
QtMessageHandler g_previousHandler = nullptr;

// Only warnings that start with "Could not parse" are swallowed and flagged. Every other message
// goes on to the handler that was installed before.
void watchParseWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("Could not parse"))) {
        g_parseFailed = true;
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

bool hasControlCharacters(const QString &text)
{
    for (QChar c : text) {
        const char16_t code = c.unicode();
        // Tab, line feed, carriage return and form feed are allowed. Other codes below 32, and
        // DEL, are refused, so a single NUL rejects the file.
        if ((code < 32 && code != u'\t' && code != u'\n' && code != u'\r' && code != u'\f') || code == 127)
            return true;
    }
    return false;
}

} // namespace

QVariant QtSkinEngine::getProperty(int member)
{
    switch (member) {
    case skinmember::Options:
        return m_options;
    case skinmember::UniformBase:
        return m_uniformBase;
    case skinmember::Enabled:
        return m_enabled;
    default:
        throw unknownMember(member);
    }
}

void QtSkinEngine::setProperty(int member, const QVariant &value)
{
    switch (member) {
    case skinmember::Options:
        m_options = toInt32(value);
        break;
    case skinmember::UniformBase:
        m_uniformBase = toBoolean(value);
        break;
    case skinmember::Enabled: {
        const bool enabled = toBoolean(value);
        // Enabled acts only on a change, so setting the same value again neither reshows nor hides
        // the skin. A value that is neither Boolean nor number throws before anything changes.
        if (enabled == m_enabled)
            break;
        m_enabled = enabled;
        if (m_enabled)
            showSkin();
        else
            hideSkin();
        break;
    }
    default:
        throw unknownMember(member);
    }
}

QVariant QtSkinEngine::invoke(int member, const QVariantList &arguments)
{
    switch (member) {
    case skinmember::LoadSkin:
        // The second argument names a section of a multi-skin file; a style
        // sheet has none, so only "" is accepted.
        if (arguments.isEmpty() || arguments.size() > 2 || arguments.at(0).typeId() != QMetaType::QString
            || (arguments.size() == 2 && !arguments.at(1).toString().isEmpty()))
            throw Failure(errors::WrongArguments, QStringLiteral("Wrong number of arguments or invalid property assignment"));
        // LoadSkin answers true on success; every refusal throws instead of answering false.
        loadSkin(arguments.at(0).toString());
        return true;
    case skinmember::ApplyWindow:
        if (arguments.size() != 1)
            throw Failure(errors::WrongArguments, QStringLiteral("Wrong number of arguments or invalid property assignment"));
        applyToWindow(toInt32(arguments.at(0)));
        return {};
    default:
        throw unknownMember(member);
    }
}

void QtSkinEngine::checkStyleSheet(const QString &sheet, const QString &fileName)
{
    if (hasControlCharacters(sheet))
        throw Failure(SkinRefused,
                      QStringLiteral("The skin file %1 is damaged: it holds characters that a style sheet cannot hold")
                          .arg(fileName));
    // The application check comes after the text scan, so a damaged file is refused even when no
    // widget application exists.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw Failure(SkinRefused, QStringLiteral("The skin engine needs the application's windows"));
    g_parseFailed = false;
    g_previousHandler = qInstallMessageHandler(watchParseWarnings);
    {
        // The probe lives in this inner scope, so it is destroyed before the previous handler is
        // put back. ensurePolished makes Qt parse the sheet now, while the watching handler is
        // installed.
        QWidget probe;
        probe.setStyleSheet(sheet);
        probe.ensurePolished();
    }
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
    if (g_parseFailed)
        throw Failure(SkinRefused,
                      QStringLiteral("The skin file %1 is damaged: its style sheet cannot be parsed").arg(fileName));
}

void QtSkinEngine::loadSkin(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(errors::PathFileAccessError, QStringLiteral("The skin file %1 cannot be read: %2").arg(path, file.errorString()));
    // The size is checked before reading, so an oversized file is never read into memory.
    if (file.size() > MaximumSkinSize)
        throw Failure(SkinRefused, QStringLiteral("The skin file %1 is too large to be a skin").arg(path));
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString sheet = decoder.decode(bytes);
    if (decoder.hasError())
        throw Failure(SkinRefused, QStringLiteral("The skin file %1 is damaged: it is not UTF-8 text").arg(path));
    // A leading byte-order mark decodes to U+FEFF and is removed before the check.
    if (sheet.startsWith(QChar(0xFEFF)))
        sheet.remove(0, 1);
    // The sheet is stored only after it passes, so a refused file leaves the previous skin in
    // force.
    checkStyleSheet(sheet, path);
    // A new skin replaces the old one on every window that shows it.
    m_sheet = sheet;
    m_loaded = true;
    if (m_enabled)
        showSkin();
}

void QtSkinEngine::applyToWindow(qint32 handle)
{
    if (!m_loaded)
        throw Failure(errors::InvalidProcedureCall, QStringLiteral("No skin has been loaded"));
    // Casting through quint32 keeps the handle's 32 bits unsigned, so -1 becomes 0xFFFFFFFF before
    // the lookup.
    QWidget *window = QWidget::find(WId(quint32(handle)));
    if (!window || !window->isWindow())
        throw Failure(errors::InvalidProcedureCall, QStringLiteral("No window has the handle %1").arg(handle));
    if (!m_windows.contains(window))
        m_windows.append(window);
    // The application-wide bit is read here, so a later change to Options takes effect only at the
    // next ApplyWindow.
    m_applicationWide = m_options & skinoption::ApplicationWide;
    if (m_enabled)
        showSkin();
}

void QtSkinEngine::showSkin()
{
    // Nothing is shown until a skin is loaded and at least one window has been applied, even in
    // application-wide mode.
    if (!m_loaded || m_windows.isEmpty())
        return;
    if (m_uniformBase && !m_uniformBaseShown) {
        // Setting a style polishes every widget again; where the platform's
        // style is the uniform base already, that work would change nothing.
        const QString base = QStringLiteral("Fusion");
        if (QApplication::style()->name().compare(base, Qt::CaseInsensitive) != 0) {
            if (QStyle *style = QStyleFactory::create(base))
                QApplication::setStyle(style);
        }
        // Set once per engine, and hideSkin does not put the previous style back.
        m_uniformBaseShown = true;
    }
    if (m_applicationWide) {
        qApp->setStyleSheet(m_sheet);
        // In application-wide mode the per-window sheets are left untouched.
        return;
    }
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        if (window)
            window->setStyleSheet(m_sheet);
    }
}

void QtSkinEngine::hideSkin()
{
    // Both the application sheet and every window's sheet are cleared, which covers windows
    // skinned before the mode changed.
    if (m_applicationWide)
        qApp->setStyleSheet(QString());
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        if (window)
            window->setStyleSheet(QString());
    }
}

} // namespace vantor
