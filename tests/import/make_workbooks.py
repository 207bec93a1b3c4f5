#!/usr/bin/python3
"""Writes the import tests' workbooks into FOLDER, each made as its writer makes it."""
import datetime
import random
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import openpyxl
import xlsxwriter

HEADING = ["N° prix", "Désignation des ouvrages", "Unité", "Quantité", "P.U. HT (en chiffres)",
           "Montant HT"]


def with_openpyxl(path):
    """Shared strings, absolute part names, a hidden first sheet, a merged lot title, French
    number texts."""
    wb = openpyxl.Workbook()
    notes = wb.active
    notes.title = "Notes"
    notes.sheet_state = "hidden"
    notes["A1"] = "Désignation"
    ws = wb.create_sheet("BPU")
    ws.append(["Appel d'offres n° 12/2026"])
    ws.append(["Objet :", "Construction d'une école"])
    ws.append(["Maître d'ouvrage : Commune de Tiznit"])
    ws.append([])
    ws.append(HEADING)
    ws.append(["LOT 1 - GROS ŒUVRE"])
    ws.merge_cells("A6:F6")
    ws.append(["1.1", "Terrassements"])
    ws.append(["1.1.01", "Fouilles en rigole", "m3", 12.5, None, "=D8*E8"])
    ws.append(["1.1.02", "Remblai", "m3", "1 234,50", "150,00"])
    ws.append([None, "Total lot 1", None, None, None, 1000])
    ws.append(["II - CORPS D'ÉTAT"])
    ws.append(["2.1.01", "Peinture", "m2", 3, "PM"])
    wb.save(path)


def with_xlsxwriter(path, constant_memory):
    """Rich text runs, formulas with their cached values, a merged lot title; in constant
    memory mode every text is an inline string."""
    wb = xlsxwriter.Workbook(path, {"constant_memory": constant_memory})
    bold = wb.add_format({"bold": True})
    hidden = wb.add_worksheet("Cachée")
    hidden.write(0, 0, "Désignation")
    hidden.hide()
    ws = wb.add_worksheet("Bordereau")
    ws.activate()
    ws.write_row(0, 0, ["Objet : Réfection de la route RP 1002"])
    ws.write_row(1, 0, ["Maître d'ouvrage :", "Province"])
    ws.write_row(3, 0, ["Réf.", "Désignation", "U", "Qté", "PU", "PT"])
    ws.merge_range(4, 0, 4, 5, "I - TRAVAUX PRÉPARATOIRES")
    ws.write_row(5, 0, ["A.1", "Installation"])
    ws.write(6, 0, "101")
    ws.write_rich_string(6, 1, "Béton ", bold, "armé", " dosé à 350 kg")
    ws.write_row(6, 2, ["m³", 2.5, 1200])
    ws.write_formula(6, 5, "=D7*E7", None, 3000)
    ws.write_row(7, 0, ["102", "Transport", "km"])
    ws.write_formula(7, 3, "=2*3", None, 6)
    ws.write_row(8, 1, ["Sous-total"])
    ws.write_formula(8, 5, "=SUM(F7:F8)", None, 3000)
    ws.write_row(9, 0, ["II - CHAUSSÉE"])
    ws.write_row(10, 0, ["201", "Grave concassée", "m³", "1,234.50", "85"])
    ws.write_row(12, 1, ["Total HT"])
    ws.write_row(13, 1, ["TVA 20 %"])
    wb.close()


ROWS = [
    ["Objet : Aménagement du marché couvert"],
    HEADING,
    ["LOT 1 TERRASSEMENTS"],
    ["1.1", "Déblai; en masse", "m3", "1 234,50", "45,00"],
    ["1.2", "Enduit \"tyrolien\"\nsur façade", "m2", "12", ""],
    ["", "Sous-total lot 1", "", "", "", "55 600,00"],
    ["LOT 2 ÉLECTRICITÉ"],
    ["2.1", "Câble 3G2,5", "ml", "150", "9,50"],
]


def csv_text(separator, rows):
    def cell(text):
        if any(c in text for c in (separator, '"', "\n")):
            return '"' + text.replace('"', '""') + '"'
        return text
    return "\r\n".join(separator.join(cell(c) for c in row) for row in rows) + "\r\n"


