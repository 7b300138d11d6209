#pragma once

#include <QString>

#include <gsf/gsf-infile.h>
#include <gsf/gsf-input.h>

#include <memory>

// Reading a compound file's (OLE2 structured storage) streams with libgsf.
namespace office::server {

struct GObjectRelease {
    void operator()(void* object) const;
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectRelease>;

// The compound file at `path`, or null when it cannot be read as one.
GObjectPtr<GsfInfile> openCompoundFile(const QString& path);

// The stream or storage `name` at the top of `storage`, or null. Names are compared without
// regard to case, as the compound-file format does (and LibreOffice with it): Word's main stream
// may be stored as "worddocument" or "WORDDOCUMENT".
GObjectPtr<GsfInput> compoundFileChild(GsfInfile* storage, QStringView name);

} // namespace office::server
