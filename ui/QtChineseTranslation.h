#pragma once

#include <QTranslator>

class QCoreApplication;

// Qt's own Chinese texts for what Qt draws in the window's place: the standard buttons of
// message boxes and the file and folder dialogs. The catalogue shipped for Qt 6.4 still files
// the file type names ("Folder", "Drive", ...) under the file dialog, where Qt 5 looked for
// them; Qt 6 asks the file icon provider's context, so those are looked up where they are.
class QtChineseTranslation : public QTranslator {
    Q_OBJECT
public:
    explicit QtChineseTranslation(QObject* parent = nullptr);

    // Loads the catalogue, installs it on the application and makes Chinese the default locale,
    // so that file type descriptions come in Chinese too. False when the catalogue is missing.
    static bool install(QCoreApplication& application);

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;

private:
    QTranslator m_catalogue;
};
