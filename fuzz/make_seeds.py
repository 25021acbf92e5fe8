#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into corpus/<target>/. Run it again after changing
a seed; the files it writes are committed, and the fuzz runs copy them before adding to them."""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
CRLF = "\r\n"


def utf16(text):
    return text.encode("utf-16-le", "surrogatepass")


def write(target, name, data):
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


# The decoder: the tokens the encoder writes, and every kind of token it never writes.
decode_seeds = {
    "story": "65 -32096 13 10 \r\n",
    "blanks_around": "  65 ",
    "empty_token": "65  66 ",
    "out_of_range": "65  70000 -40000 66 ",
    "code_zero": "0",
    "limits": "-32768 -32769 65535 65536 -949 -32448 255 256 ",
    "not_numbers": "- -- +5 0x41 1e3 6,5 6.5 ab 0065 -0 ",
    "huge": "99999999999999999999 -99999999999999999999 ",
    "lines": "65\r\n66\r\n67\r68\n69 70\r\n",
    "line_per_token": "1\n" * 70,
}
for name, text in decode_seeds.items():
    write("decode_script", name, text.encode("ascii"))
# The streamed decoder: the same texts behind two bytes, the size of a piece and of a read.
for index, (name, text) in enumerate(decode_seeds.items()):
    write("decode_stream", name, bytes([index * 7, index * 3]) + text.encode("ascii"))

# The encoder: two bytes of settings (the first 1 modulo 16 stretches the text to the line limit),
# then the text as UTF-16 units.
encode_seeds = {
    "story": (0, 0, "Aあ" + CRLF),
    "japanese": (0, 0, "　漢字ｱｲｳ、。「」～" + CRLF),
    "controls": (0, 0, "\x00\x1b[31m\x7f\x80\x9f\r\n"),
    "surrogates": (0, 0, "\U0001F600x\ud800y\udc00"),
    "no_code": (0, 0, "\u00e9\u4e02\uffff\u0100"),
    "at_limit": (1, 7, "あA"),
    "over_limit": (1, 8, "A"),
}
for name, (mode, stretch, text) in encode_seeds.items():
    write("encode_round_trip", name, bytes([mode, stretch]) + utf16(text))

# The stepping engine: the keys, one byte each, then the story as UTF-16 units; the last three
# bytes say that the story is given as units (1), how many keys there are, and 0.
DOWN, OPEN = 0, 9


def digit(n):
    return 3 + n


def stepping_seed(keys, story):
    return bytes(keys) + utf16(story) + bytes([1, len(keys), 0])


# The nine-line story that every layer's tests read.
worked = (HERE.parent / "tests" / "data" / "nine_lines.txt").read_bytes().decode("ascii")
stepping_seeds = {
    "choose_out": ([DOWN] * 3 + [digit(1)] + [DOWN] * 7, worked),
    "choose_stay": ([DOWN] * 2 + [digit(2)] + [DOWN] * 5 + [OPEN] + [DOWN] * 3, worked),
    "choice_and_end": ([digit(3), digit(1), DOWN, DOWN],
                       "Q ?? [a],,[b] :: END" + CRLF + "[a]A" + CRLF + "[b]B ?? [a]" + CRLF),
    "jumps": ([DOWN] * 8, ">> [none]" + CRLF + "x >>" + CRLF + ">>B [p],[q]" + CRLF + "[q]" + CRLF),
    "unended_last_line": ([digit(1), DOWN, DOWN], "?? x" + CRLF + "x y"),
    "labels": ([DOWN] * 6, "   [a]b]c   " + CRLF + "[open" + CRLF + "　[全角]　" + CRLF + "\r\r\n\n" + CRLF),
    "flag_words": ([DOWN] * 4, ":: weekend" + CRLF + ":: aon boff done" + CRLF + ":: AON AOFF eon" + CRLF),
}
for name, (keys, story) in stepping_seeds.items():
    write("stepping", name, stepping_seed(keys, story))


# The converter's reading: story texts as files hold them, in code page 932 and in UTF-8. A first
# byte of 1 modulo 16 puts a first line of about the line limit in front of the rest.
story_seeds = {
    "shift_jis": "Aあ\r\n[label]漢字 ?? [a],[b]\r\n".encode("cp932"),
    "utf8": "\ufeff本文 >> [a]\r\n[a]終わり :: END".encode("utf-8"),
    "utf8_no_mark": "ｱｲｳ　本文\n同じ行\r".encode("utf-8"),
    "line_ends": b"\r\r\n\n\r\n\r\n",
    "lone_lead_byte": b"\x82\r\n\x82\x0a\xfc\xfc\x80\xa0\xfd",
    "bad_utf8": b"\xef\xbb\xbf\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80",
    "at_limit": bytes([1, 5]) + b"\r\nnext",
    "over_limit": bytes([1, 8]) + b"\r\n",
}
for name, data in story_seeds.items():
    write("story_encode", name, data)


# The player's reading of a .tvn in pieces: the bytes, then whether the read fails after the
# pieces, the piece lengths (last one first) and their number.
def lines_seed(data, cuts, fails=False):
    return data + bytes([int(fails)]) + bytes(reversed(cuts)) + bytes([len(cuts)])


lines_seeds = {
    "one_line": lines_seed(b"65 -32096 13 10 \r\n", [3, 5]),
    "cr_lf_split": lines_seed(b"65 \r\n66 \r\n", [4, 1, 1]),
    "lone_cr_and_lf": lines_seed(b"65 \r66 \n67 \r\r\n", [0, 4]),
    "unended": lines_seed(b"65 \r\n66 ", [6, 1], fails=True),
}
for name, data in lines_seeds.items():
    write("script_lines", name, data)


# The player's handlers: the keys (0 Down, 5 to 9 the digits 1 to 5, 10 Space, 11 the open
# command; +0x80 cancels the dialog of that open, +0x40 puts a digit on the keypad), then the .tvn;
# the last byte is the number of keys.
def tvn(text):
    codes = []
    for ch in text:
        b = ch.encode("cp932")
        codes.append(b[0] if len(b) == 1 else b[0] * 256 + b[1] - 65536)
    return "".join(f"{c} " for c in codes).encode("ascii")


def player_seed(keys, story_tvn):
    return bytes(keys) + story_tvn + bytes([len(keys)])


player_seeds = {
    "worked_story": player_seed([0, 0, 5, 0, 0, 0, 0, 0, 11, 0, 0, 6, 0, 0, 0], tvn(worked)),
    "cancel_and_space": player_seed([10, 0, 11 + 0x80, 0, 11, 0x40 + 5], tvn(worked)),
    "empty_story": player_seed([0, 11, 0], b""),
    "not_tokens": player_seed([0, 5, 0], b"Hello, world.\r\n65 66\n67\r"),
    "japanese": player_seed([0, 0, 0], tvn("「朝です。」 ?? [昼]\r\n[昼]ｱｲｳ\r\n")),
}
for name, data in player_seeds.items():
    write("player", name, data)


# The place file of --resume: "F" and the fields, which the target frames with a right checksum;
# and one unframed, which it must refuse.

def place_fields(story, length, pos, flags, choices, title):
    path = story.encode("utf-8")
    return (struct.pack("<I", len(path)) + path + struct.pack("<QQiB", length, 0x1234, pos, flags)
            + struct.pack("<I", len(choices)) + utf16(choices)
            + struct.pack("<I", len(title)) + utf16(title))


write("place_file", "pending_choice",
      b"F" + place_fields("/stories/朝.tvn", 214, 54, 1, "[out],[stay]", "Go out?"))
write("place_file", "stopped", b"F" + place_fields("/s.tvn", 30, 0, 0x1F, "", "The end."))
write("place_file", "beyond_the_story", b"F" + place_fields("/s.tvn", 30, 32, 0, "", "x"))
write("place_file", "unframed", place_fields("/s.tvn", 30, 5, 0, "", "Cut short")[:-3])
# The map: a byte whose lowest bit says how the rest is read (1: UTF-16 units, 0: one piece of
# map_fuzzer.cpp's list per byte), then the story.
map_seeds = {
    "worked_story": worked,
    "ends": "Start. >> [gone]\r\n[lost]Never.\r\nQ :: END ?? [a,[ab]\r\nBye. >> [a] :: END\r\n"
            "[ab]Both.\r\n",
    "read_on": "Begin.\r\n>>D [d],\r\nPlain.\r\n[d]Dee. :: END\r\nPick. ?? [a],,[b]\r\n"
               "[a]A \"q\" \\N. >> [d]\r\n[b]B\r\ntail",
    "japanese": "雨。 ?? [開く],[開かない]\r\n[開く]本。 :: AON\r\n[開かない]窓。 >>A [虹],[雨]\r\n"
                "[虹]虹。 :: END\r\n[雨]雨。\r\n",
}
for name, text in map_seeds.items():
    write("map", name, b"\x01" + utf16(text))
write("map", "pieces", bytes([0] + [7, 23, 0, 11, 8, 0, 12, 22, 0, 28, 23, 13, 7, 18, 8, 0, 8, 22]))
# The checker: 66 bytes of keys, the story, and a last byte for its form (0: the bytes as a story
# text; 1: one piece of check_fuzzer.cpp's list per byte; 2: UTF-16 units).
check_keys = bytes(range(66))
check_seeds = {
    "worked_story": worked,
    "mistakes": "Morning. ?? [Walk],[stay], [x]\r\n[stay]Rain. :: AOF\r\n[walk]Go. >> [walk] :: EDN\r\n"
                "A fork. >>a [wet],[dry]\r\n[wet]Wet. :: END\r\n",
    "japanese": "駅前の商店街を抜けると、古い石段が山の上の神社まで続いていて、その先に海が見えた。 ?? [行く]\r\n"
                "[行く]行く。 :: END\r\n",
    "line_feeds": "A.\nB. >> [c]\n[c]C. :: END\n",
}
for name, text in check_seeds.items():
    write("check", name, check_keys + text.encode("utf-8") + b"\x00")
write("check", "units", check_keys + utf16("t\r x >> t\r\r\n[a]A. ?? a,[a]\r\n") + b"\x02")
# The script map: 16 bytes of cuts, then one piece of script_map_fuzzer.cpp's list per byte.
write("script_map", "nested", bytes(range(0, 32, 2)) + bytes([4, 0, 12, 13, 4, 19, 0, 19, 4, 0, 4, 1,
                                                             0, 7, 3, 0, 8, 0, 17, 2, 0]))
# The key reader: 32 bytes of cuts, then the bytes a terminal sends.
write("terminal_keys", "keys", bytes(range(1, 33)) + b"\x1b[B\x1bOB 12q\x1b[1;2B\x1b[A\x1bOA\x1b[15~x\x03"
      b"\x1b\x1b[B\x1b[" + b"1" * 300 + b"B\x1b")

# Books: the book's bytes, then the settings, read from the end as FuzzedDataProvider reads
# numbers: whether the rest is bytes (odd) or pieces of notation, the piece size, the ruby form
# and the width.
book_seeds = {
    "aozora": "夜汽車の手紙\r\n山辺かおる\r\n\r\n" + "-" * 55 + "\r\n【テキスト中に現れる記号について】\r\n"
              "《》：ルビ\r\n" + "-" * 55 + "\r\n\r\n［＃３字下げ］第一章［＃「第一章」は大見出し］\r\n"
              "　夜汽車《よぎしゃ》は｜定刻通り《ていこくどおり》に出た。※［＃「木＋吉」、第3水準1-85-69］\r\n"
              "［＃改ページ］\r\n底本：「夜汽車の手紙」\r\n",
    "markers": "[Title] ?? a, b\n[x]y >> x :: AON END\n???:::>>>\n第二章 >> x\n",
    "long": "　" + "あいうえお。かきくけこ、「さしすせそ」っー" * 8 + "https://example.com/" + "a" * 90,
}
for index, (name, text) in enumerate(book_seeds.items()):
    write("book_story", name, text.encode("utf-8") + bytes([1, index * 30 + 1, index, index * 20 + 10]))
write("book_story", "cp932", "第一章\r\n　本文の｜漢字《かんじ》。\r\n".encode("cp932") + bytes([1, 5, 0, 40]))
