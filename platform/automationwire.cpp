/*
 * Turns Messages into length-prefixed frames and back, and moves those frames over the socket. A
 * frame is a 4-byte big-endian body length followed by a QDataStream body fixed at the Qt_6_4
 * stream version: kind, request id and handle, then either an error number and text, nothing for a
 * release, or a member name with counted positional and named tagged values. Object values go out
 * as handles through the caller's converter and come back through the opposite one. FrameBuffer
 * collects received bytes until a whole frame is there. sendAll writes without blocking and waits
 * with poll when the socket is full.
 */
#include "automationwire.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace vantor::automation::wire {

namespace {

enum class Tag : quint8 { Empty = 0, Boolean, Integer, Real, Text, DateTime, Object };

// Each malformed input becomes an AutomationError failure, which the link's receive turns into a
// dropped link.
[[noreturn]] void garbage(const char *what)
{
    throw Failure(errors::AutomationError, QStringLiteral("Automation link: malformed message (%1)").arg(QLatin1String(what)));
}

void writeValue(QDataStream &out, const Value &value, const ObjectToHandle &toHandle)
{
    // The tag is the number of the Value::Type; readValue reads it back as Tag, so both enums must
    // list the types in the same order.
    out << quint8(value.type());
    switch (value.type()) {
    case Value::Type::Empty: break;
    case Value::Type::Boolean: out << std::get<bool>(value.storage()); break;
    case Value::Type::Integer: out << std::get<qint64>(value.storage()); break;
    case Value::Type::Real: out << std::get<double>(value.storage()); break;
    case Value::Type::Text: out << std::get<QString>(value.storage()); break;
    case Value::Type::DateTime: {
        // Plan dates are wall-clock times: sent as their fields, never shifted by zones.
        const QDateTime &moment = std::get<QDateTime>(value.storage());
        // For example, noon on a given day goes out as that day's Julian day number and 43200000.
        out << qint64(moment.date().toJulianDay()) << qint32(moment.time().msecsSinceStartOfDay());
        break;
    }
    case Value::Type::Object: out << toHandle(std::get<ObjectPtr>(value.storage())); break;
    }
}

Value readValue(QDataStream &in, const HandleToObject &toObject)
{
    quint8 tag = 0;
    in >> tag;
    switch (Tag(tag)) {
    case Tag::Empty: return Value();
    case Tag::Boolean: { bool flag = false; in >> flag; return flag; }
    case Tag::Integer: { qint64 number = 0; in >> number; return number; }
    case Tag::Real: { double number = 0; in >> number; return number; }
    case Tag::Text: { QString text; in >> text; return text; }
    case Tag::DateTime: {
        qint64 day = 0;
        qint32 milliseconds = 0;
        in >> day >> milliseconds;
        // A day has 86400000 ms, so only 0 to 86399999 is a valid time of day.
        if (milliseconds < 0 || milliseconds >= 86400000)
            garbage("time of day");
        return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(milliseconds));
    }
    // Truncated handles are rejected before any object is made for them.
    case Tag::Object: { quint32 handle = 0; in >> handle; if (in.status() != QDataStream::Ok) garbage("truncated"); return toObject(handle); }
    }
    // Any tag outside the enum ends up here.
    garbage("value tag");
}

} // namespace

QByteArray encode(const Message &message, const ObjectToHandle &toHandle)
{
    // Four placeholder bytes reserve room for the length, which is known only after the body has
    // been written.
    QByteArray bytes(4, '\0');
    {
        QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(QDataStream::Qt_6_4);
        out << quint8(message.kind) << message.requestId << message.handle;
        switch (message.kind) {
        case Kind::Error: out << message.errorNumber << message.description; break;
        case Kind::Release: break;
        default:
            out << message.member << quint32(message.positional.size());
            for (const Value &value : message.positional)
                writeValue(out, value, toHandle);
            out << quint32(message.named.size());
            for (const NamedArgument &argument : message.named) {
                out << argument.name;
                writeValue(out, argument.value, toHandle);
            }
        }
    }
    // The length excludes its own four bytes; for example a 20-byte body gets the prefix 00 00 00
    // 14.
    const quint32 length = qToBigEndian(quint32(bytes.size() - 4));
    std::memcpy(bytes.data(), &length, sizeof length);
    return bytes;
}

Message decode(const QByteArray &body, const HandleToObject &toObject)
{
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_4);
    Message message;
    quint8 kind = 0;
    in >> kind >> message.requestId >> message.handle;
    if (kind < quint8(Kind::Hello) || kind > quint8(Kind::Error))
        garbage("message kind");
    message.kind = Kind(kind);
    switch (message.kind) {
    case Kind::Error: in >> message.errorNumber >> message.description; break;
    case Kind::Release: break;
    default: {
        quint32 count = 0;
        in >> message.member >> count;
        // Every value takes at least one byte, so a larger count is a lie.
        if (count > quint32(body.size()))
            garbage("argument count");
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i)
            message.positional.append(readValue(in, toObject));
        in >> count;
        if (count > quint32(body.size()))
            garbage("argument count");
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            NamedArgument argument;
            in >> argument.name;
            argument.value = readValue(in, toObject);
            message.named.append(argument);
        }
    }
    }
    // A short read or bytes left over both mean the frame does not match its content.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        garbage("length");
    return message;
}

bool FrameBuffer::takeBody(QByteArray &body)
{
    const qsizetype available = m_bytes.size() - m_offset;
    if (available < 4)
        return false;
    quint32 length = 0;
    std::memcpy(&length, m_bytes.constData() + m_offset, sizeof length);
    length = qFromBigEndian(length);
    // A zero or oversized length is rejected at once, before any wait for a body that would never
    // be valid.
    if (length == 0 || length > MaxMessageSize)
        garbage("frame length");
    if (available < qsizetype(4 + length))
        return false;
    body = m_bytes.mid(m_offset + 4, length);
    m_offset += 4 + length;
    if (m_offset == m_bytes.size()) {
        m_bytes.clear();
        m_offset = 0;
    } else if (m_offset > 65536) {
        m_bytes.remove(0, m_offset);
        m_offset = 0;
    }
    return true;
}

bool sendAll(int fd, const QByteArray &bytes, int timeoutMs)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE, and MSG_DONTWAIT returns
        // EAGAIN when the buffer is full, so poll can bound the wait.
        const ssize_t written = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            sent += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wanted{fd, POLLOUT, 0};
            // The timeout applies to each wait for room, not to the whole send.
            const int ready = ::poll(&wanted, 1, timeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || (wanted.revents & (POLLERR | POLLHUP)))
                return false;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace vantor::automation::wire
