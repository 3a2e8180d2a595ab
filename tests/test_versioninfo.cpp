/*
 * Checks how version data is read from ELF files. SetUpIdentity fills the globals AppCompany,
 * AppProduct, AppTitle and ShortVersion; ReadExeVersionData returns every string field;
 * GetFileVersion with FormatShortVersion gives the "major.minor" text. The fixture files cover two
 * translations, missing strings, names in another case, and files with no fixed version or no
 * resource. Each failure must raise platform::OsError with an errno code and a fixed message,
 * leaving the globals as they were.
 */
#include "appstate.h"
#include "platform.h"
#include "versioninfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {
// Maps a stem such as "ten_twelve" to BRISKLET_TEST_BINARY_DIR/version/ten_twelve.elf.
QString fixture(const char* stem)
{
    return QStringLiteral(BRISKLET_TEST_BINARY_DIR "/version/%1.elf").arg(QLatin1String(stem));
}
} // namespace

class TestVersionInfo : public QObject
{
    Q_OBJECT

private slots:
    void ownExecutableIdentity()
    {
        SetUpIdentity(QStringLiteral(BRISKLET_EXE));
        QCOMPARE(AppCompany, QStringLiteral("TALMERA"));
        QCOMPARE(AppProduct, QStringLiteral("Brisklet"));
        // The title joins company and product with " - ".
        QCOMPARE(AppTitle, QStringLiteral("TALMERA - Brisklet"));
        QCOMPARE(ShortVersion, QStringLiteral("2.0"));

        const TEXEVersionData d = ReadExeVersionData(QStringLiteral(BRISKLET_EXE));
        QCOMPARE(d.FileDescription, QStringLiteral("Brisklet"));
        QCOMPARE(d.FileVersion, QStringLiteral("2.0.0.0"));
        QCOMPARE(d.InternalName, QStringLiteral("Brisklet"));
        QCOMPARE(d.ProductVersion, QStringLiteral("2.0.0.0"));
        // "OriginalFileName" finds the resource's "OriginalFilename".
        QCOMPARE(d.OriginalFileName, QStringLiteral("brisklet"));
        QVERIFY(d.PrivateBuild.isEmpty());
        QVERIFY(d.SpecialBuild.isEmpty());
    }

    void firstTranslationWins()
    {
        // The strings come from the first entry of the translation table; the second entry's
        // values are ignored.
        const TEXEVersionData d = ReadExeVersionData(fixture("two_translations"));
        QCOMPARE(d.CompanyName, QStringLiteral("Firma"));
        QCOMPARE(d.ProductName, QStringLiteral("Werkzeug"));
        QCOMPARE(FormatShortVersion(GetFileVersion(fixture("two_translations"))),
                 QStringLiteral("3.1"));
    }

    void missingValuesStayEmpty()
    {
        const TEXEVersionData d = ReadExeVersionData(fixture("missing_values"));
        // Only company and product are stored; every other field reads back empty, without an
        // error.
        QCOMPARE(d.CompanyName, QStringLiteral("TALMERA"));
        QCOMPARE(d.ProductName, QStringLiteral("Brisklet"));
        for (const QString* field :
             {&d.FileDescription, &d.FileVersion, &d.InternalName, &d.LegalCopyright,
              &d.LegalTrademarks, &d.OriginalFileName, &d.ProductVersion, &d.Comments,
              &d.PrivateBuild, &d.SpecialBuild})
            QVERIFY(field->isEmpty());
    }

    void namesMatchWithoutCase()
    {
        // The file stores the value names in another case, and lookup ignores case.
        const TEXEVersionData d = ReadExeVersionData(fixture("ten_twelve"));
        QCOMPARE(d.CompanyName, QStringLiteral("Ten"));
        QCOMPARE(d.OriginalFileName, QStringLiteral("ten.bin"));
    }

    void shortVersion_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("10.12.3.4") << fixture("ten_twelve") << "10.12";
        QTest::newRow("minor 0") << fixture("missing_values") << "2.0";
        // No fixed version: all ones, as the system reports it.
        QTest::newRow("no fixed version") << fixture("no_fixed") << "65535.65535";
        // GetFileVersion reports all ones without throwing, even though SetUpIdentity fails on
        // this file with ENODATA.
        QTest::newRow("no resource") << QStringLiteral(VERSION_STUB) << "65535.65535";
    }
    void shortVersion()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QCOMPARE(FormatShortVersion(GetFileVersion(file)), expected);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");
        // ENODATA is used both when there is no resource and when there is no translation table;
        // ENOENT for a missing file; ENOEXEC for a file that is not ELF.
        QTest::newRow("no resource") << QStringLiteral(VERSION_STUB) << ENODATA;
        QTest::newRow("no translation table") << fixture("no_translation") << ENODATA;
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/brisklet") << ENOENT;
        QTest::newRow("not an executable")
            << QStringLiteral(BRISKLET_FIXTURES "/version/no_fixed.ini") << ENOEXEC;
    }
    void failures()
    {
        QFETCH(QString, file);
        QFETCH(int, code);
        // A marker value: SetUpIdentity must throw before assigning any global.
        AppCompany = QStringLiteral("stale");
        try {
            SetUpIdentity(file);
            QFAIL("no error raised");
        } catch (const platform::OsError& e) {
            QCOMPARE(e.code(), code);
            // The message has two spaces after "Error." and the system text on a second line.
            QCOMPARE(e.text(), QStringLiteral("System Error.  Code: %1.\n%2")
                                   .arg(code)
                                   .arg(platform::SystemErrorText(code)));
        }
        // Nothing is half-filled.
        QCOMPARE(AppCompany, QStringLiteral("stale"));
    }

    void truncatedElfIsRejected()
    {
        QFile whole(fixture("missing_values"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QTemporaryDir dir;
        // The cuts keep 4 bytes, 64 bytes, half the file, and all but the last 8 bytes; each must
        // raise OsError instead of returning data.
        for (const qsizetype cut :
             {qsizetype(4), qsizetype(64), bytes.size() / 2, bytes.size() - 8}) {
            QFile part(dir.filePath(QStringLiteral("cut%1").arg(cut)));
            QVERIFY(part.open(QIODevice::WriteOnly));
            part.write(bytes.left(cut));
            part.close();
            QVERIFY_THROWS_EXCEPTION(platform::OsError, ReadExeVersionData(part.fileName()));
        }
    }
};

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "test_versioninfo.moc"