def with_libreoffice(folder):
    """Through LibreOffice from a UTF-8 CSV, when it is installed; openpyxl's workbook, its
    hidden sheet first, as an .ods; the DPGF as an .ods, and that .ods again as an .xlsx, with
    the results LibreOffice computed for its formulas."""
    soffice = shutil.which("soffice")
    if soffice is None:
        return
    folder = folder.resolve()
    source = folder / "libre.csv"
    source.write_text(csv_text(",", ROWS), encoding="utf-8")
    for kind, options, path in (("xlsx", ["--infilter=CSV:44,34,76,1"], source),
                                ("ods", ["--infilter=CSV:44,34,76,1"], source),
                                ("ods", [], folder / "openpyxl.xlsx"),
                                ("ods", [], folder / "dpgf.xlsx"),
                                ("ods", [], folder / "two-quantities.xlsx")):
        convert(soffice, folder, kind, options, path, folder)
    convert(soffice, folder, "xlsx", [], folder / "dpgf.ods", folder / "libre-dpgf")
    (folder / "libre-dpgf" / "dpgf.xlsx").replace(folder / "dpgf-libre.xlsx")


def convert(soffice, folder, kind, options, path, outdir):
    subprocess.run([soffice, "--headless", "-env:UserInstallation=file://" +
                    str(folder / "lo-profile")] + options +
                   ["--convert-to", kind, "--outdir", str(outdir), str(path)],
                   check=True, capture_output=True, timeout=120)


DPGF_HEADING = [None, "Désignation des ouvrages", "U", "Quantité", "Prix unitaire HT", "Montant HT"]


def dpgf(path):
    """A French DPGF as buyers lay it out: a cover sheet first, price numbers in a column without
    a heading, titles whose quantity cell copies another cell, repeated sub-lines, quantities
    left to the bidder, mentions in place of prices, a line with a unit and no designation, a
    prorata and a discount after the total HT; and a hidden older sheet that reads as a
    bordereau too."""
    wb = openpyxl.Workbook()
    cover = wb.active
    cover.title = "Page de garde"
    cover.append(["MARCHÉ DE TRAVAUX"])
    cover.append(["Objet : Rénovation du gymnase"])
    cover.append(["Décomposition du prix global et forfaitaire"])
    ws = wb.create_sheet("DPGF")
    ws.append(["DPGF - Lot unique"])
    ws.append(DPGF_HEADING)
    ws.append(["1", "GROS ŒUVRE"])
    ws.append(["1.1", "Terrassements", None, "=D3"])
    ws.append(["1.1.1", "Fouilles en pleine masse", "m3", None, None, "=D5*E5"])
    ws.append([None, "marque :"])
    ws.append(["1.1.2", "Béton de propreté", "m3", 12, "PM", "=D7*E7"])
    ws.append(["1.1.2", "Béton armé", "m3", 3.5, None, "=D8*E8"])
    ws.append([None, "type :", "u", 1])
    ws.append(["1.2", "Installation de chantier", "ens", 1, None, "Inclus"])
    ws.append(["A-12", "Nettoyage", "u", 2, None, "=D11*E11"])
    ws.append([None, None, "u", 4])
    ws.append([None, "Total HT", None, None, None, 100000])
    ws.append([None, "Prorata 1,5 %", None, None, None, 1500])
    ws.append([None, "Remise", None, None, None, -2000])
    ws.append([None, "TVA 20 %", None, None, None, 19900])
    ws.append([None, "Total TTC", None, None, None, 119400])
    old = wb.create_sheet("Ancien DPGF")
    old.sheet_state = "hidden"
    old.append(["N°", "Désignation", "U", "Quantité"])
    old.append(["1", "Fouilles", "m3", 10])
    old.append(["2", "Béton", "m3", 3])
    wb.save(path)


