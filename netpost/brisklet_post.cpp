// brisklet-post: performs one form post for Brisklet. It reads the request from standard
// input, writes the reply to standard output and ends; Brisklet starts it for every post
// and kills it when the post is cancelled.
#include "curltransfer.h"
#include "postwire.h"

#include <QFile>

#include <csignal>
#include <cstdio>

namespace {
// Longer than any form the program sends (the feedback text is the longest).
constexpr qint64 kMaxRequestBytes = 8 << 20;
} // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 2;
    // A pipe hands the request over in pieces: read to its end.
    QByteArray bytes;
    while (bytes.size() <= kMaxRequestBytes) {
        const QByteArray piece = in.read(kMaxRequestBytes + 1 - bytes.size());
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    const std::optional<PostRequest> request =
        bytes.size() > kMaxRequestBytes ? std::nullopt : DecodePostRequest(bytes);
    PostReply reply;
    if (request)
        reply = CurlPost(*request);
    else
        reply.body = "The HTTP helper received a malformed request.";
    const QByteArray answer = EncodePostReply(reply);
    return out.write(answer) == answer.size() && out.flush() ? 0 : 2;
}
