#include "office/server/TrackedChanges.h"

#include "office/server/LoadedDocumentModel.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>

namespace office::server {

Result<> showTrackedChanges(const QString& installPath, const QString& copyPath, bool shown) {
    namespace uno = css::uno;
    try {
        const Result<uno::Reference<css::frame::XModel>> found =
            loadedDocumentModel(installPath, copyPath);
        if (!found)
            return Failed(found.error());
        const uno::Reference<css::frame::XModel>& model = *found;
        // The command a user gives in the Edit menu: it sets the document's flags and the view's
        // alike, which the kit's view draws by. Dispatched here, it is done when it returns.
        const uno::Reference<css::frame::XDispatchProvider> frame(
            model->getCurrentController()->getFrame(), uno::UNO_QUERY_THROW);
        css::beans::PropertyValue show;
        show.Name = rtl::OUString("ShowTrackedChanges");
        show.Value <<= shown;
        css::frame::DispatchHelper::create(processComponentContext(installPath))
            ->executeDispatch(frame, rtl::OUString(".uno:ShowTrackedChanges"), rtl::OUString(), 0,
                              uno::Sequence<css::beans::PropertyValue>(&show, 1));
    } catch (const uno::Exception& failure) {
        return unoFailure(QStringLiteral("the tracked changes cannot be shown: %1")
                              .arg(fromUno(failure.Message)));
    }
    return {};
}

} // namespace office::server
