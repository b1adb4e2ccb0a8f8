#pragma once

#include "chartdocument.h"

#include <QDialog>

class QDateEdit;
class QRadioButton;

namespace planhost {

// What to print or export: the dates (the whole plan, or from one day to
// another), the rows (all, or those shown) and the scale (fit to the page
// width, or the chart's zoom across pages); three choices, each of its own.
class OutputOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    // planStart, planFinish: the plan's dates the range starts from.
    OutputOptionsDialog(const ChartExportOptions &options, QDate planStart, QDate planFinish, const QString &title,
                        QWidget *parent = nullptr);

    // The options as chosen.
    ChartExportOptions options() const;

    QRadioButton *wholePlanButton() const { return m_wholePlan; }
    QRadioButton *betweenButton() const { return m_between; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QRadioButton *allRowsButton() const { return m_allRows; }
    QRadioButton *shownRowsButton() const { return m_shownRows; }
    QRadioButton *fitButton() const { return m_fit; }
    QRadioButton *actualSizeButton() const { return m_actual; }

private:
    ChartExportOptions m_options;
    QRadioButton *m_wholePlan, *m_between, *m_allRows, *m_shownRows, *m_fit, *m_actual;
    QDateEdit *m_from, *m_to;
};

} // namespace planhost
