/*
 * Checks SettingsFile, the section-and-key store behind settings.ini, by writing raw bytes into a
 * temporary folder, opening the file, changing or reading a value and comparing what ends up on
 * disk. The data-driven cases pin the written form: a leading three-byte prefix, CRLF line ends,
 * trimmed keys and values, a blank line after each section, and no comments or lines before the
 * first section. Reading leaves the disk alone, while the first WriteInteger writes the file at
 * once. Separate cases cover integer parsing, recovery from an unreadable file, and keeping a
 * value in memory after a write fails.
 */
#include "fileio.h"
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Every file SettingsFile writes begins with these three bytes, whether or not the file it read
// had them, as the "order and other keys kept" row shows.
const QByteArray kBom("\xEF\xBB\xBF");

// Returns the text "<missing>" instead of empty bytes when the file cannot be opened, so a missing
// file and an empty file never compare equal.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY in a void helper only returns from the helper on failure; the calling test goes on and
// fails later on its own checks.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // The file before a change, the change (Period written as 120) and the file after.
    void writeFormat_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        // With no file, WriteInteger makes one that holds only the new section and key.
        QTest::newRow("no file") << QByteArray() << kBom + "[Settings]\r\nPeriod=120\r\n\r\n";
        // Section order is kept and Period is replaced in place. "Extra = a b " becomes "Extra=a
        // b": spaces around the key and value are trimmed, inner ones stay. The LF input comes
        // back with CRLF and a blank line after each section.
        QTest::newRow("order and other keys kept")
            << QByteArray("[Other]\nx=1\n[Settings]\nDelay=5\nPeriod=7\nExtra = a b \n")
            << kBom +
                   "[Other]\r\nx=1\r\n\r\n[Settings]\r\nDelay=5\r\nPeriod=120\r\nExtra=a b\r\n\r\n";
        // The lookup ignores case, but the stored spellings "[settings]" and "PERIOD" are written
        // back rather than the names passed in.
        QTest::newRow("names without regard to case, spelling kept")
            << QByteArray("[settings]\r\nPERIOD=7\r\n")
            << kBom + "[settings]\r\nPERIOD=120\r\n\r\n";
        // The stray key before any section, the ";" lines and the blank line are dropped, and "  [
        // Settings ]  " is read as the section Settings.
        QTest::newRow("comments, blanks and lines before the first section dropped")
            << QByteArray("stray=1\n; note\n\n  [ Settings ]  \n;x\n  Delay = 4  \n")
            << kBom + "[Settings]\r\nDelay=4\r\nPeriod=120\r\n\r\n";
        // A line without "=" is kept verbatim, and the new key goes after it.
        QTest::newRow("a line without = stays as it is")
            << kBom + "[Settings]\r\nflag\r\n"
            << kBom + "[Settings]\r\nflag\r\nPeriod=120\r\n\r\n";
        // When no section matches, the new one is appended last, after the blank line that closes
        // the previous section.
        QTest::newRow("new section at the end")
            << QByteArray("[A]\r\nk=v\r\n")
            << kBom + "[A]\r\nk=v\r\n\r\n[Settings]\r\nPeriod=120\r\n\r\n";
        // Only the first "=" splits key from value, so "k=a=b" comes back unchanged, and the empty
        // Settings section takes the new key.
        QTest::newRow("value split at the first =")
            << QByteArray("[X]\nk=a=b\n[Settings]\n")
            << kBom + "[X]\r\nk=a=b\r\n\r\n[Settings]\r\nPeriod=120\r\n\r\n";
    }
    void writeFormat()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        // An empty "before" stands for no file at all, not an empty file.
        if (!before.isEmpty())
            writeFile(path, before);
        SettingsFile settings(path);
        // Reading never creates the file.
        QCOMPARE(QFile::exists(path), !before.isEmpty());
        // The write reaches the disk straight away, so the bytes are compared right after this
        // single call.
        settings.WriteInteger(QStringLiteral("Settings"), QStringLiteral("Period"), 120);
        QCOMPARE(readFile(path), after);
    }

    void firstChangesMakeTheSpecifiedFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        SettingsFile settings(path);
        settings.WriteInteger(QStringLiteral("Settings"), QStringLiteral("Period"), 120);
        settings.WriteInteger(QStringLiteral("Settings"), QStringLiteral("Delay"), 5);
        // Keys keep the order they were first written in: Period, then Delay.
        QCOMPARE(readFile(path), kBom + "[Settings]\r\nPeriod=120\r\nDelay=5\r\n\r\n");
        // Written and read back, byte for byte.
        SettingsFile again(path);
        // For this form, reading and serializing are exact inverses.
        QCOMPARE(again.serialize(), readFile(path));
        // Section and key names are matched without regard to case on reads too.
        QCOMPARE(again.ReadInteger(QStringLiteral("SETTINGS"), QStringLiteral("delay"), 3), 5);
    }

    void integers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -999 = not a number: the default
        QTest::newRow("decimal") << "120" << 120;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("0x hex") << "0x10" << 16;
        QTest::newRow("0X hex") << "0X1f" << 31;
        QTest::newRow("$ hex") << "$10" << 16;
        // Hex text is taken as 32 bits and wraps, so 0xFFFFFFFF gives -1. Decimal text past the
        // int range gives the default instead.
        QTest::newRow("hex all ones") << "0xFFFFFFFF" << -1;
        QTest::newRow("empty") << "" << -999;
        QTest::newRow("words") << "ten" << -999;
        QTest::newRow("trailing junk") << "12s" << -999;
        QTest::newRow("decimal point") << "1.5" << -999;
        QTest::newRow("too big") << "2147483648" << -999;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
        // Only ASCII digits count as digits.
        QTest::newRow("Arabic-Indic digits") << "\u0661\u0662" << -999;
    }
    void integers()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        // The case's text is stored as UTF-8 under a fixed section and key.
        writeFile(path, "[Settings]\r\nDelay=" + text.toUtf8() + "\r\n");
        const SettingsFile settings(path);
        QCOMPARE(settings.ReadInteger(QStringLiteral("Settings"), QStringLiteral("Delay"), -999),
                 value);
        // A key that is not in the file yields the default passed in.
        QCOMPARE(settings.ReadInteger(QStringLiteral("Settings"), QStringLiteral("Absent"), 3), 3);
    }

    void unreadableFileIsStartedAfresh()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        writeFile(path, "[Settings]\r\nPeriod=\xFF\xFE\r\n");
        // Construction throws when the content cannot be read as text.
        QVERIFY_THROWS_EXCEPTION(FileError, SettingsFile{path});
        // OpenWithRecovery does not throw. It removes the unreadable file and returns a store that
        // answers every read with its default.
        SettingsFile* settings = SettingsFile::OpenWithRecovery(path, this);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(settings->ReadInteger(QStringLiteral("Settings"), QStringLiteral("Period"), 600),
                 600);
        delete settings;
    }

    void failedWriteKeepsValueInMemory()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("plain"));
        writeFile(blocker, "x");
        // A plain file named "plain" sits where the folder of settings.ini would have to be, so
        // the file can never be created.
        SettingsFile settings(blocker + QStringLiteral("/settings.ini"));
        // The write throws, yet the new value is already held in memory and later reads return it.
        QVERIFY_THROWS_EXCEPTION(FileError, settings.WriteInteger(QStringLiteral("Settings"),
                                                                  QStringLiteral("Delay"), 9));
        QCOMPARE(settings.ReadInteger(QStringLiteral("Settings"), QStringLiteral("Delay"), 3), 9);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_scheduler_settings.moc"
