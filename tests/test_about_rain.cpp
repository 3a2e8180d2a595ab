#include "rain.h"

#include <QTest>

#include <deque>

namespace {

// Random numbers handed out in a given order; past the end, zeros.
struct Script
{
    std::deque<int> values;
    QList<int> bounds; // every bound asked for, in order
    RainModel::RandomBelow source()
    {
        return [this](int bound) {
            bounds.append(bound);
            if (values.empty())
                return 0;
            const int v = values.front();
            values.pop_front();
            return v;
        };
    }
};

// A model whose every drop sits where the test puts it.
RainModel sized(int width, int height)
{
    RainModel m(uint32_t(7));
    m.start(width, height);
    return m;
}

} // namespace

class TestRain : public QObject
{
    Q_OBJECT

private slots:
    void matrixFromOuterSize()
    {
        RainModel m = sized(446, 374);
        QCOMPARE(m.matrixWidth(), 55);
        QCOMPARE(m.matrixHeight(), 31);
        // Two drops for each column, in column order.
        QCOMPARE(m.dropCount(), 110);
        for (int i = 0; i < m.dropCount(); ++i) {
            const TDrop& d = m.drop(i);
            QCOMPARE(d.Col, i % 55);
            QVERIFY(d.Row >= 0 && d.Row < 31);
            QVERIFY(d.Speed >= 1 && d.Speed <= 3);
            QVERIFY(d.Brightness >= 0 && d.Brightness < 100);
        }
    }

