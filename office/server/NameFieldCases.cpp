/*
 * Finds out which letter case a Word package's FILENAME fields ask for, and applies such a case to
 * a text. nameFieldCases gathers the field instructions from the body, headers, footers and notes,
 * keeps the FILENAME ones, and sorts them into those that show the path and those that show the
 * name. letterCaseOf reads the case from each, and a kind gets an answer only if its fields agree.
 * inLetterCase stands apart and works on whatever text and case it is given.
 */
#include "office/server/NameFieldCases.h"

#include "office/server/PackageParts.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace office::server {

namespace {

// The instructions of the fields in one part, simple and complex ones, nested ones too.
void collectInstructions(const QByteArray& xml, QStringList& instructions) {
    QXmlStreamReader reader(xml);
    // The instructions of the complex fields begun and not yet past their separator.
    QStringList open;
    // Runs parallel to `open`, one entry for each field not yet ended; false once the field's
    // instruction has been recorded.
    QList<bool> collecting;
    // Broken XML ends the loop just as the end of the part does, and the instructions read so far
    // are kept.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (name == QLatin1String("fldSimple")) {
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                if (attribute.name() == QLatin1String("instr"))
                    instructions.append(attribute.value().toString());
        } else if (name == QLatin1String("fldChar")) {
            QStringView type;
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                if (attribute.name() == QLatin1String("fldCharType"))
                    type = attribute.value();
            if (type == QLatin1String("begin")) {
                open.append(QString());
                collecting.append(true);
            } else if (!open.isEmpty() &&
                       (type == QLatin1String("separate") || type == QLatin1String("end"))) {
                // A field without a separator is recorded at its end; one with a separator was
                // recorded there, and the flag keeps its end from adding it twice.
                if (collecting.last())
                    instructions.append(open.last());
                collecting.last() = false;
                if (type == QLatin1String("end")) {
                    open.removeLast();
                    collecting.removeLast();
                }
            }
        } else if (name == QLatin1String("instrText") && !open.isEmpty() && collecting.last()) {
            // Word may split an instruction over several runs: " FILENAME " and "\* Upper " are
            // joined here into one. The text goes to the innermost open field.
            open.last() += reader.readElementText();
        }
    }
}

} // namespace

LetterCase letterCaseOf(const QString& instruction) {
    static const QRegularExpression format(QStringLiteral("\\\\\\*\\s*(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Words that set no case are passed over, so "\* MERGEFORMAT \* Upper" gives Upper. Among
    // several that do, the first wins.
    for (auto matches = format.globalMatch(instruction); matches.hasNext();) {
        const QString word = matches.next().captured(1).toLower();
        if (word == QLatin1String("upper"))
            return LetterCase::Upper;
        if (word == QLatin1String("lower"))
            return LetterCase::Lower;
        if (word == QLatin1String("firstcap"))
            return LetterCase::FirstCapital;
        if (word == QLatin1String("caps"))
            return LetterCase::WordCapitals;
    }
    return LetterCase::AsIs;
}

QString inLetterCase(const QString& text, LetterCase letterCase) {
    switch (letterCase) {
    case LetterCase::Upper:
        return text.toUpper();
    case LetterCase::Lower:
        return text.toLower();
    case LetterCase::FirstCapital:
    case LetterCase::WordCapitals: {
        QString result = text;
        bool wordStart = true;
        for (QChar& letter : result) {
            if (letter.isSpace()) {
                // After a space only WordCapitals looks for another letter to raise: "annual
                // report" becomes "Annual Report", but "Annual report" with FirstCapital. Letters
                // inside a word keep the case they have.
                wordStart = letterCase == LetterCase::WordCapitals;
            } else if (wordStart && letter.isLetter()) {
                letter = letter.toUpper();
                wordStart = false;
            }
        }
        return result;
    }
    case LetterCase::AsIs:
        break;
    }
    return text;
}

NameFieldCases nameFieldCases(const QString& packagePath) {
    static const QRegularExpression textParts(
        QStringLiteral("^word/(document|header\\d*|footer\\d*|footnotes|endnotes)\\.xml$"));
    QStringList instructions;
    for (const QByteArray& part : packageParts(packagePath, textParts))
        collectInstructions(part, instructions);
    static const QRegularExpression fileName(QStringLiteral("^\\s*FILENAME\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pathSwitch(QStringLiteral("\\\\p\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    NameFieldCases cases;
    bool pathsAgree = true;
    bool namesAgree = true;
    for (const QString& instruction : instructions) {
        if (!fileName.match(instruction).hasMatch())
            continue;
        const bool showsPath = pathSwitch.match(instruction).hasMatch();
        std::optional<LetterCase>& known = showsPath ? cases.path : cases.name;
        bool& agree = showsPath ? pathsAgree : namesAgree;
        const LetterCase letterCase = letterCaseOf(instruction);
        // AsIs counts as a case too, so a field without a switch beside one with Upper is a
        // disagreement.
        if (known && *known != letterCase)
            agree = false;
        known = letterCase;
    }
    // Cleared only after the loop: if a clash emptied the value at once, the next field would fill
    // it again, and Upper, Lower, Lower would end as Lower.
    if (!pathsAgree)
        cases.path.reset();
    if (!namesAgree)
        cases.name.reset();
    return cases;
}

} // namespace office::server
