/*
 * Turns markup choices into names and back; the lookup compares with what markupName returns, so
 * each spelling stands in one place.
 */
#include "engine/session/Markup.h"

std::optional<Markup> markupNamed(const QString& name) {
    for (const Markup markup : {Markup::None, Markup::Changes})
        if (name.compare(markupName(markup), Qt::CaseInsensitive) == 0)
            return markup;
    return std::nullopt;
}

QString markupName(Markup markup) {
    switch (markup) {
    case Markup::None:
        return QStringLiteral("none");
    case Markup::Changes:
        return QStringLiteral("changes");
    }
    return {};
}
