#include "WordSignature.h"

#include "CompoundFile.h"

#include <QXmlStreamReader>

namespace office::server {

namespace {

// Word's XML is told from other XML by its root element, name and namespace, as LibreOffice's
// own type detection does: Word 2003 XML (w:wordDocument), a bare Word 2007 document
// (w:document) or a flat Word 2007 package (pkg:package) that holds Word's main document. A mention
// of Word's namespace elsewhere, in a comment of an HTML page say, does not count.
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

} // namespace

bool looksLikeWordDocument(const QByteArray& head, qint64 fileSize) {
    static const QByteArray zip("PK\x03\x04", 4);
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    static const QByteArray rtf("{\\rtf");
    return head.startsWith(zip) || head.startsWith(compound) || head.startsWith(rtf) ||
           isWord1Or2(head, fileSize) || isWordXml(head);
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
