/*
 * Turns automation Messages into length-prefixed byte frames and back, and moves those frames over
 * a socket. A frame is a 4-byte big-endian body length followed by the body. The body holds a kind
 * byte, request id and handle, then either an error number and text, nothing, or a member name
 * with tagged positional and named values. Writer and Reader handle the little-endian fields;
 * encode and encodeReply build frames, and decode checks a body down to its last byte. FrameBuffer
 * collects received bytes and hands out complete bodies, and sendAll pushes a frame through a
 * non-blocking socket, waiting with poll when the socket is full.
 */
#include "automationwire.h"

#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace vantor::automation::wire {

namespace {

// The tag numbers follow the order of Value::Type, because writeValue writes the type index and
// readValue reads it back as a Tag.
enum class Tag : quint8 { Empty = 0, Boolean, Integer, Real, Text, DateTime, Object };

[[noreturn]] void garbage(const char *what)
{
    // Every decoding problem becomes an AutomationError failure naming what was wrong.
    throw Failure(errors::AutomationError, QStringLiteral("Automation link: malformed message (%1)").arg(QLatin1String(what)));
}

// Appends fixed-size fields in little-endian order and texts as UTF-16
// units into a buffer that grows by doubling: a hand-written layout, because
// a call's cost is mostly this and the two system calls around it.
class Writer
{
public:
    // Writing starts after whatever the buffer already holds, such as the space reserved for the
    // length prefix.
    explicit Writer(QByteArray &bytes) : m_bytes(bytes), m_used(bytes.size()) {}
    // room grows the buffer ahead of need, so the destructor cuts it back to the bytes actually
    // written; the buffer is complete only once the Writer is gone.
    ~Writer() { m_bytes.resize(m_used); }
    template <typename T> void put(T value)
    {
        const T little = qToLittleEndian(value);
        // memcpy into the buffer avoids unaligned stores.
        std::memcpy(room(sizeof little), &little, sizeof little);
    }
    void put(double value)
    {
        quint64 bits;
        // A real travels as the raw 64 bits of the double, so it reads back exactly.
        std::memcpy(&bits, &value, sizeof bits);
        put(bits);
    }
    void put(const QString &text)
    {
        // A count of UTF-16 units comes first, then two bytes per unit: a two-unit text takes 4 +
        // 4 bytes.
        put(quint32(text.size()));
        char *out = room(size_t(text.size()) * 2);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            std::memcpy(out, text.utf16(), size_t(text.size()) * 2);
        } else {
            for (qsizetype i = 0; i < text.size(); ++i)
                qToLittleEndian<quint16>(text.at(i).unicode(), out + 2 * i);
        }
    }

private:
    char *room(size_t size)
    {
        if (m_used + qsizetype(size) > m_bytes.size())
            m_bytes.resize(qMax(2 * m_bytes.size(), m_used + qsizetype(size)));
        char *at = m_bytes.data() + m_used;
        m_used += qsizetype(size);
        return at;
    }

    QByteArray &m_bytes;
    qsizetype m_used;
};

// Reads what Writer wrote; any read past the end is garbage.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_at(bytes.data()), m_end(bytes.data() + bytes.size()) {}
    template <typename T> T take()
    {
        T value;
        need(sizeof value);
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return qFromLittleEndian(value);
    }
    double takeReal()
    {
        const quint64 bits = take<quint64>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QString takeText()
    {
        const quint32 units = take<quint32>();
        // The whole length is checked before the string is allocated, so a false unit count cannot
        // cause a large allocation.
        need(size_t(units) * 2);
        QString text(qsizetype(units), Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            std::memcpy(out, m_at, size_t(units) * 2);
        } else {
            for (quint32 i = 0; i < units; ++i)
                out[i] = qFromLittleEndian<quint16>(m_at + 2 * i);
        }
        m_at += size_t(units) * 2;
        return text;
    }
    quint32 takeCount()
    {
        const quint32 count = take<quint32>();
        // Every value takes at least one byte, so a larger count is a lie.
        if (count > quint32(m_end - m_at))
            garbage("count");
        return count;
    }
    bool atEnd() const { return m_at == m_end; }

private:
    void need(size_t size) const
    {
        if (size > size_t(m_end - m_at))
            garbage("truncated");
    }

    const char *m_at;
    const char *m_end;
};

