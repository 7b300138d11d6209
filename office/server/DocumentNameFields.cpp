#include "DocumentNameFields.h"

#include "NameFieldCases.h"
#include "OfficeSymbols.h"

#include <LocalPath.h>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/FilenameDisplayFormat.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <optional>

namespace office::server {

namespace {

namespace uno = css::uno;

using FactoryGetter = uno::Reference<css::lang::XMultiServiceFactory> (*)();

// LibreOffice's service manager is found through LibreOffice's own helper. The helper for the
// component context is not taken: LibreOffice 25.2 returns that one by reference, older ones by
// value, and a caller cannot tell which from its name.
FactoryGetter processServiceFactoryGetter(const QString& installPath) {
    return reinterpret_cast<FactoryGetter>(
        officeSymbol(installPath, {"libmergedlo.so", "libcomphelper.so"},
                     "_ZN10comphelper24getProcessServiceFactoryEv"));
}

uno::Reference<uno::XComponentContext> processContext(FactoryGetter factoryGetter) {
    const uno::Reference<css::beans::XPropertySet> factory(factoryGetter(), uno::UNO_QUERY_THROW);
    uno::Reference<uno::XComponentContext> context;
    factory->getPropertyValue(rtl::OUString("DefaultContext")) >>= context;
    if (!context.is())
        throw uno::RuntimeException(rtl::OUString("LibreOffice's service manager has no context"));
    return context;
}

QString fromUno(const rtl::OUString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getStr()), text.getLength());
}

rtl::OUString toUno(const QString& text) {
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                         static_cast<sal_Int32>(text.size()));
}

// The document the kit loaded from `copyPath`, among every document LibreOffice holds.
uno::Reference<css::frame::XModel>
loadedDocument(const uno::Reference<uno::XComponentContext>& context, const QString& copyPath) {
    const uno::Reference<css::container::XEnumeration> components =
        css::frame::Desktop::create(context)->getComponents()->createEnumeration();
    const QString wanted = QDir::cleanPath(copyPath);
    while (components->hasMoreElements()) {
        const uno::Reference<css::frame::XModel> model(components->nextElement(), uno::UNO_QUERY);
        if (model.is() && QDir::cleanPath(QUrl(fromUno(model->getURL())).toLocalFile()) == wanted)
            return model;
    }
    return {};
}

} // namespace

QString documentNameText(const QString& userPath, int format) {
    // A name that is no UTF-8 arrives with its stray bytes kept (LocalPath.h); a page shows
    // them as Qt decodes them, as U+FFFD.
    const QString path = QDir::cleanPath(QString::fromUtf8(encodeLocalPath(userPath)));
    // Only the letters of the path count: the user's folder is not the server's to look at.
    const QFileInfo named(path);
    switch (format) {
    case css::text::FilenameDisplayFormat::PATH: {
        const QString folder = named.path();
        return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    }
    case css::text::FilenameDisplayFormat::NAME:
        return named.completeBaseName();
    case css::text::FilenameDisplayFormat::NAME_AND_EXT:
        return named.fileName();
    default:
        return path;
    }
}

bool showUserPathInNameFields(const QString& installPath, const QString& copyPath,
                              const QString& userPath, QString& error) {
    static const FactoryGetter factoryGetter = processServiceFactoryGetter(installPath);
    if (factoryGetter == nullptr) {
        error = QStringLiteral("LibreOffice's objects cannot be reached in this process");
        return false;
    }
    try {
        const uno::Reference<css::frame::XModel> model =
            loadedDocument(processContext(factoryGetter), copyPath);
        const uno::Reference<css::text::XTextFieldsSupplier> supplier(model, uno::UNO_QUERY);
        if (!supplier.is()) {
            error = QStringLiteral("the loaded document cannot be found among LibreOffice's");
            return false;
        }
        const uno::Reference<css::container::XEnumeration> fields =
            supplier->getTextFields()->createEnumeration();
        // Read from the document only when it has such a field.
        std::optional<NameFieldCases> cases;
        while (fields->hasMoreElements()) {
            const uno::Reference<css::lang::XServiceInfo> field(fields->nextElement(),
                                                                uno::UNO_QUERY);
            if (!field.is() ||
                !field->supportsService(rtl::OUString("com.sun.star.text.TextField.FileName")))
                continue;
            const uno::Reference<css::beans::XPropertySet> properties(field, uno::UNO_QUERY_THROW);
            sal_Int16 format = css::text::FilenameDisplayFormat::FULL;
            properties->getPropertyValue(rtl::OUString("FileFormat")) >>= format;
            // Fixed first: a field that is not takes its text from the file again at once.
            properties->setPropertyValue(rtl::OUString("IsFixed"), uno::Any(true));
            if (!cases)
                cases = nameFieldCases(copyPath);
            const std::optional<LetterCase> letterCase =
                format == css::text::FilenameDisplayFormat::FULL ? cases->path : cases->name;
            const QString text = documentNameText(userPath, format);
            properties->setPropertyValue(
                rtl::OUString("CurrentPresentation"),
                uno::Any(toUno(inLetterCase(text, letterCase.value_or(LetterCase::AsIs)))));
        }
    } catch (const uno::Exception& failure) {
        error = QStringLiteral("the fields that name the document cannot be set: %1")
                    .arg(fromUno(failure.Message));
        return false;
    }
    return true;
}

} // namespace office::server
