// Any bytes as the update server's reply: the line split, the tag extraction and the
// stored-address encoding never fail, and scrambling always unscrambles.
#include "check.h"
#include "http.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = SplitReplyLines(reply);
    for (const QString& line : lines) {
        for (const char* tag : {"version", "url", "result", "notice", "showupdate"})
            ExtractTag(line, QLatin1String(tag));
        UnscrambleText(line);
    }
    UnscrambleText(reply);
    if (UnscrambleText(ScrambleText(reply)) != reply)
        std::abort();
    return 0;
}
