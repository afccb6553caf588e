#!/usr/bin/python3
"""Reads a spreadsheet (.ods) back for the office library's tests, from the
package's XML alone, independently of the office that wrote it.

  ods_reader.py sheets FILE   the sheets' names in order, one a line
  ods_reader.py cells FILE    one line per cell with content:
                              SHEET!A1|TYPE|VALUE|TEXT|FORMULA
                              (TYPE: float, string, date, time, percentage…;
                              VALUE: office:value, date-value or time-value;
                              line breaks in TEXT as \\n)
  ods_reader.py styles FILE   one line per cell with a style of its own:
                              SHEET!A1|key=value|… (weight, italic, colour,
                              background, wrap, halign, valign, border,
                              border-left …, format, span)
  ods_reader.py columns FILE  SHEET|N|WIDTH|optimal for columns 1 to 64
  ods_reader.py rows FILE     SHEET|N|HEIGHT|optimal for rows 1 to 64
  ods_reader.py pages FILE    one line per sheet: SHEET|MASTER|HEADER|FOOTER|
                              HL|HC|HR|FL|FC|FR (HEADER/FOOTER "on" or "off";
                              the texts of the right-page regions)
  ods_reader.py view FILE     ActiveTable|NAME, then per sheet
                              SHEET|HSPLITMODE|VSPLITMODE|HSPLIT|VSPLIT|
                              CURSORX|CURSORY (from settings.xml)
"""
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "number": "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0",
    "config": "urn:oasis:names:tc:opendocument:xmlns:config:1.0",
    "calcext": "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0",
}


def q(name):
    prefix, local = name.split(":")
    return "{%s}%s" % (NS[prefix], local)


def xml(path, entry):
    with zipfile.ZipFile(path) as z:
        return ET.fromstring(z.read(entry))


def column_name(n):
    s = ""
    while n > 0:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


def paragraphs(element):
    def flat(e):
        out = e.text or ""
        for child in e:
            if child.tag == q("text:s"):
                out += " " * int(child.get(q("text:c"), "1"))
            elif child.tag == q("text:tab"):
                out += "\t"
            elif child.tag == q("text:line-break"):
                out += "\n"
            else:
                out += flat(child)
            out += child.tail or ""
        return out
    return "\n".join(flat(p) for p in element.findall(q("text:p")))


def tables(content):
    return content.findall(".//office:spreadsheet/table:table", NS)


def walk(table):
    """(row, column, cell element) for every cell, repeats expanded up to
    the last cell that holds anything."""
    row = 0
    for r in table.iter(q("table:table-row")):
        repeat = int(r.get(q("table:number-rows-repeated"), "1"))
        cells = list(r)
        meaningful = any(len(c) or c.get(q("office:value-type")) or c.get(q("table:formula")) or
                         c.get(q("table:style-name")) for c in cells)
        if not meaningful:
            row += repeat
            continue
        for i in range(repeat):
            if i >= 2000:  # a style stretched to the sheet's end
                row += repeat - i
                break
            row += 1
            col = 0
            for c in cells:
                if c.tag not in (q("table:table-cell"), q("table:covered-table-cell")):
                    continue
                n = int(c.get(q("table:number-columns-repeated"), "1"))
                if len(c) == 0 and not c.get(q("office:value-type")) and not c.get(q("table:style-name")):
                    col += n
                    continue
                for _ in range(min(n, 1100)):
                    col += 1
                    yield row, col, c


def cmd_sheets(path):
    for t in tables(xml(path, "content.xml")):
        print(t.get(q("table:name")))


def cmd_cells(path):
    for t in tables(xml(path, "content.xml")):
        name = t.get(q("table:name"))
        for row, col, c in walk(t):
            if c.tag != q("table:table-cell"):
                continue
            kind = c.get(q("office:value-type"), "")
            formula = c.get(q("table:formula"), "")
            text = paragraphs(c)
            if not kind and not formula and not text:
                continue
            value = (c.get(q("office:value")) or c.get(q("office:date-value")) or
                     c.get(q("office:time-value")) or c.get(q("office:boolean-value")) or "")
            print("|".join([name + "!" + column_name(col) + str(row), kind, value,
                            text.replace("\n", "\\n"), formula]))


