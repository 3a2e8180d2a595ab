/*
 * Encodes and decodes the request and the reply that the program and the helper exchange over
 * pipes, as QDataStream records. Each record starts with its own magic number and is read back in
 * the order it was written. A decode succeeds only when the magic matches, every field reads
 * without error and no bytes are left over.
 */
#include "postwire.h"

#include <QDataStream>
#include <QIODevice>

namespace {
// Bumped whenever the layout changes, so a stale helper is refused rather than misread.
constexpr quint32 kRequestMagic = 0x42505131; // "BPQ1"
constexpr quint32 kReplyMagic = 0x42505231;   // "BPR1"

// Fixed, so both ends use one byte layout whatever Qt's default version is.
QDataStream::Version streamVersion()
{
    return QDataStream::Qt_6_0;
}
} // namespace

QByteArray EncodePostRequest(const PostRequest& request)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(streamVersion());
    // The time-out is written as qint32 so its width does not depend on the platform's int.
    s << kRequestMagic << request.url << request.secure << qint32(request.timeoutMs) << request.body
      << request.extraCaFile;
    return out;
}

std::optional<PostRequest> DecodePostRequest(const QByteArray& bytes)
{
    QDataStream s(bytes);
    s.setVersion(streamVersion());
    quint32 magic = 0;
    qint32 timeout = 0;
    PostRequest r;
    s >> magic >> r.url >> r.secure >> timeout >> r.body >> r.extraCaFile;
    // atEnd rejects trailing bytes, and the status check rejects a record that was cut short.
    if (s.status() != QDataStream::Ok || magic != kRequestMagic || !s.atEnd())
        return std::nullopt;
    r.timeoutMs = timeout;
    return r;
}

QByteArray EncodePostReply(const PostReply& reply)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(streamVersion());
    s << kReplyMagic << reply.ok << reply.body << reply.contentType;
    return out;
}

std::optional<PostReply> DecodePostReply(const QByteArray& bytes)
{
    QDataStream s(bytes);
    s.setVersion(streamVersion());
    quint32 magic = 0;
    PostReply r;
    s >> magic >> r.ok >> r.body >> r.contentType;
    // Same checks as for a request; a reply that fails them is reported as empty.
    if (s.status() != QDataStream::Ok || magic != kReplyMagic || !s.atEnd())
        return std::nullopt;
    return r;
}
