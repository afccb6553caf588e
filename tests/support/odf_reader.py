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
  odf_reader.py runs FILE    one line per run of text in the body's paragraphs:
                             PARAGRAPH|ALIGN|TEXT|PROPS, PROPS the run's
                             resolved character properties as
                             weight=,style=,underline=,color=,font=,size=
                             (only those set); a field shows as <kind>
  odf_reader.py tables FILE  for each table "table NAME", then one line per
                             row: its cells TEXT{PROPS} joined by tabs, a
                             merged cell with [columns x rows], a covered one ~
  odf_reader.py borders FILE for each table cell NAME.CELL|left|right|top|bottom
                             as stored (none when no line)
  odf_reader.py fields FILE  one line per field: PLACE|KIND|DETAILS|TEXT, PLACE
                             body, header or footer; user field declarations as
                             decl|NAME|VALUE
  odf_reader.py headertexts FILE one line per header or footer paragraph of
                             the master pages: NAME|header or footer|ALIGN|TEXT
  odf_reader.py headerspacing FILE one line per master page:
                             NAME|HEADER SPACING|FOOTER SPACING, the space
                             between header or footer and the body as stored
                             (empty when switched off)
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


# Plain XML from here on, so that styles of both parts (content.xml and
# styles.xml, common and automatic) resolve through their parents.
NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "number": "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "xlink": "http://www.w3.org/1999/xlink",
    "config": "urn:oasis:names:tc:opendocument:xmlns:config:1.0",
    "of": "urn:oasis:names:tc:opendocument:xmlns:of:1.2",
}


def q(name):
    prefix, local = name.split(":")
    return "{%s}%s" % (NS[prefix], local)


class Package:
    def __init__(self, path):
        import xml.etree.ElementTree as ET
        with zipfile.ZipFile(path) as z:
            self.content = ET.fromstring(z.read("content.xml"))
            self.stylesxml = ET.fromstring(z.read("styles.xml"))
            self.settings = ET.fromstring(z.read("settings.xml")) if "settings.xml" in z.namelist() else None
        self.styles = {}
        self.defaults = {}
        for root in (self.stylesxml, self.content):
            for container in root:
                if container.tag not in (q("office:styles"), q("office:automatic-styles")):
                    continue
                for st in container:
                    if st.tag == q("style:style"):
                        self.styles[(st.get(q("style:family")), st.get(q("style:name")))] = st
                    elif st.tag == q("style:default-style"):
                        self.defaults[st.get(q("style:family"))] = st
                    elif st.tag.startswith("{%s}" % NS["number"]):
                        self.styles[("data", st.get(q("style:name")))] = st

    def chain(self, family, name):
        """The style and its parents, nearest first."""
        seen = []
        while name and (family, name) in self.styles and name not in [s.get(q("style:name")) for s in seen]:
            st = self.styles[(family, name)]
            seen.append(st)
            name = st.get(q("style:parent-style-name"))
        return seen

    def props(self, family, name, kind):
        """Attributes of the style's <style:KIND> element, parents' first overridden."""
        result = {}
        for st in reversed(self.chain(family, name)):
            for p in st.findall("style:" + kind, NS):
                result.update(p.attrib)
        return result


CHAR = [("weight", "fo:font-weight"), ("style", "fo:font-style"), ("underline", "style:text-underline-style"),
        ("color", "fo:color"), ("font", "style:font-name"), ("size", "fo:font-size")]


def char_text(attrs):
    return ",".join("%s=%s" % (k, attrs[q(a)]) for k, a in CHAR if q(a) in attrs)


FIELDS = {"page-number": "page-number", "page-count": "page-count", "date": "date", "time": "time",
          "user-field-get": "user-field", "database-display": "database"}


def element_text(e, fields_as_marks=False):
    """The text of an element as a reader sees it; fields as <kind> when asked."""
    out = [e.text or ""]
    for c in e:
        local = c.tag.split("}")[1]
        if c.tag == q("text:s"):
            out.append(" " * int(c.get(q("text:c"), "1")))
        elif c.tag == q("text:tab"):
            out.append("\t")
        elif c.tag == q("text:line-break"):
            out.append("\n")
        elif fields_as_marks and c.tag.startswith("{%s}" % NS["text"]) and local in FIELDS:
            out.append("<" + FIELDS[local] + ">")
        else:
            out.append(element_text(c, fields_as_marks))
        out.append(c.tail or "")
    return "".join(out)


def body(pkg):
    return pkg.content.find("office:body/office:text", NS)


def runs(path):
    pkg = Package(path)
    index = 0
    for p in body(pkg):
        if p.tag not in (q("text:p"), q("text:h")):
            continue
        index += 1
        pstyle = p.get(q("text:style-name"))
        align = pkg.props("paragraph", pstyle, "paragraph-properties").get(q("fo:text-align"), "")
        base = pkg.props("paragraph", pstyle, "text-properties")
        pieces = [(p.text or "", base)]
        for c in p:
            if c.tag == q("text:span"):
                attrs = dict(base)
                attrs.update(pkg.props("text", c.get(q("text:style-name")), "text-properties"))
                pieces.append((element_text(c, True), attrs))
            else:
                pieces.append((element_text(ET_wrap(c), True), base))
            pieces.append((c.tail or "", base))
        merged = []
        for text, attrs in pieces:
            if not text:
                continue
            if merged and merged[-1][1] == attrs:
                merged[-1] = (merged[-1][0] + text, attrs)
            else:
                merged.append((text, attrs))
        for text, attrs in merged:
            print("|".join([str(index), align, text, char_text(attrs)]))


