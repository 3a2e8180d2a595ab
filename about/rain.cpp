/*
 * Simulates the falling-character rain as a fixed table of drops on a grid of 8×12-pixel cells.
 * start and reset size the grid from a pixel size and place two drops per column. Each step picks
 * a random character for every drop, emits its tail blank, dim trail and bright head as cell
 * operations, and moves the drop down on ticks divisible by its speed, wrapping it to the top with
 * a new speed and brightness. Random numbers come either from an injected function or from a
 * seeded mt19937.
 */
#include "rain.h"

#include <limits>

RainModel::RainModel(uint32_t seed) : m_engine(seed) {}

RainModel::RainModel(RandomBelow random) : m_random(std::move(random)) {}

// A bound of 0 or less returns 0 without drawing a number. An injected result outside 0 to bound −
// 1 is replaced by 0.
int RainModel::randomBelow(int bound)
{
    if (bound <= 0)
        return 0;
    if (m_random) {
        const int r = m_random(bound);
        return (r >= 0 && r < bound) ? r : 0;
    }
    return std::uniform_int_distribution<int>(0, bound - 1)(m_engine);
}

void RainModel::start(int bitmapWidth, int bitmapHeight)
{
    m_tick = 0;
    // Negative sizes are treated as 0, which leaves an empty grid and no drops.
    m_bitmapWidth = bitmapWidth < 0 ? 0 : bitmapWidth;
    m_bitmapHeight = bitmapHeight < 0 ? 0 : bitmapHeight;
    reset();
}

void RainModel::reset()
{
    // The sizes taken at start, also after a resize.
    m_matrixWidth = m_bitmapWidth / CharWidth;
    // Integer division drops partial cells, e.g. 446 / 8 = 55 columns.
    m_matrixHeight = m_bitmapHeight / CharHeight;
    initDrops();
}

void RainModel::initDrops()
{
    m_count = 0;
    // Two drops per column, since addDrop sets the column to the index modulo the width; e.g. 56
    // columns give 112 drops. The count is capped at MaxDrops.
    for (int i = 0; i < 2 * m_matrixWidth; ++i)
        addDrop();
}

void RainModel::addDrop()
{
    if (m_count >= MaxDrops || m_matrixWidth <= 0)
        return;
    TDrop& d = m_drops[size_t(m_count)];
    d.Col = m_count % m_matrixWidth;
    d.Row = randomBelow(m_matrixHeight);
    d.Speed = 1 + randomBelow(3);
    d.Brightness = randomBelow(100);
    d.LastChar = QChar();
    ++m_count;
}

void RainModel::step(std::vector<RainCell>* out)
{
    const int nChars = int(m_chars.size());
    for (int i = 0; i < m_count; ++i) {
        TDrop& d = m_drops[size_t(i)];
        const QChar c = nChars > 0 ? m_chars.at(randomBelow(nChars)) : QChar(u' ');
        drawDropChar(d, c, out);
        // Speed 1 moves every tick, speed 3 every third tick. After the tick counter wraps to
        // negative values, % still gives 0 exactly on multiples.
        if (m_tick % d.Speed == 0) {
            ++d.Row;
            // A head wraps to row 0 once it is two rows past the last one.
            if (d.Row > m_matrixHeight + 1) {
                d.Row = 0;
                d.Speed = 1 + randomBelow(3);
                d.Brightness = randomBelow(100);
            }
        }
    }
    // A signed counter that wraps, without the undefined overflow.
    m_tick = m_tick == std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::min()
                                                           : m_tick + 1;
}

int RainModel::tailRow(int row, int matrixHeight)
{
    // The tail trails 40 rows above the head, wrapped modulo matrixHeight + 1. For height 30 and
    // row 5: t = −35, and adding 2 × 31 gives 27.
    int t = row - 40;
    const int wrap = matrixHeight + 1;
    if (t < 0 && wrap > 0)
        t += ((-t + wrap - 1) / wrap) * wrap; // repeated adding of the wrap, in one go
    return t;
}

QRgb RainModel::headColor(int brightness)
{
    // Brightness 0–99 maps to green 0–252, with red and blue scaled down. For 50: b = 127, giving
    // rgb(74,127,49); trailColor takes a third, u = 42, giving rgb(24,42,16).
    const int b = brightness * 255 / 100;
    return qRgb(b * 150 / 255, b, b * 100 / 255);
}

QRgb RainModel::trailColor(int brightness)
{
    const int u = (brightness * 255 / 100) / 3;
    return qRgb(u * 150 / 255, u, u * 100 / 255);
}

void RainModel::drawDropChar(TDrop& d, QChar c, std::vector<RainCell>* out) const
{
    // LastChar is set to c before the trail is emitted, so the trail cell repeats the head's
    // character in the dim colour.
    const int x = d.Col * CharWidth;
    const int t = tailRow(d.Row, m_matrixHeight);
    out->push_back({RainCell::Blank, x, t * CharHeight, QChar(), 0});
    d.LastChar = c;
    // A head in row 0 has no row above it, so no trail is drawn.
    if (d.Row > 0)
        out->push_back(
            {RainCell::Glyph, x, (d.Row - 1) * CharHeight, d.LastChar, trailColor(d.Brightness)});
    out->push_back({RainCell::Glyph, x, d.Row * CharHeight, c, headColor(d.Brightness)});
    d.LastChar = c;
}
