// Any text as form fields: both body encodings decode back to the fields they sent.
#include "http.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool safe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_' || c == '+' || c == '%' || c == '&' || c == '=';
}

QString decode(const QByteArray& part)
{
    QByteArray plus = part;
    plus.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(plus));
}

// name=value pairs of a body; a part without "=" is a bare line.
QStringList decodeBody(const QByteArray& body)
{
    QStringList lines;
    if (body.isEmpty())
        return lines;
    for (const QByteArray& part : body.split('&')) {
        const qsizetype eq = part.indexOf('=');
        lines.append(eq < 0 ? decode(part)
                            : decode(part.left(eq)) + QLatin1Char('=') + decode(part.mid(eq + 1)));
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Lines are split at NUL so that CR and LF stay inside values.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList fields = text.isEmpty() ? QStringList() : text.split(QChar(0));

    const QByteArray plain = EncodePlainFormBody(fields);
    const QByteArray secure = EncodeSecureFormBody(fields);
    for (const QByteArray* body : {&plain, &secure}) {
        for (char c : *body) {
            if (!safe(c))
                std::abort();
        }
    }
    QStringList named;
    for (const QString& f : fields) {
        if (f.indexOf(QLatin1Char('=')) > 0)
            named.append(f);
    }
    // A lone empty field leaves an empty body, which reads back as no field at all.
    const bool lonelyEmpty = fields.size() == 1 && fields.first().isEmpty();
    if (!lonelyEmpty && decodeBody(plain) != fields)
        std::abort();
    if (decodeBody(secure) != named)
        std::abort();
    return 0;
}