def ET_wrap(c):
    """An element alone, without its tail, inside a parent of its own."""
    import xml.etree.ElementTree as ET
    w = ET.Element("w")
    copy = ET.fromstring(ET.tostring(c))
    copy.tail = None
    w.append(copy)
    return w


def cell_name(column, row):
    letters = ""
    column += 1
    while column:
        column, rest = divmod(column - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return letters + str(row + 1)


def table_rows(t):
    rows = []
    for e in t.iter():
        if e.tag == q("table:table-row"):
            rows.append([c for c in e if c.tag in (q("table:table-cell"), q("table:covered-table-cell"))])
    return rows


def tables(path):
    pkg = Package(path)
    for t in body(pkg).iter(q("table:table")):
        print("table " + t.get(q("table:name")))
        for row in table_rows(t):
            cells = []
            for c in row:
                if c.tag == q("table:covered-table-cell"):
                    cells.append("~")
                    continue
                texts, attrs = [], {}
                for p in c.findall("text:p", NS):
                    texts.append(element_text(p, True))
                    if not attrs:
                        attrs = pkg.props("paragraph", p.get(q("text:style-name")), "text-properties")
                        span = p.find("text:span", NS)
                        if span is not None and (span.text or len(span)):
                            attrs = dict(attrs)
                            attrs.update(pkg.props("text", span.get(q("text:style-name")), "text-properties"))
                text = "\n".join(texts)
                props = char_text(attrs)
                if props:
                    text += "{" + props + "}"
                span_c = c.get(q("table:number-columns-spanned"))
                span_r = c.get(q("table:number-rows-spanned"))
                if span_c or span_r:
                    text += "[%sx%s]" % (span_c or "1", span_r or "1")
                cells.append(text)
            print("\t".join(cells))


def borders(path):
    pkg = Package(path)
    for t in body(pkg).iter(q("table:table")):
        name = t.get(q("table:name"))
        for r, row in enumerate(table_rows(t)):
            for col, c in enumerate(row):
                if c.tag != q("table:table-cell"):
                    continue
                props = pkg.props("table-cell", c.get(q("table:style-name")), "table-cell-properties")
                every = props.get(q("fo:border"), "none")
                sides = [props.get(q("fo:border-" + side), every) for side in ("left", "right", "top", "bottom")]
                print("|".join([name + "." + cell_name(col, r)] + sides))


def field_lines(pkg, root, place):
    for e in root.iter():
        if not e.tag.startswith("{%s}" % NS["text"]):
            continue
        local = e.tag.split("}")[1]
        if local == "user-field-decl":
            print("|".join(["decl", e.get(q("text:name")), e.get(q("office:string-value")) or e.get(q("office:value")) or ""]))
        elif local in FIELDS:
            details = ""
            if local == "user-field-get":
                details = e.get(q("text:name"))
            elif local in ("date", "time"):
                details = "fixed" if e.get(q("text:fixed")) == "true" else "live"
            elif local == "database-display":
                details = "%s.%s.%s" % (e.get(q("text:database-name")), e.get(q("text:table-name")),
                                        e.get(q("text:column-name")))
            print("|".join([place, FIELDS[local], details, element_text(e)]))


def fields(path):
    pkg = Package(path)
    field_lines(pkg, body(pkg), "body")
    for mp in pkg.stylesxml.iter(q("style:master-page")):
        for part in ("header", "footer"):
            for h in mp.findall("style:" + part, NS):
                field_lines(pkg, h, part)


def headertexts(path):
    pkg = Package(path)
    for mp in pkg.stylesxml.iter(q("style:master-page")):
        for part in ("header", "footer"):
            for h in mp.findall("style:" + part, NS):
                for p in h.findall("text:p", NS):
                    align = pkg.props("paragraph", p.get(q("text:style-name")), "paragraph-properties").get(
                        q("fo:text-align"), "")
                    print("|".join([mp.get(q("style:name")), part, align, element_text(p, True)]))


def headerspacing(path):
    pkg = Package(path)
    layouts = {}
    for container in pkg.stylesxml.iter(q("office:automatic-styles")):
        for layout in container.findall("style:page-layout", NS):
            layouts[layout.get(q("style:name"))] = layout
    for mp in pkg.stylesxml.iter(q("style:master-page")):
        layout = layouts.get(mp.get(q("style:page-layout-name")))
        spacing = []
        for part, side in (("header", "fo:margin-bottom"), ("footer", "fo:margin-top")):
            props = None
            if layout is not None and mp.find("style:" + part, NS) is not None:
                props = layout.find("style:%s-style/style:header-footer-properties" % part, NS)
            spacing.append(props.get(q(side), "0") if props is not None else "")
        print("|".join([mp.get(q("style:name"))] + spacing))


if __name__ == "__main__":
    {"pages": pages, "text": paragraphs, "files": files, "odb": odb, "breaks": breaks,
     "headers": headers, "pictures": pictures, "runs": runs, "tables": tables, "borders": borders,
     "fields": fields, "headertexts": headertexts, "headerspacing": headerspacing}[sys.argv[1]](sys.argv[2])
