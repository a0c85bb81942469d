#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/ from the shipped
installation and small hand-made cases. Inputs that crash belong in fuzz/findings/, never
here: the corpus is replayed as a regression test."""
import io
import pathlib
import shutil
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
INSTALL = ROOT / "install"
CORPUS = ROOT / "fuzz" / "corpus"


def cp1252(lines, end="\r\n"):
    return "".join(line + end for line in lines).encode("cp1252")


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))


def shipped(target, relative):
    write(target, "shipped-" + pathlib.Path(relative).name.replace(" ", "_"),
          (INSTALL / relative).read_bytes())


NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"')


def odt(body, styles=None):
    """A small package with every entry stored, so that mutations reach the XML."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.text")
        z.writestr("content.xml", '<?xml version="1.0" encoding="UTF-8"?>'
                   f'<office:document-content {NS}><office:body><office:text>{body}'
                   '</office:text></office:body></office:document-content>')
        if styles is not None:
            z.writestr("styles.xml", '<?xml version="1.0" encoding="UTF-8"?>'
                       f'<office:document-styles {NS}>{styles}</office:document-styles>')
        z.writestr("META-INF/manifest.xml", '<?xml version="1.0" encoding="UTF-8"?>'
                   '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:'
                   'xmlns:manifest:1.0"/>')
    return out.getvalue()


def cell(text):
    return f'<table:table-cell><text:p>{text}</text:p></table:table-cell>'