def all_styles(path):
    """Automatic and common styles by name, with the data styles."""
    styles = {}
    data = {}
    for entry in ("styles.xml", "content.xml"):
        root = xml(path, entry)
        for container in root:
            if container.tag not in (q("office:styles"), q("office:automatic-styles")):
                continue
            for s in container:
                if s.tag == q("style:style"):
                    styles[s.get(q("style:name"))] = s
                elif s.tag.startswith("{%s}" % NS["number"]):
                    data[s.get(q("style:name"))] = s
    return styles, data


def describe_format(data, name, depth=0):
    s = data.get(name)
    if s is None:
        return ""
    kind = s.tag.split("}")[1]
    parts = [kind]
    lang = s.get(q("number:language"))
    if lang:
        parts.append("lang=" + lang + "-" + (s.get(q("number:country")) or ""))
    if kind in ("date-style", "time-style"):
        code = ""
        for child in s:
            local = child.tag.split("}")[1]
            long = child.get(q("number:style")) == "long"
            code += {"day": "DD" if long else "D", "month": "MM" if long else "M",
                     "year": "YYYY" if long else "YY", "hours": "HH" if long else "H",
                     "minutes": "MM" if long else "M", "seconds": "SS" if long else "S",
                     "text": child.text or "", "am-pm": "AM/PM"}.get(local, "")
        parts.append("code=" + code)
    for child in s:
        if child.tag == q("number:number"):
            parts.append("decimals=" + (child.get(q("number:decimal-places")) or "0"))
            parts.append("grouping=" + (child.get(q("number:grouping")) or "false"))
            parts.append("leading=" + (child.get(q("number:min-integer-digits")) or "0"))
        if child.tag == q("style:text-properties") and child.get(q("fo:color")):
            parts.append("colour=" + child.get(q("fo:color")))
        if child.tag == q("style:map") and depth == 0:
            mapped = describe_format(data, child.get(q("style:apply-style-name")), 1)
            parts.append("map[" + mapped + "]")
    return " ".join(parts)


def column_defaults(table):
    """The default cell style of each column, from 1."""
    defaults = [None]
    for c in table.iter(q("table:table-column")):
        repeat = int(c.get(q("table:number-columns-repeated"), "1"))
        defaults.extend([c.get(q("table:default-cell-style-name"))] * min(repeat, 20000))
    return defaults


def cmd_styles(path):
    styles, data = all_styles(path)
    for t in tables(xml(path, "content.xml")):
        name = t.get(q("table:name"))
        defaults = column_defaults(t)
        for row, col, c in walk(t):
            props = []
            rows_spanned = c.get(q("table:number-rows-spanned"))
            cols_spanned = c.get(q("table:number-columns-spanned"))
            if c.tag == q("table:covered-table-cell"):
                props.append("covered")
            if rows_spanned or cols_spanned:
                props.append("span=%sx%s" % (cols_spanned or "1", rows_spanned or "1"))
            own = c.get(q("table:style-name")) or (defaults[col] if col < len(defaults) else None)
            s = styles.get(own)
            if s is not None:
                fmt = s.get(q("style:data-style-name"))
                if fmt:
                    props.append("format=" + describe_format(data, fmt))
                for p in s:
                    for key, attr in (("weight", "fo:font-weight"), ("italic", "fo:font-style"),
                                      ("colour", "fo:color"), ("background", "fo:background-color"),
                                      ("wrap", "fo:wrap-option"), ("halign", "fo:text-align"),
                                      ("valign", "style:vertical-align"), ("border", "fo:border"),
                                      ("border-left", "fo:border-left"), ("border-right", "fo:border-right"),
                                      ("border-top", "fo:border-top"), ("border-bottom", "fo:border-bottom"),
                                      ("font", "style:font-name"), ("size", "fo:font-size"),
                                      ("underline", "style:text-underline-style")):
                        v = p.get(q(attr))
                        if v is not None:
                            props.append(key + "=" + v)
            if props:
                print("|".join([name + "!" + column_name(col) + str(row)] + props))


