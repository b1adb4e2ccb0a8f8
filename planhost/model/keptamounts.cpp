/*
 * Converts work and money kept as FieldValues text to and from numbers: work as minutes through
 * XmlDuration, money as a plain decimal, with an absent or unreadable value read as 0.
 */
#include "keptamounts.h"

#include "xmlduration.h"

#include <algorithm>
#include <cmath>

namespace planhost {

double KeptAmounts::minutes(const FieldValues &values, std::string_view name)
{
    const QString text = values.value(name);
    if (text.isEmpty())
        return 0;
    return XmlDuration::parse(text.toStdString()).value_or(0);
}

void KeptAmounts::setMinutes(FieldValues &values, std::string_view name, double minutes)
{
    values.setValue(name, QString::fromLatin1(XmlDuration::format(std::max(0.0, minutes))));
}

double KeptAmounts::money(const FieldValues &values, std::string_view name)
{
    return values.value(name).toDouble();
}

void KeptAmounts::setMoney(FieldValues &values, std::string_view name, double amount)
{
    // 19.999 becomes round(1999.9) / 100 = 20.
    values.setValue(name, QString::number(std::round(amount * 100) / 100, 'g', 15));
}

} // namespace planhost
