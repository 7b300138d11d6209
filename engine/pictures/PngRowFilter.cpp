/*
 * Turns each raw RGB row into the type byte and filtered bytes that a PNG deflates. For every row,
 * five functions each write a whole candidate and return its cost, and filter() hands back the
 * cheapest buffer without copying it. The object keeps the last raw row as the reference for the
 * next one, so rows must come from top to bottom, and each picture needs a fresh object.
 */
#include "engine/pictures/PngRowFilter.h"

#include <algorithm>
#include <cstring>

// Every loop here runs over one row with no dependence between bytes, written so that the
// compiler can vectorise it (this file is built with -O3): that makes choosing filters several
// times faster than libpng's own byte-by-byte code.

namespace {

// Also the distance back to the same channel of the pixel on the left, which is why the first
// three bytes of a row get loops of their own.
constexpr std::size_t bytesPerPixel = 3;

// |v| for a byte read as signed: min(v, 256 - v).
inline unsigned magnitude(std::uint8_t v) {
    // The negation happens in int and the cast brings it back modulo 256: 250 gives min(250, 6) =
    // 6, while 128 stays 128 and 0 stays 0.
    return std::min(v, static_cast<std::uint8_t>(-v));
}

unsigned sumNone(const std::uint8_t* __restrict row, std::uint8_t* __restrict out, std::size_t n) {
    // Copied although nothing changes, because filter() returns a buffer that has the type byte in
    // front.
    std::memcpy(out, row, n);
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += magnitude(row[i]);
    return sum;
}

unsigned sumSub(const std::uint8_t* __restrict row, std::uint8_t* __restrict out, std::size_t n) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < bytesPerPixel; ++i) {
        out[i] = row[i];
        sum += magnitude(out[i]);
    }
    for (std::size_t i = bytesPerPixel; i < n; ++i) {
        // Differences are taken between raw bytes, not filtered ones, and wrap modulo 256: 5 after
        // 10 gives 251, which costs 5.
        const auto v = static_cast<std::uint8_t>(row[i] - row[i - bytesPerPixel]);
        out[i] = v;
        sum += magnitude(v);
    }
    return sum;
}

unsigned sumUp(const std::uint8_t* __restrict row, const std::uint8_t* __restrict above,
               std::uint8_t* __restrict out, std::size_t n) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto v = static_cast<std::uint8_t>(row[i] - above[i]);
        out[i] = v;
        sum += magnitude(v);
    }
    return sum;
}

unsigned sumAverage(const std::uint8_t* __restrict row, const std::uint8_t* __restrict above,
                    std::uint8_t* __restrict out, std::size_t n) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < bytesPerPixel; ++i) {
        const auto v = static_cast<std::uint8_t>(row[i] - (above[i] >> 1));
        out[i] = v;
        sum += magnitude(v);
    }
    for (std::size_t i = bytesPerPixel; i < n; ++i) {
        // The sum is made in int, so its ninth bit survives the halving: 200 and 100 predict 150.
        const auto v =
            static_cast<std::uint8_t>(row[i] - ((row[i - bytesPerPixel] + above[i]) >> 1));
        out[i] = v;
        sum += magnitude(v);
    }
    return sum;
}

unsigned sumPaeth(const std::uint8_t* __restrict row, const std::uint8_t* __restrict above,
                  std::uint8_t* __restrict out, std::size_t n) {
    unsigned sum = 0;
    // With nothing to the left the predictor is the byte above.
    for (std::size_t i = 0; i < bytesPerPixel; ++i) {
        const auto v = static_cast<std::uint8_t>(row[i] - above[i]);
        out[i] = v;
        sum += magnitude(v);
    }
    for (std::size_t i = bytesPerPixel; i < n; ++i) {
        // The estimate is left + up - upLeft; the predictor is the neighbour nearest to it.
        // 16-bit arithmetic keeps the vectorised loop narrow.
        const std::int16_t left = row[i - bytesPerPixel];
        const std::int16_t up = above[i];
        const std::int16_t upLeft = above[i - bytesPerPixel];
        // The estimate's distance from left is up - upLeft, and from up it is left - upLeft. With
        // left 100, up 50 and upLeft 60 the distances are 10, 40 and 30, so left predicts.
        const auto fromLeft = static_cast<std::int16_t>(up - upLeft);
        const auto fromUp = static_cast<std::int16_t>(left - upLeft);
        const auto fromUpLeft = static_cast<std::int16_t>(fromLeft + fromUp);
        const std::int16_t nearLeft = fromLeft < 0 ? -fromLeft : fromLeft;
        const std::int16_t nearUp = fromUp < 0 ? -fromUp : fromUp;
        const std::int16_t nearUpLeft = fromUpLeft < 0 ? -fromUpLeft : fromUpLeft;
        // Ties go to left, then up, then upLeft. A PNG decoder repeats this choice, so another
        // order would give wrong pixels.
        const std::int16_t predictor = nearLeft <= nearUp && nearLeft <= nearUpLeft ? left
                                       : nearUp <= nearUpLeft                       ? up
                                                                                    : upLeft;
        const auto v = static_cast<std::uint8_t>(row[i] - predictor);
        out[i] = v;
        sum += magnitude(v);
    }
    return sum;
}

} // namespace

// The zeroed previous row stands in for the missing row above the first one.
PngRowFilter::PngRowFilter(std::size_t rowBytes) : m_rowBytes(rowBytes), m_previous(rowBytes, 0) {
    for (std::size_t type = 0; type < m_candidates.size(); ++type) {
        m_candidates[type].resize(rowBytes + 1);
        // Written once: the filter functions write from index 1 on, so the type byte stays.
        m_candidates[type][0] = static_cast<std::uint8_t>(type);
    }
}

const std::uint8_t* PngRowFilter::filter(const std::uint8_t* row) {
    const std::uint8_t* above = m_previous.data();
    const std::size_t n = m_rowBytes;
    // The order must match the filter type numbers, as the index of the winner selects the buffer
    // with that type byte.
    const std::array<unsigned, 5> sums{
        sumNone(row, m_candidates[0].data() + 1, n),
        sumSub(row, m_candidates[1].data() + 1, n),
        sumUp(row, above, m_candidates[2].data() + 1, n),
        sumAverage(row, above, m_candidates[3].data() + 1, n),
        sumPaeth(row, above, m_candidates[4].data() + 1, n),
    };
    std::size_t best = 0;
    for (std::size_t type = 1; type < sums.size(); ++type)
        if (sums[type] < sums[best])
            best = type;
    // Only now may the raw row replace the previous one, which the candidates above were still
    // reading. The copy also lets the caller reuse its buffer.
    std::memcpy(m_previous.data(), row, n);
    return m_candidates[best].data();
}
