#pragma once

#include <QByteArray>
#include <QtEndian>

namespace planhost::mpp {

// Bounds-checked little-endian reads from a byte array: a read that does not
// fit gives false and leaves the value alone, so callers decide what a short
// record means.
class ByteView
{
public:
    ByteView() = default;
    explicit ByteView(const QByteArray &bytes) : m_data(bytes.constData()), m_size(bytes.size()) {}
    ByteView(const char *data, qint64 size) : m_data(data), m_size(size) {}

    qint64 size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const char *data() const { return m_data; }
    QByteArray toByteArray() const { return QByteArray(m_data, m_size); }
    bool fits(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
    }
    // The bytes from offset, at most length of them.
    ByteView mid(qint64 offset, qint64 length) const
    {
        if (offset < 0 || offset > m_size)
            return {};
        return ByteView(m_data + offset, std::min(length, m_size - offset));
    }

    template <typename T>
    bool read(qint64 offset, T *value) const
    {
        if (!fits(offset, sizeof(T)))
            return false;
        *value = qFromLittleEndian<T>(m_data + offset);
        return true;
    }
    // The value, or fallback when it does not fit.
    template <typename T>
    T value(qint64 offset, T fallback = 0) const
    {
        T result = fallback;
        read(offset, &result);
        return result;
    }

private:
    const char *m_data = nullptr;
    qint64 m_size = 0;
};

} // namespace planhost::mpp
