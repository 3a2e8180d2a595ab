#include "listfile.h"

#include "fileio.h"

#include <QStringDecoder>

#include <type_traits>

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

// Fills the grid from `text` (a QString or the raw bytes); `field` makes a cell of the
// characters [from, from + len).
template <typename Text, typename Field>
void loadFields(const Text& text, ScheduleModel& grid, Field field)
{
    using Unit = std::decay_t<decltype(text[0])>;
    const auto semicolon = Unit(';');
    const auto delimiter = text.contains(semicolon) ? semicolon : Unit(',');
    const auto cr = Unit('\r');
    const auto lf = Unit('\n');

    std::vector<std::array<QString, ScheduleModel::kColumns>> rows(1); // [0]: the header
    const auto* const data = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype begin = i;
        qsizetype first = -1;
        qsizetype second = -1;
        while (i < n && data[i] != cr && data[i] != lf) {
            if (data[i] == delimiter) {
                if (first < 0)
                    first = i;
                else if (second < 0)
                    second = i;
            }
            ++i;
        }
        std::array<QString, ScheduleModel::kColumns>& row = rows.emplace_back();
        if (first < 0) {
            row[0] = field(text, begin, i - begin);
        } else {
            row[0] = field(text, begin, first - begin);
            // Fields after the second are dropped.
            const qsizetype stop = second < 0 ? i : second;
            row[1] = field(text, first + 1, stop - first - 1);
        }
        if (i + 1 < n && data[i] == cr && data[i + 1] == lf)
            ++i;
        ++i;
    }
    if (rows.size() == 1)
        return; // an empty file changes nothing
    grid.ListDelimiter = QLatin1Char(delimiter == semicolon ? ';' : ',');
    rows.emplace_back(); // the empty last row
    grid.setGridRows(std::move(rows));
    Genislik(grid);
}

bool isValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // Lead byte: the sequence length and the range its second byte must be in
        // (no overlong forms, no surrogates, nothing above U+10FFFF).
        int more = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - p <= more || p[1] < low || p[1] > high)
            return false;
        for (int k = 2; k <= more; ++k)
            if (p[k] < 0x80 || p[k] > 0xBF)
                return false;
        p += more + 1;
    }
    return true;
}

// A byte-order mark is honoured only at the very start of the file; one inside the text
// (at the start of a cell, say) is a character like any other and must survive a load.
QStringDecoder keepingBom(QStringDecoder::Encoding encoding)
{
    return QStringDecoder(encoding, QStringDecoder::Flag::Stateless |
                                        QStringDecoder::Flag::ConvertInitialBom);
}

QString decodeKeepingBom(QStringDecoder::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder d = keepingBom(encoding);
    QString text = d.decode(bytes);
    // UTF-16 text may hold a lone surrogate, which no save could write back; show it as
    // the replacement character it would become anyway.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

QString DecodeListText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeKeepingBom(QStringDecoder::Utf8, QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeKeepingBom(QStringDecoder::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeKeepingBom(QStringDecoder::Utf16BE, QByteArrayView(bytes).sliced(2));
    // Lists from older installations were written in the Windows code page.
    if (!isValidUtf8(bytes))
        return fromCp1252(bytes);
    return decodeKeepingBom(QStringDecoder::Utf8, bytes);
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
    // Text with a byte-order mark is decoded whole; plain bytes (the usual case) are cut
    // into lines and fields first and only the two used fields of each line are decoded.
    // The delimiters and line ends are ASCII, which UTF-8 and Windows-1252 keep as is.
    const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
                        bytes.startsWith("\xFE\xFF");
    if (marked) {
        loadFields(
            DecodeListText(bytes), grid,
            [](const QString& text, qsizetype from, qsizetype len) { return text.mid(from, len); });
        return;
    }
    if (isValidUtf8(bytes)) {
        QStringDecoder utf8 = keepingBom(QStringDecoder::Utf8);
        loadFields(bytes, grid, [&utf8](const QByteArray& b, qsizetype from, qsizetype len) {
            return QString(utf8.decode(QByteArrayView(b.constData() + from, len)));
        });
    } else {
        loadFields(bytes, grid, [](const QByteArray& b, qsizetype from, qsizetype len) {
            return fromCp1252(b.mid(from, len));
        });
    }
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
    // A first cell that begins with U+FEFF would read back as a byte-order mark; a real
    // mark in front keeps it a character.
    if (text.startsWith(QChar(0xFEFF)))
        return "\xEF\xBB\xBF" + text.toUtf8();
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
