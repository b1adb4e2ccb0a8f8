#pragma once

#include "fieldvalues.h"

#include <string_view>

namespace planhost {

// Work and money among the values a task, resource or assignment keeps as
// Project XML writes them: work as a duration ("PT8H0M0S"), money in the
// currency's units. The derived values and the schedule's roll-up read and
// write them here.
class KeptAmounts
{
public:
    // Minutes of work; 0 when absent or not a duration.
    static double minutes(const FieldValues &values, std::string_view name);
    // Never below zero.
    static void setMinutes(FieldValues &values, std::string_view name, double minutes);
    // 0 when absent.
    static double money(const FieldValues &values, std::string_view name);
    // Rounded to the hundredth.
    static void setMoney(FieldValues &values, std::string_view name, double amount);
};

} // namespace planhost
