#!/usr/bin/python3
"""Makes the editor's font under Wine from Debian's WenQuanYi Micro Hei: the same glyphs, under
the family name "Vantrel Hei", with a glyph (the font's white square) also for the characters
sealed text shows that the font lacks: control characters, the user-defined area of GBK
(U+E000..U+E765) and the editor's placeholders of undecodable bytes (U+F700..U+F7FF). Wine's
text layout looks for another font for every run of text its font lacks a glyph for, and
sealed text changes runs every few characters.

usage: make_font.py OUTPUT.ttf   (needs Debian's fonts-wqy-microhei and python3-fonttools)
"""
import sys

from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
FAMILY = "Vantrel Hei"
WHITE_SQUARE = 0x25A1
TAB = 0x09
# What the editor's box holds that the font may lack; see editor/platform/gbk_codec.h.
EXTRA = [c for c in range(0x01, 0x20) if c != TAB] + [0x7F]
EXTRA += list(range(0xE000, 0xE766)) + list(range(0xF700, 0xF800))


def add_glyphs(font):
    box = font.getBestCmap()[WHITE_SQUARE]
    for table in font["cmap"].tables:
        if table.isUnicode():
            for code in EXTRA:
                table.cmap.setdefault(code, box)


def rename(font):
    names = font["name"]
    # Family, unique id, full name, PostScript name, typographic and Mac family: every language.
    names.names = [n for n in names.names if n.nameID not in (1, 3, 4, 6, 16, 17, 18)]
    postscript = FAMILY.replace(" ", "")
    for name_id, text in ((1, FAMILY), (3, postscript + "-Regular"), (4, FAMILY), (6, postscript)):
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)


def allow_installing(font):
    # Both of the font's licenses allow it; "editable embedding only" makes no sense for a font
    # installed into the prefix.
    font["OS/2"].fsType = 0


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_font.py OUTPUT.ttf")
    # No time stamp of this run: two builds give the same bytes.
    font = TTFont(SOURCE, fontNumber=0, lazy=True, recalcTimestamp=False, recalcBBoxes=False)
    add_glyphs(font)
    rename(font)
    allow_installing(font)
    font.save(sys.argv[1])


if __name__ == "__main__":
    main()
