/*
 * Builds form-encoded post bodies, hands each post to a separate helper program as one encoded
 * request, and turns the helper's reply back into text or an EHttpError. PostForm picks the secure
 * or plain body encoder from the address's scheme and copies the extra CA file under its mutex. It
 * then writes the request to the helper's standard input and polls the process in short waits, so
 * a cancel flag or the overall deadline can kill it. SecureFirstPost makes up to two PostForm
 * calls, https first and http only after a failure, and SplitReplyLines cuts the returned text
 * into lines.
 */
#include "http.h"

#include "postwire.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStringDecoder>

namespace {

// Guards g_extraCaFile, which the test hook writes and every PostForm reads; PostForm copies the
// name under the lock, so the post itself runs without holding it.
QMutex g_caMutex;
QString g_extraCaFile; // trusted besides the system's store (tests only)

// How often a waiting post looks at its cancel flag.
constexpr int kCancelPollMs = 50;
// The helper's own start and end, beyond the exchange's time-outs.
constexpr int kHelperSlackMs = 5000;

// The characters encodeInto writes unchanged; the space is handled separately and every other byte
// is percent-escaped.
bool keepsAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

// Appends the form encoding of the UTF-8 bytes of text to out. Example: "é b" is the bytes C3 A9
// 20 62 and becomes "%C3%A9+b". Each escaped byte gives two uppercase hex digits, c >> 4 for the
// high nibble and c & 15 for the low one.
void encodeInto(const QString& text, QByteArray* out)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        if (keepsAsIs(c)) {
            out->append(char(c));
        } else if (c == ' ') {
            out->append('+');
        } else {
            out->append('%');
            out->append(hex[c >> 4]);
            out->append(hex[c & 15]);
        }
    }
}

// Takes the charset parameter from a type such as text/plain; charset="ISO-8859-1". The "charset="
// match ignores case, the value is trimmed and one pair of surrounding double quotes is removed,
// and a later charset part overwrites an earlier one. An absent or empty charset, or one
// QStringDecoder reports invalid, falls back to UTF-8.
QString decodeBody(const QByteArray& body, const char* contentType)
{
    QByteArray charset;
    if (contentType) {
        for (const QByteArray& part : QByteArray(contentType).split(';')) {
            const QByteArray p = part.trimmed();
            if (p.toLower().startsWith("charset=")) {
                charset = p.mid(8).trimmed();
                if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
                    charset = charset.mid(1, charset.size() - 2);
            }
        }
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

} // namespace

// Lines with no "=" or with "=" first (eq <= 0) are skipped, and "&" goes only between written
// pairs, so a skipped line leaves no stray separator. Example: {"a=1", "=x", "b=2 3"} gives
// "a=1&b=2+3". Only the first "=" splits; any later one is part of the value and becomes "%3D".
QByteArray EncodeSecureFormBody(const QStringList& fields)
{
    QByteArray out;
    for (const QString& line : fields) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue; // no name: the secure client leaves the line out
        if (!out.isEmpty())
            out.append('&');
        encodeInto(line.left(eq), &out);
        out.append('=');
        encodeInto(line.mid(eq + 1), &out);
    }
    return out;
}

// Every line contributes and is separated by "&". A line without "=" is encoded whole with no "="
// added, and one starting with "=" gives an empty name. Example: {"a=1", "=x", "flag"} gives
// "a=1&=x&flag".
QByteArray EncodePlainFormBody(const QStringList& fields)
{
    QByteArray out;
    bool first = true;
    for (const QString& line : fields) {
        if (!first)
            out.append('&');
        first = false;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            encodeInto(line, &out);
            continue;
        }
        encodeInto(line.left(eq), &out);
        out.append('=');
        encodeInto(line.mid(eq + 1), &out);
    }
    return out;
}

