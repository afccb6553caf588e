#!/usr/bin/python3
"""Reads an OpenDocument file back for the office library's tests, with
Debian's python3-odf, independently of the office that wrote it.

  odf_reader.py pages FILE   one line per master page:
                             name|width|height|orientation|left|right|top|bottom
                             (lengths as stored, e.g. 21.001cm)
  odf_reader.py text FILE    the text of each paragraph and heading, one a line
  odf_reader.py files FILE   the names of the package's entries, one a line
  odf_reader.py breaks FILE  for each paragraph of the body, its break before
                             ("page", "column" or empty), one a line
  odf_reader.py headers FILE one line per master page: name|header|footer
                             (each word there only when switched on)
  odf_reader.py pictures FILE one line per picture frame in the text:
                             embedded|WIDTH|HEIGHT or linked|WIDTH|HEIGHT
  odf_reader.py odb FILE     a database file's connection: its URL, or for a
                             file-based one its folder (relative to the file)
                             and media type as FOLDER|TYPE; then its table
                             filter patterns, one a line
"""
import sys
import zipfile

from odf.opendocument import load
from odf import style, text, teletype


def pages(path):
    doc = load(path)
    layouts = {}
    for container in (doc.automaticstyles, doc.styles):
        for pl in container.getElementsByType(style.PageLayout):
            layouts[pl.getAttribute("name")] = pl
    for mp in doc.masterstyles.getElementsByType(style.MasterPage):
        pl = layouts.get(mp.getAttribute("pagelayoutname"))
        props = {}
        if pl is not None:
            for p in pl.getElementsByType(style.PageLayoutProperties):
                props = p
                break
        def get(attr):
            try:
                return props.getAttribute(attr) or "" if props else ""
            except Exception:
                return ""
        print("|".join([mp.getAttribute("name"), get("pagewidth"), get("pageheight"),
                        get("printorientation"), get("marginleft"), get("marginright"),
                        get("margintop"), get("marginbottom")]))


def paragraphs(path):
    doc = load(path)
    for element in doc.text.childNodes if doc.text else []:
        if element.qname[1] in ("p", "h"):
            print(teletype.extractText(element))


def files(path):
    with zipfile.ZipFile(path) as z:
        for n in z.namelist():
            print(n)


def breaks(path):
    doc = load(path)
    styles = {}
    for container in (doc.automaticstyles, doc.styles):
        for st in container.getElementsByType(style.Style):
            for p in st.getElementsByType(style.ParagraphProperties):
                styles[st.getAttribute("name")] = p.getAttribute("breakbefore") or ""
    for element in doc.text.childNodes if doc.text else []:
        if element.qname[1] in ("p", "h"):
            print(styles.get(element.getAttribute("stylename"), "") or "")


def headers(path):
    doc = load(path)
    for mp in doc.masterstyles.getElementsByType(style.MasterPage):
        has = lambda kind: any(True for _ in mp.getElementsByType(kind))
        print("|".join([mp.getAttribute("name"), "header" if has(style.Header) else "",
                        "footer" if has(style.Footer) else ""]))


def pictures(path):
    from odf import draw
    doc = load(path)
    for frame in doc.text.getElementsByType(draw.Frame):
        for image in frame.getElementsByType(draw.Image):
            href = image.getAttribute("href") or ""
            kind = "embedded" if href.startswith("Pictures/") else "linked"
            print("|".join([kind, frame.getAttribute("width") or "", frame.getAttribute("height") or ""]))
            break


def odb(path):
    import xml.etree.ElementTree as ET
    ns = {"db": "urn:oasis:names:tc:opendocument:xmlns:database:1.0",
          "xlink": "http://www.w3.org/1999/xlink"}
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("content.xml"))
    href = "{http://www.w3.org/1999/xlink}href"
    resource = root.find(".//db:connection-resource", ns)
    files = root.find(".//db:file-based-database", ns)
    if resource is not None:
        print(resource.get(href))
    elif files is not None:
        print(files.get(href) + "|" + files.get("{%s}media-type" % ns["db"]))
    else:
        print("")
    for pattern in root.findall(".//db:table-include-filter/db:table-filter-pattern", ns):
        print(pattern.text or "")


if __name__ == "__main__":
    {"pages": pages, "text": paragraphs, "files": files, "odb": odb, "breaks": breaks,
     "headers": headers, "pictures": pictures}[sys.argv[1]](sys.argv[2])
