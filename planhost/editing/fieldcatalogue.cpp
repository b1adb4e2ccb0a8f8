/*
 * Holds the fixed lists of task and resource fields a table can show or edit, and converts between
 * the text a user sees or types and the text kept in a task's or resource's FieldValues. Each
 * CatalogueField takes one of four routes: a typed member handled by TaskFieldText, a Baseline
 * group picked by number, an ExtendedAttribute group picked by FieldID, or a named element.
 * Reading runs through storedValue and then displayText. Writing runs through storedText, which
 * checks the text and throws vantor::Failure (InvalidArgument) before anything changes, and then
 * through setStoredValue. Both lists are built on first use and never changed, so the pointers
 * returned by taskField and resourceField stay valid.
 */
#include "fieldcatalogue.h"

#include "failure.h"
#include "mspdiformat.h"
#include "mspdischema.h"
#include "customfieldids.h"

#include <QLocale>
#include <cmath>

namespace planhost {

namespace {

// Every rejected edit goes through here, so callers see a single error code and the reason as
// text.
[[noreturn]] void refuse(const QString &why)
{
    throw vantor::Failure(vantor::errors::InvalidArgument, why);
}

// The custom fields of tasks and resources, with their FieldIDs.
struct CustomRange
{
    const char *prefix;
    FieldKind kind;
    // Position i holds the FieldID of the field named prefix followed by i+1, so ids[0] belongs to
    // "Text1".
    QList<int> ids; // the FieldID of prefix1, prefix2, ...
};

QList<CustomRange> customRanges(CustomFieldIds::Owner owner, std::initializer_list<std::pair<const char *, FieldKind>> kinds)
{
    QList<CustomRange> ranges;
    for (const auto &[prefix, kind] : kinds) {
        const std::span<const int> ids = CustomFieldIds::of(owner, prefix);
        // The span is copied into a QList so the range keeps its own FieldIDs.
        ranges << CustomRange{prefix, kind, QList<int>(ids.begin(), ids.end())};
    }
    return ranges;
}

const QList<CustomRange> &taskCustomRanges()
{
    // The custom Start and Finish fields are given the Date kind, so they parse and display as
    // dates.
    static const QList<CustomRange> ranges = customRanges(
        CustomFieldIds::Owner::Task,
        {{"Text", FieldKind::Text}, {"Number", FieldKind::Number}, {"Flag", FieldKind::Flag}, {"Date", FieldKind::Date},
         {"Cost", FieldKind::Cost}, {"Duration", FieldKind::Duration}, {"Start", FieldKind::Date}, {"Finish", FieldKind::Date}});
    return ranges;
}

// Only those whose FieldIDs real files have shown.
const QList<CustomRange> &resourceCustomRanges()
{
    static const QList<CustomRange> ranges = customRanges(
        CustomFieldIds::Owner::Resource, {{"Text", FieldKind::Text}, {"Number", FieldKind::Number}, {"Flag", FieldKind::Flag}});
    return ranges;
}

// The element is the key in FieldValues. A field that cannot be typed is marked as kept from the
// file; setTaskText uses that mark to choose its refusal message.
CatalogueField kept(const char *name, const char *element, FieldKind kind, bool editable)
{
    CatalogueField field;
    field.name = QString::fromLatin1(name);
    field.element = element;
    field.kind = kind;
    field.editable = editable;
    field.keptFromFile = !editable;
    return field;
}

// A value planhost works out from others as edits go (DerivedValues): shown, never typed.
CatalogueField derived(const char *name, const char *element, FieldKind kind)
{
    // A field that is neither editable nor kept gets the "worked out" refusal in setTaskText.
    CatalogueField field = kept(name, element, kind, false);
    field.keptFromFile = false;
    return field;
}

CatalogueField typed(TaskFieldText::Field member, FieldKind kind, const char *name = nullptr)
{
    CatalogueField field;
    // Without an explicit name, the title comes from TaskFieldText. The element stays empty
    // because reads and writes go through the typed member.
    field.name = name ? QString::fromLatin1(name) : TaskFieldText::title(member);
    field.typed = member;
    field.kind = kind;
    field.editable = true;
    return field;
}

void appendCustom(QList<CatalogueField> &fields, const QList<CustomRange> &ranges)
{
    for (const CustomRange &range : ranges) {
        for (int i = 0; i < range.ids.size(); ++i) {
            CatalogueField field;
            // Names are numbered in the order of the ids, for example "Number1", "Number2", and
            // each carries its FieldID for the ExtendedAttribute lookup.
            field.name = QString::fromLatin1(range.prefix) + QString::number(i + 1);
            field.kind = range.kind;
            field.editable = true;
            field.customFieldId = range.ids.at(i);
            fields << field;
        }
    }
}

QList<CatalogueField> buildTaskFields()
{
    using F = TaskFieldText::Field;
    QList<CatalogueField> fields = {
        typed(F::Name, FieldKind::Text, "Name"),
        typed(F::Duration, FieldKind::Duration),
        typed(F::Start, FieldKind::Date),
        typed(F::Finish, FieldKind::Date),
        typed(F::Predecessors, FieldKind::Text),
        typed(F::ResourceNames, FieldKind::Text),
        typed(F::PercentComplete, FieldKind::Percent),
        typed(F::ConstraintType, FieldKind::Text),
        typed(F::ConstraintDate, FieldKind::Date),
        kept("Notes", "Notes", FieldKind::Text, true),
        kept("WBS", "WBS", FieldKind::Text, true),
        kept("Priority", "Priority", FieldKind::Integer, true),
        kept("Contact", "Contact", FieldKind::Text, true),
        kept("Hyperlink", "Hyperlink", FieldKind::Text, true),
        kept("Hyperlink Address", "HyperlinkAddress", FieldKind::Text, true),
        kept("Deadline", "Deadline", FieldKind::Date, true),
        kept("Fixed Cost", "FixedCost", FieldKind::Cost, true),
        kept("Effort Driven", "EffortDriven", FieldKind::Flag, true),
        derived("Work", "Work", FieldKind::Work),
        derived("Cost", "Cost", FieldKind::Cost),
        kept("Actual Work", "ActualWork", FieldKind::Work, false),
        derived("Remaining Work", "RemainingWork", FieldKind::Work),
        kept("Actual Cost", "ActualCost", FieldKind::Cost, false),
        derived("Remaining Cost", "RemainingCost", FieldKind::Cost),
    };
    // Choice fields store the index of a choice, so "1" shows as Fixed Duration.
    CatalogueField type = kept("Type", "Type", FieldKind::Choice, true);
    type.choices = {QStringLiteral("Fixed Units"), QStringLiteral("Fixed Duration"), QStringLiteral("Fixed Work")};
    fields << type;
    // Baselines as the file had them: planhost sets none.
    const struct
    {
        const char *suffix;
        const char *element;
        FieldKind kind;
    } baselineValues[] = {
        {"Start", "Start", FieldKind::Date}, {"Finish", "Finish", FieldKind::Date},
        {"Duration", "Duration", FieldKind::Duration}, {"Work", "Work", FieldKind::Work},
        {"Cost", "Cost", FieldKind::Cost},
    };
    // Eleven baselines (0 to 10) times five values give 55 fields. Number 0 leaves %1 empty and is
    // named "Baseline Start"; number 3 gives names such as "Baseline3 Work". The empty name passed
    // to kept is replaced here.
    for (int number = 0; number <= 10; ++number) {
        for (const auto &value : baselineValues) {
            CatalogueField field = kept("", value.element, value.kind, false);
            field.name = QStringLiteral("Baseline%1 %2")
                             .arg(number == 0 ? QString() : QString::number(number), QLatin1String(value.suffix));
            // A baseline of 0 or more makes storedValue read from the Baseline group with that
            // Number instead of from the element.
            field.baseline = number;
            fields << field;
        }
    }
    appendCustom(fields, taskCustomRanges());
    return fields;
}

QList<CatalogueField> buildResourceFields()
{
    // Name and Base Calendar have no element and are not custom. resourceText and setResourceText
    // recognise them by that and handle them through the Resource members instead of its fields.
    CatalogueField name;
    name.name = QStringLiteral("Name");
    name.editable = true;
    CatalogueField type = kept("Type", "Type", FieldKind::Choice, true);
    type.choices = {QStringLiteral("Material"), QStringLiteral("Work"), QStringLiteral("Cost")};
    CatalogueField accrue = kept("Accrue At", "AccrueAt", FieldKind::Choice, true);
    // Code 0 has no text, so a stored "0" displays as "0" and cannot be chosen by typing.
    accrue.choices = {QString(), QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Prorated")};
    CatalogueField calendar;
    calendar.name = QStringLiteral("Base Calendar");
    QList<CatalogueField> fields = {
        name,
        type,
        kept("Initials", "Initials", FieldKind::Text, true),
        kept("Group", "Group", FieldKind::Text, true),
        kept("Max Units", "MaxUnits", FieldKind::Units, true),
        kept("Standard Rate", "StandardRate", FieldKind::Rate, true),
        kept("Overtime Rate", "OvertimeRate", FieldKind::Rate, true),
        kept("Cost Per Use", "CostPerUse", FieldKind::Cost, true),
        accrue,
        calendar,
        kept("Email Address", "EmailAddress", FieldKind::Text, true),
        kept("Notes", "Notes", FieldKind::Text, true),
        kept("Work", "Work", FieldKind::Work, false),
        kept("Cost", "Cost", FieldKind::Cost, false),
    };
    appendCustom(fields, resourceCustomRanges());
    return fields;
}

// Matching ignores case and returns the first match, or nullptr. The pointer refers into the
// static list passed in.
const CatalogueField *byName(const QList<CatalogueField> &fields, const QString &name)
{
    for (const CatalogueField &field : fields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

QString number(double value)
{
    // Fifteen significant digits in 'g' format drop trailing zeros: 1234.5 becomes "1234.5", not
    // "1234.500000".
    return QString::number(value, 'g', 15);
}

double parseNumber(const QString &text, const QString &what)
{
    bool ok = false;
    // The C locale accepts only a dot as decimal mark, so "1,5" is refused. Infinities and NaN
    // parse but fail the isfinite check.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        refuse(QStringLiteral("\"%1\" is not %2.").arg(text.trimmed(), what));
    return value;
}

QString currencyText(const Project &project, double amount)
{
    const QString symbol = project.fields().value("CurrencySymbol");
    // Two digits are used when the project names none, clamped to 0–10. For example, symbol "€",
    // position 3 and amount 12.5 give "12.50 €".
    const int digits = project.fields().contains("CurrencyDigits") ? project.fields().value("CurrencyDigits").toInt() : 2;
    const QString figure = QLocale::c().toString(amount, 'f', std::clamp(digits, 0, 10));
    // 0: $1, 1: 1$, 2: $ 1, 3: 1 $.
    switch (project.fields().value("CurrencySymbolPosition").toInt()) {
    case 1: return figure + symbol;
    case 2: return symbol + u' ' + figure;
    case 3: return figure + u' ' + symbol;
    default: return symbol + figure;
    }
}

double parseCurrency(const Project &project, const QString &text)
{
    QString figure = text.trimmed();
    const QString symbol = project.fields().value("CurrencySymbol");
    // Every occurrence of the symbol, and of "$", is removed wherever it stands before parsing, so
    // "€ 12" parses as 12.
    if (!symbol.isEmpty())
        figure.remove(symbol);
    figure.remove(u'$');
    return parseNumber(figure, QStringLiteral("an amount of money"));
}

DurationUnit unitOf(const Project &project, const QString &durationFormat)
{
    // An empty or unknown DurationFormat code falls back to the project's default unit.
    if (!durationFormat.isEmpty()) {
        if (const auto unit = MspdiFormat::unitOfCode(durationFormat.toInt()))
            return *unit;
    }
    return project.defaultDurationUnit();
}

// The index of the custom field's value among the values' ExtendedAttribute groups, or -1.
int customIndex(const QList<FieldValues> &attributes, int fieldId)
{
    // FieldIDs are compared as decimal text, exactly as the groups hold them.
    const QString id = QString::number(fieldId);
    for (int i = 0; i < attributes.size(); ++i) {
        if (attributes.at(i).value("FieldID") == id)
            return i;
    }
    return -1;
}

// The stored value of a kept field and, for durations, the unit it was shown in.
struct StoredValue
{
    QString text;
    QString durationFormat;
};

StoredValue storedValue(const FieldValues &values, const CatalogueField &field,
                        std::optional<MspdiSchema::Part> part = std::nullopt)
{
    // Custom fields read Value and DurationFormat from their ExtendedAttribute group. When that
    // group is missing, the value is empty.
    if (field.isCustom()) {
        const QList<FieldValues> attributes = values.groups("ExtendedAttribute");
        const int index = customIndex(attributes, field.customFieldId);
        if (index < 0)
            return {};
        return {attributes.at(index).value("Value"), attributes.at(index).value("DurationFormat")};
    }
    // Baseline fields read the element from the group whose Number matches, along with that
    // group's DurationFormat.
    if (field.baseline >= 0) {
        const QString number = QString::number(field.baseline);
        for (const FieldValues &baseline : values.groups("Baseline")) {
            if (baseline.value("Number") == number)
                return {baseline.value(field.element.toStdString()), baseline.value("DurationFormat")};
        }
        return {};
    }
    const std::string element = field.element.toStdString();
    // Readers keep no copy of a value equal to the schema's default (a work resource).
    if (part && !values.contains(element)) {
        for (const MspdiSchema::Default &fallback : MspdiSchema::defaults(*part)) {
            if (fallback.name == element)
                return {QString::fromUtf8(fallback.value.data(), qsizetype(fallback.value.size())), {}};
        }
    }
    return {values.value(element), {}};
}

void setStoredValue(const Project &project, FieldValues &values, const CatalogueField &field, const QString &text)
{
    // storedText checks the text first and throws before values is touched. The previous text is
    // read without a schema part, so defaults are not used as the earlier date.
    const QString stored = FieldCatalogue::storedText(project, field, text, storedValue(values, field).text);
    if (!field.isCustom()) {
        values.setValue(field.element.toStdString(), stored);
        return;
    }
    QList<FieldValues> attributes = values.groups("ExtendedAttribute");
    const int index = customIndex(attributes, field.customFieldId);
    // Empty input gives a null text, which removes the custom field's group altogether instead of
    // storing an empty Value.
    if (stored.isNull()) {
        if (index >= 0)
            attributes.removeAt(index);
    } else {
        FieldValues attribute;
        if (index >= 0) {
            attribute = attributes.at(index);
        } else {
            // A new group starts with its FieldID so that customIndex can find it later.
            attribute.append("FieldID", QString::number(field.customFieldId));
        }
        attribute.setValue("Value", stored);
        // The unit the text was typed in is recorded, so displayText shows the value in that same
        // unit again.
        if (field.kind == FieldKind::Duration)
            attribute.setValue("DurationFormat", QString::number(MspdiFormat::codeOf(
                                                     DurationText::parse(text, project.workTime(), project.defaultDurationUnit()).unit,
                                                     false)));
        if (index >= 0)
            attributes[index] = attribute;
        else
            attributes << attribute;
    }
    // All ExtendedAttribute groups are written back together, including those of other custom
    // fields.
    values.setGroups("ExtendedAttribute", attributes);
}

} // namespace

const QList<CatalogueField> &FieldCatalogue::taskFields()
{
    // Built once on first call. Later calls return the same list, so pointers into it stay valid.
    static const QList<CatalogueField> fields = buildTaskFields();
    return fields;
}

const QList<CatalogueField> &FieldCatalogue::resourceFields()
{
    static const QList<CatalogueField> fields = buildResourceFields();
    return fields;
}

const CatalogueField *FieldCatalogue::taskField(const QString &name)
{
    return byName(taskFields(), name);
}

const CatalogueField *FieldCatalogue::resourceField(const QString &name)
{
    return byName(resourceFields(), name);
}

QString FieldCatalogue::title(const Project &project, const CatalogueField &field)
{
    if (!field.isCustom())
        return field.name;
    // Custom fields take the Alias from the project's matching definition. With no definition, or
    // an empty alias, the catalogue name such as "Text1" is used.
    const QList<FieldValues> definitions = project.customFieldDefinitions();
    const int index = customIndex(definitions, field.customFieldId);
    const QString alias = index >= 0 ? definitions.at(index).value("Alias") : QString();
    return alias.isEmpty() ? field.name : alias;
}

QString FieldCatalogue::displayText(const Project &project, const CatalogueField &field, const QString &stored,
                                    const QString &durationFormat)
{
    // An empty stored flag reads as "No". Any other empty value shows as empty.
    if (stored.isEmpty())
        return field.kind == FieldKind::Flag ? QStringLiteral("No") : QString();
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Integer:
        return stored;
    case FieldKind::Number: {
        bool ok = false;
        const double value = stored.toDouble(&ok);
        // When stored text does not parse, it is shown unchanged in this and the cases that
        // follow.
        return ok ? number(value) : stored;
    }
    case FieldKind::Duration:
    case FieldKind::Work: {
        const auto minutes = MspdiFormat::parseDuration(stored.toStdString());
        if (!minutes)
            return stored;
        // Work is always shown in hours. Durations use the unit recorded with the value, or the
        // project default.
        const DurationUnit unit = field.kind == FieldKind::Work ? DurationUnit::Hours : unitOf(project, durationFormat);
        return DurationText::format({*minutes, unit, false}, project.workTime());
    }
    case FieldKind::Date: {
        const auto moment = MspdiFormat::parseDateTime(stored.toStdString());
        return moment ? TaskFieldText::dateText(*moment) : stored;
    }
    case FieldKind::Flag:
        return stored == u"1" || stored.compare(u"true", Qt::CaseInsensitive) == 0 ? QStringLiteral("Yes")
                                                                                   : QStringLiteral("No");
    case FieldKind::Cost: {
        bool ok = false;
        // Costs are stored in hundredths: "1250" becomes 12.5 and shows as "$12.50" with symbol
        // "$", two digits and position 0.
        const double hundredths = stored.toDouble(&ok);
        return ok ? currencyText(project, hundredths / 100) : stored;
    }
    case FieldKind::Percent:
        return stored + u'%';
    case FieldKind::Units: {
        bool ok = false;
        const double fraction = stored.toDouble(&ok);
        // Units are stored as a fraction: "0.5" shows as "50%", and "1.23456" rounds to "123.46%".
        return ok ? number(std::round(fraction * 10000) / 100) + u'%' : stored;
    }
    case FieldKind::Rate: {
        bool ok = false;
        const double perHour = stored.toDouble(&ok);
        // Rates are stored as an amount per hour in currency units, not hundredths.
        return ok ? currencyText(project, perHour) + QStringLiteral("/hr") : stored;
    }
    case FieldKind::Choice: {
        bool ok = false;
        const int code = stored.toInt(&ok);
        // The code must fall inside the list and name a choice that is not empty; otherwise the
        // raw code is shown.
        return ok && code >= 0 && code < field.choices.size() && !field.choices.at(code).isEmpty() ? field.choices.at(code)
                                                                                                    : stored;
    }
    }
    return stored;
}

QString FieldCatalogue::storedText(const Project &project, const CatalogueField &field, const QString &typedText,
                                   const QString &previous)
{
    const QString text = typedText.trimmed();
    // Blank or whitespace-only input returns a null string, meaning the value is cleared.
    if (text.isEmpty())
        return {};
    switch (field.kind) {
    case FieldKind::Text:
        // Text is kept as typed, surrounding spaces included.
        return typedText;
    case FieldKind::Number:
        return number(parseNumber(text, QStringLiteral("a number")));
    case FieldKind::Integer: {
        bool ok = false;
        const int value = text.toInt(&ok);
        // Priorities run from 0 to 1000.
        if (!ok || value < 0 || value > 1000)
            refuse(QStringLiteral("\"%1\" is not a whole number from 0 to 1000.").arg(text));
        return QString::number(value);
    }
    case FieldKind::Duration:
    case FieldKind::Work: {
        // A bare number counts as hours for Work and as the project's default unit for durations.
        const DurationValue duration = DurationText::parse(
            text, project.workTime(), field.kind == FieldKind::Work ? DurationUnit::Hours : project.defaultDurationUnit());
        if (duration.minutes < 0)
            refuse(QStringLiteral("\"%1\" is not a duration: a duration cannot be negative.").arg(text));
        return QString::fromLatin1(MspdiFormat::formatDuration(duration.minutes));
    }
    case FieldKind::Date: {
        const auto before = MspdiFormat::parseDateTime(previous.toStdString());
        // The previous value, if it parses, is passed to parseDate; otherwise a null QDateTime is
        // passed.
        return QString::fromLatin1(MspdiFormat::formatDateTime(TaskFieldText::parseDate(text, before.value_or(QDateTime()))));
    }
    case FieldKind::Flag: {
        static const QStringList yes = {QStringLiteral("yes"), QStringLiteral("true"), QStringLiteral("1")};
        static const QStringList no = {QStringLiteral("no"), QStringLiteral("false"), QStringLiteral("0")};
        // Case is ignored: "YES", "true" and "1" all store "1".
        if (yes.contains(text, Qt::CaseInsensitive))
            return QStringLiteral("1");
        if (no.contains(text, Qt::CaseInsensitive))
            return QStringLiteral("0");
        refuse(QStringLiteral("\"%1\" is neither Yes nor No.").arg(text));
    }
    case FieldKind::Cost:
        // The amount is turned into hundredths rounded to two decimals: "12.5" gives 1250 and
        // stores "1250". Negative costs are allowed here.
        return number(std::round(parseCurrency(project, text) * 100 * 100) / 100);
    case FieldKind::Rate: {
        QString figure = text;
        // The suffix is cut at the last slash, so "$40/hr" parses as "$40" and stores "40".
        if (figure.endsWith(QStringLiteral("/hr"), Qt::CaseInsensitive) || figure.endsWith(QStringLiteral("/h"), Qt::CaseInsensitive))
            figure = figure.left(figure.lastIndexOf(u'/'));
        const double rate = parseCurrency(project, figure);
        if (rate < 0)
            refuse(QStringLiteral("\"%1\" is not a rate: a rate cannot be negative.").arg(text));
        return number(rate);
    }
    case FieldKind::Percent:
    case FieldKind::Units: {
        QString figure = text;
        if (figure.endsWith(u'%'))
            figure.chop(1);
        const double percent = parseNumber(figure, QStringLiteral("a percentage"));
        // Percent must fall between 0 and 100, while Units only need to be 0 or more, since units
        // may pass 100%.
        if (percent < 0 || (field.kind == FieldKind::Percent && percent > 100))
            refuse(QStringLiteral("\"%1\" is not a percentage %2.")
                       .arg(text, field.kind == FieldKind::Percent ? QStringLiteral("from 0 to 100")
                                                                   : QStringLiteral("of 0 or more")));
        // Units are stored as a fraction ("150%" gives "1.5"). Percent is rounded to a whole
        // number ("45.6%" gives "46").
        return field.kind == FieldKind::Units ? number(percent / 100) : QString::number(std::lround(percent));
    }
    case FieldKind::Choice: {
        for (int code = 0; code < field.choices.size(); ++code) {
            // Matching ignores case and skips empty choices, so "fixed work" stores "2".
            if (!field.choices.at(code).isEmpty() && field.choices.at(code).compare(text, Qt::CaseInsensitive) == 0)
                return QString::number(code);
        }
        QStringList names;
        for (const QString &choice : field.choices) {
            if (!choice.isEmpty())
                names << choice;
        }
        // The message lists only the choices that can be typed.
        refuse(QStringLiteral("\"%1\" is not a %2: use %3.").arg(text, field.name, names.join(QStringLiteral(", "))));
    }
    }
    return typedText;
}

QString FieldCatalogue::taskText(const Project &project, int row, const CatalogueField &field)
{
    const Task &task = project.task(row);
    // Blank rows show nothing in every field.
    if (task.blank)
        return {};
    if (field.typed)
        return TaskFieldText::editText(project, row, *field.typed);
    // Passing the Task part lets a value the file left out show as the schema's default.
    const StoredValue value = storedValue(task.fields, field, MspdiSchema::Part::Task);
    return displayText(project, field, value.text, value.durationFormat);
}

void FieldCatalogue::setTaskText(Project &project, int row, const CatalogueField &field, const QString &text)
{
    // Typed fields go straight to TaskFieldText::set, so the checks below do not apply to them.
    if (field.typed) {
        TaskFieldText::set(project, row, *field.typed, text);
        return;
    }
    const Task &task = project.task(row);
    if (task.blank)
        refuse(QStringLiteral("Row %1 is a blank row: it holds no task.").arg(task.id));
    // Derived fields are refused first, with their own reason; kept fields follow with theirs.
    if (!field.editable && !field.keptFromFile)
        refuse(QStringLiteral("%1 is worked out from the task's duration, resources and rates: it cannot be typed.")
                   .arg(field.name));
    if (!field.editable)
        refuse(QStringLiteral("%1 is kept as the file had it: planhost does not set it.").arg(field.name));
    // The edit works on a copy and assigns it only after setStoredValue returns, so a refused
    // value leaves the task as it was.
    FieldValues values = task.fields;
    setStoredValue(project, values, field, text);
    project.taskAt(row).fields = values;
}

QString FieldCatalogue::resourceText(const Project &project, int index, const CatalogueField &field)
{
    const Resource &resource = project.resources().at(index);
    // These are Name and Base Calendar. The calendar is looked up by uid and is empty when no
    // calendar matches.
    if (field.element.isEmpty() && !field.isCustom()) {
        if (field.name == u"Name")
            return resource.name;
        const Calendar *calendar = project.calendarByUid(resource.calendarUid);
        return calendar ? calendar->name : QString();
    }
    const StoredValue value = storedValue(resource.fields, field, MspdiSchema::Part::Resource);
    return displayText(project, field, value.text, value.durationFormat);
}

void FieldCatalogue::setResourceText(const Project &project, Resource &resource, const CatalogueField &field,
                                     const QString &text)
{
    // The editable check comes first, so read-only resource fields are refused before any routing.
    if (!field.editable)
        refuse(QStringLiteral("%1 is kept as the file had it: planhost does not set it.").arg(field.name));
    if (field.element.isEmpty() && !field.isCustom()) {
        const QString name = text.trimmed();
        if (name.isEmpty())
            refuse(QStringLiteral("A resource needs a name."));
        // The name is stored trimmed.
        resource.name = name;
        return;
    }
    // Checking happens in storedText before any change, so a refused value leaves resource.fields
    // as it was.
    setStoredValue(project, resource.fields, field, text);
}

} // namespace planhost
