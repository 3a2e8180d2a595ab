/*
 * Performs one form post on libcurl and turns every outcome into a PostReply instead of an
 * exception. CurlPost builds a fresh easy handle, sets the headers, time-outs, protocol limits and
 * certificate checks, and points the body and header callbacks at one Transfer record on its
 * stack. onBody collects the body under the 1 MiB cap and onHeader keeps the last status line.
 * After curl_easy_perform the record, the CURLcode and, for the plain client, the status code
 * decide between a failure text and an ok reply. caBundleWith only runs when the request names an
 * extra certificate file.
 */
#include "curltransfer.h"

#include <QFile>

#include <curl/curl.h>

#include <memory>

namespace {

// Lets unique_ptr release the easy handle on every early return of CurlPost.
struct CurlDeleter
{
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
// Frees the whole header list, not just its first node.
struct SlistDeleter
{
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The maker's replies are a few short lines; a longer body is refused as it arrives, so a
// hostile or broken server cannot fill memory before the time-out.
constexpr qsizetype kMaxReplyBytes = 1 << 20;

// Filled by the callbacks during curl_easy_perform and read once it returns.
struct Transfer
{
    QByteArray body;
    bool tooLarge = false;
    QByteArray statusLine; // the last status line seen, e.g. "HTTP/1.1 404 Not Found"
};

// libcurl body callback: appends each chunk unless the total would pass kMaxReplyBytes. Returning
// a count other than size * count makes libcurl stop with a write error. For example, with 1048000
// bytes already held, a 1000-byte chunk is refused and tooLarge is set.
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

// libcurl header callback: called once per header line, and for each response when redirects are
// followed, so the status line kept is the last one seen.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/"))
        static_cast<Transfer*>(user)->statusLine = line;
    return size * count;
}

PostReply failure(const char* text)
{
    PostReply r;
    r.body = text;
    return r;
}

// The system's bundle first, so adding a CA never drops the others.
QByteArray caBundleWith(const QString& extraFile)
{
    QByteArray bundle;
    // A throwaway handle is made only to ask libcurl for its built-in CA file. When that fails or
    // the file cannot be read, the bundle holds only the extra file's certificates.
    if (CURL* c = curl_easy_init()) {
        char* defaultPath = nullptr;
        if (curl_easy_getinfo(c, CURLINFO_CAINFO, &defaultPath) == CURLE_OK && defaultPath) {
            QFile system(QFile::decodeName(defaultPath));
            if (system.open(QIODevice::ReadOnly))
                bundle = system.readAll() + '\n';
        }
        curl_easy_cleanup(c);
    }
    QFile extra(extraFile);
    if (extra.open(QIODevice::ReadOnly))
        bundle += extra.readAll();
    return bundle;
}

} // namespace

PostReply CurlPost(const PostRequest& request)
{
    // Run on every post; the helper makes a single post per process, so it is in effect called
    // once.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return failure("Could not create the HTTP client.");
    CURL* c = curl.get();
    const bool secure = request.secure;

    Transfer transfer;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    // curl_slist_append returns the head of the list, which is the same pointer once the list is
    // not empty. release() comes before reset() so that unique_ptr does not free the list it is
    // about to own again. On failure the old list stays owned and is freed on return.
    auto addHeader = [&headers](const char* h) {
        curl_slist* next = curl_slist_append(headers.get(), h);
        if (!next)
            return false;
        headers.release();
        headers.reset(next);
        return true;
    };
    const bool headersOk =
        (secure ? addHeader("Connection: close") &&
                      addHeader("Content-Type: application/x-www-form-urlencoded; charset=utf-8")
                : addHeader("Content-Type: application/x-www-form-urlencoded")) &&
        addHeader("Expect:"); // no 100-continue round trip for long feedback texts
    if (!headersOk)
        return failure("Out of memory.");

    // Zero or a negative value becomes 1 ms, because zero means libcurl's default or no limit. For
    // example, 3000 gives 3000 ms to connect and 6000 ms for the whole attempt.
    const long timeout = request.timeoutMs > 0 ? request.timeoutMs : 1;
    // No signals for time-outs, so the resolver's time-out cannot raise a signal in the process.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_URL, request.url.constData());
    // A URL without a scheme is taken as http.
    curl_easy_setopt(c, CURLOPT_DEFAULT_PROTOCOL, "http");
    // Only the listed scheme is allowed, so the plain client refuses an https URL and the secure
    // client refuses an http one.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http");
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    // libcurl does not copy this buffer; request.body must stay alive until curl_easy_perform
    // returns.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Brisklet");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    // Connection plus response: an attempt is bounded whatever the server does.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 2 * timeout);
    // Refuses a reply whose announced length is too large before any of it arrives; onBody covers
    // replies sent without a length.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxReplyBytes));
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    // Each post opens its own connection and leaves none open for reuse.
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    // Only the secure client follows redirects, at most five.
    if (secure) {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        // Like the system client: a redirect never downgrades to plain HTTP.
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    } else {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    }

    QByteArray caBundle;
    // With CURL_BLOB_NOCOPY, libcurl reads caBundle in place, so both must live until the transfer
    // ends; they are declared at function scope for that. With no extra file, libcurl's own CA
    // setting stays in force.
    curl_blob blob = {};
    if (!request.extraCaFile.isEmpty()) {
        caBundle = caBundleWith(request.extraCaFile);
        blob.data = caBundle.data();
        blob.len = size_t(caBundle.size());
        blob.flags = CURL_BLOB_NOCOPY;
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    }

    const CURLcode rc = curl_easy_perform(c);
    // Checked before rc, because the abort in onBody shows up as a write error whose text would
    // hide the reason.
    if (transfer.tooLarge)
        return failure("The reply is larger than 1 MiB.");
    if (rc != CURLE_OK)
        return failure(*errorBuffer ? errorBuffer : curl_easy_strerror(rc));

    // Only the plain client turns a status outside 200 to 299 into a failure. The secure client
    // returns any status, for example a 404, as ok with its body.
    if (!secure) {
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            // For example, "HTTP/1.1 404 Not Found", or "HTTP status 404" when no status line was
            // seen.
            const QByteArray line = transfer.statusLine.isEmpty()
                                        ? QByteArray("HTTP status ") + QByteArray::number(status)
                                        : transfer.statusLine;
            return failure(line.constData());
        }
    }

    PostReply reply;
    reply.ok = true;
    reply.body = transfer.body;
    const char* contentType = nullptr;
    // The string belongs to the easy handle; assigning it to the QByteArray copies it before the
    // handle is freed on return.
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &contentType);
    if (contentType)
        reply.contentType = contentType;
    return reply;
}
