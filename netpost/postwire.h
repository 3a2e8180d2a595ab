// What the program and its HTTP helper, brisklet-post, say to each other over the helper's
// standard input and output. The TLS stack lives only in the helper, so the program itself
// neither loads it nor keeps it in memory.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct PostRequest
{
    QByteArray url;
    bool secure = false; // the secure client's rules (https only, redirects followed)
    int timeoutMs = 0;   // connection time-out, and again for the response
    QByteArray body;     // already form-encoded
    QString extraCaFile; // trusted besides the system's certificates; empty: none
};

struct PostReply
{
    bool ok = false;
    QByteArray body;        // the reply's body when ok, else the HTTP library's message
    QByteArray contentType; // as the server sent it, when ok
};

QByteArray EncodePostRequest(const PostRequest& request);
// Empty when `bytes` is not a whole, well-formed request.
std::optional<PostRequest> DecodePostRequest(const QByteArray& bytes);
QByteArray EncodePostReply(const PostReply& reply);
std::optional<PostReply> DecodePostReply(const QByteArray& bytes);

// The helper's file name; the program looks for it in its own folder.
inline constexpr char kPostHelperName[] = "brisklet-post";
