#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <string_view>

namespace planhost {

// The values of a task, resource, assignment, calendar or of the project
// that planhost keeps without a member of their own: each one an element of
// the plan's vocabulary (the names Project XML gives them) with its text,
// or a group of values inside one element (a baseline, a custom field's
// value, a rate). They stay in the order they came, repeated names
// included, so that a plan saved again holds them as it had them.
//
// Stored as one compact byte string: names of the vocabulary take one or two
// bytes, a short value a few more, and none at all costs nothing beyond
// the empty string. A plain value: copy it, compare it.
class FieldValues
{
public:
    // A name looked up in the vocabulary once, for appending many values of
    // it (a reader's element names).
    class Name
    {
    public:
        explicit Name(std::string_view name);
        std::string_view text() const { return m_text; }

    private:
        friend class FieldValues;
        std::string_view m_text;
        int m_code = 0;
    };

    // One element as a walk over the values gives it.
    struct Entry
    {
        QByteArray name;
        bool group = false;
        // The text of a value (UTF-8 as stored); the stored values of a group.
        QByteArray payload;

        QString text() const { return QString::fromUtf8(payload); }
        FieldValues children() const;
    };

    bool isEmpty() const { return m_data.isEmpty(); }
    // Every entry, in order.
    QList<Entry> entries() const;

    // Appends a value, or a group of values, after the last one.
    void append(std::string_view name, const QString &text);
    // The same with text already in UTF-8, under a name looked up before.
    void appendUtf8(const Name &name, std::string_view text);
    void appendGroup(std::string_view name, const FieldValues &group);

    bool contains(std::string_view name) const;
    // The text of the first value of that name; a null string when none.
    QString value(std::string_view name) const;
    // Replaces the first value of that name (the rest of that name go), or
    // appends it; a null text removes every value of that name.
    void setValue(std::string_view name, const QString &text);
    // Removes every value and group of that name.
    void remove(std::string_view name);

    // The groups of that name, in order.
    QList<FieldValues> groups(std::string_view name) const;
    // Replaces the groups of that name by these, where the first of them
    // stood (at the end when there was none).
    void setGroups(std::string_view name, const QList<FieldValues> &groups);

    // Room for values about to be appended, and giving back what is left:
    // a reader filling a part's values allocates twice, not once a value.
    void reserve(qsizetype bytes);
    void squeeze();
    // The values moved out into a copy of their exact size, leaving these
    // empty with their room kept: a reader appends part after part into
    // one room and allocates once a part.
    FieldValues take();

    // The stored bytes: what the values cost in memory.
    qsizetype byteSize() const { return m_data.size(); }

    bool operator==(const FieldValues &) const = default;

private:
    template<typename Visit> void walk(Visit &&visit) const;
    void appendEntry(std::string_view name, bool group, std::string_view payload);
    void appendEntry(int code, std::string_view name, bool group, std::string_view payload);

    QByteArray m_data;
};

} // namespace planhost
