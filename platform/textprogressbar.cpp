#include "textprogressbar.h"

#include <cmath>

namespace vantor {

TextProgressBar::TextProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

void TextProgressBar::setProgress(double value)
{
    m_progress = value;
    setValue(int(std::lround(qBound(0.0, value, 100.0))));
}

void TextProgressBar::setBarText(const QString &text)
{
    m_text = text;
    update();
    emit barTextChanged(text);
}

} // namespace vantor