def main():
    shutil.rmtree(CORPUS, ignore_errors=True)

    # Filter expressions.
    for i, expression in enumerate([
        "", "Selected='True'", "Name = 'Mei*' AND Ort <> 'Berlin'", "NOT (Anzahl > 2)",
        "Name='O''Brien' OR Ort='Köln'", "[Straße Nr] = '1*'", '"Name" <> \'\'',
        "Geburtstag >= '01.01.1970' AND Uhrzeit < '12:00:00'", "Betrag <= 10,5",
        "Wert > 1.5e2 OR Anzahl = -3", "Notiz IS NULL", "Name IS NOT NULL AND Bild = '1'",
        "((Ort='Ulm') OR (Ort='Köln')) AND NOT Selected='Falsch'", "Anzahl != Wert",
        "'Meier' = Name", "Name = 'Mei", "Ort = ", "Unbekannt = 'x'",
    ]):
        write("filter", f"expr-{i:02d}", expression)

    # Delimited text; the first byte picks the delimiters (its value modulo 8).
    write("textimport", "utf8-semicolon",
          "0;Frau;Anna;Meier;Hauptstr. 1;50667;Köln\r\n8;Herr;;Schulz;;;Ulm\r\n")
    write("textimport", "utf8-bom", "\ufeffHerr;Otto;\"Müller\";;10115;Berlin\n\nFrau;Eva\n")
    write("textimport", "cp1252-cr", "Ära;Größe;Straße\rÖl;Übel;äh\r".encode("cp1252"))
    write("textimport", "quoted-comma", '1,"Meier, Anna","Köln",  "x"  ,\n,,,\n')
    write("textimport", "tab", "2\tName\tOrt\r\n\t\tBerlin\t\r\n")
    write("textimport", "pipe-blank", "3 Name | Ort | PLZ\n   \nende\n")
    write("textimport", "nul-ends", b"H;a;b\r\nc;d\x00e;f\r\n")

    # Delimited text under the CSV rules; the first byte picks the delimiter (modulo 4).
    write("csvimport", "semicolon-quoted",
          '0;"Müller; Meier & Co. KG";"zwei\r\nZeilen";;"say ""hi"""\r\n;x;\r\n')
    write("csvimport", "comma-contacts",
          '1,First Name,E-mail Address\n"Anna","a@x.de",  " b "  \nlast,line')
    write("csvimport", "tab-lf-cr", '2\t"a\rb"\t\t\n\n"c\nd"\te')
    write("csvimport", "utf16-bom", "\ufeff0;\"Ł;ó\";😀\r\n".encode("utf-16-le"))
    write("csvimport", "unclosed", '0;"open\nstill open\n')
    write("textimport", "double-semicolons", "P;;;x;;y;;\r\n;;\r\n")
    write("textimport", "no-line-end", "X;nur;eine;Zeile")
    write("textimport", "invalid-utf8", b"0;\xc3\x28;\xe4\xf6\xfc;\xff\xfe\r\n")

    # Letters.
    for name in ["Brief-Vorlage DIN 5008.odt", "Adress-Etikett 3x8 70x36.odt",
                 "Briefumschlag DL.odt"]:
        shipped("odtmerge", "MyLetters/" + name)
    write("odtmerge", "letter-stored", odt(
        '<text:p>«Anrede» «Vorname» «Name»</text:p><text:p>«Strasse»</text:p>'
        '<text:p>«PLZ» «Ort»</text:p><text:p>Text ohne Feld</text:p>'))
    write("odtmerge", "split-spans", odt(
        '<text:p>«<text:span>Na</text:span>me» <text:s/>«ort»</text:p>'
        '<text:h>«Unbekannt»</text:h><text:p/><text:p>«Mail»</text:p>'))
    write("odtmerge", "labels-stored", odt(
        '<table:table table:name="Etiketten"><table:table-column table:number-columns-repeated="2"/>'
        '<table:table-row>' + cell("«Name»") + cell("«Name»") + '</table:table-row>'
        '<table:table-row>' + cell("«Ort»") + cell("«Ort»") + '</table:table-row></table:table>'))
    write("odtmerge", "one-label-cell", odt(
        '<table:table><table:table-row>' + cell("«Vorname» «Name»<text:line-break/>«Ort»")
        + cell("") + '</table:table-row></table:table>'))
    write("odtmerge", "header-footer", odt(
        '<text:p>«Name»</text:p>',
        '<office:master-styles><style:master-page style:name="Standard">'
        '<style:header><text:p>«Ort», den</text:p></style:header>'
        '<style:footer><text:p>«Mail»</text:p></style:footer></style:master-page>'
        '</office:master-styles>'))
    write("odtmerge", "shape-page-anchor", odt(
        '<draw:frame text:anchor-type="page" text:anchor-page-number="1" svg:x="1cm" '
        'svg:y="1cm"><draw:text-box><text:p>«Name»</text:p></draw:text-box></draw:frame>'
        '<text:p>«Anrede»</text:p><text:soft-page-break/><text:p>Seite 2</text:p>'))
    write("odtmerge", "no-fields", odt("<text:p>Nur Text &amp; mehr</text:p>"))
    write("odtmerge", "not-zip", b"PK\x03\x04 kein Archiv")

    # Descriptor files.
    shipped("catalogue", "Buttons.ini")
    write("catalogue", "two-databases", cp1252([
        "DATENBANK (Anzeigename)     | BILD        | TABELLENLISTE",
        "Adressen| cddrive.bmp|Database.ini", "Kunden 2024| cddrive.bmp|kunden2024.ini"]))
    write("catalogue", "bad-names", cp1252([
        "DATENBANK", "Oben| x|../x.ini", "Pfad| x|/etc/passwd", "Leer||", "Punkt| x|.ini"]))
    write("catalogue", "lf-header-only", "DATENBANK | BILD | TABELLENLISTE\n".encode())

    shipped("tablelist", "Data/Database.ini")
    write("tablelist", "several", cp1252([
        "TABLE        TABELNAME", "Table1      |database", "Table2|Kunden.DB",
        "Table3|a/b", "Table4|..", "Table5|"]))
    write("tablelist", "cr-only", b"TABLE\rTable1|adressen\r")

    shipped("profile", "Data/database.pro")
    profile = (INSTALL / "Data/database.pro").read_bytes().decode("cp1252").splitlines()
    write("profile", "no-display-names", cp1252([profile[0].replace("ANZEIGENAME", "")]
                                                + profile[1:6]))
    write("profile", "all-kinds", cp1252([
        "FELDNAME|TYP|PFLICHT|GROESSE|INDEXNAME|INDEXFELDER|PRIMAER|SORTIERBAR|ANZEIGENAME",
        "ID|ftAutoInc|False|0|ID|ID|Primär|TRUE|Nr.", "Bild|ftPicture|False|2||||False|",
        "Zahl|ftInteger|TRUE|0|ZahlIdx|Zahl||TRUE|Zahl", "Wert|ftFloat|False|0||||False|",
        "Geld|ftCurrency|False|0||||False|", "Tag|ftDate|False|0||||False|",
        "Zeit|ftTime|False|0||||False|", "Text|ftMemo|False|0||||False|",
        "Name|ftString|True|40|NameOrt|Name;Ort||TRUE|Name", "Ort|ftString|False|65571||||"]))
    write("profile", "bad-size", cp1252(["FELDNAME|TYP|PFLICHT|GROESSE",
                                         "ID|ftAutoInc|False|x", "Name|ftString|False|-1"]))
    write("profile", "repeated-field", cp1252(["FELDNAME", "ID|ftAutoInc|False|0|ID|ID|P",
                                               "id|ftString|False|10"]))

    shipped("presets", "Data/database.fil")
    write("presets", "hand", cp1252([
        "BEZEICHNUNG | FILTERAUSDRUCK", "Alle|", "Kaputt|Name = 'x", "Klammern|((Ort='a'))",
        "Ohne Ausdruck", "|Selected='True' OR NOT Invalid='Wahr'"]))

    shipped("choices", "Data/database.cb")
    write("choices", "keyed", cp1252([
        "FELDNAME | AUSWAHL", "Anrede|H=Herr;F=Frau; D = Divers ;", "Land|;;;",
        "Anrede|Herr;Frau", "Kategorie"]))

    header = ["[Quillon Rasterlayout]",
              "; Eine Zeile je Spalte in Anzeigereihenfolge: Feld;Breite;Sichtbar;Titel"]
    write("gridlayout", "columns", cp1252(header + [
        "Column=ID;40;1;Nr.", "Column=Name;120;1;Name", "Column=Selected;30;0;Markiert",
        "Column=Ort;100;1;Wohnort; mit Strichpunkt"]))
    write("gridlayout", "comments-blank", cp1252(header + [
        "; Kommentar", "", "Column=Mail;0;1;", "Column=Anrede;64;1;ANREDE"]))
    write("gridlayout", "bad-width", cp1252(header + ["Column=ID;-5;1;x", "Column=X;1;1;y"]))
    write("gridlayout", "too-short", cp1252(header[:1] + ["Column=ID;1;1;x"]))

    shipped("salutations", "Grussformel.txt")
    write("salutations", "overlapping", cp1252([
        "Herr|Sehr geehrter Herr", "Herr Dr.|Sehr geehrter Herr Doktor", " Frau | Liebe ",
        "|leer", "Firma", "Familie|Hallo|zusätzlich"]))
    write("salutations", "ten-lines-lf", cp1252([f"T{i}|F{i}" for i in range(10)], "\n"))


if __name__ == "__main__":
    main()
