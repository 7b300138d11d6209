/*
 * Wraps a loaded Qt catalogue in a translator that retries one context's missing texts under
 * another.
 */
#include "ui/QtChineseTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <cstring>

QtChineseTranslation::QtChineseTranslation(QObject* parent) : QTranslator(parent) {}

// The default locale is changed before loading, so it stays Chinese even when this returns false.
bool QtChineseTranslation::install(QCoreApplication& application) {
    // The window speaks Chinese whatever the desktop's language.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The application owns the translator, which must outlive this call to go on answering
    // lookups.
    auto* translation = new QtChineseTranslation(&application);
    if (!translation->m_catalogue.load(QStringLiteral("qtbase_zh_CN"),
                                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translation;
        return false;
    }
    QCoreApplication::installTranslator(translation);
    return true;
}

QString QtChineseTranslation::translate(const char* context, const char* sourceText,
                                        const char* disambiguation, int n) const {
    QString text = m_catalogue.translate(context, sourceText, disambiguation, n);
    if (text.isEmpty() && context && std::strcmp(context, "QAbstractFileIconProvider") == 0)
        text = m_catalogue.translate("QFileDialog", sourceText, disambiguation, n);
    return text;
}

// The texts live in m_catalogue; the base class, with nothing loaded into it, would report itself
// empty.
bool QtChineseTranslation::isEmpty() const {
    return m_catalogue.isEmpty();
}
