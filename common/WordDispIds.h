#pragma once

#include "engine/automation/HResult.h"

// The members of Word's object model that a conversion calls, by their fixed DISPIDs.
namespace word_dispid {

using automation::DISPID;

constexpr DISPID ApplicationDocuments = 0x6;
constexpr DISPID ApplicationSelection = 0x5;
constexpr DISPID ApplicationActiveWindow = 0x4;
constexpr DISPID ApplicationQuit = 0x451;
constexpr DISPID DocumentsOpen = 0x13;
constexpr DISPID DocumentClose = 0x451;
constexpr DISPID SelectionPageSetup = 0x44D;
constexpr DISPID SelectionGoTo = 0xAD;
constexpr DISPID PageSetupOrientation = 0x6B;
constexpr DISPID WindowActivePane = 0x1;
constexpr DISPID WindowSelection = 0x4;
constexpr DISPID WindowView = 0xE;
constexpr DISPID ViewShowInsertionsAndDeletions = 0x24;
constexpr DISPID PanePages = 0x13;
constexpr DISPID PagesCount = 0x2;
constexpr DISPID PagesItem = 0x0;
constexpr DISPID PageEnhMetaFileBits = 0x8;

// Argument values Word understands.
constexpr int wdGoToPage = 1;
constexpr int wdOrientPortrait = 0;
constexpr int wdOrientLandscape = 1;
constexpr int DocumentsOpenArgumentCount = 16;
// Documents.Open's PasswordDocument, counted from its first argument, FileName, as 0.
constexpr int DocumentsOpenPasswordDocument = 4;

} // namespace word_dispid
