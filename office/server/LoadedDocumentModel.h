#pragma once

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QString>

// LibreOffice's own objects for a document the kit loaded, where the kit has no call for the job.
namespace office::server {

// The model of the document the kit loaded from `copyPath`, found among every document LibreOffice
// holds through its own service manager (in the LibreOffice at `installPath`). Null with `error`
// set when LibreOffice's objects cannot be reached in this process or the document is not among
// them; a refusal of LibreOffice's is thrown as css::uno::Exception.
css::uno::Reference<css::frame::XModel>
loadedDocumentModel(const QString& installPath, const QString& copyPath, QString& error);

// LibreOffice's own component context; throws css::uno::Exception when it cannot be reached.
css::uno::Reference<css::uno::XComponentContext>
processComponentContext(const QString& installPath);

QString fromUno(const rtl::OUString& text);
rtl::OUString toUno(const QString& text);

} // namespace office::server
