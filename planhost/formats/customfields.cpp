#include "customfields.h"

#include "mspdiformat.h"
#include "project.h"

#include <cmath>
#include <span>

namespace planhost {

namespace {

// The task fields' IDs, as the desktop plan application numbers them.
constexpr int TextIds[] = {188743731, 188743734, 188743737, 188743740, 188743743, 188743746, 188743747, 188743748,
                           188743749, 188743750, 188743997, 188743998, 188743999, 188744000, 188744001, 188744002,
                           188744003, 188744004, 188744005, 188744006, 188744007, 188744008, 188744009, 188744010,
                           188744011, 188744012, 188744013, 188744014, 188744015, 188744016};
constexpr int NumberIds[] = {188743767, 188743768, 188743769, 188743770, 188743771, 188743982, 188743983,
                             188743984, 188743985, 188743986, 188743987, 188743988, 188743989, 188743990,
                             188743991, 188743992, 188743993, 188743994, 188743995, 188743996};
constexpr int FlagIds[] = {188743752, 188743753, 188743754, 188743755, 188743756, 188743757, 188743758,
                           188743759, 188743760, 188743761, 188743972, 188743973, 188743974, 188743975,
                           188743976, 188743977, 188743978, 188743979, 188743980, 188743981};
constexpr int DateIds[] = {188743945, 188743946, 188743947, 188743948, 188743949,
                           188743950, 188743951, 188743952, 188743953, 188743954};
constexpr int DurationIds[] = {188743783, 188743784, 188743785, 188743955, 188743956,
                               188743957, 188743958, 188743959, 188743960, 188743961};

constexpr int ResourceTextIds[] = {205520904, 205520905, 205520926, 205520927, 205520928, 205520993, 205520994, 205520995,
                                   205520996, 205520997, 205521121, 205521122, 205521123, 205521124, 205521125, 205521126,
                                   205521127, 205521128, 205521129, 205521130, 205521131, 205521132, 205521133, 205521134,
                                   205521135, 205521136, 205521137, 205521138, 205521139, 205521140};
constexpr int ResourceNumberIds[] = {205521008, 205521009, 205521010, 205521011, 205521012, 205521101, 205521102,
                                     205521103, 205521104, 205521105, 205521106, 205521107, 205521108, 205521109,
                                     205521110, 205521111, 205521112, 205521113, 205521114, 205521115};
constexpr int ResourceFlagIds[] = {205521023, 205521024, 205521025, 205521026, 205521027, 205521028, 205521029,
                                   205521030, 205521031, 205521022, 205521091, 205521092, 205521093, 205521094,
                                   205521095, 205521096, 205521097, 205521098, 205521099, 205521100};

struct KindInfo
{
    const char *prefix;
    std::span<const int> ids;
};

const KindInfo TaskKinds[] = {{"Text", TextIds}, {"Number", NumberIds}, {"Flag", FlagIds}, {"Date", DateIds}, {"Duration", DurationIds}};
const KindInfo ResourceKinds[] = {{"Text", ResourceTextIds}, {"Number", ResourceNumberIds}, {"Flag", ResourceFlagIds}, {}, {}};

} // namespace

int CustomFields::define(Owner owner, Kind kind, const QString &alias)
{
    if (owner == Owner::Resource && (kind == Kind::Date || kind == Kind::Duration))
        kind = Kind::Text;
    const KindInfo &info = (owner == Owner::Task ? TaskKinds : ResourceKinds)[int(kind)];
    int &used = m_used[int(owner)][int(kind)];
    if (used >= int(info.ids.size()))
        return 0;
    const int fieldId = info.ids[used++];
    m_definitions << Definition{fieldId, QString::fromLatin1(info.prefix) + QString::number(used), alias};
    return fieldId;
}

void CustomFields::addValue(FieldValues &fields, int fieldId, const QString &value)
{
    if (fieldId == 0 || value.isEmpty())
        return;
    FieldValues group;
    group.append("FieldID", QString::number(fieldId));
    group.append("Value", value);
    fields.appendGroup("ExtendedAttribute", group);
}

QString CustomFields::numberText(double number)
{
    return QString::number(number, 'g', 15);
}

QString CustomFields::numberText(const QString &text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && std::isfinite(number) ? numberText(number) : QString();
}

QString CustomFields::flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

QString CustomFields::dateText(const QDateTime &dateTime)
{
    return dateTime.isValid() ? QString::fromLatin1(MspdiFormat::formatDateTime(dateTime)) : QString();
}

QString CustomFields::durationText(double minutes)
{
    return QString::fromLatin1(MspdiFormat::formatDuration(minutes));
}

void CustomFields::addTo(Project &project) const
{
    if (m_definitions.isEmpty())
        return;
    FieldValues definitions;
    for (const Definition &definition : m_definitions) {
        FieldValues one;
        one.append("FieldID", QString::number(definition.fieldId));
        one.append("FieldName", definition.fieldName);
        one.append("Alias", definition.alias);
        definitions.appendGroup("ExtendedAttribute", one);
    }
    project.fields().appendGroup("ExtendedAttributes", definitions);
}

} // namespace planhost
