/*
 * Builds a ZIP archive in memory with libzip and returns its bytes. An empty buffer source is
 * opened as an archive, the pictures are added as sources over the caller's bytes, and zip_close
 * writes everything into the buffer, which is then opened again and read back.
 */
#include "serve/PictureArchive.h"

#include <zip.h>

#include <cstdio>
#include <memory>

std::optional<QByteArray> zipOfPictures(const QList<NamedPicture>& pictures) {
    // libzip writes nothing at all for an archive without entries: the end record alone is the
    // empty archive.
    if (pictures.isEmpty())
        return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (memory == nullptr)
        return std::nullopt;
    // Kept past zip_close, which writes the archive into it.
    zip_source_keep(memory);
    // Drops the reference taken by zip_source_keep on each return below.
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> owned(memory, zip_source_free);
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (archive == nullptr)
        return std::nullopt;
    for (const NamedPicture& picture : pictures) {
        // The last argument, 0, leaves the bytes with the caller. libzip reads them only in
        // zip_close, so `pictures` must stay unchanged until then.
        zip_source_t* file = zip_source_buffer(archive, picture.bytes.constData(),
                                               static_cast<zip_uint64_t>(picture.bytes.size()), 0);
        const zip_int64_t index = file == nullptr ? -1
                                                  : zip_file_add(archive, picture.name.constData(),
                                                                 file, ZIP_FL_ENC_UTF_8);
        if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                                  ZIP_CM_STORE, 0) != 0) {
            // zip_file_add takes over the source only when it succeeds; after that the archive
            // frees it.
            if (index < 0 && file != nullptr)
                zip_source_free(file);
            zip_discard(archive);
            return std::nullopt;
        }
    }
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return std::nullopt;
    }
    if (zip_source_open(memory) != 0)
        return std::nullopt;
    QByteArray bytes;
    char chunk[1 << 16];
    for (zip_int64_t read; (read = zip_source_read(memory, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<qsizetype>(read));
    zip_source_close(memory);
    return bytes;
}
