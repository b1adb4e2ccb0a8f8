#pragma once

#include "fieldvalues.h"

#include <span>
#include <string_view>
#include <vector>

namespace planhost {

// The order Project XML gives the elements of each part of a plan, as the
// desktop plan application writes them, and which of them the writer makes
// from the model's own members. The readers keep every other element as it
// came (FieldValues), and the writer puts those back in their places.
class MspdiSchema
{
public:
    // SummaryTask: the project summary row, a task of which the writer makes
    // only the name, dates and outline.
    enum class Part { Project, Task, Resource, Assignment, Calendar, SummaryTask };

    // The place of an element among its part's children; -1 for a name the
    // schema does not give that part.
    static int rank(Part part, std::string_view name);

    // True for the elements the writer makes from the model's members (or
    // works out, as the outline number): a reader keeps no copy of them.
    static bool isWritten(Part part, std::string_view name);

    // Values the schema needs, or the application reads, that the writer
    // gives a part when it holds none of its own; a reader keeps no copy of
    // a value equal to its default, since the writer gives it anyway.
    struct Default
    {
        std::string_view name;
        std::string_view value;
    };
    static std::span<const Default> defaults(Part part);
    static bool isDefault(Part part, std::string_view name, std::string_view value);

    // What the schema says of one element of a part, looked up once: its
    // place, whether the writer makes it, its default (empty: none) and its
    // name in the model's vocabulary.
    struct Element
    {
        int rank = -1;
        bool written = false;
        std::string_view defaultValue;
        FieldValues::Name name;
    };
    // nullptr for a name the schema gives the part no place and the writer
    // does not make.
    static const Element *element(Part part, std::string_view name);
    // Every name element() knows for a part: for a reader's own table of the
    // elements it reads, looked up once beside what the schema says.
    static std::vector<std::string_view> names(Part part);

    // The built-in resource (UID 0) that the writer gives a plan without
    // one, element by element: a reader keeps no copy of it.
    static FieldValues builtInResource();

    // A project that is calculated only when asked: the desktop plan
    // application's files have no element for it (the application keeps it
    // as an option of its own), so the file says it in an instruction
    // before the project, which other readers pass over.
    static constexpr const char *ManualCalculationInstruction = "<?planhost-calculation manual?>";
};

} // namespace planhost
