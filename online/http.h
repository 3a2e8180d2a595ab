// The one way the program talks to its maker's web server: a form post that returns the
// reply's body as text, and the secure-first exchange built on it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <stdexcept>

// A failed exchange; what() is the HTTP library's own message (UTF-8).
class EHttpError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

// Posts `fields` (name=value lines, in order) to `address` and returns the decoded body.
//
// Addresses beginning with "https://" (any letter case) go to the secure client: header
// "Connection: close", body "application/x-www-form-urlencoded; charset=utf-8" built from
// the lines whose "=" is not the first character, redirects followed (https only, at most
// five), the body returned whatever the status. Every other address goes to the plain
// client: no redirects, every lines encoded, any status outside 2xx raises.
//
// `timeoutMs` is both the connection time-out and the response time-out, so one call
// lasts at most twice that. The body is decoded with the reply's charset, UTF-8 when it
// names none (or one we do not know). A body over 1 MiB is refused. Certificates are
// always verified. Raises EHttpError on every failure, also when `cancel` becomes true
// during the exchange.
//
// The exchange itself runs in brisklet-post, started from the program's folder for each
// call (killed on cancel), so libcurl and the TLS stack never load into the program. A
// missing or failing helper raises like any other failure.
QString PostForm(const QString& address, const QStringList& fields, int timeoutMs,
                 const std::atomic<bool>* cancel = nullptr);

// The two body encodings (exposed for tests). Both encode UTF-8, keep A-Z a-z 0-9 * - . _,
// turn a space into "+" and write every other byte as "%XX".
QByteArray EncodeSecureFormBody(const QStringList& fields);
QByteArray EncodePlainFormBody(const QStringList& fields);

// The secure-first exchange: "https://" + location, then "http://" + location when the
// first attempt raised; an empty reply when both raised.
struct ExchangeResult
{
    QString reply;
    bool httpsFailed = false;
    QString httpsError;
    bool httpFailed = false; // only tried when the secure attempt failed
    QString httpError;
};
ExchangeResult SecureFirstPost(const QString& location, const QStringList& fields, int timeoutMs,
                               const std::atomic<bool>* cancel = nullptr);

// Reply lines: CR LF, a lone LF and a lone CR each end a line; a final line break adds no
// empty line.
QStringList SplitReplyLines(const QString& reply);

// --- test hook ---
// Trusts the certificates in `pemFile` besides the system's (for this process only); an
// empty name drops them again.
void AddTrustedCaFileForTest(const QString& pemFile);
