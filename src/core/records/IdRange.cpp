/*
 * Turns the two texts of an ID range into whole numbers, each checked to fit a 32-bit int.
 */
#include "core/records/IdRange.h"

#include "core/foundations/FieldValues.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextHelpers.h"

#include <limits>

int IdRange::parseId(const QString& text) {
    const QString trimmed = Trim(text);
    qint64 value = 0;
    // Trimmed text outside the 32-bit range is rejected, so the cast cannot wrap.
    if (!FieldValues::parseInteger(trimmed, &value) || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max())
        throw QuillonError(QStringLiteral("„%1“ ist keine gültige ganze Zahl.").arg(trimmed));
    return static_cast<int>(value);
}

void IdRange::readTexts(const QString& startText, const QString& endText) {
    // Start is set first: a bad end text throws with start already changed.
    start = parseId(startText);
    end = parseId(endText);
}
