#include "ui/ChineseFileDetails.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// The columns of Qt's file system model.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

class ChineseFileDetailsModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        const int column = index.column();
        if (!files || role != Qt::DisplayRole || (column != kSizeColumn && column != kDateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        // A folder shows no size, as in Qt's own model.
        if (column == kSizeColumn && files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        // The default locale is the window's own (set at start-up), not the desktop's.
        const QLocale locale;
        if (column == kSizeColumn)
            return locale.formattedDataSize(files->size(source), 2,
                                            QLocale::DataSizeTraditionalFormat);
        return locale.toString(files->lastModified(source), QLocale::ShortFormat);
    }

    // The dialog sorts by asking its view's model; the file system model does the sorting.
    void sort(int column, Qt::SortOrder order) override {
        if (sourceModel())
            sourceModel()->sort(column, order);
    }
};

} // namespace

void showFileDetailsInChinese(QFileDialog& dialog) {
    dialog.setProxyModel(new ChineseFileDetailsModel(&dialog));
}
