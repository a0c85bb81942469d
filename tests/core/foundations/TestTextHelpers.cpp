/*
 * Data-driven Qt tests pin down the rules of the text helpers: words and word counts over a set of
 * delimiters, right padding, the folder of a path, trailing separators, database-name folding,
 * ASCII-only case handling and the ini entry check. Each *_data slot builds a table of rows, and
 * the slot of the same name fetches each column by name and compares one helper call against the
 * expected value. The ini check writes its file into a temporary installation. A local wrapper
 * hands the messages that the core check returns to recording dialogs, so the test can assert both
 * their texts and their kind.
 */
#include "TestSupport.h"
#include "core/foundations/QuillonError.h"
#include "core/foundations/TextHelpers.h"

#include <QTest>

namespace {

// Core hands the messages back; the caller shows each as an error.
void CheckIniEntry(const QString& file, const QString& section, const QString& key,
                   RecordingDialogs& dialogs) {
    // The leading :: is needed because an unqualified name would find this four-argument wrapper.
    // With it, the three-argument core check is called, and its returned messages are shown in
    // their order.
    dialogs.showErrors(::CheckIniEntry(file, section, key));
}

} // namespace

class TestTextHelpers : public QObject {
    Q_OBJECT
private slots:
    // Words are numbered from 1. A run of delimiters counts as a single separator, and leading or
    // trailing delimiters yield no empty word. A blank between two delimiters is still a word.
    // Asking for word 0, or for one past the last word, gives empty text.
    void extractWord_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiters");
        QTest::addColumn<QString>("word");
        QTest::newRow("word 1 of empty") << 1 << ""
                                         << "|"
                                         << "";
        QTest::newRow("word 0 never found") << 0 << "a"
                                            << "|"
                                            << "";
        // Trace of this row: the runs "||" before a, between a and b, and after b each separate
        // only once, so the words are a and b, and word 2 is "b".
        QTest::newRow("runs of delimiters count once") << 2 << "||a||b||"
                                                       << "|"
                                                       << "b";
        QTest::newRow("leading delimiter skipped") << 1 << "|a"
                                                   << "|"
                                                   << "a";
        QTest::newRow("empty column disappears") << 2 << "a||b"
                                                 << "|"
                                                 << "b";
        QTest::newRow("blank value is a word") << 2 << "a| |b"
                                               << "|"
                                               << " ";
        QTest::newRow("word after blank") << 3 << "a| |b"
                                          << "|"
                                          << "b";
        QTest::newRow("past the last word") << 3 << "a|b"
                                            << "|"
                                            << "";
        QTest::newRow("cut at first dot") << 1 << "Database.ini"
                                          << "."
                                          << "Database";
        // The helper knows nothing of paths. The first dot ends word 1, even when it belongs to a
        // hidden folder name, so the result keeps only "/home/u/".
        QTest::newRow("dot in folder cuts path") << 1 << "/home/u/.local/x.DB"
                                                 << "."
                                                 << "/home/u/";
        // Each character of the delimiter string separates on its own, so ';' and '|' can be mixed
        // freely within one text.
        QTest::newRow("several delimiters 1") << 1 << "a;b|c"
                                              << "|;"
                                              << "a";
        QTest::newRow("several delimiters 2") << 2 << "a;b|c"
                                              << "|;"
                                              << "b";
        QTest::newRow("several delimiters 3") << 3 << "a;b|c"
                                              << "|;"
                                              << "c";
        // Non-ASCII letters are ordinary word characters here and come back unchanged.
        QTest::newRow("umlauts stay") << 2 << "Ärzte|Öl"
                                      << "|"
                                      << "Öl";
    }
    void extractWord() {
        QFETCH(int, n);
        QFETCH(QString, text);
        QFETCH(QString, delimiters);
        QFETCH(QString, word);
        QCOMPARE(ExtractWord(n, text, delimiters), word);
    }

    void findWordPosition() {
        int position = 0;
        // The position counts from 1. The 'b' sits at zero-based index 5 of "||a||b||", so it is
        // reported as 6.
        QVERIFY(FindWord(2, QStringLiteral("||a||b||"), QStringLiteral("|"), &position));
        QCOMPARE(position, 6);
        // A missing word makes FindWord return false. After that call the test no longer reads the
        // position.
        QVERIFY(!FindWord(3, QStringLiteral("||a||b||"), QStringLiteral("|"), &position));
    }

    void countWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiters");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << ""
                               << "|" << 0;
        QTest::newRow("only delimiters") << "|||"
                                         << "|" << 0;
        QTest::newRow("runs") << "||a||b||"
                              << "|" << 2;
        // The empty choice between ";;" vanishes, just as in ExtractWord, so four fields give a
        // count of 3.
        QTest::newRow("choices") << "Herr;Frau;;Firma"
                                 << ";" << 3;
        QTest::newRow("blank counts") << "a| |b"
                                      << "|" << 3;
    }
    void countWords() {
        QFETCH(QString, text);
        QFETCH(QString, delimiters);
        QFETCH(int, count);
        QCOMPARE(CountWords(text, delimiters), count);
    }

    // Padding only lengthens a text and never cuts it. The length counts characters, not bytes, so
    // "ä" needs two fill characters to reach 3.
    void padRight_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("result");
        QTest::newRow("never cut") << "abc"
                                   << " " << 2 << "abc";
        QTest::newRow("filled") << "ab"
                                << "-" << 5 << "ab---";
        QTest::newRow("exact length") << "abc"
                                      << "x" << 3 << "abc";
        QTest::newRow("umlaut is one character") << "ä"
                                                 << "." << 3 << "ä..";
    }
    void padRight() {
        QFETCH(QString, text);
        QFETCH(QString, fill);
        QFETCH(int, length);
        QFETCH(QString, result);
        // Only the first character of the fill column is used as the padding character.
        QCOMPARE(PadRight(text, fill.at(0), length), result);
    }

    // The folder is everything before the last '/'. The root keeps its separator, a bare name or
    // empty text gives empty text, and a trailing '/' is dropped, so "/opt/q/" gives "/opt/q".
    // Unlike ExtractWord, dots in folder names do not matter here.
    void paths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("bare name") << "run"
                                   << "";
        QTest::newRow("root keeps its separator") << "/run"
                                                  << "/";
        QTest::newRow("nested") << "/opt/Quillon/quillon"
                                << "/opt/Quillon";
        QTest::newRow("dots in folders") << "/home/u/.local/q/quillon"
                                         << "/home/u/.local/q";
        QTest::newRow("trailing separator") << "/opt/q/"
                                            << "/opt/q";
    }
    void paths() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(FolderOfPath(path), folder);
    }

    // A '/' is appended only when it is missing. Empty text stays empty instead of turning into
    // the root.
    void trailingSeparator_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("appended") << "abc"
                                  << "abc/";
        QTest::newRow("short folder appended") << "ab"
                                               << "ab/";
        QTest::newRow("already there") << "/opt/q/"
                                       << "/opt/q/";
    }
    void trailingSeparator() {
        QFETCH(QString, folder);
        QFETCH(QString, result);
        QCOMPARE(WithTrailingSeparator(folder), result);
    }

    // Folding lowercases the name and writes umlauts as two letters and ß as "ss". Blanks and the
    // listed punctuation become '_', and path separators, wildcard-like signs and parentheses
    // become 'x'. '&' becomes 'a', and a leading digit becomes 'x'. Any other character passes
    // through unchanged.
    void foldDatabaseName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folded");
        QTest::newRow("ampersand and umlauts") << "Müller & Söhne"
                                               << "mueller_a_soehne";
        // Trace of this row: the leading '2' becomes 'x', the '.' and the blank each become '_',
        // and "Liste" is lowercased, giving "x__liste".
        QTest::newRow("leading digit") << "2. Liste"
                                       << "x__liste";
        QTest::newRow("parentheses") << "Kunden (alt)"
                                     << "kunden_xaltx";
        QTest::newRow("capital umlaut") << "Ärzte"
                                        << "aerzte";
        QTest::newRow("one digit") << "7"
                                   << "x";
        QTest::newRow("sharp s") << "Straße"
                                 << "strasse";
        QTest::newRow("blanks kept as underscores") << " a "
                                                    << "_a_";
        QTest::newRow("separators become x") << "a/b\\c:d*e<f>g"
                                             << "axbxcxdxexfxg";
        QTest::newRow("punctuation") << "a'b-c!d$e%f=g\"h§i?j,k´l`m"
                                     << "a_b_c_d_e_f_g_h_i_j_k_l_m";
        // '_', '#', '+', ';' and é are not in any rewrite list, so they stay as they are. Only the
        // listed umlauts and ß are spelled out.
        QTest::newRow("other characters pass") << "a_b#c+d;é"
                                               << "a_b#c+d;é";
        QTest::newRow("digits after first stay") << "a2b"
                                                 << "a2b";
    }
    void foldDatabaseName() {
        QFETCH(QString, name);
        QFETCH(QString, folded);
        QCOMPARE(FoldDatabaseName(name), folded);
    }

    // Trim also strips control characters below the blank, such as \x01 and \x1F. The case helpers
    // change only ASCII letters, so umlauts keep their case and "ä" and "Ä" differ. ContainsText
    // is case-sensitive, and an empty needle is never found. Column counts from 0 and keeps empty
    // columns: in "Feld|ftString|False|20||Feld", column 4 is the empty one and column 5 is
    // "Feld". ExtractWord, by contrast, drops empty columns.
    void conventions() {
        QCOMPARE(Trim(QStringLiteral("\t a b \r\n")), QStringLiteral("a b"));
        QCOMPARE(Trim(QString(QChar(1)) + u'x' + QChar(31)), QStringLiteral("x"));
        QCOMPARE(AsciiUpper(QStringLiteral("äbc")), QStringLiteral("äBC"));
        QCOMPARE(AsciiLower(QStringLiteral("ÄBC")), QStringLiteral("Äbc"));
        QVERIFY(SameTextIgnoringCase(QStringLiteral("Name"), QStringLiteral("NAME")));
        QVERIFY(!SameTextIgnoringCase(QStringLiteral("ä"), QStringLiteral("Ä")));
        QVERIFY(ContainsText(QStringLiteral("Meier"), QStringLiteral("eie")));
        QVERIFY(!ContainsText(QStringLiteral("Meier"), QStringLiteral("EIE")));
        QVERIFY(!ContainsText(QStringLiteral("Meier"), QString()));
        QCOMPARE(Column(QStringLiteral("Feld|ftString|False|20||Feld"), 5), QStringLiteral("Feld"));
    }

    // A section matches wherever "[FIRSTSETTINGS]" appears within a line. The key must come on a
    // later line, in exact case, as the trimmed text before '='. The search does not stop at the
    // next section header. A missing section yields the block message and then the item message.
    void checkIniEntry_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("messages");
        // Both texts are prefixes only; the test appends the full path of the file to each of them
        // below.
        const QString block = QStringLiteral("Block FIRSTSETTINGS not found in ");
        const QString item = QStringLiteral("Item FirstSettingsDone not found in ");
        QTest::newRow("present") << QStringList{"[FIRSTSETTINGS]", "FirstSettingsDone=Done"}
                                 << QStringList{};
        QTest::newRow("key under a later section")
            << QStringList{"[FIRSTSETTINGS]", "[OTHER]", " FirstSettingsDone = x"} << QStringList{};
        QTest::newRow("section inside a line")
            << QStringList{"x[FIRSTSETTINGS]y", "FirstSettingsDone="} << QStringList{};
        QTest::newRow("key before the section")
            << QStringList{"FirstSettingsDone=Done", "[FIRSTSETTINGS]"} << QStringList{item};
        QTest::newRow("key in other case")
            << QStringList{"[FIRSTSETTINGS]", "firstsettingsdone=1"} << QStringList{item};
        QTest::newRow("section missing")
            << QStringList{"[OTHER]", "FirstSettingsDone=1"} << QStringList{block, item};
        QTest::newRow("empty file") << QStringList{} << QStringList{block, item};
    }
    void checkIniEntry() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, messages);
        TestInstallation installation;
        installation.writeFile(QStringLiteral("Test.ini"), lines);
        const QString file = installation.programDir() + QStringLiteral("Test.ini");
        RecordingDialogs dialogs;
        CheckIniEntry(file, QStringLiteral("FIRSTSETTINGS"), QStringLiteral("FirstSettingsDone"),
                      dialogs);
        QStringList expected;
        // Each expected message ends with the same path that was passed to the check.
        for (const QString& message : messages)
            expected.append(message + file);
        QCOMPARE(dialogs.texts(), expected);
        // Every recorded dialog must be an error dialog, not only the first one.
        for (const auto& shown : dialogs.shown)
            QCOMPARE(shown.kind, UserDialogs::Kind::Error);
    }

    // An unreadable file makes the core check throw before it returns any message. The exception
    // reaches the caller, and no dialog is shown.
    void checkIniEntryUnreadableFileGoesToCaller() {
        RecordingDialogs dialogs;
        QVERIFY_THROWS_EXCEPTION(QuillonError,
                                 CheckIniEntry(QStringLiteral("/nonexistent/x.ini"),
                                               QStringLiteral("A"), QStringLiteral("B"), dialogs));
        QVERIFY(dialogs.shown.isEmpty());
    }
};

// The Q_OBJECT class is declared in this .cpp file, so its meta-object code comes from the moc
// file included after it. The main function runs the tests without a GUI.
QTEST_GUILESS_MAIN(TestTextHelpers)
#include "TestTextHelpers.moc"