    void narrowWindowHasNoDrops_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("7 px wide") << 7 << 400;
        QTest::newRow("nothing") << 0 << 0;
        QTest::newRow("negative") << -5 << 100;
    }
    void narrowWindowHasNoDrops()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        RainModel m = sized(width, height);
        QCOMPARE(m.matrixWidth(), 0);
        QCOMPARE(m.dropCount(), 0);
        m.addDrop(); // would divide by the column count
        QCOMPARE(m.dropCount(), 0);
        std::vector<RainCell> ops;
        m.step(&ops);
        m.step(&ops);
        QVERIFY(ops.empty());
        QCOMPARE(m.tick(), 2);
    }

    void lowWindowKeepsDropsInRowZero()
    {
        // Less than one row: every drop starts at row 0 and wraps after row 1.
        RainModel m = sized(80, 5);
        QCOMPARE(m.matrixHeight(), 0);
        QCOMPARE(m.dropCount(), 20);
        std::vector<RainCell> ops;
        for (int i = 0; i < 12; ++i)
            m.step(&ops);
        for (int i = 0; i < m.dropCount(); ++i)
            QVERIFY(m.drop(i).Row >= 0 && m.drop(i).Row <= 1);
    }

    void atMost5000Drops()
    {
        RainModel m = sized(8 * 3000, 120);
        QCOMPARE(m.matrixWidth(), 3000);
        QCOMPARE(m.dropCount(), RainModel::MaxDrops);
        m.addDrop();
        QCOMPARE(m.dropCount(), RainModel::MaxDrops);
        QCOMPARE(m.drop(4999).Col, 4999 % 3000);
        // A reset fills the same table again, never beyond it.
        m.reset();
        QCOMPARE(m.dropCount(), RainModel::MaxDrops);
    }

    void rowZeroDrawsNoDimCopy()
    {
        RainModel m = sized(80, 33 * 12);
        TDrop d;
        d.Col = 3;
        d.Row = 0;
        d.Brightness = 99;
        std::vector<RainCell> ops;
        m.drawDropChar(d, QLatin1Char('q'), &ops);
        QCOMPARE(int(ops.size()), 2);
        QCOMPARE(ops[0].kind, RainCell::Blank);
        QCOMPARE(ops[1].kind, RainCell::Glyph);
        QCOMPARE(ops[1].x, 24);
        QCOMPARE(ops[1].y, 0);
        QCOMPARE(ops[1].color, RainModel::headColor(99));
        QCOMPARE(d.LastChar, QLatin1Char('q'));

        // One row lower: the dim copy sits in the row above, drawn before the head.
        d.Row = 1;
        ops.clear();
        m.drawDropChar(d, QLatin1Char('e'), &ops);
        QCOMPARE(int(ops.size()), 3);
        QCOMPARE(ops[1].kind, RainCell::Glyph);
        QCOMPARE(ops[1].y, 0);
        QCOMPARE(ops[1].ch, QLatin1Char('e'));
        QCOMPARE(ops[1].color, RainModel::trailColor(99));
        QCOMPARE(ops[2].y, 12);
        QCOMPARE(ops[2].color, RainModel::headColor(99));
    }

    void tailRows_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("tail");
        // Height 33: the wrap step is 34, so the tail runs 6 rows above the head.
        QTest::newRow("33, row 0") << 33 << 0 << 28;
        QTest::newRow("33, row 5") << 33 << 5 << 33;
        QTest::newRow("33, row 6") << 33 << 6 << 0;
        QTest::newRow("33, row 20") << 33 << 20 << 14;
        QTest::newRow("33, row 34") << 33 << 34 << 28;
        QTest::newRow("31, row 0") << 31 << 0 << 24;
        // Shorter than 40 rows twice over: the wrap is added more than once.
        QTest::newRow("10, row 0") << 10 << 0 << 4;
        QTest::newRow("0, row 1") << 0 << 1 << 0;
        QTest::newRow("60, row 50") << 60 << 50 << 10;
    }
    void tailRows()
    {
        QFETCH(int, height);
        QFETCH(int, row);
        QFETCH(int, tail);
        QCOMPARE(RainModel::tailRow(row, height), tail);

        // The same through the drawing: the blanked cell.
        RainModel m = sized(16, height * 12);
        TDrop d;
        d.Col = 1;
        d.Row = row;
        std::vector<RainCell> ops;
        m.drawDropChar(d, QLatin1Char('l'), &ops);
        QCOMPARE(ops.front().kind, RainCell::Blank);
        QCOMPARE(ops.front().x, 8);
        QCOMPARE(ops.front().y, tail * 12);
    }

    void colours_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<QRgb>("head");
        QTest::addColumn<QRgb>("trail");
        QTest::newRow("0") << 0 << qRgb(0, 0, 0) << qRgb(0, 0, 0);
        QTest::newRow("50") << 50 << qRgb(74, 127, 49) << qRgb(24, 42, 16);
        QTest::newRow("99") << 99 << qRgb(148, 252, 98) << qRgb(49, 84, 32);
    }
    void colours()
    {
        QFETCH(int, brightness);
        QFETCH(QRgb, head);
        QFETCH(QRgb, trail);
        QCOMPARE(RainModel::headColor(brightness), head);
        QCOMPARE(RainModel::trailColor(brightness), trail);
    }

    void stepMovesBySpeedAndWraps()
    {
        Script script;
        RainModel m(script.source());
        // One column, 3 rows: drop 0 at row 4 (speed 1), drop 1 at row 1 (speed 2).
        script.values = {0, 0, 0, 0, 1, 0};
        m.start(8, 36);
        QCOMPARE(m.dropCount(), 2);
        m.drop(0).Row = 4;
        m.drop(0).Speed = 1;
        m.drop(1).Row = 1;
        m.drop(1).Speed = 2;
        m.drop(1).Brightness = 10;

        // Tick 0: both move; drop 0 passes row 4 (> 3 + 1) and wraps with new speed and
        // brightness from the random source, keeping its column.
        script.bounds.clear();
        script.values = {2, /*speed*/ 2, /*brightness*/ 77, /*char for drop 1*/ 1};
        std::vector<RainCell> ops;
        m.step(&ops);
        QCOMPARE(m.drop(0).Row, 0);
        QCOMPARE(m.drop(0).Speed, 3);
        QCOMPARE(m.drop(0).Brightness, 77);
        QCOMPARE(m.drop(0).Col, 0);
        QCOMPARE(m.drop(1).Row, 2);
        QCOMPARE(m.drop(1).Brightness, 10);
        // The characters came from "qel" at the drawn positions.
        QCOMPARE(script.bounds, (QList<int>{3, 3, 100, 3}));
        QCOMPARE(m.drop(0).LastChar, QLatin1Char('l'));
        QCOMPARE(m.drop(1).LastChar, QLatin1Char('e'));
        QCOMPARE(m.tick(), 1);

        // Tick 1: speed 3 and speed 2 both wait.
        m.step(&ops);
        QCOMPARE(m.drop(0).Row, 0);
        QCOMPARE(m.drop(1).Row, 2);
        // Tick 2: speed 2 moves, speed 3 still waits; tick 3: speed 3 moves.
        m.step(&ops);
        QCOMPARE(m.drop(0).Row, 0);
        QCOMPARE(m.drop(1).Row, 3);
        m.step(&ops);
        QCOMPARE(m.drop(0).Row, 1);
        QCOMPARE(m.drop(1).Row, 3);
    }

    void everyStepRedrawsEveryHead()
    {
        RainModel m = sized(446, 374);
        std::vector<RainCell> ops;
        m.step(&ops);
        int blanks = 0;
        for (const RainCell& c : ops)
            blanks += c.kind == RainCell::Blank;
        QCOMPARE(blanks, m.dropCount());
        // Each drop: a blank, a head, and a dim copy unless its head was in row 0.
        QVERIFY(int(ops.size()) >= 2 * m.dropCount());
        QVERIFY(int(ops.size()) <= 3 * m.dropCount());
        for (const RainCell& c : ops) {
            QVERIFY(c.x >= 0 && c.x < 446);
            QVERIFY(c.y >= 0 && c.y <= (31 + 1) * 12);
            if (c.kind == RainCell::Glyph)
                QVERIFY(QStringLiteral("qel").contains(c.ch));
        }
    }

    void sameSeedSameRain()
    {
        RainModel a(uint32_t(42));
        RainModel b(uint32_t(42));
        RainModel c(uint32_t(43));
        a.start(200, 200);
        b.start(200, 200);
        c.start(200, 200);
        std::vector<RainCell> oa, ob, oc;
        for (int i = 0; i < 20; ++i) {
            a.step(&oa);
            b.step(&ob);
            c.step(&oc);
        }
        QCOMPARE(oa.size(), ob.size());
        bool differs = oa.size() != oc.size();
        for (size_t i = 0; i < oa.size(); ++i) {
            QCOMPARE(oa[i].y, ob[i].y);
            QCOMPARE(oa[i].ch, ob[i].ch);
            QCOMPARE(oa[i].color, ob[i].color);
            if (!differs && (oa[i].y != oc[i].y || oa[i].ch != oc[i].ch))
                differs = true;
        }
        QVERIFY(differs);
    }

    void resetKeepsSizeAndTick()
    {
        RainModel m = sized(446, 374);
        std::vector<RainCell> ops;
        m.step(&ops);
        m.step(&ops);
        for (int i = 0; i < m.dropCount(); ++i)
            m.drop(i).Row = 1000;
        m.reset();
        QCOMPARE(m.matrixWidth(), 55);
        QCOMPARE(m.matrixHeight(), 31);
        QCOMPARE(m.dropCount(), 110);
        QCOMPARE(m.tick(), 2);
        for (int i = 0; i < m.dropCount(); ++i)
            QVERIFY(m.drop(i).Row < 31);
    }
};

QTEST_APPLESS_MAIN(TestRain)
#include "test_about_rain.moc"
