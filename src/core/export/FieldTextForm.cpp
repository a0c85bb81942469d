/*
 * Gives the UTF-8 text of one column of the current record: logicals, numbers and dates are
 * formatted from their typed values, and stored text is passed on as a view of the reader's bytes.
 */
#include "core/export/FieldTextForm.h"

#include "core/foundations/FieldValues.h"
#include "core/foundations/RecordReader.h"

QByteArrayView FieldTextForm::utf8(const RecordReader& row, int column) {
    if (row.isNull(column))
        return {};
    const FieldDef& field = m_fields[column];
    switch (field.kind) {
    case FieldKind::Logical:
        return row.integer(column) != 0 ? QByteArrayView("Wahr") : QByteArrayView("Falsch");
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        // Numbers are formatted into m_scratch, so the view returned here is overwritten by the
        // next call.
        m_scratch.setNum(row.integer(column));
        return m_scratch;
    case FieldKind::Float:
    case FieldKind::Currency:
        m_scratch = FieldValues::toText(field, row.real(column)).toUtf8();
        return m_scratch;
    case FieldKind::Date:
        m_scratch = FieldValues::toText(field, row.date(column)).toUtf8();
        return m_scratch;
    default:
        // Text, picture, memo and time fields are stored in their text form.
        return row.utf8(column);
    }
}