def two_quantities(path):
    """The economist's quantities beside the bidder's, which the rounded amount formulas use;
    quantities computed by formulas, one of a function this program does not compute, and a
    quantity formatted as a date."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "DQE"
    ws.append(["N°", "Désignation", "U", "Quantité économiste", "Quantité entreprise", "P.U.",
               "Montant"])
    ws.append(["1", "Béton", "m3", 10, None, None, "=ROUND(E2*F2,2)"])
    ws.append(["2", "Coffrage", "m2", 25, None, None, "=ROUND(E3*F3,2)"])
    ws.append(["3", "Acier", "kg", 100, "=2*3", None, "=ROUND(E4*F4,2)"])
    ws.append(["4", "Joint", "ml", 5, datetime.date(2026, 1, 1), None, "=ROUND(E5*F5,2)"])
    ws.append(["5", "Sable", "m3", 6, "=SQRT(36)", None, "=ROUND(E6*F6,2)"])
    wb.save(path)


def prorata_formulas(path):
    """A prorata and a discount given by formulas on the total HT, whose results openpyxl does
    not store."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(["N°", "Désignation", "U", "Quantité", "P.U.", "Montant"])
    ws.append(["1", "Béton", "m3", 10, 100, 1000])
    ws.append(["2", "Acier", "kg", 100, 30, 3000])
    ws.append([None, "Total HT", None, None, None, "=SUM(F2:F3)"])
    ws.append([None, "Compte prorata", None, None, None, "=F4*0.015"])
    ws.append([None, "Rabais consenti", None, None, None, "=-ROUND(F4*2%,2)"])
    ws.append([None, "Total TTC", None, None, None, "=(F4+F5+F6)*1.2"])
    wb.save(path)


def unreadable(folder):
    """Files that read as nothing or as one endless cell."""
    (folder / "unclosed.csv").write_text(
        "Désignation;Unité;Quantité\r\nBéton;m3;4\r\n\"Mur en briques;m2;12\r\n"
        "Dalle;m2;30\r\n", encoding="utf-8")
    (folder / "ambiguous.csv").write_text(
        "Désignation;Unité;Quantité;P.U.\r\nBéton;m3;12.500;1,234\r\nMur;m2;1.234,50;12\r\n",
        encoding="utf-8")
    wb = openpyxl.Workbook()
    wb.active.title = "Vide"
    wb.active.append(["N°", "Désignation", "Unité", "Quantité"])
    wb.active.append([None, "Total HT", None, None])
    wb.save(folder / "no-lines.xlsx")


