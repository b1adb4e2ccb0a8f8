#pragma once

#include "automation.h"

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

// The message format of the automation link between a client and planhost:
// each message is a 4-byte big-endian length followed by that many bytes of
// body: little-endian fields and UTF-16 texts. Object references travel as
// handles that the serving side hands out; handle 1 is the application object
// of the link.
namespace vantor::automation::wire {

constexpr quint32 ProtocolVersion = 1;
constexpr quint32 ApplicationHandle = 1;
// Larger frames are garbage: the peer is dropped.
constexpr quint32 MaxMessageSize = 16 * 1024 * 1024;

enum class Kind : quint8 {
    Hello = 1,   // server to client, first message: version and process id in positional
    Get = 2,     // member
    Set = 3,     // member, positional[0] the value; answered by an empty Reply
    Call = 4,    // member, positional and named arguments
    Default = 5, // the default value
    Release = 6, // the client no longer refers to handle; not answered
    Reply = 7,   // positional[0] the result
    Error = 8,   // errorNumber and description
};

// One message of either direction.
struct Message
{
    Kind kind = Kind::Reply;
    quint32 requestId = 0;
    quint32 handle = 0;
    QString member;
    QList<Value> positional;
    QList<NamedArgument> named;
    qint32 errorNumber = 0;
    QString description;
};

// Turns an object reference into the handle the peer knows it by.
using ObjectToHandle = std::function<quint32(const ObjectPtr &)>;
// Turns a received handle into an object reference.
using HandleToObject = std::function<ObjectPtr(quint32)>;

// The framed bytes of a message, length prefix included.
QByteArray encode(const Message &message, const ObjectToHandle &toHandle);
// The framed bytes of a Reply carrying one result: the same bytes as
// encode() gives, without building a Message first.
QByteArray encodeReply(quint32 requestId, const Value &result, const ObjectToHandle &toHandle);
// Reads one message body (without its prefix); throws Failure 440 on garbage.
Message decode(QByteArrayView body, const HandleToObject &toObject);

// Collects received bytes and cuts them into message bodies.
class FrameBuffer
{
public:
    void append(const char *data, qsizetype size);
    // Receives what the socket has into the buffer: the byte count, 0 when
    // the peer has closed, -1 with errno set on failure.
    qsizetype receiveFrom(int fd, int flags);
    // Takes the next complete body; false when none is complete yet. The
    // view stays valid until the next append or receive. Throws Failure 440
    // when the length prefix is out of range.
    bool takeBody(QByteArrayView &body);
    bool isEmpty() const { return m_offset == m_bytes.size(); }
    // Drops the bodies taken so far (their views go), giving back the room
    // of a large message once nothing is left.
    void dropTaken() { compact(); }
    // Bytes received and not yet taken.
    qsizetype pendingSize() const { return m_bytes.size() - m_offset; }
    // The memory the buffer holds: what has arrived, and room for a little
    // more; never the size a frame only announces.
    qsizetype heldSize() const { return m_bytes.capacity(); }

private:
    // Room kept for the next message once a buffer is empty.
    static constexpr qsizetype KeptCapacity = 1024 * 1024;

    void compact();

    QByteArray m_bytes;
    qsizetype m_offset = 0;
};

// Sends all bytes on a socket without raising SIGPIPE; false when the peer
// has gone, the socket failed, or a full socket buffer did not drain within
// timeoutMs (-1: no limit).
bool sendAll(int fd, const QByteArray &bytes, int timeoutMs = -1);

} // namespace vantor::automation::wire
