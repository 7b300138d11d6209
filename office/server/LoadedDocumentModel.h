#pragma once

#include "common/Result.h"

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QString>

// LibreOffice's own objects for a document the kit loaded, where the kit has no call for the job.
namespace office::server {

// The model of the document the kit loaded from `copyPath`, found among every document LibreOffice
// holds through its own service manager (in the LibreOffice at `installPath`). Fails (Other, in
// English in the detail) when LibreOffice's objects cannot be reached in this process or the
// document is not among them; a refusal of LibreOffice's is thrown as css::uno::Exception.
Result<css::uno::Reference<css::frame::XModel>> loadedDocumentModel(const QString& installPath,
                                                                    const QString& copyPath);

// The failure of a helper that reaches LibreOffice's objects, in its English `words`.
inline tl::unexpected<FailureReason> unoFailure(QString words) {
    return Failed(FailureReason::of(FailureKind::Other, {}, std::move(words)));
}

// LibreOffice's own component context; throws css::uno::Exception when it cannot be reached.
css::uno::Reference<css::uno::XComponentContext>
processComponentContext(const QString& installPath);

QString fromUno(const rtl::OUString& text);
rtl::OUString toUno(const QString& text);

} // namespace office::server
