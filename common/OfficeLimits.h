#pragma once

#include <cstdint>

// What one office server may hold beside its address space. Its private folder lives in memory
// (a tmpfs of this size), where it takes the document's copy and LibreOffice's own files, so
// that memory is counted against the machine as the address space is.

// A bigger document is refused before it is copied.
inline constexpr std::int64_t kMostDocumentBytes = std::int64_t{1} << 30;

// The private folder: the copy and a quarter of a gibibyte for LibreOffice's profile and
// temporary files.
inline constexpr std::uint64_t kPrivateFolderBytes =
    static_cast<std::uint64_t>(kMostDocumentBytes) + (std::uint64_t{256} << 20);
