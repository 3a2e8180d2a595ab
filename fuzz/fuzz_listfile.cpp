// Any bytes as list.csv: loading never fails, and what a save writes loads back to the
// same list (saving it again gives the same bytes).
#include "listfile.h"
#include "schedulemodel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    ScheduleModel first;
    LoadListBytes(bytes, first);
    Genislik(first);
    const QByteArray saved = EncodeList(first);

    ScheduleModel second;
    LoadListBytes(saved, second);
    Genislik(second);
    if (EncodeList(second) != saved)
        std::abort();
    // A list of nothing but blanks and control characters is saved as an empty file on
    // purpose; every other list must come back cell for cell.
    if (saved.isEmpty())
        return 0;
    for (int r = 1; r < first.gridRowCount() && r <= first.ListLastRow; ++r) {
        if (first.cell(0, r) != second.cell(0, r) ||
            (first.ListLastCol >= 1 && first.cell(1, r) != second.cell(1, r)))
            std::abort();
    }
    return 0;
}
