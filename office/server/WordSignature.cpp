#include "WordSignature.h"

namespace office::server {

namespace {

// Word 2003 XML is told from other XML by its root element's namespace, as LibreOffice's own
// type detection does.
bool isWord2003Xml(const QByteArray& head) {
    static const QByteArray byteOrderMark("\xEF\xBB\xBF");
    static const QByteArray wordMl("http://schemas.microsoft.com/office/word/2003/wordml");
    QByteArray text = head.startsWith(byteOrderMark) ? head.mid(byteOrderMark.size()) : head;
    text = text.trimmed();
    return text.startsWith('<') && text.contains(wordMl) && text.contains("wordDocument");
}

} // namespace

bool looksLikeWordDocument(const QByteArray& head) {
    static const QByteArray zip("PK\x03\x04", 4);
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    static const QByteArray rtf("{\\rtf");
    // The file information block's magic number, little-endian: 0xA5DB for Word 2, 0xA59B for
    // Word 1. Later versions keep this block inside a compound file.
    static const QByteArray word2("\xDB\xA5", 2);
    static const QByteArray word1("\x9B\xA5", 2);
    return head.startsWith(zip) || head.startsWith(compound) || head.startsWith(rtf) ||
           head.startsWith(word2) || head.startsWith(word1) || isWord2003Xml(head);
}

} // namespace office::server
