#include "textprogressbar.h"

#include <cmath>

namespace vantor {

TextProgressBar::TextProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &TextProgressBar::showNow);
}

void TextProgressBar::setProgress(double value)
{
    m_progress = value;
    showSoon();
}

void TextProgressBar::setBarText(const QString &text)
{
    m_text = text;
    showSoon();
    emit barTextChanged(text);
}

void TextProgressBar::showSoon()
{
    if (m_showTimer.isActive())
        return;
    const qint64 sinceShown = m_sinceShown.isValid() ? m_sinceShown.elapsed() : ShowIntervalMs;
    if (sinceShown >= ShowIntervalMs)
        showNow();
    else
        m_showTimer.start(int(ShowIntervalMs - sinceShown));
}

void TextProgressBar::showNow()
{
    m_sinceShown.start();
    // A new text is marked for drawing first, so that a value change, which
    // the bar draws at once, draws both in one go.
    if (m_text != m_shownText) {
        m_shownText = m_text;
        update();
    }
    setValue(int(std::lround(qBound(0.0, m_progress, 100.0))));
}

} // namespace vantor
