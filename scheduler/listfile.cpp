#include "listfile.h"

#include "fileio.h"

#include <QStringDecoder>

namespace {

// Windows-1252 at 0x80..0x9F; the five unassigned bytes keep their C1 control code.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromCp1252(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (const char c : bytes) {
        const auto b = uchar(c);
        *p++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

bool isSpaceOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

// Length of `text` with leading and trailing characters up to U+0020 removed.
qsizetype trimmedLength(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrControl(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrControl(text[end - 1]))
        --end;
    return end - begin;
}

} // namespace

QString DecodeListText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return d.decode(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return d.decode(QByteArrayView(bytes).sliced(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Lists from older installations were written in the Windows code page.
    if (utf8.hasError())
        return fromCp1252(bytes);
    return text;
}

QStringList SplitListLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

void LoadListBytes(const QByteArray& bytes, ScheduleModel& grid)
{
    const QString text = DecodeListText(bytes);
    const QStringList lines = SplitListLines(text);
    if (lines.isEmpty())
        return;
    const QChar delimiter = text.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    grid.ListDelimiter = delimiter;

    std::vector<std::array<QString, ScheduleModel::kColumns>> rows(size_t(lines.size()) + 1);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString& line = lines[k];
        // Only the first two fields are used; later ones are dropped.
        const qsizetype first = line.indexOf(delimiter);
        if (first < 0) {
            rows[size_t(k)][0] = line;
            continue;
        }
        rows[size_t(k)][0] = line.left(first);
        const qsizetype second = line.indexOf(delimiter, first + 1);
        rows[size_t(k)][1] =
            second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1);
    }
    grid.setEntryRows(std::move(rows));
    Genislik(grid);
}

void Ac(const QString& Dosyaadi, ScheduleModel& grid)
{
    LoadListBytes(ReadWholeFile(Dosyaadi), grid);
}

void Genislik(ScheduleModel& grid)
{
    grid.ListLastRow = 0;
    grid.ListLastCol = 0;
    for (int r = 1; r < grid.gridRowCount(); ++r) {
        for (int c = 0; c < ScheduleModel::kColumns; ++c) {
            if (grid.cell(c, r).isEmpty())
                continue;
            grid.ListLastRow = std::max(grid.ListLastRow, r);
            grid.ListLastCol = std::max(grid.ListLastCol, c);
        }
    }
}

QByteArray EncodeList(ScheduleModel& grid)
{
    const int lastRow = std::max(grid.ListLastRow, 1);
    const int lastCol = grid.ListLastCol;

    // A "," inside a cell would split it when the file is read back; ";" never occurs
    // in a cell (refused at insertion, and a file holding one is read with ";").
    if (grid.ListDelimiter == QLatin1Char(',')) {
        bool comma = false;
        for (int r = 1; r <= lastRow && !comma; ++r)
            for (int c = 0; c <= lastCol && !comma; ++c)
                comma = grid.cell(c, r).contains(QLatin1Char(','));
        if (comma)
            grid.ListDelimiter = QLatin1Char(';');
    }

    QString text;
    for (int r = 1; r <= lastRow; ++r) {
        for (int c = 0; c <= lastCol; ++c) {
            text += grid.cell(c, r);
            text += grid.ListDelimiter;
        }
        text += QLatin1String("\r\n");
    }
    // An empty list (its one line is the delimiter alone) is an empty file.
    if (trimmedLength(text) <= 1)
        return {};
    return text.toUtf8();
}

void Kaydet(const QString& Dosyaadi, ScheduleModel& grid)
{
    const QChar before = grid.ListDelimiter;
    const QByteArray bytes = EncodeList(grid);
    try {
        WriteWholeFile(Dosyaadi, bytes);
    } catch (...) {
        // The file still holds the old delimiter.
        grid.ListDelimiter = before;
        throw;
    }
}

QString CellRefusal(const QString& text)
{
    if (text.contains(QLatin1Char(';')))
        return QStringLiteral("\"%1\" contains \";\", which separates the fields of the list "
                              "file. Please remove it.")
            .arg(text);
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return QStringLiteral("A line break cannot be part of an entry of the list.");
    return {};
}
