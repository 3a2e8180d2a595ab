#include "http.h"

#include <QFile>
#include <QMutex>
#include <QStringDecoder>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

QMutex g_caMutex;
QByteArray g_caBundle; // the system bundle plus the test's CA; empty: system store only

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter
{
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter
{
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The maker's replies are a few short lines; a longer body is refused as it arrives, so a
// hostile or broken server cannot fill memory before the time-out.
constexpr qsizetype kMaxReplyBytes = 1 << 20;

struct Transfer
{
    QByteArray body;
    bool tooLarge = false;
    QByteArray statusLine; // the last status line seen, e.g. "HTTP/1.1 404 Not Found"
    const std::atomic<bool>* cancel = nullptr;
};

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const qsizetype n = qsizetype(size * count);
    if (t->body.size() + n > kMaxReplyBytes) {
        t->tooLarge = true;
        return 0; // aborts the transfer
    }
    t->body.append(data, n);
    return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/"))
        static_cast<Transfer*>(user)->statusLine = line;
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const Transfer* t = static_cast<Transfer*>(user);
    return t->cancel && t->cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

bool keepsAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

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

[[noreturn]] void fail(CURLcode code, const char* errorBuffer)
{
    const char* text = errorBuffer && *errorBuffer ? errorBuffer : curl_easy_strerror(code);
    throw EHttpError(text);
}

} // namespace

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
    globalInit();
    const bool secure = address.left(8).toLower() == QLatin1String("https://");

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw EHttpError("Could not create the HTTP client.");
    CURL* c = curl.get();

    Transfer transfer;
    transfer.cancel = cancel;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = address.toUtf8();
    const QByteArray body = secure ? EncodeSecureFormBody(fields) : EncodePlainFormBody(fields);

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    auto addHeader = [&headers](const char* h) {
        curl_slist* next = curl_slist_append(headers.get(), h);
        if (!next)
            throw EHttpError("Out of memory.");
        headers.release();
        headers.reset(next);
    };
    if (secure) {
        addHeader("Connection: close");
        addHeader("Content-Type: application/x-www-form-urlencoded; charset=utf-8");
    } else {
        addHeader("Content-Type: application/x-www-form-urlencoded");
    }
    addHeader("Expect:"); // no 100-continue round trip for long feedback texts

    const long timeout = timeoutMs > 0 ? timeoutMs : 1;
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_DEFAULT_PROTOCOL, "http");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http");
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Brisklet");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    // Connection plus response: an attempt is bounded whatever the server does.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 2 * timeout);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxReplyBytes));
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    if (secure) {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        // Like the system client: a redirect never downgrades to plain HTTP.
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    } else {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    }

    QByteArray caBundle;
    {
        const QMutexLocker lock(&g_caMutex);
        caBundle = g_caBundle;
    }
    curl_blob blob = {};
    if (!caBundle.isEmpty()) {
        blob.data = caBundle.data();
        blob.len = size_t(caBundle.size());
        blob.flags = CURL_BLOB_NOCOPY;
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    }

    const CURLcode rc = curl_easy_perform(c);
    if (transfer.tooLarge)
        throw EHttpError("The reply is larger than 1 MiB.");
    if (rc != CURLE_OK)
        fail(rc, errorBuffer);

    if (!secure) {
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            const QByteArray line = transfer.statusLine.isEmpty()
                                        ? QByteArray("HTTP status ") + QByteArray::number(status)
                                        : transfer.statusLine;
            throw EHttpError(line.toStdString());
        }
    }

    const char* contentType = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &contentType);
    return decodeBody(transfer.body, contentType);
}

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
    QByteArray bundle;
    if (!pemFile.isEmpty()) {
        globalInit();
        // The system's bundle first, so adding a CA never drops the others.
        if (CURL* c = curl_easy_init()) {
            char* defaultPath = nullptr;
            if (curl_easy_getinfo(c, CURLINFO_CAINFO, &defaultPath) == CURLE_OK && defaultPath) {
                QFile system(QFile::decodeName(defaultPath));
                if (system.open(QIODevice::ReadOnly))
                    bundle = system.readAll() + '\n';
            }
            curl_easy_cleanup(c);
        }
        QFile extra(pemFile);
        if (extra.open(QIODevice::ReadOnly))
            bundle += extra.readAll();
    }
    const QMutexLocker lock(&g_caMutex);
    g_caBundle = bundle;
}
