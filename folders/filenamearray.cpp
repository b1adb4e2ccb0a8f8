/*
 * Keeps found file names at positions counted from m_lowerBound, with a parallel vector flagging
 * names the listing showed to be regular files. The filling code calls prepare, then append for
 * each name, then finish, which cuts the room to the names or collapses it to the empty 0..0 form.
 */
#include "filenamearray.h"

#include "failure.h"

namespace vantor {

FileNameArray::FileNameArray() : m_slots(1) {}

void FileNameArray::prepare()
{
    m_slots.assign(InitialRoom, QString());
    m_lowerBound = 1;
    m_count = 0;
    m_growths = 0;
    m_listedAsRegularFile.clear();
}

const QString &FileNameArray::at(int position) const
{
    if (position < lowerBound() || position > upperBound())
        throw Failure(errors::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return m_slots[size_t(position - m_lowerBound)];
}

bool FileNameArray::listedAsRegularFile(int position) const
{
    // at is called only for its bounds check, so a bad position throws the same Failure.
    at(position);
    const size_t index = size_t(position - m_lowerBound);
    return index < m_listedAsRegularFile.size() && m_listedAsRegularFile[index];
}

void FileNameArray::append(const QString &name, bool listedAsRegularFile)
{
    ++m_count;
    // After prepare the upper bound is 100; the 101st append grows the room to 150 slots and
    // counts one growth.
    if (m_count > upperBound()) {
        m_slots.resize(m_slots.size() + Growth);
        ++m_growths;
    }
    m_slots[size_t(m_count - 1)] = name;
    m_listedAsRegularFile.resize(size_t(m_count));
    m_listedAsRegularFile[size_t(m_count - 1)] = listedAsRegularFile;
}

void FileNameArray::finish()
{
    if (m_count == 0) {
        m_lowerBound = 0;
        m_slots.assign(1, QString());
        m_listedAsRegularFile.clear();
    } else if (m_count < upperBound()) {
        m_slots.resize(size_t(m_count));
    }
}

} // namespace vantor
