#pragma once

#include "engine/automation/HResult.h"

// What the office server reports in a failed call's exception information (scode), so that the
// program can tell the user what to do about it. Word's own errors use the same facility.
namespace word_error {

using automation::HRESULT;

constexpr HRESULT FileMissing = static_cast<HRESULT>(0x800A1001u);
constexpr HRESULT FileEmpty = static_cast<HRESULT>(0x800A1002u);
constexpr HRESULT NotWordDocument = static_cast<HRESULT>(0x800A1003u);
constexpr HRESULT Damaged = static_cast<HRESULT>(0x800A1004u);
constexpr HRESULT PasswordProtected = static_cast<HRESULT>(0x800A1005u);
constexpr HRESULT TooLarge = static_cast<HRESULT>(0x800A1006u);
// The program could not open the document for the server; the detail is the system's errno.
constexpr HRESULT CannotOpen = static_cast<HRESULT>(0x800A1007u);

} // namespace word_error
