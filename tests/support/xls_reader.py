#!/usr/bin/python3
"""Reads an MS Excel 97 workbook (.xls) back for the tests through python3's
xlrd, independently of the office that wrote it.

  xls_reader.py cells FILE    one line per cell with content:
                              SHEET!A1|TYPE|VALUE|FORMAT|BOLD|SIZE|COLOUR|RGB
                              (TYPE: text or number; a number as %.15g
                              writes it; FORMAT: the cell's number format;
                              BOLD 0 or 1; SIZE in points; COLOUR the font's
                              colour index as MS Excel's object model counts
                              it, RGB its colour in the file's palette;
                              line breaks in VALUE as \\n)
  xls_reader.py columns FILE  SHEET|N|WIDTH|FORMAT for columns 1 to 64
                              (WIDTH in characters of the standard font,
                              FORMAT the number format of the column)
"""
import sys
import xlrd

from ods_reader import column_name


def number_format(book, xf_index):
    xf = book.xf_list[xf_index]
    f = book.format_map.get(xf.format_key)
    return f.format_str if f is not None else ""


def cmd_cells(book):
    for sheet in book.sheets():
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    kind, value = "text", cell.value.replace("\n", "\\n")
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    kind, value = "number", "%.15g" % cell.value
                else:
                    continue
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                rgb = book.colour_map.get(font.colour_index)
                print("|".join([sheet.name + "!" + column_name(c + 1) + str(r + 1), kind, value,
                                number_format(book, cell.xf_index), "1" if font.weight >= 700 else "0",
                                "%g" % (font.height / 20),
                                str(font.colour_index - 7),
                                "%02X%02X%02X" % rgb if rgb else ""]))


def cmd_columns(book):
    for sheet in book.sheets():
        for c in range(64):
            info = sheet.colinfo_map.get(c)
            if info is None:
                print("|".join([sheet.name, str(c + 1), "", ""]))
                continue
            print("|".join([sheet.name, str(c + 1), "%.2f" % (info.width / 256.0),
                            number_format(book, info.xf_index)]))


if __name__ == "__main__":
    workbook = xlrd.open_workbook(sys.argv[2], formatting_info=True)
    {"cells": cmd_cells, "columns": cmd_columns}[sys.argv[1]](workbook)
