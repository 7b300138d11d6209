#include "office/server/WordSignature.h"

#include "office/server/CompoundFile.h"

#include <QXmlStreamReader>

#include <QFile>

#include <zip.h>

#include <memory>
#include <optional>

namespace office::server {

namespace {

const QString kOpenDocumentOffice =
    QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");

// The media types of OpenDocument text and of its templates.
bool isOpenDocumentText(QStringView mediaType) {
    return mediaType == u"application/vnd.oasis.opendocument.text" ||
           mediaType == u"application/vnd.oasis.opendocument.text-template";
}

// Word's XML is told from other XML by its root element, name and namespace, as LibreOffice's
// own type detection does: Word 2003 XML (w:wordDocument), a bare Word 2007 document
// (w:document) or a flat Word 2007 package (pkg:package) that holds Word's main document. Flat
// OpenDocument (office:document) says its kind in its root's office:mimetype. A mention of Word's
// namespace elsewhere, in a comment of an HTML page say, does not count.
bool isWordXml(const QByteArray& head) {
    QXmlStreamReader xml(head);
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
    }
    if (xml.tokenType() != QXmlStreamReader::StartElement)
        return false;
    const QStringView space = xml.namespaceUri();
    const QStringView root = xml.name();
    if (root == u"wordDocument")
        return space == u"http://schemas.microsoft.com/office/word/2003/wordml";
    if (root == u"document" && space == kOpenDocumentOffice)
        return isOpenDocumentText(
            xml.attributes().value(kOpenDocumentOffice, QStringLiteral("mimetype")));
    if (root == u"document")
        return space == u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    if (root != u"package" || space != u"http://schemas.microsoft.com/office/2006/xmlPackage")
        return false;
    // The package's contents, as far as the head reaches: one must be Word's main document.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"part" &&
            xml.attributes()
                .value(QStringLiteral("http://schemas.microsoft.com/office/2006/xmlPackage"),
                       QStringLiteral("contentType"))
                .contains(u"wordprocessingml.document.main"))
            return true;
    }
    return false;
}

// Word 1 and 2 have no container around their file information block: besides its magic
// number, its text range must lie inside the file. LibreOffice would open anything else with
// that magic number as plain text, and lay out garbage.
bool isWord1Or2(const QByteArray& head, qint64 fileSize) {
    // The file information block's magic number, little-endian: 0xA5DB for Word 2, 0xA59B for
    // Word 1.
    if (!head.startsWith("\xDB\xA5") && !head.startsWith("\x9B\xA5"))
        return false;
    if (head.size() < 0x20)
        return false;
    // Byte by byte: the size was checked above, and this keeps every read inside the array.
    const auto at = [&head](int offset) {
        quint32 value = 0;
        for (int byte = 3; byte >= 0; --byte)
            value = (value << 8) | static_cast<uchar>(head.at(offset + byte));
        return value;
    };
    const quint32 textStart = at(0x18);
    const quint32 textEnd = at(0x1C);
    return textStart >= 0x20 && textStart <= textEnd && textEnd <= fileSize;
}

struct ZipRelease {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// A small member of the package, named without regard to letter case as the package formats
// name their parts; nothing when it is missing, unreadable or larger than any such member is.
std::optional<QByteArray> member(zip_t* archive, const char* name) {
    constexpr zip_uint64_t largest = 1u << 20;
    zip_stat_t status;
    if (zip_stat(archive, name, ZIP_FL_NOCASE, &status) != 0 || !(status.valid & ZIP_STAT_SIZE) ||
        status.size > largest)
        return std::nullopt;
    zip_file_t* file = zip_fopen(archive, name, ZIP_FL_NOCASE);
    if (file == nullptr)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(status.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, bytes.data(), status.size);
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(status.size))
        return std::nullopt;
    return bytes;
}

// Whether a package's list of content types gives a part Word's main document type: a
// document, a template, or either with macros.
bool contentTypesNameWordsMainPart(const QByteArray& contentTypes) {
    QXmlStreamReader xml(contentTypes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement ||
            (xml.name() != u"Override" && xml.name() != u"Default"))
            continue;
        const QStringView type = xml.attributes().value(QStringLiteral("ContentType"));
        if (type == u"application/vnd.openxmlformats-officedocument.wordprocessingml.document."
                    u"main+xml" ||
            type == u"application/vnd.openxmlformats-officedocument.wordprocessingml.template."
                    u"main+xml" ||
            type == u"application/vnd.ms-word.document.macroEnabled.main+xml" ||
            type == u"application/vnd.ms-word.template.macroEnabledTemplate.main+xml")
            return true;
    }
    return false;
}

// The media type an OpenDocument package gives for itself: its mimetype member, or else its
// manifest's entry for the package as a whole.
QString openDocumentMediaType(zip_t* archive) {
    if (const std::optional<QByteArray> mimetype = member(archive, "mimetype"))
        return QString::fromLatin1(mimetype->trimmed());
    const std::optional<QByteArray> manifest = member(archive, "META-INF/manifest.xml");
    if (!manifest)
        return {};
    static const QString space =
        QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
    QXmlStreamReader xml(*manifest);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"file-entry" &&
            xml.attributes().value(space, QStringLiteral("full-path")) == u"/")
            return xml.attributes().value(space, QStringLiteral("media-type")).toString();
    }
    return {};
}

FailureCause packageRefusal(const QString& path) {
    int error = 0;
    const std::unique_ptr<zip_t, ZipRelease> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return FailureCause::None;
    if (const std::optional<QByteArray> contentTypes = member(archive.get(), "[Content_Types].xml"))
        return contentTypesNameWordsMainPart(*contentTypes) ? FailureCause::None
                                                            : FailureCause::OfficeOpenXmlNotWord;
    const QString mediaType = openDocumentMediaType(archive.get());
    if (mediaType.isEmpty())
        return FailureCause::ZipWithoutTextDocument;
    return isOpenDocumentText(mediaType) ? FailureCause::None : FailureCause::OpenDocumentNotText;
}

const QByteArray kZip("PK\x03\x04", 4);
const QByteArray kCompound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

} // namespace

bool looksLikeWordDocument(const QByteArray& head, qint64 fileSize) {
    static const QByteArray rtf("{\\rtf");
    return head.startsWith(kZip) || head.startsWith(kCompound) || head.startsWith(rtf) ||
           isWord1Or2(head, fileSize) || isWordXml(head);
}

FailureCause containerRefusal(const QString& path, const QByteArray& head) {
    if (head.startsWith(kCompound))
        return compoundFileHoldsWordDocument(path) ? FailureCause::None
                                                   : FailureCause::CompoundFileWithoutWord;
    if (head.startsWith(kZip))
        return packageRefusal(path);
    return FailureCause::None;
}

bool compoundFileHoldsWordDocument(const QString& path) {
    const GObjectPtr<GsfInfile> storage = openCompoundFile(path);
    if (!storage)
        return false;
    const auto holds = [&storage](QStringView name) {
        return compoundFileChild(storage.get(), name) != nullptr;
    };
    return holds(u"WordDocument") || (holds(u"EncryptionInfo") && holds(u"EncryptedPackage"));
}

} // namespace office::server
