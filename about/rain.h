// The falling-characters rain behind the about window, as a model the window paints and
// tests drive. Each step yields the cell operations to paint, in order; nothing is kept
// between steps but the drop table, so a repaint of the window simply shows black until
// the drops pass again.
#pragma once

#include <QChar>
#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

// One falling column.
struct TDrop
{
    int32_t Col = 0;        // column index, 0-based
    int32_t Row = 0;        // head row, 0 to matrixHeight + 1
    int32_t Speed = 1;      // 1, 2 or 3: moves on ticks divisible by it (1 fastest)
    int32_t Brightness = 0; // 0 to 99
    QChar LastChar;         // the character drawn last
};

// One thing to paint: a black cell, or a glyph drawn on black at the cell's top-left.
struct RainCell
{
    enum Kind { Blank, Glyph };
    Kind kind = Blank;
    int x = 0; // pixels, the window's client coordinates
    int y = 0;
    QChar ch;
    QRgb color = 0;
};

class RainModel
{
public:
    static constexpr int MaxDrops = 5000;
    static constexpr int CharWidth = 8;
    static constexpr int CharHeight = 12;

    // Returns a uniformly chosen integer 0 <= r < bound (0 when bound <= 0).
    using RandomBelow = std::function<int(int bound)>;

    // A model whose random numbers come from a generator seeded with `seed`.
    explicit RainModel(uint32_t seed);
    // A model that takes its random numbers from `random` (tests script them).
    explicit RainModel(RandomBelow random);

    // The character set the drops pick from.
    void setCharacters(const QString& chars) { m_chars = chars; }
    QString characters() const { return m_chars; }

    // Starts the rain for a window of the given outer size: tick counter 0, then reset().
    void start(int bitmapWidth, int bitmapHeight);
    // New drops for the size taken at start(); the window clears itself to black.
    void reset();
    void initDrops();
    void addDrop();

    // One animation step: every drop draws its head (and the dim cell above it, and blanks
    // its tail) and moves down on its ticks. Operations are appended to *out in order.
    void step(std::vector<RainCell>* out);
    // Draws character c for drop d: the tail blank, the trail glyph, the head glyph.
    void drawDropChar(TDrop& d, QChar c, std::vector<RainCell>* out) const;

    // The row whose cell a drop with its head at `row` blanks.
    static int tailRow(int row, int matrixHeight);
    static QRgb headColor(int brightness);
    static QRgb trailColor(int brightness);

    int bitmapWidth() const { return m_bitmapWidth; }
    int bitmapHeight() const { return m_bitmapHeight; }
    int matrixWidth() const { return m_matrixWidth; }
    int matrixHeight() const { return m_matrixHeight; }
    int tick() const { return m_tick; }
    int dropCount() const { return m_count; }
    const TDrop& drop(int i) const { return m_drops[size_t(i)]; }
    TDrop& drop(int i) { return m_drops[size_t(i)]; }

private:
    int randomBelow(int bound);

    RandomBelow m_random;
    std::mt19937 m_engine;
    QString m_chars = QStringLiteral("qel");
    int32_t m_bitmapWidth = 0;
    int32_t m_bitmapHeight = 0;
    int32_t m_matrixWidth = 0;
    int32_t m_matrixHeight = 0;
    int32_t m_tick = 0;
    int m_count = 0;
    // Fixed and never reallocated.
    std::array<TDrop, MaxDrops> m_drops{};
};