def minimal_xlsx(path, sheet_xml, workbook_xml=None, extra=None):
    workbook_xml = workbook_xml or (
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="F1" sheetId="1" r:id="rId1"/></sheets></workbook>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("_rels/.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/'
                   '2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", workbook_xml)
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/'
                   '2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
        if isinstance(sheet_xml, str):
            z.writestr("xl/worksheets/sheet1.xml", sheet_xml)
        else:
            with z.open("xl/worksheets/sheet1.xml", "w") as entry:
                for piece in sheet_xml:
                    entry.write(piece)
        for name, text in (extra or {}).items():
            z.writestr(name, text)


def minimal_ods(path, content, manifest=""):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet",
                   compress_type=zipfile.ZIP_STORED)
        if isinstance(content, str):
            z.writestr("content.xml", content)
        else:
            with z.open("content.xml", "w") as entry:
                for piece in content:
                    entry.write(piece)
        z.writestr("META-INF/manifest.xml", manifest or "<manifest/>")


SHEET_OPEN = '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
HEADING_ROW = ('<row r="1"><c r="A1" t="inlineStr"><is><t>Désignation</t></is></c>'
               '<c r="B1" t="inlineStr"><is><t>Unité</t></is></c></row>')
ODS_OPEN = ('<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body>'
            '<office:spreadsheet><table:table table:name="F">')
ODS_CLOSE = '</table:table></office:spreadsheet></office:body></office:document-content>'


def hostile(folder):
    def bomb():
        yield SHEET_OPEN.encode()
        for _ in range(200):
            yield b" " * (1 << 20)
        yield b"</sheetData></worksheet>"
    minimal_xlsx(folder / "bomb.xlsx", bomb())
    laughs = ('<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">'
              '<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">]>')
    minimal_xlsx(folder / "dtd.xlsx", laughs + SHEET_OPEN + HEADING_ROW +
                 '<row r="2"><c t="inlineStr"><is><t>&lol2;</t></is></c></row></sheetData></worksheet>')
    minimal_ods(folder / "encrypted.ods", ODS_CLOSE,
                '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">'
                '<manifest:file-entry manifest:full-path="content.xml"><manifest:encryption-data/>'
                '</manifest:file-entry></manifest:manifest>')
    (folder / "old.xls").write_bytes(b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(504))
    (folder / "encrypted.xlsx").write_bytes(
        b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(504) + "EncryptionInfo".encode("utf-16-le"))
    whole = (folder / "openpyxl.xlsx").read_bytes()
    (folder / "damaged.xlsx").write_bytes(whole[: len(whole) // 2])
    minimal_xlsx(folder / "no-heading.xlsx", SHEET_OPEN +
                 '<row r="1"><c t="inlineStr"><is><t>Liste des prix</t></is></c></row>'
                 '<row r="2"><c t="inlineStr"><is><t>Béton</t></is></c><c><v>12</v></c></row>'
                 '</sheetData></worksheet>')
    minimal_xlsx(folder / "no-sheet.xlsx", SHEET_OPEN + "</sheetData></worksheet>",
                 '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                 '<sheets/></workbook>')
    (folder / "unknown.pdf").write_bytes(b"%PDF-1.4\n")

    def every_row():
        yield (SHEET_OPEN + HEADING_ROW +
               '<row r="2"><c t="inlineStr"><is><t>Béton</t></is></c><c t="inlineStr"><is><t>m3</t>'
               '</is></c></row>').encode()
        for start in range(3, 1048577, 4096):
            yield "".join('<row r="%d"/>' % n for n in range(start, min(start + 4096, 1048577))).encode()
        yield b"</sheetData></worksheet>"
    minimal_xlsx(folder / "million-rows.xlsx", every_row())
    # Text that packs no better than prose, so that it is read rather than taken for a bomb.
    big = "".join(random.Random(7).choices("abcdefghijklmnopqrstuvwxyz éèàç", k=10 << 20))
    minimal_xlsx(folder / "big-cell.xlsx", SHEET_OPEN + HEADING_ROW +
                 '<row r="2"><c t="inlineStr"><is><t>' + big + '</t></is></c><c t="inlineStr"><is>'
                 '<t>u</t></is></c></row></sheetData></worksheet>')
    cell = '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
    minimal_ods(folder / "repeated.ods", ODS_OPEN +
                '<table:table-row>' + cell % "Désignation" + cell % "Unité" + '</table:table-row>'
                '<table:table-row table:number-rows-repeated="1048570">'
                '<table:table-cell table:number-columns-repeated="16384" office:value-type="string">'
                '<text:p>Béton</text:p></table:table-cell></table:table-row>' + ODS_CLOSE)
    minimal_ods(folder / "ods-text.ods", ODS_OPEN +
                '<table:table-row>' + cell % "Désignation" + cell % "Unité" + cell % "Quantité" +
                '</table:table-row><table:table-row table:number-rows-repeated="1000000"/>'
                '<table:table-row><table:table-cell office:value-type="string"><text:p>Mur '
                '<text:span>en</text:span><text:s text:c="2"/>briques</text:p><text:p>creuses</text:p>'
                '</table:table-cell><table:covered-table-cell><text:p>caché</text:p>'
                '</table:covered-table-cell><table:table-cell office:value-type="float" '
                'office:value="7.25"><text:p>7,25</text:p></table:table-cell></table:table-row>'
                '<table:table-row table:number-rows-repeated="1048000"><table:table-cell '
                'table:number-columns-repeated="1024"/></table:table-row>' + ODS_CLOSE)


def main():
    folder = Path(sys.argv[1])
    with_openpyxl(folder / "openpyxl.xlsx")
    with_xlsxwriter(str(folder / "xlsxwriter.xlsx"), False)
    with_xlsxwriter(str(folder / "xlsxwriter-inline.xlsx"), True)
    (folder / "windows-1252.csv").write_bytes(csv_text(";", ROWS).encode("cp1252"))
    (folder / "bom.csv").write_bytes(b"\xef\xbb\xbf" + csv_text(",", ROWS).encode())
    (folder / "tabs.tsv").write_text(csv_text("\t", ROWS), encoding="utf-8")
    dpgf(folder / "dpgf.xlsx")
    two_quantities(folder / "two-quantities.xlsx")
    prorata_formulas(folder / "prorata-formulas.xlsx")
    hostile(folder)
    unreadable(folder)
    with_libreoffice(folder)


if __name__ == "__main__":
    main()
