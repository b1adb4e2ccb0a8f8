#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

namespace vantor {

// A progress bar from 0 to 100 that shows a text of its own on the bar.
// Its value and text change at once, but reach the screen at most every
// ShowIntervalMs: a join that moves the bar for each of thousands of tasks
// draws it as often as a person can follow, not once per task.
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

    static constexpr int ShowIntervalMs = 50;

signals:
    void barTextChanged(const QString &text);

private:
    void showSoon();
    void showNow();

    double m_progress = 0;
    QString m_text;
    QString m_shownText;
    QTimer m_showTimer;
    QElapsedTimer m_sinceShown;
};

} // namespace vantor
