#pragma once

#include <span>
#include <string_view>

namespace planhost {

// The FieldIDs of the custom fields (Text1, Text2, ..., Number1, ...), as
// the desktop plan application numbers them in its files: the one table
// that readers, the field catalogue and the writer's callers share.
class CustomFieldIds
{
public:
    enum class Owner { Task, Resource, Assignment };
    // The FieldIDs of prefix1, prefix2, ... for a prefix such as "Text",
    // "Number", "Flag", "Date", "Cost", "Duration", "Start" or "Finish";
    // empty for one the owner has none of that files have shown.
    static std::span<const int> of(Owner owner, std::string_view prefix);
};

} // namespace planhost
