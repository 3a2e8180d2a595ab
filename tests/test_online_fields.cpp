/*
 * Checks the pieces that make up the request fields: os-release parsing, the OS description, the
 * locale tag, the machine id derived from a file, the text digest, and CommonRequestFields, which
 * puts them together. Platform file paths are redirected to fixtures through the
 * platform::Set...ForTest hooks, and cleanup resets them after every test so no test reads another
 * test's file. The expected OS description is rebuilt in the test from QSysInfo rather than taken
 * from the code under test.
 */
#include "appstate.h"
#include "platform.h"
#include "requestfields.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Joins the fixture root given by the build with the online subfolder; for example, "machine-id"
// becomes <root>/online/machine-id.
QString fixture(const char* name)
{
    return QStringLiteral(BRISKLET_FIXTURES "/online/") + QLatin1String(name);
}
} // namespace

class TestOnlineFields : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // An empty path puts the default file location back.
        platform::SetOsReleasePathForTest(QString());
        platform::SetMachineIdPathForTest(QString());
    }

    void osReleaseValues_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("value");
        // The rows show the quoting rules: double quotes with backslash escapes for quote and $,
        // single quotes taken literally, unquoted values with a backslash-escaped space, and an
        // empty string for a missing key.
        QTest::newRow("double quotes") << fixture("os-release-debian") << QByteArray("PRETTY_NAME")
                                       << "Debian GNU/Linux 12 (bookworm)";
        QTest::newRow("unquoted, escaped space")
            << fixture("os-release-name-only") << QByteArray("NAME") << "Plain Name";
        QTest::newRow("single quotes")
            << fixture("os-release-quoted") << QByteArray("NAME") << "It";
        QTest::newRow("escapes inside double quotes")
            << fixture("os-release-quoted") << QByteArray("PRETTY_NAME") << "Say \"hi\" $HOME";
        QTest::newRow("absent key")
            << fixture("os-release-name-only") << QByteArray("PRETTY_NAME") << "";
    }
    void osReleaseValues()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, key);
        QFETCH(QString, value);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(platform::OsReleaseValue(f.readAll(), key), value);
    }

    void osDescription_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::newRow("pretty name")
            << fixture("os-release-debian") << "Debian GNU/Linux 12 (bookworm)";
        QTest::newRow("name only") << fixture("os-release-name-only") << "Plain Name";
        // When the file is missing the name falls back to "Linux", while the version part still
        // comes from the kernel.
        QTest::newRow("no file") << fixture("does-not-exist") << "Linux";
    }
    void osDescription()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        platform::SetOsReleasePathForTest(file);

        // The kernel's numbers, read here independently of the code under test.
        const QRegularExpressionMatch k =
            QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"))
                .match(QSysInfo::kernelVersion());
        QVERIFY(k.hasMatch());
        // Any architecture name containing "64" counts as 64-bit.
        const QString arch = QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"))
                                 ? QStringLiteral("64-bit Edition")
                                 : QStringLiteral("32-bit Edition");
        // Worked example: kernel "5.15.2-x" on a 64-bit CPU with the name "Linux" gives "Linux
        // (Version 5.15, Build 2, 64-bit Edition)"; kernel "6.1" has no third number, so Build
        // becomes 0.
        const QString expected = QStringLiteral("%1 (Version %2.%3, Build %4, %5)")
                                     .arg(name, k.captured(1), k.captured(2),
                                          k.captured(3).isEmpty() ? "0" : k.captured(3), arch);
        QCOMPARE(OsDescription(), expected);
    }

    void localeTag_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("tag");
        // Language and country are joined with a hyphen, three-letter languages are kept, and the
        // C locale maps to "xx".
        QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")) << "en-US";
        QTest::newRow("de_AT") << QLocale(QStringLiteral("de_AT")) << "de-AT";
        QTest::newRow("pt_BR") << QLocale(QStringLiteral("pt_BR")) << "pt-BR";
        QTest::newRow("three-letter language") << QLocale(QStringLiteral("haw_US")) << "haw-US";
        QTest::newRow("C") << QLocale::c() << "xx";
    }
    void localeTag()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, tag);
        // LocaleTag reads the start locale set here, not the system locale, so the test does not
        // depend on the machine.
        SetStartLocaleForTest(locale);
        QCOMPARE(LocaleTag(), tag);
    }

    void machineId()
    {
        platform::SetMachineIdPathForTest(fixture("machine-id"));
        // The id is reshaped into UUID form with version digit 4 and variant digit 8 to b, in
        // lowercase hex.
        const QString id = MachineId();
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                    "[0-9a-f]{12}$"))
                     .match(id)
                     .hasMatch(),
                 qPrintable(id));
        // The same file gives the same id on every call.
        QCOMPARE(MachineId(), id); // stable
        // Never the machine's own id, not even in part.
        const QString raw = QStringLiteral("b08dfa6083e7567a1921a715000001fb");
        QString bare = id;
        bare.remove(QLatin1Char('-'));
        // Neither the whole raw value nor its first eight digits may appear in the result once the
        // dashes are removed.
        QVERIFY(bare != raw);
        QVERIFY(!bare.contains(raw.left(8)));

        // Another machine, another id.
        QTemporaryDir dir;
        QFile other(dir.filePath(QStringLiteral("machine-id")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // A different id written to a temporary file must yield a different result.
        other.write("b08dfa6083e7567a1921a715000001fc\n");
        other.close();
        platform::SetMachineIdPathForTest(other.fileName());
        QVERIFY(MachineId() != id);
    }

    void machineIdAbsentOrBroken()
    {
        // A missing or empty file gives an empty string, but malformed content throws
        // std::runtime_error, so callers must tell those cases apart.
        platform::SetMachineIdPathForTest(fixture("does-not-exist"));
        QCOMPARE(MachineId(), QString());
        platform::SetMachineIdPathForTest(fixture("machine-id-empty"));
        QCOMPARE(MachineId(), QString());
        platform::SetMachineIdPathForTest(fixture("machine-id-bad"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, MachineId());
    }

    void digest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        // Output is 32 uppercase hex digits; the rows fix exact results, so any change to the
        // algorithm or encoding fails here.
        QTest::newRow("empty") << ""
                               << "D41D8CD98F00B204E9800998ECF8427E";
        QTest::newRow("abc") << "abc"
                             << "900150983CD24FB0D6963F7D28E17F72";
        QTest::newRow("title") << "TALMERA - Brisklet"
                               << "1D5959081B1D205B6360E5D0E9505EDF";
    }
    void digest()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QCOMPARE(TextDigestHex(text), hex);
    }

    void digestReplacesNonAscii()
    {
        // Each non-ASCII character is replaced by '?' before digesting, so "Café €" matches "Caf?
        // ?" but no longer matches the ASCII look-alike "Cafe".
        QCOMPARE(TextDigestHex(QString::fromUtf8("Caf\u00e9 \u20ac")), TextDigestHex("Caf? ?"));
        QVERIFY(TextDigestHex(QString::fromUtf8("Caf\u00e9")) != TextDigestHex("Cafe"));
    }

    void commonFields()
    {
        // A title containing = and & comes back unchanged in the fields, because encoding happens
        // only in the HTTP layer.
        AppTitle = QStringLiteral("A=B & C");
        ShortVersion = QStringLiteral("2.0");
        platform::SetMachineIdPathForTest(fixture("does-not-exist"));
        SetStartLocaleForTest(QLocale(QStringLiteral("en_GB")));

        // The number changes how many fields come back: 2 yields the three basic fields, while 5
        // adds os, local and guid.
        QCOMPARE(CommonRequestFields(QStringLiteral("feedback"), 2),
                 (QStringList{"cmd=feedback", "appname=A=B & C", "version=2.0"}));
        const QStringList all = CommonRequestFields(QStringLiteral("check"), 5);
        QCOMPARE(all.size(), 6);
        QCOMPARE(all.mid(0, 3), (QStringList{"cmd=check", "appname=A=B & C", "version=2.0"}));
        QCOMPARE(all.at(3), QStringLiteral("os=") + OsDescription());
        QCOMPARE(all.at(4), QStringLiteral("local=en-GB"));
        QCOMPARE(all.at(5), QStringLiteral("guid=")); // no machine id: the bare name
    }
};

QTEST_GUILESS_MAIN(TestOnlineFields)
#include "test_online_fields.moc"
