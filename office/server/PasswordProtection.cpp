/*
 * Tells from a file's first bytes which container it is, then looks for the mark of encryption
 * which that format uses. wantsPassword reads 12 bytes and passes the path on for a compound file
 * or a zip package, while for the oldest Word files those bytes are themselves the header to test.
 * A file that cannot be opened, read or recognised gives false, so false also covers "could not
 * tell".
 */
#include "office/server/PasswordProtection.h"

#include "office/server/CompoundFile.h"

#include <QFile>

#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>
#include <zip.h>

#include <cstdint>
#include <memory>

namespace office::server {

namespace {

// The file information block starts every Word document from Word 1 on; its flags word at
// offset 10 has fEncrypted in bit 8.
bool fibSaysEncrypted(const std::uint8_t* fib, std::size_t size) {
    // The head of a very short file can reach this with fewer than the 12 bytes needed to read
    // offsets 10 and 11.
    if (size < 12)
        return false;
    // The word is little-endian: bytes 00 01 give 0x0100, which is the flag tested below.
    const unsigned flags = fib[10] | (fib[11] << 8);
    return (flags & 0x0100u) != 0;
}

bool compoundFileWantsPassword(const QString& path) {
    const GObjectPtr<GsfInfile> storage = openCompoundFile(path);
    if (!storage)
        return false;
    // This stream settles it by its presence alone; the Word 97 flag is read only when it is
    // absent.
    if (compoundFileChild(storage.get(), u"EncryptionInfo"))
        return true;
    const GObjectPtr<GsfInput> word = compoundFileChild(storage.get(), u"WordDocument");
    if (!word)
        return false;
    std::uint8_t fib[12];
    return gsf_input_read(word.get(), sizeof fib, fib) != nullptr &&
           fibSaysEncrypted(fib, sizeof fib);
}

bool packageWantsPassword(const QByteArray& path) {
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        return false;
    bool encrypted = false;
    zip_stat_t status;
    // A package without a manifest, as Word's own are, ends up as not encrypted, and so does one
    // whose manifest is 16 MiB or more.
    if (zip_stat(archive, "META-INF/manifest.xml", 0, &status) == 0 &&
        (status.valid & ZIP_STAT_SIZE) && status.size < (1u << 24)) {
        if (zip_file_t* manifest = zip_fopen(archive, "META-INF/manifest.xml", 0)) {
            QByteArray text(static_cast<qsizetype>(status.size), Qt::Uninitialized);
            // The text is searched, not parsed, so the element is found whatever its namespace
            // prefix.
            if (zip_fread(manifest, text.data(), status.size) ==
                static_cast<zip_int64_t>(status.size))
                encrypted = text.contains("encryption-data");
            zip_fclose(manifest);
        }
    }
    zip_discard(archive);
    return encrypted;
}

} // namespace

bool wantsPassword(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    file.close();
    const QByteArray name = QFile::encodeName(path);
    if (head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return compoundFileWantsPassword(path);
    if (head.startsWith(QByteArray("PK\x03\x04", 4)))
        return packageWantsPassword(name);
    // Word 1 and 2 keep the file information block at the start of the file itself.
    if (head.startsWith("\xDB\xA5") || head.startsWith("\x9B\xA5"))
        return fibSaysEncrypted(reinterpret_cast<const std::uint8_t*>(head.constData()),
                                static_cast<std::size_t>(head.size()));
    return false;
}

} // namespace office::server
