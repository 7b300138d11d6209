#include "ui/FileDialogLook.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace {

// Room for a name column of a good length beside the size, type and date columns.
const QSize kComfortableSize(860, 520);

} // namespace

void giveFileDialogRoom(QFileDialog& dialog) {
    // Qt sizes these columns for English texts; the Chinese headings and dates are wider.
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details)
        return;
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    dialog.resize(dialog.size().expandedTo(kComfortableSize));
}
