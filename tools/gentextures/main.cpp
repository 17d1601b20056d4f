// Writes the five 32 x 32 texture tiles of the skin kit as a C++ table (to standard output).
//
// Run once; its output is committed as resources/textures/KR_TEXTURE_Tiles.inc:
//   kalvera-gentextures > resources/textures/KR_TEXTURE_Tiles.inc
// Everything comes from one fixed seed and a generator of our own, so the table is the same on
// every machine. Each tile is a float field shaped for its character, then mapped linearly so
// that its smallest and largest values land exactly on the tile's lighten and darken extremes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>

namespace {

constexpr int kSize = 32;
using TField = std::array<std::array<double, kSize>, kSize>;  // [x][y]

struct TOffsets {
    std::array<std::array<int, kSize>, kSize> Red, Green, Blue;  // [x][y]
};

class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : FState(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    double Gauss() {
        const double u = 1.0 - Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * Uniform());
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t FState;
};

TField Generate(const std::function<double(int, int)>& value) {
    TField f{};
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) f[x][y] = value(x, y);
    return f;
}

TField Noise(TRandom& random) {
    return Generate([&](int, int) { return random.Gauss(); });
}

int Wrap(int i) { return (i % kSize + kSize) % kSize; }

// Maps the field's minimum to `lighten` and its maximum to `darken`, rounding in between.
std::array<std::array<int, kSize>, kSize> Fit(const TField& f, int lighten, int darken) {
    double lo = f[0][0], hi = f[0][0];
    for (const auto& column : f)
        for (double v : column) lo = std::min(lo, v), hi = std::max(hi, v);
    std::array<std::array<int, kSize>, kSize> out{};
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
            out[x][y] = static_cast<int>(std::lround(lighten + (f[x][y] - lo) / (hi - lo) * (darken - lighten)));
    return out;
}

// Fine grain: noise blurred just enough that neighbours are weakly alike, cut to twelve levels;
// green runs over a slightly narrower range than red and blue, the faint cast.
TOffsets Sand(TRandom& random) {
    const TField w = Noise(random);
    const TField blurred = Generate([&](int x, int y) {
        const double a = 1.0 / 6.0;
        return w[x][y] + a * (w[Wrap(x - 1)][y] + w[Wrap(x + 1)][y] + w[x][Wrap(y - 1)] + w[x][Wrap(y + 1)]);
    });
    const auto level = Fit(blurred, 0, 11);
    const TField levels = Generate([&](int x, int y) { return level[x][y]; });
    return {Fit(levels, -30, 48), Fit(levels, -29, 45), Fit(levels, -30, 48)};
}

// Woven: one 3 x 3 cell of threads and gaps, repeated.
TOffsets Canvas() {
    constexpr double kCell[3][3] = {{-26, 18, 52}, {18, 76, 30}, {52, 30, -6}};  // [x][y]
    const TField f = Generate([&](int x, int y) { return kCell[x % 3][y % 3]; });
    return {Fit(f, -26, 76), Fit(f, -25, 79), Fit(f, -26, 76)};
}

// Uncorrelated noise, standard deviation about 11, in steps of two; each channel its own draw.
// Both extremes are planted once so that the header values really occur.
std::array<std::array<int, kSize>, kSize> AbrasiveChannel(TRandom& random, int lighten, int darken) {
    std::array<std::array<int, kSize>, kSize> out{};
    for (auto& column : out)
        for (int& v : column)
            v = std::clamp(2 * static_cast<int>(std::lround(random.Gauss() * 11.0 / 2.0)), lighten, darken);
    out[random.Below(kSize)][random.Below(kSize)] = lighten;
    int x = random.Below(kSize), y = random.Below(kSize);
    while (out[x][y] == lighten) x = random.Below(kSize), y = random.Below(kSize);
    out[x][y] = darken;
    return out;
}

TOffsets Abrasive(TRandom& random) {
    TOffsets t;
    t.Red = AbrasiveChannel(random, -32, 38);
    t.Green = AbrasiveChannel(random, -26, 29);
    t.Blue = AbrasiveChannel(random, -21, 29);
    return t;
}

// Streaks: every row its own noise, smeared along the row only (wrapping, so the tile joins).
TOffsets Granite(TRandom& random) {
    const TField w = Noise(random);
    const TField f = Generate([&](int x, int y) {
        double sum = 0;
        for (int d = -3; d <= 3; ++d) sum += (4 - std::abs(d)) * w[Wrap(x + d)][y];
        return sum;
    });
    const auto grey = Fit(f, -48, 100);
    return {grey, grey, grey};
}

// Diagonal waves eight texels apart, their crests bent slowly along the grain, a little noise.
TOffsets Leather(TRandom& random) {
    const double two_pi = 2.0 * std::numbers::pi;
    const TField f = Generate([&](int x, int y) {
        const double bend = 0.9 * std::sin(two_pi * (x - y) / kSize);
        return std::sin(two_pi * (x + y) / 8.0 + bend) + 0.08 * random.Gauss();
    });
    const auto grey = Fit(f, -50, 81);
    return {grey, grey, grey};
}

void Write(const char* name, const TOffsets& t) {
    std::printf("// %s\n{{\n", name);
    for (int x = 0; x < kSize; ++x) {
        std::printf("   ");
        for (int y = 0; y < kSize; ++y) std::printf(" {%d,%d,%d},", t.Red[x][y], t.Green[x][y], t.Blue[x][y]);
        std::printf("\n");
    }
    std::printf("}},\n");
}

}  // namespace

int main() {
    TRandom random(0x4B52'5445'5854'5552ull);
    std::printf("// Generated by tools/gentextures; do not edit. One tile per block, column by column:\n"
                "// element x*32 + y is texel (x, y) as {red, green, blue} offsets.\n");
    Write("sand", Sand(random));
    Write("canvas", Canvas());
    Write("abrasive", Abrasive(random));
    Write("granite", Granite(random));
    Write("leather", Leather(random));
}
