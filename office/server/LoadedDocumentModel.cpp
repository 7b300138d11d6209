/*
 * Reaches LibreOffice's UNO objects from inside its process and picks out one loaded document. The
 * way leads from an exported helper function to the service manager, from its DefaultContext
 * property to the component context, and from there to the desktop, whose components are searched
 * by file path. loadedDocumentModel and processComponentContext share the steps up to the context;
 * fromUno and toUno carry text between Qt and LibreOffice.
 */
#include "office/server/LoadedDocumentModel.h"

#include "office/server/OfficeSymbols.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QDir>
#include <QUrl>

namespace office::server {

namespace {

namespace uno = css::uno;

using FactoryGetter = uno::Reference<css::lang::XMultiServiceFactory> (*)();

// LibreOffice's service manager is found through LibreOffice's own helper, looked up once: the
// process runs one LibreOffice. The helper for the component context is not taken: LibreOffice
// 25.2 returns that one by reference, older ones by value, and a caller cannot tell which from
// its name.
FactoryGetter processServiceFactoryGetter(const QString& installPath) {
    // Set on the first call only: a later call's `installPath` has no effect, and a lookup that
    // failed stays null for the life of the process.
    static const FactoryGetter getter = reinterpret_cast<FactoryGetter>(
        officeSymbol(installPath, {"libmergedlo.so", "libcomphelper.so"},
                     "_ZN10comphelper24getProcessServiceFactoryEv"));
    return getter;
}

constexpr char unreachable[] = "LibreOffice's objects cannot be reached in this process";

uno::Reference<uno::XComponentContext> processContext(FactoryGetter factoryGetter) {
    // UNO_QUERY_THROW turns a null service manager, or one without properties, into an exception,
    // so `factory` needs no check.
    const uno::Reference<css::beans::XPropertySet> factory(factoryGetter(), uno::UNO_QUERY_THROW);
    uno::Reference<uno::XComponentContext> context;
    // The extraction leaves `context` empty when the property holds no such object, hence the
    // check after it.
    factory->getPropertyValue(rtl::OUString("DefaultContext")) >>= context;
    if (!context.is())
        throw uno::RuntimeException(rtl::OUString("LibreOffice's service manager has no context"));
    return context;
}

// The document the kit loaded from `copyPath`, among every document LibreOffice holds.
uno::Reference<css::frame::XModel>
loadedDocument(const uno::Reference<uno::XComponentContext>& context, const QString& copyPath) {
    const uno::Reference<css::container::XEnumeration> components =
        css::frame::Desktop::create(context)->getComponents()->createEnumeration();
    const QString wanted = QDir::cleanPath(copyPath);
    while (components->hasMoreElements()) {
        // A component need not be a document: the query then gives an empty reference, and the
        // loop passes over it.
        const uno::Reference<css::frame::XModel> model(components->nextElement(), uno::UNO_QUERY);
        // LibreOffice names the document by URL, so both sides are brought to cleaned local paths:
        // "a%20b.docx" in the URL becomes "a b.docx", and a doubled slash in `copyPath` becomes
        // one.
        if (model.is() && QDir::cleanPath(QUrl(fromUno(model->getURL())).toLocalFile()) == wanted)
            return model;
    }
    return {};
}

} // namespace

QString fromUno(const rtl::OUString& text) {
    // Both string types hold 16-bit UTF-16 units, so the text is copied without conversion, and by
    // length, so that a null character inside does not cut it short.
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

rtl::OUString toUno(const QString& text) {
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                         static_cast<sal_Int32>(text.size()));
}

css::uno::Reference<css::uno::XComponentContext>
processComponentContext(const QString& installPath) {
    const FactoryGetter factoryGetter = processServiceFactoryGetter(installPath);
    if (factoryGetter == nullptr)
        throw uno::RuntimeException(rtl::OUString(unreachable));
    return processContext(factoryGetter);
}

Result<css::uno::Reference<css::frame::XModel>> loadedDocumentModel(const QString& installPath,
                                                                    const QString& copyPath) {
    const FactoryGetter factoryGetter = processServiceFactoryGetter(installPath);
    if (factoryGetter == nullptr)
        return unoFailure(QString::fromLatin1(unreachable));
    uno::Reference<css::frame::XModel> model =
        loadedDocument(processContext(factoryGetter), copyPath);
    if (!model.is())
        return unoFailure(
            QStringLiteral("the loaded document cannot be found among LibreOffice's"));
    return model;
}

} // namespace office::server
