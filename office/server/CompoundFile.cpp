/*
 * Opens a compound file through libgsf and finds its children by name, with each GObject reference
 * held by a smart pointer. A storage must outlive the look-up, while the child returned is the
 * caller's own.
 */
#include "office/server/CompoundFile.h"

#include <QFile>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-input-stdio.h>

namespace office::server {

void GObjectRelease::operator()(void* object) const {
    g_object_unref(object);
}

GObjectPtr<GsfInfile> openCompoundFile(const QString& path) {
    GObjectPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(path).constData(), nullptr));
    if (!input)
        return nullptr;
    // The reader takes its own reference to the input, so releasing `input` on return does not
    // close it.
    return GObjectPtr<GsfInfile>(gsf_infile_msole_new(input.get(), nullptr));
}

GObjectPtr<GsfInput> compoundFileChild(GsfInfile* storage, QStringView name) {
    // libgsf's own look-up by name compares bytes exactly.
    const int count = gsf_infile_num_children(storage);
    for (int index = 0; index < count; ++index) {
        const char* childName = gsf_infile_name_by_index(storage, index);
        if (childName != nullptr &&
            QString::fromUtf8(childName).compare(name, Qt::CaseInsensitive) == 0)
            return GObjectPtr<GsfInput>(gsf_infile_child_by_index(storage, index));
    }
    return nullptr;
}

} // namespace office::server
