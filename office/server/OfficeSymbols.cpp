/*
 * Looks a function up by its mangled name in LibreOffice libraries that are already in the
 * process.
 */
#include "office/server/OfficeSymbols.h"

#include <QFile>

#include <dlfcn.h>

namespace office::server {

void* officeSymbol(const QString& installPath, std::initializer_list<const char*> libraries,
                   const char* mangledName) {
    for (const char* library : libraries) {
        const QByteArray path =
            QFile::encodeName(installPath + QLatin1Char('/') + QLatin1String(library));
        // RTLD_NOLOAD gives a handle only to a library already loaded, so a candidate the kit did
        // not load is passed over.
        void* handle = dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle == nullptr)
            continue;
        void* symbol = dlsym(handle, mangledName);
        // The kit's own reference keeps the library loaded.
        dlclose(handle);
        if (symbol != nullptr)
            return symbol;
    }
    return nullptr;
}

} // namespace office::server
