/*
 * Checks how the Stop/Start list file is loaded into a ScheduleModel and saved back from it:
 * loading puts a "Stop"/"Start" header in grid row 0 and the entries below it, and saving encodes
 * the grid to bytes. The load table covers how the delimiter is picked, line endings, byte-order
 * marks and text encodings; the save table covers which rows and columns get written and when the
 * delimiter switches. Genislik runs before every save or encode and sets ListLastRow and
 * ListLastCol, which extent() checks and save() uses to bound its read-back. Further tests cover
 * refused cell text, FileError on unreadable or unwritable paths, and that a failed or killed save
 * leaves the earlier file whole.
 */
#include "fileio.h"
#include "listfile.h"
#include "scheduler_fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Rows = QList<QStringList>;

// Entry rows of the grid (without the header), each as {stop, start}.
Rows entries(const ScheduleModel& grid)
{
    // The loop starts at 1 so that the header row is skipped.
    Rows rows;
    for (int r = 1; r < grid.gridRowCount(); ++r)
        rows.append({grid.cell(0, r), grid.cell(1, r)});
    return rows;
}

void fill(ScheduleModel& grid, const Rows& rows)
{
    // Unlike the run tests' helper, this fill adds no blank row; callers list the trailing {"",
    // ""} themselves. row.value() yields an empty string for a missing column.
    std::vector<std::array<QString, 2>> entries;
    for (const QStringList& row : rows)
        entries.push_back({row.value(0), row.value(1)});
    grid.setEntryRows(std::move(entries));
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // The "<missing>" text lets an absent file compare unequal to any expected bytes, the empty
    // array included, so a save that wrote nothing cannot pass as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestListFile : public QObject
{
    Q_OBJECT

private slots:
    // Inputs the fuzzer once broke: what a save writes must load back to the same list.
    void fuzzFindingsRoundTrip()
    {
        const QDir dir(QStringLiteral(BRISKLET_FIXTURES "/fuzz/listfile"));
        const QStringList files = dir.entryList(QDir::Files);
        // An empty fixture folder would otherwise pass with nothing checked.
        QVERIFY(!files.isEmpty());
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            ScheduleModel first;
            LoadListBytes(f.readAll(), first);
            Genislik(first);
            // The second encoding is compared with the first rather than with the input, since
            // fuzzed input need not be in the form a save writes.
            const QByteArray saved = EncodeList(first);
            ScheduleModel second;
            LoadListBytes(saved, second);
            Genislik(second);
            QVERIFY2(EncodeList(second) == saved, qPrintable(name));
        }
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<Rows>("rows"); // entry rows, the empty last row included

        // load() sets the delimiter to '|' beforehand; an empty file leaves it unchanged and gives
        // a single blank entry row.
        QTest::newRow("empty file keeps the locale's delimiter")
            << QByteArray() << "|" << Rows{{"", ""}};
        QTest::newRow("two lines")
            << QByteArray("a;b;\r\nc;d;\r\n") << ";" << Rows{{"a", "b"}, {"c", "d"}, {"", ""}};
        QTest::newRow("comma") << QByteArray("a,b,\r\n") << "," << Rows{{"a", "b"}, {"", ""}};
        // A ';' on any line makes ';' the delimiter for the whole file, so the comma line becomes
        // the single Stop cell "x,y,".
        QTest::newRow("a ; anywhere wins")
            << QByteArray("x,y,\r\nz;w;\r\n") << ";" << Rows{{"x,y,", ""}, {"z", "w"}, {"", ""}};
        // CR, LF and CRLF each end a line, and a last line with no end still counts.
        QTest::newRow("lone CR, lone LF, no final end")
            << QByteArray("a;b;\rc;d;\ne;f;") << ";"
            << Rows{{"a", "b"}, {"c", "d"}, {"e", "f"}, {"", ""}};
        // A non-empty file without ';' gets ',' even though the grid started with '|'.
        QTest::newRow("no delimiter") << QByteArray("a\r\n") << "," << Rows{{"a", ""}, {"", ""}};
        QTest::newRow("empty stop") << QByteArray(";b;\r\n") << ";" << Rows{{"", "b"}, {"", ""}};
        QTest::newRow("empty line between") << QByteArray("a;b;\r\n\r\nc;d;\r\n") << ";"
                                            << Rows{{"a", "b"}, {"", ""}, {"c", "d"}, {"", ""}};
        // Only the first two fields are kept.
        QTest::newRow("third field dropped")
            << QByteArray("a;b;c;\r\n") << ";" << Rows{{"a", "b"}, {"", ""}};
        QTest::newRow("no trailing delimiter")
            << QByteArray("a;b\r\n") << ";" << Rows{{"a", "b"}, {"", ""}};
        QTest::newRow("line end only") << QByteArray("\r\n") << "," << Rows{{"", ""}, {"", ""}};
        QTest::newRow("UTF-8 BOM")
            << QByteArray("\xEF\xBB\xBF\xC3\xA9;x;\r\n") << ";" << Rows{{"\u00E9", "x"}, {"", ""}};
        // The length is passed explicitly because the bytes contain NULs, which would end a C
        // string early.
        QTest::newRow("UTF-16LE BOM") << QByteArray("\xFF\xFE\xE9\0;\0x\0;\0\r\0\n\0", 14) << ";"
                                      << Rows{{"\u00E9", "x"}, {"", ""}};
        QTest::newRow("UTF-16BE BOM") << QByteArray("\xFE\xFF\0\xE9\0;\0x\0;\0\r\0\n", 14) << ";"
                                      << Rows{{"\u00E9", "x"}, {"", ""}};
        // Only the file's first byte-order mark is one; later ones are text.
        QTest::newRow("mark at the start of a cell")
            << QByteArray("a;b;\r\n\xEF\xBB\xBF"
                          "c;d;\r\n")
            << ";" << Rows{{"a", "b"}, {QStringLiteral("\uFEFFc"), "d"}, {"", ""}};
        QTest::newRow("second mark after the first")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                          "c;d;\r\n")
            << ";" << Rows{{QStringLiteral("\uFEFFc"), "d"}, {"", ""}};
        // The lone surrogate becomes U+FFFD, and the cell stops at the following ';'.
        QTest::newRow("UTF-16LE lone surrogate")
            << QByteArray("\xFF\xFE"
                          "a\0\x0A\xD8;\0",
                          8)
            << ";" << Rows{{QStringLiteral("a\uFFFD"), ""}, {"", ""}};
        QTest::newRow("UTF-16LE mark inside")
            << QByteArray("\xFF\xFE"
                          "a\0;\0\r\0\xFF\xFE"
                          "b\0;\0",
                          14)
            << ";" << Rows{{"a", ""}, {QStringLiteral("\uFEFFb"), ""}, {"", ""}};
        QTest::newRow("UTF-8 without BOM")
            << QByteArray("\xE2\x82\xAC;x;\r\n") << ";" << Rows{{"\u20AC", "x"}, {"", ""}};
        // As the row names state, bytes that fail strict UTF-8 decoding make the whole file read
        // as Windows-1252.
        QTest::newRow("overlong UTF-8 is not UTF-8")
            << QByteArray("\xC0\xAF;\r\n") << ";" << Rows{{"\u00C0\u00AF", ""}, {"", ""}};
        QTest::newRow("UTF-8 surrogate is not UTF-8")
            << QByteArray("\xED\xA0\x80;\r\n") << ";" << Rows{{"\u00ED\u00A0\u20AC", ""}, {"", ""}};
        QTest::newRow("four-byte UTF-8")
            << QByteArray("\xF0\x9F\x98\x80;\r\n") << ";" << Rows{{"\U0001F600", ""}, {"", ""}};
        // Per the expected row, a byte with no Windows-1252 character maps to the code point of
        // the same value, U+0081.
        QTest::newRow("Windows-1252 when not UTF-8")
            << QByteArray("caf\xE9;\x80\x81;\r\n") << ";"
            << Rows{{"caf\u00E9", "\u20AC\u0081"}, {"", ""}};
    }
    void load()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, delimiter);
        QFETCH(Rows, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();

        ScheduleModel grid;
        grid.ListDelimiter = QLatin1Char('|'); // stands for the locale's separator
        Ac(path, grid);
        QCOMPARE(QString(grid.ListDelimiter), delimiter);
        QCOMPARE(entries(grid), rows);
        // gridRowCount() includes the header, hence one more than the entry rows.
        QCOMPARE(grid.gridRowCount(), rows.size() + 1);
        QCOMPARE(grid.cell(0, 0), QStringLiteral("Stop"));
        QCOMPARE(grid.cell(1, 0), QStringLiteral("Start"));
    }

    void save_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimiterAfter");

        // A list whose only row is blank saves as a file of zero bytes.
        QTest::newRow("empty list is an empty file")
            << Rows{{"", ""}} << ";" << QByteArray() << ";";
        QTest::newRow("two rows") << Rows{{"a", "b"}, {"c", "d"}, {"", ""}} << ";"
                                  << QByteArray("a;b;\r\nc;d;\r\n") << ";";
        // Blank rows at the end are dropped, while a blank row between filled ones is written as
        // ";;", as the next row shows.
        QTest::newRow("trailing empty rows not written")
            << Rows{{"a", "b"}, {"", ""}, {"", ""}, {"", ""}} << "," << QByteArray("a,b,\r\n")
            << ",";
        // When no row has a Start, every line holds a single field.
        QTest::newRow("no start anywhere: one column")
            << Rows{{"a", ""}, {"", ""}} << ";" << QByteArray("a;\r\n") << ";";
        QTest::newRow("empty stop kept")
            << Rows{{"", "b"}, {"", ""}} << ";" << QByteArray(";b;\r\n") << ";";
        QTest::newRow("empty row in between") << Rows{{"a", "b"}, {"", ""}, {"c", "d"}, {"", ""}}
                                              << ";" << QByteArray("a;b;\r\n;;\r\nc;d;\r\n") << ";";
        QTest::newRow("written as UTF-8 without BOM")
            << Rows{{"caf\u00E9", "\u20AC"}, {"", ""}} << ","
            << QByteArray("caf\xC3\xA9,\xE2\x82\xAC,\r\n") << ",";
        // A comma inside a cell with ',' as delimiter makes the save use ';' and also updates
        // grid.ListDelimiter, which is checked as delimiterAfter.
        QTest::newRow("a comma in a cell switches to ;")
            << Rows{{"a", "/opt/x,y/run"}, {"", ""}} << "," << QByteArray("a;/opt/x,y/run;\r\n")
            << ";";
        // A cell of one space counts as empty, so nothing is written.
        QTest::newRow("one space is as good as empty")
            << Rows{{" ", ""}, {"", ""}} << ";" << QByteArray() << ";";
    }
    void save()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, delimiter);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, delimiterAfter);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.csv"));
        ScheduleModel grid;
        fill(grid, rows);
        grid.ListDelimiter = delimiter.at(0);
        // Genislik must run before Kaydet so the extent used by the save matches the rows just
        // filled.
        Genislik(grid);
        Kaydet(path, grid);
        QCOMPARE(readFile(path), bytes);
        QCOMPARE(QString(grid.ListDelimiter), delimiterAfter);

        // What was written reads back as the same rows (trailing empties aside); a list
        // that is blank apart from its delimiter is stored as empty.
        if (bytes.isEmpty())
            return;
        ScheduleModel back;
        Ac(path, back);
        Genislik(back);
        // Only cells within the saved grid's extent are compared, so the blank trailing row that a
        // load adds does not count.
        for (int r = 1; r <= grid.ListLastRow; ++r)
            for (int c = 0; c <= grid.ListLastCol; ++c)
                QCOMPARE(back.cell(c, r), grid.cell(c, r));
    }

    void extent()
    {
        ScheduleModel grid;
        Genislik(grid);
        // An empty grid has an extent of 0 rows and 0 columns.
        QCOMPARE(grid.ListLastRow, 0);
        QCOMPARE(grid.ListLastCol, 0);
        // Entry rows start at grid row 1, so {"", "b"} lands on row 3, the last non-blank one, and
        // "b" in column 1 sets the last column.
        fill(grid, {{"", ""}, {"a", ""}, {"", "b"}, {"", ""}});
        Genislik(grid);
        QCOMPARE(grid.ListLastRow, 3);
        QCOMPARE(grid.ListLastCol, 1);
    }

    void refusedCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "/usr/bin/xterm" << false;
        // A comma is accepted because a save can switch to ';'; a semicolon or a line break cannot
        // be stored in either delimiter.
        QTest::newRow("comma") << "/opt/a,b/run" << false;
        QTest::newRow("semicolon") << "a;b" << true;
        QTest::newRow("line feed") << "a\nb" << true;
        QTest::newRow("carriage return") << "a\rb" << true;
    }
    void refusedCells()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        // CellRefusal gives an empty string for accepted text and a non-empty one otherwise.
        QCOMPARE(!CellRefusal(text).isEmpty(), refused);
    }

    void unreadableFileRaises()
    {
        QTemporaryDir dir;
        ScheduleModel grid;
        // A folder where the file should be cannot be read as one.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("list.csv")));
        QVERIFY_THROWS_EXCEPTION(FileError, Ac(dir.filePath(QStringLiteral("list.csv")), grid));
        // After the failed load the grid holds only its header and one blank entry row.
        QCOMPARE(grid.gridRowCount(), 2);
    }

    void failedSaveKeepsOldFile()
    {
        QTemporaryDir dir;
        ScheduleModel grid;
        fill(grid, {{"a", "b"}, {"", ""}});
        grid.ListDelimiter = QLatin1Char(',');
        Genislik(grid);
        // A path below a plain file cannot be created, even by root.
        const QString blocker = dir.filePath(QStringLiteral("plain"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        try {
            Kaydet(blocker + QStringLiteral("/list.csv"), grid);
            QFAIL("saving below a file succeeded");
        } catch (const FileError& e) {
            // The error text starts with "Cannot create file" when the target's folder cannot be
            // made.
            QVERIFY2(e.text().startsWith(QStringLiteral("Cannot create file")), e.what());
        }

        // A save into an existing file that cannot be replaced leaves it as it was.
        const QString path = dir.filePath(QStringLiteral("list.csv"));
        Kaydet(path, grid);
        // The comma in "a,x" will push the save towards ';', which makes it checkable that a
        // failed save leaves the ',' delimiter in place.
        fill(grid, {{"a,x", "b"}, {"", ""}});
        Genislik(grid);
        // The saved file is moved aside and a folder takes its name, so the next save cannot
        // replace it.
        QVERIFY(QDir(dir.path()).rename(QStringLiteral("list.csv"), QStringLiteral("old")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("list.csv")));
        QVERIFY_THROWS_EXCEPTION(FileError, Kaydet(path, grid));
        // The delimiter the file on disk uses is still the grid's.
        QCOMPARE(grid.ListDelimiter, QLatin1Char(','));
        // The file moved aside still holds the first save's bytes, written with ','.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("old"))), QByteArray("a,b,\r\n"));
    }

    // A save killed at any moment leaves the old list or the new one, never a mix.
    void interruptedSaveNeverTorn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.csv"));
        ScheduleModel a;
        ScheduleModel b;
        // Distinct fill characters give the two lists different bytes, so a mix of them would
        // match neither.
        fillBigList(a, 'a');
        fillBigList(b, 'b');
        const QByteArray bytesA = EncodeList(a);
        const QByteArray bytesB = EncodeList(b);
        // Over a megabyte makes the save take long enough that a kill can land in the middle of
        // it.
        QVERIFY(bytesA.size() > 1000000);

        int sawA = 0;
        int sawB = 0;
        for (int round = 0; round < 12; ++round) {
            QProcess saver;
            // The helper's first output shows it is under way; it is then killed after a random 5
            // to 119 ms.
            saver.start(QStringLiteral(LIST_SAVER), {path});
            QVERIFY(saver.waitForReadyRead(20000));
            QTest::qWait(int(QRandomGenerator::global()->bounded(5, 120)));
            saver.kill();
            QVERIFY(saver.waitForFinished(10000));
            const QByteArray now = readFile(path);
            // A missing file reads as "<missing>" and matches neither list, so it fails as well.
            QVERIFY2(now == bytesA || now == bytesB,
                     qPrintable(QStringLiteral("torn file of %1 bytes").arg(now.size())));
            (now == bytesA ? sawA : sawB)++;
        }
        // The two counts are only logged, because timing decides which list each round finds.
        qInfo("old/new seen: %d/%d", sawA, sawB);
    }
};

QTEST_GUILESS_MAIN(TestListFile)
#include "test_scheduler_listfile.moc"
