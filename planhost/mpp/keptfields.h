#pragma once

#include "byteview.h"
#include "fieldmap.h"
#include "fieldvalues.h"

#include <span>

namespace planhost::mpp {

// The fields of a table that the model keeps as text (FieldValues), each
// found where the file's own field map puts it and written in the form
// Project XML gives it. Every row was checked against the XML twins that
// the desktop plan application saved of the same plans, in MPP9, MPP12 and
// both MPP14 layouts.
class KeptFields
{
public:
    enum class Encoding {
        Work,     // double, thousandths of a minute
        Duration, // 32-bit, tenths of a minute
        Date,     // a date word (mppvalues)
        Number,   // 16-bit, unsigned
    };
    struct Field
    {
        const char *element; // the Project XML element
        int fieldNumber;
        Encoding encoding;
    };

    static std::span<const Field> taskFields();

    // The values of one fixed record; a field the map lacks, that does not
    // fit the record or holds no value ("no date", a work beyond any plan)
    // is left out.
    static FieldValues read(std::span<const Field> fields, const FieldMap &map, const ByteView &record);
};

} // namespace planhost::mpp
