#!/usr/bin/python3
"""Reads the built manual back with poppler's tools: its page count and
title, every chapter and section heading on the page its table of contents
names, the contents' rows linking to those pages, the headings as the
outline, every picture of the source, embedded fonts only, the version on
the title page; and the tool's refusal of a source without chapters, or
naming the version without one. Texts are compared as extracted: a text
layer that says ⽇ (U+2F47) where 日 was drawn fails a search.
usage: manual_pdf_test.py MANUAL_PDF_TOOL MANUAL_MD BUILT_PDF VERSION"""

import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import unittest

TOOL, SOURCE, PDF, VERSION = sys.argv[1:5]
del sys.argv[1:5]


def squeeze(text):
    """Without spaces and line breaks: paragraphs are wrapped on the page."""
    return re.sub(r"\s+", "", text)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def headings():
    found, fenced = [], False
    with open(SOURCE, encoding="utf-8") as source:
        for line in source:
            if line.startswith("```"):
                fenced = not fenced
            match = re.match(r"^(#{1,2}) +(.+?) *$", line)
            if match and not fenced:
                found.append((len(match.group(1)), match.group(2)))
    return found


# A little above the tool's top margin (16 mm, 45 pt; glyphs reach a little
# higher): the last line of a page may also be drawn, clipped away, above the
# next page's body, where only a text extractor sees it.
BODY_TOP = 40


def page_text(page, pdf=PDF):
    return run("pdftotext", "-f", str(page), "-l", str(page), "-layout",
               "-x", "0", "-y", str(BODY_TOP), "-W", "1000", "-H", "1000", pdf, "-")


FOOTER = re.compile(r"^\s*— \d+ / \d+ —\s*$", re.M)


def last_body_lines(pdf):
    """The last line above the page number of every page."""
    pages = int(dict(line.split(":", 1) for line in run("pdfinfo", pdf).splitlines()
                     if ":" in line)["Pages"])
    lasts = []
    for n in range(1, pages + 1):
        lines = [squeeze(line) for line in FOOTER.sub("", page_text(n, pdf)).splitlines()]
        lines = [line for line in lines if line]
        lasts.append(lines[-1] if lines else "")
    return lasts


class ManualTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        info = run("pdfinfo", PDF)
        cls.info = dict(line.split(":", 1) for line in info.splitlines() if ":" in line)
        cls.pages = int(cls.info["Pages"])
        cls.texts = [page_text(n) for n in range(1, cls.pages + 1)]

    def test_title_and_pages(self):
        self.assertEqual(self.info["Title"].strip(), "Memoraku ユーザーマニュアル")
        self.assertIn("A4", self.info["Page size"])
        # The title page names the version the program says.
        self.assertIn(squeeze(f"バージョン {VERSION}"), squeeze(self.texts[0]))
        chapters = [h for level, h in headings() if level == 1]
        # The title page, the contents and at least a page a chapter.
        self.assertGreaterEqual(self.pages, len(chapters) + 1)
        for n, text in enumerate(self.texts, start=1):
            self.assertIn(f"{n} / {self.pages}", text, f"page {n} has no page number")

    def test_contents_name_the_page_of_every_heading(self):
        contents = self.contents_pages()
        for level, heading in headings()[1:]:
            key = squeeze(heading)
            self.assertIn(key, contents, f"{heading} is not in the contents")
            page = contents[key]
            lines = [squeeze(line) for line in self.texts[page - 1].splitlines()]
            self.assertIn(key, lines, f"{heading} is not on page {page}")

    def contents_pages(self):
        """Heading (squeezed) -> the page the contents name for it."""
        contents = {}
        for text in self.texts[1:4]:
            for line in text.splitlines():
                match = re.match(r"^\s*(\S.*?)\s+(\d+)\s*$", line)
                if match:
                    contents.setdefault(squeeze(match.group(1)), int(match.group(2)))
        return contents

    def test_contents_rows_link_to_their_pages(self):
        # pdftohtml writes a link's target page as "#N" after the file name.
        with tempfile.TemporaryDirectory() as folder:
            run("pdftohtml", "-xml", "-i", "-q", "-f", "2", "-l", "4", PDF,
                os.path.join(folder, "out"))
            tree = ElementTree.parse(os.path.join(folder, "out.xml"))
        links = {}
        for text in tree.iter("text"):
            link = text.find("a")
            if link is not None:
                title = squeeze("".join(link.itertext()))
                links.setdefault(title, link.get("href"))
        contents = self.contents_pages()
        for _, heading in headings()[1:]:
            key = squeeze(heading)
            self.assertIn(key, links, f"{heading}: its contents row is no link")
            self.assertEqual(links[key], f"out.html#{contents[key]}", heading)

    def test_outline_is_the_headings(self):
        xml = run("pdftohtml", "-xml", "-i", "-q", "-f", "1", "-l", "1", "-stdout", PDF)
        outline = ElementTree.fromstring(xml).find("outline")
        self.assertIsNotNone(outline, "no outline")
        # Chapters at the top, each followed by the outline of its sections.
        found, chapter = [], None
        for element in outline:
            if element.tag == "item":
                chapter = (element.text, int(element.get("page")), [])
                found.append(chapter)
            elif element.tag == "outline":
                chapter[2].extend((item.text, int(item.get("page")))
                                  for item in element.iter("item"))
        contents = self.contents_pages()
        expected = [("目次", 2, [])]
        for level, heading in headings()[1:]:
            if level == 1:
                expected.append((heading, contents[squeeze(heading)], []))
            else:
                expected[-1][2].append((heading, contents[squeeze(heading)]))
        self.assertEqual(found, expected)

    def test_every_paragraph_is_printed(self):
        # Paragraphs run on over page ends: the page numbers come out.
        whole = squeeze("".join(FOOTER.sub("", text) for text in self.texts))
        with open(SOURCE, encoding="utf-8") as source:
            for line in source:
                line = line.strip()
                if not line or line.startswith(("!", "<!--", "|")):
                    continue
                # Markdown marks away: headings, bullets, numbers, bold, code.
                text = re.sub(r"^(#+|-|\d+\.)\s+", "", line)
                text = re.sub(r"\*\*|`", "", text).replace("\\*", "*")
                text = text.replace("@PROJECT_VERSION@", VERSION)
                self.assertIn(squeeze(text), whole, line)

    def test_every_picture_is_embedded(self):
        with open(SOURCE, encoding="utf-8") as source:
            pictures = len(re.findall(r"!\[[^\]]*\]\(([^)]+)\)", source.read()))
        listing = run("pdfimages", "-list", PDF).splitlines()[2:]
        images = [row for row in listing if row.split()[2] == "image"]
        self.assertEqual(len(images), pictures)

    def test_fonts_are_embedded(self):
        rows = run("pdffonts", PDF).splitlines()[2:]
        self.assertTrue(rows)
        for row in rows:
            # name type encoding emb sub uni object ID: "emb" is the 4th from the end.
            self.assertEqual(row.split()[-5], "yes", row)

    def test_no_page_ends_with_a_heading(self):
        names = {squeeze(heading) for _, heading in headings()}
        for n, last in enumerate(last_body_lines(PDF), start=1):
            self.assertNotIn(last, names, f"page {n} ends with its heading")

    def test_a_heading_moves_to_the_page_of_its_text(self):
        # Sections of one to seven paragraphs: printed without care, some
        # heading is left at the foot of a page with its text on the next.
        sections = []
        for n in range(1, 61):
            paragraph = f"第{n}節の本文です。" + "行を埋めるための文です。" * 6
            sections.append(f"## 第{n}節\n\n" + "\n\n".join([paragraph] * (n % 7 + 1)))
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "manual.md")
            with open(source, "w", encoding="utf-8") as out:
                out.write("# 題名\n\n<!-- 目次 -->\n\n# 本文\n\n" + "\n\n".join(sections) + "\n")
            output = os.path.join(folder, "manual.pdf")
            subprocess.run([TOOL, source, output], check=True, capture_output=True,
                           env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
            lasts = last_body_lines(output)
            whole = squeeze("".join(page_text(n, output) for n in range(1, len(lasts) + 1)))
        for n, last in enumerate(lasts, start=1):
            self.assertNotRegex(last, r"^第\d+節$", f"page {n} ends with a heading")
        # Moving the headings loses no section.
        for n in range(1, 61):
            self.assertIn(f"第{n}節の本文です。", whole)

    def test_a_source_naming_the_version_needs_one(self):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "manual.md")
            with open(source, "w", encoding="utf-8") as out:
                out.write("# 題名\n\nバージョン @PROJECT_VERSION@\n\n<!-- 目次 -->\n\n# 本文\n\n本文\n")
            output = os.path.join(folder, "manual.pdf")
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
            done = subprocess.run([TOOL, source, output], capture_output=True, env=env)
            self.assertEqual(done.returncode, 1)
            self.assertFalse(os.path.exists(output))
            subprocess.run([TOOL, source, output, "9.8.7"], check=True, capture_output=True,
                           env=env)
            self.assertIn("バージョン9.8.7", squeeze(page_text(1, output)))

    def test_a_source_without_chapters_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "manual.md")
            with open(source, "w", encoding="utf-8") as out:
                out.write("# 題名だけ\n\n本文\n")
            output = os.path.join(folder, "manual.pdf")
            done = subprocess.run([TOOL, source, output], capture_output=True,
                                  env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
            self.assertEqual(done.returncode, 1)
            self.assertFalse(os.path.exists(output))


if __name__ == "__main__":
    unittest.main()