def cmd_columns(path):
    styles, _ = all_styles(path)
    for t in tables(xml(path, "content.xml")):
        name = t.get(q("table:name"))
        n = 0
        for c in t.iter(q("table:table-column")):
            repeat = int(c.get(q("table:number-columns-repeated"), "1"))
            s = styles.get(c.get(q("table:style-name")))
            width, optimal = "", ""
            if s is not None:
                for p in s.findall(q("style:table-column-properties")):
                    width = p.get(q("style:column-width")) or ""
                    optimal = p.get(q("style:use-optimal-column-width")) or ""
            for _ in range(repeat):
                n += 1
                if n > 64:
                    break
                print("|".join([name, str(n), width, optimal]))
            if n > 64:
                break


def cmd_rows(path):
    styles, _ = all_styles(path)
    for t in tables(xml(path, "content.xml")):
        name = t.get(q("table:name"))
        n = 0
        for r in t.iter(q("table:table-row")):
            repeat = int(r.get(q("table:number-rows-repeated"), "1"))
            s = styles.get(r.get(q("table:style-name")))
            height, optimal = "", ""
            if s is not None:
                for p in s.findall(q("style:table-row-properties")):
                    height = p.get(q("style:row-height")) or ""
                    optimal = p.get(q("style:use-optimal-row-height")) or ""
            for _ in range(repeat):
                n += 1
                if n > 64:
                    break
                print("|".join([name, str(n), height, optimal]))
            if n > 64:
                break


def cmd_pages(path):
    styles, _ = all_styles(path)
    root = xml(path, "styles.xml")
    masters = {m.get(q("style:name")): m for m in root.iter(q("style:master-page"))}
    for t in tables(xml(path, "content.xml")):
        s = styles.get(t.get(q("table:style-name")))
        master = s.get(q("style:master-page-name")) if s is not None else ""
        m = masters.get(master)
        fields = [t.get(q("table:name")), master or ""]
        regions = []
        for kind in ("style:header", "style:footer"):
            e = m.find(q(kind)) if m is not None else None
            on = e is not None and e.get(q("style:display")) != "false"
            fields.append("on" if on else "off")
            for region in ("style:region-left", "style:region-center", "style:region-right"):
                r = e.find(q(region)) if e is not None else None
                regions.append(paragraphs(r) if r is not None else "")
        print("|".join(fields + regions))


def cmd_view(path):
    root = xml(path, "settings.xml")
    for item in root.iter(q("config:config-item")):
        if item.get(q("config:name")) == "ActiveTable":
            print("ActiveTable|" + (item.text or ""))
            break
    for tables_map in root.iter(q("config:config-item-map-named")):
        if tables_map.get(q("config:name")) != "Tables":
            continue
        for entry in tables_map.findall(q("config:config-item-map-entry")):
            values = {i.get(q("config:name")): i.text or "" for i in entry.findall(q("config:config-item"))}
            print("|".join([entry.get(q("config:name"))] +
                           [values.get(k, "") for k in ("HorizontalSplitMode", "VerticalSplitMode",
                                                        "HorizontalSplitPosition", "VerticalSplitPosition",
                                                        "CursorPositionX", "CursorPositionY")]))
        break


if __name__ == "__main__":
    {"sheets": cmd_sheets, "cells": cmd_cells, "styles": cmd_styles, "columns": cmd_columns,
     "rows": cmd_rows, "pages": cmd_pages, "view": cmd_view}[sys.argv[1]](sys.argv[2])
