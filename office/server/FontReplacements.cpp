/*
 * Fills LibreOffice's font replacement table from inside its process, so that fonts with no face
 * of their own are drawn in one given face. replaceFonts finds LibreOffice's functions by their
 * exported names once, drops the fonts that fontconfig can list, and compares the rest with the
 * list it set last. Only when the two lists differ does it take LibreOffice's lock and write the
 * table anew. The function pointers and that last list are static, so calls in one process share
 * them.
 */
#include "office/server/FontReplacements.h"

#include "office/server/OfficeSymbols.h"

#include <rtl/ustring.hxx>

#include <fontconfig/fontconfig.h>

#include <memory>
#include <type_traits>

namespace office::server {

namespace {

rtl::OUString toUno(const QString& text) {
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                         static_cast<sal_Int32>(text.size()));
}

// LibreOffice's functions for the table, and for its one lock, which every change to what
// LibreOffice draws with must hold. The flags are an enumeration of int: 1 applies a
// replacement always.
struct TableFunctions {
    void (*acquireLock)(sal_uInt32 count) = nullptr;
    sal_uInt32 (*releaseLock)() = nullptr;
    void (*begin)() = nullptr;
    void (*end)() = nullptr;
    void (*removeAll)() = nullptr;
    void (*add)(const rtl::OUString& font, const rtl::OUString& face, int flags) = nullptr;

    // One missing symbol rules out the whole set, since a table change needs the lock and both its
    // begin and its end.
    bool found() const { return acquireLock && releaseLock && begin && end && removeAll && add; }
};

TableFunctions tableFunctions(const QString& installPath) {
    // Each pointer takes its type from the member it fills, and the cast is unchecked: a member's
    // signature and its mangled name below must change together.
    const auto find = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            officeSymbol(installPath, {"libmergedlo.so", "libvcllo.so"}, name));
    };
    TableFunctions functions;
    find(functions.acquireLock, "_ZN11Application17AcquireSolarMutexEj");
    find(functions.releaseLock, "_ZN11Application17ReleaseSolarMutexEv");
    find(functions.begin, "_ZN12OutputDevice21BeginFontSubstitutionEv");
    find(functions.end, "_ZN12OutputDevice19EndFontSubstitutionEv");
    find(functions.removeAll, "_ZN12OutputDevice21RemoveFontsSubstituteEv");
    find(functions.add,
         "_ZN12OutputDevice17AddFontSubstituteERKN3rtl8OUStringES3_22AddFontSubstituteFlags");
    return functions;
}

// Whether LibreOffice's fontconfig configuration (the server's own) holds a face named `font`.
bool hasFace(const QString& font) {
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                          &FcPatternDestroy);
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, nullptr), &FcObjectSetDestroy);
    if (!pattern || !objects)
        return false;
    const QByteArray name = font.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.data()));
    // FcFontList returns just the faces that carry this family, where FcFontMatch would offer the
    // closest face for an unknown name. The null stands for fontconfig's current configuration.
    FcFontSet* faces = FcFontList(nullptr, pattern.get(), objects.get());
    const bool found = faces != nullptr && faces->nfont > 0;
    if (faces != nullptr)
        FcFontSetDestroy(faces);
    return found;
}

} // namespace

Result<> replaceFonts(const QString& installPath, const QStringList& fonts, const QString& face) {
    static const TableFunctions functions = tableFunctions(installPath);
    if (!functions.found())
        return Failed(FailureReason::of(
            FailureKind::Other, {},
            QStringLiteral("LibreOffice's font replacement table cannot be reached")));
    QStringList replaced;
    for (const QString& font : fonts)
        if (!hasFace(font))
            replaced.append(font);
    // The table as the last document left it: unchanged, LibreOffice keeps the faces it chose.
    static QStringList current;
    if (replaced == current)
        return {};
    functions.acquireLock(1);
    functions.begin();
    // Old entries go first, so a font that only the last document declared is drawn as usual
    // again; an empty list just clears the table.
    functions.removeAll();
    for (const QString& font : replaced)
        functions.add(toUno(font), toUno(face), 1);
    functions.end();
    functions.releaseLock();
    current = replaced;
    return {};
}

} // namespace office::server
