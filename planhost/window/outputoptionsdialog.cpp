/*
 * Lets the user make three separate export choices: the dates, the rows and the scale. Each choice
 * is a pair of radio buttons, and options() turns the buttons back into a ChartExportOptions. The
 * constructor checks one button in each pair from the options it is given. options() starts from a
 * copy of those options and overwrites only the range, the rows and the scale, so every other
 * field passes through unchanged.
 */
#include "outputoptionsdialog.h"

#include "timescale.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace planhost {

OutputOptionsDialog::OutputOptionsDialog(const ChartExportOptions &options, QDate planStart, QDate planFinish,
                                         const QString &title, QWidget *parent)
    : QDialog(parent), m_options(options)
{
    setWindowTitle(title);
    auto *form = new QFormLayout(this);
    // Buttons of one choice exclude each other, and only each other.
    const auto exclusive = [this](QRadioButton *first, QRadioButton *second, bool firstChecked) {
        // All six buttons share the dialog as parent, so Qt's automatic exclusivity would let only
        // one of the six be checked; a group of their own limits it to the pair.
        auto *group = new QButtonGroup(this);
        group->addButton(first);
        group->addButton(second);
        (firstChecked ? first : second)->setChecked(true);
    };

    m_wholePlan = new QRadioButton(tr("&The whole plan"), this);
    m_between = new QRadioButton(tr("&From"), this);
    // A from of NoTime stands for the whole plan; any real start checks the range button instead.
    exclusive(m_wholePlan, m_between, options.from == ChartRows::NoTime);
    // The edits always start at the plan's own dates, not at a range stored in the options.
    m_from = new QDateEdit(planStart, this);
    m_to = new QDateEdit(planFinish, this);
    auto *range = new QHBoxLayout;
    range->addWidget(m_between);
    range->addWidget(m_from);
    range->addWidget(new QLabel(tr("to"), this));
    range->addWidget(m_to);
    auto *dates = new QVBoxLayout;
    dates->addWidget(m_wholePlan);
    dates->addLayout(range);
    form->addRow(tr("Dates:"), dates);
    // Connected only after both dates are set, so the starting dates do not check the range button
    // by themselves.
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Choosing a date chooses the range.
        connect(edit, &QDateEdit::dateChanged, m_between, [this] { m_between->setChecked(true); });
    }

    m_allRows = new QRadioButton(tr("&All rows"), this);
    m_shownRows = new QRadioButton(tr("The rows &shown (collapsed summaries stay collapsed)"), this);
    exclusive(m_allRows, m_shownRows, options.rows == ChartExportOptions::Rows::All);
    auto *rows = new QVBoxLayout;
    rows->addWidget(m_allRows);
    rows->addWidget(m_shownRows);
    form->addRow(tr("Rows:"), rows);

    m_fit = new QRadioButton(tr("Fit to the page &width"), this);
    m_actual = new QRadioButton(tr("Actual si&ze (the chart's zoom), across pages"), this);
    exclusive(m_fit, m_actual, options.scale == ChartExportOptions::Scale::FitToPageWidth);
    auto *scale = new QVBoxLayout;
    scale->addWidget(m_fit);
    scale->addWidget(m_actual);
    form->addRow(tr("Scale:"), scale);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

ChartExportOptions OutputOptionsDialog::options() const
{
    ChartExportOptions chosen = m_options;
    // Both ends are reset first, so choosing the whole plan carries no earlier range along.
    chosen.from = chosen.to = ChartRows::NoTime;
    if (m_between->isChecked()) {
        // The dates are ordered, so entering them backwards still works. The end is midnight of
        // the day after the later date, so that day is included: a From three days after To gives
        // To's midnight up to midnight of the day after From.
        chosen.from = wallSeconds(QDateTime(std::min(m_from->date(), m_to->date()), QTime(0, 0)));
        chosen.to = wallSeconds(QDateTime(std::max(m_from->date(), m_to->date()).addDays(1), QTime(0, 0)));
    }
    chosen.rows = m_allRows->isChecked() ? ChartExportOptions::Rows::All : ChartExportOptions::Rows::Expanded;
    chosen.scale = m_fit->isChecked() ? ChartExportOptions::Scale::FitToPageWidth : ChartExportOptions::Scale::ActualSize;
    return chosen;
}

} // namespace planhost
