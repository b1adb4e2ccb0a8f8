#include "savetarget.h"

#include "failure.h"
#include "planfilereader.h"

#include <QFile>
#include <QFileInfo>

namespace planhost {

namespace {

// Extensions of plan formats other than Project XML: the binary plans and
// their templates, MPX, and the files of other plan applications.
const char *const OtherPlanExtensions[] = {"mpp", "mpt", "mpx", "gan", "planner", "pod"};

QString formatName(PlanFileReader::Format format)
{
    return format == PlanFileReader::Format::Mpx ? QStringLiteral("an MPX plan file") : QStringLiteral("a binary plan file");
}

bool refuse(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

bool SaveTarget::isAllowed(const QString &path, QString *reason)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    for (const char *extension : OtherPlanExtensions) {
        if (suffix == QLatin1String(extension))
            return refuse(reason, QStringLiteral("Cannot save \"%1\": planhost saves Project XML only, and .%2 is the name "
                                                 "of another plan format. Save it under a name ending in .xml.")
                                      .arg(path, suffix));
    }
    if (info.isFile()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const PlanFileReader::Format format = PlanFileReader::detect(file.read(512));
            if (format == PlanFileReader::Format::Mpx || format == PlanFileReader::Format::Mpp)
                return refuse(reason, QStringLiteral("Cannot save \"%1\": it is %2, and planhost saves Project XML only; "
                                                     "writing over it would lose what only that format holds. "
                                                     "Save it under a name ending in .xml.")
                                          .arg(path, formatName(format)));
        }
    }
    return true;
}

void SaveTarget::check(const QString &path)
{
    QString reason;
    if (!isAllowed(path, &reason))
        throw vantor::Failure(vantor::errors::PathFileAccessError, reason);
}

} // namespace planhost
