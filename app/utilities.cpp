/*
 * Small helpers: an exact-text search over a file list, cutting and setting the application title,
 * and a one-in-a-hundred visit to the web site.
 */
#include "utilities.h"

#include "dialogs.h"
#include "failure.h"
#include "filelistview.h"
#include "randomsource.h"
#include "shell.h"

#include <QTime>
#include <QUrl>

namespace vantor {

bool ListContains(const FileListView &list, const QString &text)
{
    const FileListModel &items = list.items();
    const int n = items.count();
    bool found = false;
    // Positions run from 1 to count, and the scan goes on after a match, so the answer is true
    // when any entry matches.
    for (int position = 1; position <= n; ++position) {
        if (items.text(position) == text)
            found = true;
    }
    return found;
}

QString CutAppTitle(QString title)
{
    do {
        const int lastSpace = title.lastIndexOf(QLatin1Char(' '));
        // With no space left the title is returned as it is, so a single word longer than 40
        // characters stays whole.
        if (lastSpace < 0)
            break;
        title.truncate(lastSpace);
    } while (title.size() > 40);
    return title;
}

void SetAppTitle()
{
    setApplicationTitle(CutAppTitle(QString::fromLatin1(ProductTitle)));
}

void VisitWebSiteAtRandom(RandomSource &random, Shell &shell)
{
    // Seeding with whole seconds since midnight means two starts within the same second draw the
    // same number.
    random.seed(unsigned(QTime::currentTime().msecsSinceStartOfDay() / 1000));
    // A fraction of 0.065 gives int(6.5) + 1 = 7, the only draw that opens the site; shell.open
    // runs only then.
    const int draw = int(100.0 * random.nextFraction()) + 1;
    if (draw == 7 && !shell.open(QUrl(QString::fromLatin1(WebSiteAddress))))
        throw Failure(errors::FileNotFound, QStringLiteral("The web site could not be opened"));
}

} // namespace vantor
