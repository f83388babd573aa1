"""The two dialog templates of the self-extractor, described as data.

Each template is emitted in the standard DLGTEMPLATE layout: little-endian,
strings in UTF-16, every item aligned to 4 bytes from the template's start,
and 8 zero bytes after the last item.
"""

import struct

# Window and control styles used below.
WS_POPUP = 0x80000000
WS_CHILD = 0x40000000
WS_VISIBLE = 0x10000000
WS_CAPTION = 0x00C00000
WS_BORDER = 0x00800000
WS_SYSMENU = 0x00080000
WS_GROUP = 0x00020000
WS_TABSTOP = 0x00010000
DS_MODALFRAME = 0x80
DS_SETFONT = 0x40
DS_3DLOOK = 0x04
SS_CENTER = 0x01
SS_NOPREFIX = 0x80
ES_PASSWORD = 0x20
ES_AUTOHSCROLL = 0x80
BS_PUSHBUTTON = 0x00
BS_DEFPUSHBUTTON = 0x01
BS_AUTOCHECKBOX = 0x03

# Predefined control classes, stored as ordinals.
BUTTON = 0x0080
EDIT = 0x0081
STATIC = 0x0082

DIALOG_STYLE = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK
CHILD = WS_CHILD | WS_VISIBLE
LABEL = CHILD | WS_GROUP
PUSH = CHILD | WS_TABSTOP | BS_PUSHBUTTON
DEFAULT_PUSH = CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON
CHECK = CHILD | WS_TABSTOP | BS_AUTOCHECKBOX

FONT_SIZE = 8
FONT_FACE = "MS Sans Serif"

# Main dialog: (id, class, style, (x, y, width, height), text); stored order
# is the tab order. The meter's class is the name of a registered class.
MAIN_DIALOG = {
    "rect": (94, 23, 230, 114),
    "title": "",
    "items": [
        (101, STATIC, LABEL | SS_NOPREFIX, (6, 6, 162, 24), ""),
        (105, STATIC, LABEL, (6, 32, 74, 8), "Unzip to &folder: "),
        (106, EDIT, CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, (6, 40, 108, 12), ""),
        (115, BUTTON, PUSH, (118, 39, 50, 14), "&Browse..."),
        (102, BUTTON, CHECK, (6, 56, 161, 10), "&Overwrite files without prompting"),
        (111, BUTTON, CHECK, (6, 70, 166, 10), ""),
        (1, BUTTON, DEFAULT_PUSH, (174, 6, 50, 14), "&Unzip"),
        (113, BUTTON, PUSH, (174, 24, 50, 14), "Run &Ombrix"),
        (2, BUTTON, PUSH, (174, 42, 50, 14), "&Close"),
        (112, BUTTON, PUSH, (174, 60, 50, 14), "&About"),
        (104, BUTTON, PUSH, (174, 78, 50, 14), "&Help"),
        (103, STATIC, LABEL | SS_NOPREFIX, (17, 82, 153, 8), ""),
        (109, STATIC, LABEL | SS_NOPREFIX | SS_CENTER, (0, 101, 230, 8), ""),
        (201, "meter", CHILD | WS_BORDER, (6, 98, 218, 12), ""),
    ],
}
MAIN_DIALOG_SIZE = 650
MAIN_DIALOG_ITEM_OFFSETS = [56, 84, 148, 176, 224, 320, 348, 388, 436, 476, 516, 552, 580, 608]
MAIN_DIALOG_ITEM_STYLES = [0x50020080, 0x50020000, 0x50810080, 0x50010000, 0x50010003, 0x50010003,
                           0x50010001, 0x50010000, 0x50010000, 0x50010000, 0x50010000, 0x50020080,
                           0x50020081, 0x50800000]

PASSWORD_DIALOG = {
    "rect": (71, 71, 186, 76),
    "title": "Ombrix Self-Extractor - Password",
    "items": [
        (401, STATIC, LABEL, (6, 6, 174, 24),
         "This self-extracting Zip file is password protected.\n\nPlease type the &password:"),
        (402, EDIT, CHILD | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, (6, 38, 174, 12),
         ""),
        (1, BUTTON, DEFAULT_PUSH, (35, 56, 50, 14), "OK"),
        (2, BUTTON, PUSH, (101, 56, 50, 14), "Cancel"),
    ],
}
PASSWORD_DIALOG_SIZE = 414
PASSWORD_DIALOG_ITEM_OFFSETS = [120, 308, 336, 368]
PASSWORD_DIALOG_ITEM_STYLES = [0x50020000, 0x508100A0, 0x50010001, 0x50010000]


def _text(s):
    return s.encode("utf-16-le") + b"\0\0"


def _class(c):
    if isinstance(c, int):
        return struct.pack("<HH", 0xFFFF, c)
    return _text(c)


def _align4(data):
    return data + b"\0" * (-len(data) % 4)


def build_template(dialog):
    """Returns the template bytes and the offset of each item."""
    x, y, cx, cy = dialog["rect"]
    items = dialog["items"]
    data = struct.pack("<IIHhhhh", DIALOG_STYLE, 0, len(items), x, y, cx, cy)
    data += struct.pack("<HH", 0, 0)  # no menu, the platform's dialog class
    data += _text(dialog["title"])
    data += struct.pack("<H", FONT_SIZE) + _text(FONT_FACE)
    offsets = []
    for ident, cls, style, (x, y, cx, cy), text in items:
        data = _align4(data)
        offsets.append(len(data))
        data += struct.pack("<IIhhhhH", style, 0, x, y, cx, cy, ident)
        data += _class(cls) + _text(text)
        data += struct.pack("<H", 0)  # no creation data
    data += b"\0" * 8
    return data, offsets


def _checked(dialog, size, item_offsets, item_styles):
    data, offsets = build_template(dialog)
    assert struct.unpack_from("<I", data, 0)[0] == 0x90C800C4
    assert offsets == item_offsets, offsets
    assert [struct.unpack_from("<I", data, o)[0] for o in offsets] == item_styles
    assert len(data) == size, len(data)
    return data


def main_dialog_template():
    return _checked(MAIN_DIALOG, MAIN_DIALOG_SIZE, MAIN_DIALOG_ITEM_OFFSETS,
                    MAIN_DIALOG_ITEM_STYLES)


def password_dialog_template():
    return _checked(PASSWORD_DIALOG, PASSWORD_DIALOG_SIZE, PASSWORD_DIALOG_ITEM_OFFSETS,
                    PASSWORD_DIALOG_ITEM_STYLES)
