/*
 * Tests FieldValues::fromText and toText for Float, Currency and Integer fields. germanNumbers
 * parses each input and renders it back. An expected text that is empty stands for a refusal, and
 * the error message for it is built from the input and fieldKindCaption(kind).
 * textFormWithoutExponent checks that toText writes plain digits with a comma and no exponent, and
 * that Float text reads back as the same value.
 */
#include "core/foundations/FieldValues.h"
#include "core/foundations/QuillonError.h"

#include <QTest>

// Lets FieldKind be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(FieldKind)

// Numbers in their German text form: the dot groups thousands, the comma is the decimal mark.
class TestFieldValues : public QObject {
    Q_OBJECT
private slots:
    // An empty expected text means the field refuses the input with a message naming it.
    void germanNumbers_data() {
        QTest::addColumn<FieldKind>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        const FieldKind f = FieldKind::Float;
        const FieldKind m = FieldKind::Currency;
        const FieldKind i = FieldKind::Integer;
        // As the rows show, a dot is read as a thousands mark only when every group after it has
        // exactly three digits. The first group must also be 1 to 3 digits and not a lone 0, so
        // "1.5", "0.500" and "1500.000" are refused.
        QTest::newRow("float thousands dot") << f << "1.500"
                                             << "1500";
        QTest::newRow("float two groups") << f << "1.000.000"
                                          << "1000000";
        QTest::newRow("float grouped with comma") << f << "1.234,5"
                                                  << "1234,5";
        QTest::newRow("float negative grouped") << f << "-1.234,50"
                                                << "-1234,5";
        QTest::newRow("float plus sign") << f << "+1.500"
                                         << "1500";
        QTest::newRow("float plain") << f << "1500"
                                     << "1500";
        QTest::newRow("float plain comma") << f << "1500,25"
                                           << "1500,25";
        QTest::newRow("float blanks around") << f << " 1.500 "
                                             << "1500";
        // A leading comma is accepted and gets a 0 in front, but a leading dot is refused.
        QTest::newRow("float comma first") << f << ",5"
                                           << "0,5";
        QTest::newRow("float dot not grouping one") << f << "1.5"
                                                    << "";
        QTest::newRow("float dot not grouping two") << f << "12.34"
                                                    << "";
        QTest::newRow("float group of four") << f << "1.2345"
                                             << "";
        QTest::newRow("float dot first") << f << ".5"
                                         << "";
        // The English order, with the comma before the dot, is refused and not read as a grouping.
        QTest::newRow("float English form") << f << "1,234.56"
                                            << "";
        QTest::newRow("float zero before a group") << f << "0.500"
                                                   << "";
        QTest::newRow("float first group too long") << f << "1500.000"
                                                    << "";
        QTest::newRow("float short later group") << f << "1.500.00"
                                                 << "";
        QTest::newRow("float group after comma") << f << "1,500.000"
                                                 << "";
        QTest::newRow("float dot at end") << f << "1."
                                          << "";
        QTest::newRow("float comma at end") << f << "1.500,"
                                            << "";
        QTest::newRow("float two commas") << f << "1,5,0"
                                          << "";
        // An exponent is refused on input; toText never writes one either.
        QTest::newRow("float exponent") << f << "1e3"
                                        << "";
        QTest::newRow("float blank inside") << f << "1 500"
                                            << "";
        QTest::newRow("float sign only") << f << "-"
                                         << "";
        QTest::newRow("float text") << f << "drei"
                                    << "";
        // Currency is always written with two decimals and rounds to cents: "1.234,567" becomes
        // "1234,57".
        QTest::newRow("money thousands dot") << m << "1.500"
                                             << "1500,00";
        QTest::newRow("money rounds to cents") << m << "1.234,567"
                                               << "1234,57";
        QTest::newRow("money dot not grouping") << m << "1.5"
                                                << "";
        QTest::newRow("money English form") << m << "1,234.56"
                                            << "";
        QTest::newRow("integer thousands dot") << i << "1.500"
                                               << "1500";
        // The smallest 32-bit int is accepted in grouped form, and one past the largest is
        // refused.
        QTest::newRow("integer lowest grouped") << i << "-2.147.483.648"
                                                << "-2147483648";
        QTest::newRow("integer overflow grouped") << i << "2.147.483.648"
                                                  << "";
        QTest::newRow("integer dot not grouping") << i << "1.5"
                                                  << "";
        // An Integer field refuses any comma, even one followed by a zero fraction.
        QTest::newRow("integer with fraction") << i << "1.500,0"
                                               << "";
        QTest::newRow("integer comma") << i << "1500,5"
                                       << "";
    }
    void germanNumbers() {
        QFETCH(FieldKind, kind);
        QFETCH(QString, input);
        QFETCH(QString, text);
        // The field is named "Betrag" whatever its kind, so every refusal message names "Betrag".
        const FieldDef field{QStringLiteral("Betrag"), kind, 0, false};
        QString actual;
        try {
            actual = FieldValues::toText(field, FieldValues::fromText(field, input));
        } catch (const QuillonError& error) {
            actual = error.message();
        }
        // For example, Float with "1.5" expects: „1.5“ ist kein gültiger Wert für das Feld
        // „Betrag“, followed by the Float caption in brackets.
        if (text.isEmpty())
            text = QStringLiteral("„%1“ ist kein gültiger Wert für das Feld „Betrag“ (%2).")
                       .arg(input, fieldKindCaption(kind));
        QCOMPARE(actual, text);
    }

    // The text form writes every digit out, so it reads back as the same value.
    void textFormWithoutExponent_data() {
        QTest::addColumn<FieldKind>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const FieldKind f = FieldKind::Float;
        // 1e20 is written as a 1 followed by 20 zeros, not in exponent form.
        QTest::newRow("large") << f << 1e20 << "100000000000000000000";
        QTest::newRow("large with digits") << f << -1.25e21 << "-1250000000000000000000";
        QTest::newRow("small") << f << 1e-7 << "0,0000001";
        QTest::newRow("small with digits") << f << 1.5e-10 << "0,00000000015";
        // At most fifteen significant digits are written.
        QTest::newRow("fifteen digits") << f << 1.0 / 3 << "0,333333333333333";
        // 0.1 + 0.2 is a little above 0.3 in binary. At fifteen significant digits it prints as
        // "0,3".
        QTest::newRow("binary noise rounded") << f << 0.1 + 0.2 << "0,3";
        QTest::newRow("whole") << f << 1234567.0 << "1234567";
        QTest::newRow("zero") << f << 0.0 << "0";
        QTest::newRow("money large") << FieldKind::Currency << 1e20 << "100000000000000000000,00";
        // 0.004 rounds down to zero cents.
        QTest::newRow("money small") << FieldKind::Currency << 0.004 << "0,00";
    }
    void textFormWithoutExponent() {
        QFETCH(FieldKind, kind);
        QFETCH(double, value);
        QFETCH(QString, text);
        const FieldDef field{QStringLiteral("Wert"), kind, 0, false};
        QCOMPARE(FieldValues::toText(field, value), text);
        // Only Float is read back, because Currency rounding (0.004 becoming "0,00") cannot return
        // the same value. QCOMPARE on doubles compares fuzzily, so "0,3" matches 0.1 + 0.2.
        if (kind == FieldKind::Float)
            QCOMPARE(FieldValues::fromText(field, text).toDouble(), value);
    }
};

QTEST_GUILESS_MAIN(TestFieldValues)
#include "TestFieldValues.moc"
