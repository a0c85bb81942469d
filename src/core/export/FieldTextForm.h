#pragma once

#include "core/foundations/TableDefinition.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class RecordReader;

// The text forms of a RecordReader's columns, as Table::text gives them ("Wahr"/"Falsch",
// decimal comma, dd.MM.yyyy), in UTF-8 and straight from the stored values: the exports
// write millions of them, so text fields are handed on without a copy.
class FieldTextForm {
public:
    // Column i of the reader shows fields[i].
    explicit FieldTextForm(QList<FieldDef> fields) : m_fields(std::move(fields)) {}

    // Empty for an empty field. The bytes are followed by a NUL and stay valid until the
    // next call or until the reader moves on.
    QByteArrayView utf8(const RecordReader& row, int column);

private:
    QList<FieldDef> m_fields;
    QByteArray m_scratch;
};
