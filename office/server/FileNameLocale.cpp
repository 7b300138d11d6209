#include "office/server/FileNameLocale.h"

#include <QByteArray>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace office::server {

namespace {

// Whether `name` is a locale this system has, with UTF-8 characters ("" asks the environment).
bool isUtf8Locale(const char* name) {
    const locale_t locale = newlocale(LC_CTYPE_MASK, name, locale_t(nullptr));
    if (locale == locale_t(nullptr))
        return false;
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    return utf8;
}

// The character type's locale as the environment names it, the way setlocale reads it.
QByteArray characterTypeName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
            return value;
    return "C";
}

} // namespace

void useUtf8FileNames() {
    if (isUtf8Locale(""))
        return;
    // "zh_CN.GB18030@modifier" keeps "zh_CN".
    QByteArray language = characterTypeName();
    language.truncate(language.indexOf('@') >= 0 ? language.indexOf('@') : language.size());
    language.truncate(language.indexOf('.') >= 0 ? language.indexOf('.') : language.size());
    QByteArray utf8 = language + ".UTF-8";
    if (language == "C" || language == "POSIX" || !isUtf8Locale(utf8.constData()))
        utf8 = "C.UTF-8";
    if (const char* all = std::getenv("LC_ALL"); all != nullptr && *all != '\0') {
        // LC_ALL would override the character type; every other category keeps its value.
        const QByteArray value(all);
        unsetenv("LC_ALL");
        for (const char* category :
             {"LC_COLLATE", "LC_MESSAGES", "LC_MONETARY", "LC_NUMERIC", "LC_TIME"})
            setenv(category, value.constData(), 1);
    }
    setenv("LC_CTYPE", utf8.constData(), 1);
}

} // namespace office::server
