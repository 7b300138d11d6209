#include "office/server/DocumentNameFields.h"

#include "common/LocalPath.h"
#include "office/server/LoadedDocumentModel.h"
#include "office/server/NameFieldCases.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/FilenameDisplayFormat.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace office::server {

namespace {

namespace uno = css::uno;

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

Result<> showUserPathInNameFields(const QString& installPath, const QString& copyPath,
                                  const QString& userPath) {
    try {
        const Result<uno::Reference<css::frame::XModel>> model =
            loadedDocumentModel(installPath, copyPath);
        if (!model)
            return Failed(model.error());
        const uno::Reference<css::text::XTextFieldsSupplier> supplier(*model, uno::UNO_QUERY);
        if (!supplier.is())
            return unoFailure(QStringLiteral("the loaded document has no fields"));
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
        return unoFailure(QStringLiteral("the fields that name the document cannot be set: %1")
                              .arg(fromUno(failure.Message)));
    }
    return {};
}

} // namespace office::server