QString PostForm(const QString& address, const QStringList& fields, int timeoutMs,
                 const std::atomic<bool>* cancel)
{
    PostRequest request;
    request.secure = address.left(8).toLower() == QLatin1String("https://");
    request.url = address.toUtf8();
    // A zero or negative time-out becomes 1 ms, which keeps the request's time-outs and the
    // deadline below positive.
    request.timeoutMs = timeoutMs > 0 ? timeoutMs : 1;
    request.body = request.secure ? EncodeSecureFormBody(fields) : EncodePlainFormBody(fields);
    {
        const QMutexLocker lock(&g_caMutex);
        request.extraCaFile = g_extraCaFile;
    }

    // The helper is taken from the executable's own folder, not looked up on the search path.
    const QString helper =
        QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kPostHelperName));
    QProcess process;
    process.setProgram(helper);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Error output is discarded; only standard output carries the encoded reply.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(kHelperSlackMs))
        throw EHttpError(
            ("Could not start the HTTP helper " + helper + ": " + process.errorString())
                .toStdString());
    process.write(EncodePostRequest(request));
    // Closing the write channel tells the helper that the request is complete.
    process.closeWriteChannel();

    // Both time-outs, and the helper's own start and end: the post is over by then.
    QDeadlineTimer deadline(2 * qint64(request.timeoutMs) + kHelperSlackMs);
    // Example: a 3000 ms time-out gives a deadline of 2 * 3000 + 5000 = 11000 ms. Waiting in
    // slices of at most kCancelPollMs lets a cancel or the deadline be noticed between waits.
    while (process.state() != QProcess::NotRunning) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            // Waits without limit after the kill so the process has ended before the error is
            // thrown; the deadline branch below does the same.
            process.kill();
            process.waitForFinished(-1);
            throw EHttpError("The request was cancelled.");
        }
        if (deadline.hasExpired()) {
            process.kill();
            process.waitForFinished(-1);
            throw EHttpError("The HTTP helper did not answer in time.");
        }
        // The wait is clamped to between 1 and 50 ms, so it is never 0 or negative even when the
        // deadline is nearly over.
        process.waitForFinished(
            int(qMin<qint64>(kCancelPollMs, qMax<qint64>(1, deadline.remainingTime()))));
    }
    // The reply must decode and the helper must have exited normally; otherwise the generic
    // failure is raised. A decoded reply that is not ok carries the error text in its body.
    const std::optional<PostReply> reply = DecodePostReply(process.readAllStandardOutput());
    if (!reply || process.exitStatus() != QProcess::NormalExit)
        throw EHttpError("The HTTP helper failed.");
    if (!reply->ok)
        throw EHttpError(reply->body.toStdString());
    // An empty content type is passed as null, so decodeBody goes straight to UTF-8.
    return decodeBody(reply->body,
                      reply->contentType.isEmpty() ? nullptr : reply->contentType.constData());
}

// A successful https post returns at once with both failure flags clear. After an https failure, a
// set cancel flag stops the plain attempt from starting. Each attempt gets the full timeoutMs, and
// a failed plain attempt leaves the reply empty.
ExchangeResult SecureFirstPost(const QString& location, const QStringList& fields, int timeoutMs,
                               const std::atomic<bool>* cancel)
{
    ExchangeResult r;
    try {
        r.reply = PostForm(QStringLiteral("https://") + location, fields, timeoutMs, cancel);
        return r;
    } catch (const EHttpError& e) {
        r.httpsFailed = true;
        r.httpsError = e.message();
    }
    if (cancel && cancel->load())
        return r;
    try {
        r.reply = PostForm(QStringLiteral("http://") + location, fields, timeoutMs, cancel);
    } catch (const EHttpError& e) {
        r.httpFailed = true;
        r.httpError = e.message();
        r.reply.clear();
    }
    return r;
}

// Example: "a\r\nb\rc\n\nd" gives "a", "b", "c", "", "d". A CR followed by an LF skips the LF
// through ++i. "a\n" gives only "a" because start equals n at the end, and an empty reply gives an
// empty list.
QStringList SplitReplyLines(const QString& reply)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = reply.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = reply.at(i);
        if (ch != QLatin1Char('\r') && ch != QLatin1Char('\n'))
            continue;
        lines.append(reply.mid(start, i - start));
        if (ch == QLatin1Char('\r') && i + 1 < n && reply.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(reply.mid(start));
    return lines;
}

void AddTrustedCaFileForTest(const QString& pemFile)
{
    const QMutexLocker lock(&g_caMutex);
    // Stores an absolute path, so later posts find the same file even if the working directory
    // changes; an empty name clears it.
    g_extraCaFile = pemFile.isEmpty() ? QString() : QFileInfo(pemFile).absoluteFilePath();
}
