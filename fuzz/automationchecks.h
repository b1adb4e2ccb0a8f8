#pragma once

#include <QByteArray>
#include <QString>

// What a planhost instance promises about whatever a client sends over its
// automation link: it answers each request it can read with a reply or an
// error the client can read in turn, drops a client that sends garbage, and
// lets go of the link once the client has gone. The bytes go through the
// instance's own connection, application object and session, over a real
// socket; plan files are served from memory, so nothing touches the disk.
namespace vantor::fuzz {

// The promise the bytes break, or "" when they keep them all.
QString checkClientBytes(const QByteArray &bytes);

} // namespace vantor::fuzz
