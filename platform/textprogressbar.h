#pragma once

#include <QProgressBar>

namespace vantor {

// A progress bar from 0 to 100 that shows a text of its own on the bar.
class TextProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit TextProgressBar(QWidget *parent = nullptr);

    // Real values are rounded to the nearest whole percent.
    void setProgress(double value);
    double progress() const { return m_progress; }
    void setBarText(const QString &text);
    const QString &barText() const { return m_text; }
    // What the bar shows: its own text, as it is.
    QString text() const override { return m_text; }

signals:
    void barTextChanged(const QString &text);

private:
    double m_progress = 0;
    QString m_text;
};

} // namespace vantor
