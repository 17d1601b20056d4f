#include "skin/draw/KRScale.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace kv {

namespace {

// How much of each source pixel one device pixel covers along one axis, in units of which a
// source pixel holds `to` and a device pixel `from`.
struct TCover {
    int First = 0;
    std::vector<int> Weights;
};

std::vector<TCover> Covers(int from, int to) {
    std::vector<TCover> covers(static_cast<std::size_t>(to));
    for (int d = 0; d < to; ++d) {
        const std::int64_t begin = static_cast<std::int64_t>(d) * from;
        const std::int64_t end = begin + from;
        TCover& cover = covers[static_cast<std::size_t>(d)];
        cover.First = static_cast<int>(begin / to);
        for (int s = cover.First; static_cast<std::int64_t>(s) * to < end; ++s) {
            const std::int64_t lo = std::max(begin, static_cast<std::int64_t>(s) * to);
            const std::int64_t hi = std::min(end, static_cast<std::int64_t>(s + 1) * to);
            cover.Weights.push_back(static_cast<int>(hi - lo));
        }
    }
    return covers;
}

// Red, green, blue and how much of it is not transparent.
using TSum = std::array<std::int64_t, 4>;

TKRBitmap Resample(const TKRBitmap& picture, int width, int height,
                   std::optional<TColor> transparent, TColor backdrop) {
    const int w = picture.Width(), h = picture.Height();
    if (picture.IsNull() || width <= 0 || height <= 0) return {};
    backdrop = ColorToRGB(backdrop);
    const std::vector<TCover> across = Covers(w, width);
    const std::vector<TCover> down = Covers(h, height);

    // Across first: one row of sums per source row.
    std::vector<TSum> rows(static_cast<std::size_t>(width) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < width; ++x) {
            const TCover& cover = across[static_cast<std::size_t>(x)];
            TSum sum{};
            for (std::size_t i = 0; i < cover.Weights.size(); ++i) {
                const TColor c = picture.At(cover.First + static_cast<int>(i), y);
                const bool clear = transparent && c == *transparent;
                const TColor shown = clear ? backdrop : c;
                const int weight = cover.Weights[i];
                sum[0] += weight * GetRValue(shown);
                sum[1] += weight * GetGValue(shown);
                sum[2] += weight * GetBValue(shown);
                sum[3] += clear ? 0 : weight;
            }
            rows[static_cast<std::size_t>(y) * width + x] = sum;
        }

    TKRBitmap scaled(width, height);
    const std::int64_t whole = static_cast<std::int64_t>(w) * h;
    auto average = [whole](std::int64_t sum) { return static_cast<std::uint8_t>((sum + whole / 2) / whole); };
    for (int y = 0; y < height; ++y) {
        const TCover& cover = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            TSum sum{};
            for (std::size_t i = 0; i < cover.Weights.size(); ++i) {
                const TSum& row = rows[static_cast<std::size_t>(cover.First + static_cast<int>(i)) * width + x];
                for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += cover.Weights[i] * row[k];
            }
            const bool clear = transparent && sum[3] == 0;
            scaled.Put(x, y, clear ? *transparent : RGB(average(sum[0]), average(sum[1]), average(sum[2])));
        }
    }
    return scaled;
}

}  // namespace

TScale FittingScale(int dpi, TSize outer, TSize work) {
    auto fits = [&](TScale scale) {
        return scale.Px(outer.Width) <= work.Width && scale.Px(outer.Height) <= work.Height;
    };
    const TScale asked(dpi);
    if (fits(asked)) return asked;
    // The largest step strictly below the asked figure first.
    for (int step = (asked.Dpi() - 1) / TScale::StepDpi * TScale::StepDpi; step > TScale::BaseDpi;
         step -= TScale::StepDpi)
        if (fits(TScale(step))) return TScale(step);
    return TScale();
}

TKRBitmap ScaledPicture(const TKRBitmap& picture, int width, int height) {
    return Resample(picture, width, height, std::nullopt, clBlack);
}

TKRBitmap ScaledPicture(const TKRBitmap& picture, int width, int height, TColor transparent,
                        TColor backdrop) {
    return Resample(picture, width, height, transparent, backdrop);
}

}  // namespace kv