void writeValue(Writer &out, const Value &value, const ObjectToHandle &toHandle)
{
    out.put(quint8(value.type()));
    switch (value.type()) {
    case Value::Type::Empty: break;
    case Value::Type::Boolean: out.put(quint8(std::get<bool>(value.storage()) ? 1 : 0)); break;
    case Value::Type::Integer: out.put(std::get<qint64>(value.storage())); break;
    case Value::Type::Real: out.put(std::get<double>(value.storage())); break;
    case Value::Type::Text: out.put(std::get<QString>(value.storage())); break;
    case Value::Type::DateTime: {
        // Plan dates are wall-clock times: sent as their fields, never shifted by zones.
        const QDateTime &moment = std::get<QDateTime>(value.storage());
        // The date goes as its Julian day and the time as milliseconds since midnight.
        out.put(qint64(moment.date().toJulianDay()));
        out.put(qint32(moment.time().msecsSinceStartOfDay()));
        break;
    }
    case Value::Type::Object: out.put(toHandle(std::get<ObjectPtr>(value.storage()))); break;
    }
}

Value readValue(Reader &in, const HandleToObject &toObject)
{
    switch (Tag(in.take<quint8>())) {
    case Tag::Empty: return Value();
    case Tag::Boolean: return in.take<quint8>() != 0;
    case Tag::Integer: return in.take<qint64>();
    case Tag::Real: return in.takeReal();
    case Tag::Text: return in.takeText();
    case Tag::DateTime: {
        const qint64 day = in.take<qint64>();
        const qint32 milliseconds = in.take<qint32>();
        // A day has 86400000 milliseconds, so only times from midnight up to the day's last
        // millisecond are accepted.
        if (milliseconds < 0 || milliseconds >= 86400000)
            garbage("time of day");
        return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(milliseconds));
    }
    // The caller's function maps the handle back to an object.
    case Tag::Object: return toObject(in.take<quint32>());
    }
    // A tag byte above Object falls out of the switch to here.
    garbage("value tag");
}

} // namespace

namespace {

// Every message starts with kind, request id and handle; what follows depends on the kind.
void writeBody(Writer &out, const Message &message, const ObjectToHandle &toHandle)
{
    out.put(quint8(message.kind));
    out.put(message.requestId);
    out.put(message.handle);
    switch (message.kind) {
    case Kind::Error:
        out.put(message.errorNumber);
        out.put(message.description);
        break;
    // A Release carries only the header.
    case Kind::Release: break;
    default:
        out.put(message.member);
        out.put(quint32(message.positional.size()));
        for (const Value &value : message.positional)
            writeValue(out, value, toHandle);
        out.put(quint32(message.named.size()));
        for (const NamedArgument &argument : message.named) {
            out.put(argument.name);
            writeValue(out, argument.value, toHandle);
        }
    }
}

} // namespace

QByteArray encode(const Message &message, const ObjectToHandle &toHandle)
{
    // Capacity for a typical body is reserved up front, then the size is set to 4 so the Writer
    // appends after the room left for the length prefix.
    QByteArray bytes(64 + 2 * message.member.size(), Qt::Uninitialized);
    bytes.resize(4);
    {
        Writer out(bytes);
        writeBody(out, message, toHandle);
    }
    // A 20-byte body makes a 24-byte frame whose first four bytes hold 20, big-endian.
    const quint32 length = qToBigEndian(quint32(bytes.size() - 4));
    std::memcpy(bytes.data(), &length, sizeof length);
    return bytes;
}

QByteArray encodeReply(quint32 requestId, const Value &result, const ObjectToHandle &toHandle)
{
    QByteArray bytes(64, Qt::Uninitialized);
    bytes.resize(4);
    {
        Writer out(bytes);
        // A reply uses the layout of an ordinary call: handle 0, an empty member, one positional
        // value holding the result and no named ones. decode therefore reads the result back as
        // positional[0].
        out.put(quint8(Kind::Reply));
        out.put(requestId);
        out.put(quint32(0));
        out.put(QString());
        out.put(quint32(1));
        writeValue(out, result, toHandle);
        out.put(quint32(0));
    }
    const quint32 length = qToBigEndian(quint32(bytes.size() - 4));
    std::memcpy(bytes.data(), &length, sizeof length);
    return bytes;
}

