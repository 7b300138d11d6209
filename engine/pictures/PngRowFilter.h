#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Filters the rows of an 8-bit RGB picture for PNG the way libpng does by default: each row
// gets every one of the five filters, and the one whose output has the smallest sum of absolute
// values (bytes read as signed) wins, the earlier one on a tie. Rows filtered alike deflate into
// the same stream that Qt's PNG writer makes through libpng, so the file gets no bigger.
class PngRowFilter {
public:
    explicit PngRowFilter(std::size_t rowBytes);

    // Filters the next row (rowBytes bytes, R, G, B per pixel) against the one before it.
    // Returns rowBytes + 1 bytes: the filter type, then the filtered row; valid until the next
    // call.
    const std::uint8_t* filter(const std::uint8_t* row);

private:
    std::size_t m_rowBytes;
    std::vector<std::uint8_t> m_previous;
    // One filtered row per filter type, each behind its type byte.
    std::array<std::vector<std::uint8_t>, 5> m_candidates;
};