Message decode(QByteArrayView body, const HandleToObject &toObject)
{
    Reader in(body);
    Message message;
    const quint8 kind = in.take<quint8>();
    // Kinds outside Hello to Error by number are rejected before anything else is read.
    if (kind < quint8(Kind::Hello) || kind > quint8(Kind::Error))
        garbage("message kind");
    message.kind = Kind(kind);
    message.requestId = in.take<quint32>();
    message.handle = in.take<quint32>();
    switch (message.kind) {
    case Kind::Error:
        message.errorNumber = in.take<qint32>();
        message.description = in.takeText();
        break;
    case Kind::Release: break;
    default: {
        message.member = in.takeText();
        for (quint32 count = in.takeCount(); count > 0; --count)
            message.positional.append(readValue(in, toObject));
        for (quint32 count = in.takeCount(); count > 0; --count) {
            NamedArgument argument;
            argument.name = in.takeText();
            argument.value = readValue(in, toObject);
            message.named.append(argument);
        }
    }
    }
    // A body with bytes left over after its last field is rejected.
    if (!in.atEnd())
        garbage("length");
    return message;
}

// Views returned by takeBody point into m_bytes, and compact runs at the start of append and
// receiveFrom, so a body must be decoded before more bytes are added.
void FrameBuffer::compact()
{
    if (m_offset == m_bytes.size()) {
        // Small messages keep the room for the next; the room a large one
        // took is given back.
        if (m_bytes.capacity() > KeptCapacity)
            m_bytes.clear();
        else
            m_bytes.resize(0);
        m_offset = 0;
    } else if (m_offset > 65536) {
        m_bytes.remove(0, m_offset);
        m_offset = 0;
    }
}

void FrameBuffer::append(const char *data, qsizetype size)
{
    compact();
    m_bytes.append(data, size);
}

qsizetype FrameBuffer::receiveFrom(int fd, int flags)
{
    compact();
    constexpr qsizetype chunk = 65536;
    const qsizetype used = m_bytes.size();
    // Room grows with what has arrived, by a quarter at a time, never to
    // the size a frame announces before its bytes are there.
    if (used + chunk > m_bytes.capacity())
        m_bytes.reserve(used + std::max(chunk, used / 4));
    m_bytes.resize(used + chunk);
    const ssize_t received = ::recv(fd, m_bytes.data() + used, size_t(chunk), flags);
    // errno is saved because the resize that follows may change it; callers read it after a -1
    // return.
    const int error = errno;
    // On error or end of stream nothing is kept, and the raw result is returned, 0 meaning the
    // peer closed.
    m_bytes.resize(used + qMax<qsizetype>(received, 0));
    errno = error;
    return received;
}

bool FrameBuffer::takeBody(QByteArrayView &body)
{
    const qsizetype available = m_bytes.size() - m_offset;
    // Fewer than 4 bytes means the length prefix itself is incomplete.
    if (available < 4)
        return false;
    quint32 length = 0;
    std::memcpy(&length, m_bytes.constData() + m_offset, sizeof length);
    length = qFromBigEndian(length);
    // Zero and oversize lengths throw, so a corrupt prefix is not waited on as if more bytes were
    // coming.
    if (length == 0 || length > MaxMessageSize)
        garbage("frame length");
    // With an incomplete body the offset stays put and the same frame is tried again after more
    // bytes arrive. With 10 bytes available and a length of 20 it returns false.
    if (available < qsizetype(4 + length))
        return false;
    body = QByteArrayView(m_bytes.constData() + m_offset + 4, qsizetype(length));
    m_offset += 4 + length;
    return true;
}

bool sendAll(int fd, const QByteArray &bytes, int timeoutMs)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE, and
        // MSG_DONTWAIT keeps each call from blocking.
        const ssize_t written = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            sent += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wanted{fd, POLLOUT, 0};
            // The timeout applies to each wait, so the whole send can take longer than timeoutMs
            // as long as every wait succeeds.
            const int ready = ::poll(&wanted, 1, timeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            // A timeout, a poll error or a hang-up gives up.
            if (ready <= 0 || (wanted.revents & (POLLERR | POLLHUP)))
                return false;
            continue;
        }
        // Any other error, or a send that writes nothing, ends with false; bytes already sent stay
        // sent.
        return false;
    }
    return true;
}

} // namespace vantor::automation::wire
