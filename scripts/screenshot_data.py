#!/usr/bin/python3
"""Writes the data folder the screenshots are taken on: a small family's
registrations in the master file's fixed layout (the program generates the
database from them at its start), earlier versions of it, face photos and
their links, and the settings. usage: screenshot_data.py FOLDER"""

import os
import subprocess
import sys

# category, name, date, frequency, icon
REGISTRATIONS = [
    ("誕生日", "山田 太郎", "1956/12/25", "自動計算", 1),
    ("誕生日", "山田 花子", "1959/12/28", "自動計算", 1),
    ("結婚", "太郎・花子", "1986/12/22", "自動計算", 2),
    ("誕生日", "山田 健一", "1988/04/03", "自動計算", 1),
    ("誕生日", "山田 さくら", "2019/12/20", "自動計算", 1),
    ("逝去", "山田 梅", "2024/12/30", "自動計算", 3),
    ("家族旅行", "箱根 温泉旅行", "2026/12/12", "単独", 8),
    ("忘年会", "町内会の忘年会", "2026/12/05", "毎年", 6),
    ("通院", "定期検診", "2026/12/09", "毎年", 4),
]

# versions in バックアップ/: time stamp, reason, registrations
VERSIONS = [
    ("20261120-193015", "日次", 6),
    ("20261205-210442", "日次", 8),
    ("20261212-091530", "削除前", 9),
    ("20261217-202205", "日次", 9),
]

# photo file, person, colour of the picture
PHOTOS = [
    ("taro.jpg", "山田 太郎", "#6a8caf"),
    ("hanako.jpg", "山田 花子", "#d98ca6"),
    ("sakura.jpg", "山田 さくら", "#f0b45a"),
]


def field(text, width):
    data = text.encode("cp932")[:width]
    return data + b" " * (width - len(data))


def master_record(number, category, name, date, frequency, icon):
    return (field(category, 20) + field(name, 20) + field(date, 12) + field(frequency, 12)
            + icon.to_bytes(2, "little", signed=True)
            + number.to_bytes(4, "little", signed=True) + b"\r\n")


def photo_link(photo, person):
    return field(photo, 60) + field(person, 20) + b"\r\n"


def main():
    folder = sys.argv[1]
    cabinet = os.path.join(folder, "DataCabinet")
    photos = os.path.join(folder, "顔写真書庫")
    os.makedirs(cabinet, exist_ok=True)
    os.makedirs(photos, exist_ok=True)
    with open(os.path.join(cabinet, "記念日マスタ.dat"), "wb") as out:
        for n, r in enumerate(REGISTRATIONS, start=1):
            out.write(master_record(n, *r))
    # Versions of the master as the program keeps them: the day's first
    # saves and one before a row delete, each with the registrations it had.
    backups = os.path.join(folder, "バックアップ")
    os.makedirs(backups, exist_ok=True)
    for stamp, reason, count in VERSIONS:
        with open(os.path.join(backups, "記念日マスタ_%s_%s.dat" % (stamp, reason)), "wb") as out:
            for n, r in enumerate(REGISTRATIONS[:count], start=1):
                out.write(master_record(n, *r))
    with open(os.path.join(cabinet, "写真書庫.dat"), "wb") as out:
        for photo, person, _ in PHOTOS:
            out.write(photo_link(photo, person))
    settings = ('"ワンポイントコメント表示","ON"\r\n"直近のイベント表示","ON"\r\n'
                '"イベント検索範囲日",14\r\n')
    with open(os.path.join(cabinet, "Memoran設定.int"), "wb") as out:
        out.write(settings.encode("cp932"))
    # A plain portrait: a head and shoulders on a coloured ground.
    for photo, _, colour in PHOTOS:
        subprocess.run(["convert", "-size", "120x160", "xc:" + colour,
                        "-fill", "#f6dcc4", "-draw", "circle 60,62 60,30",
                        "-fill", "#3b3b4f", "-draw", "ellipse 60,160 52,42 180,360",
                        "-quality", "80", os.path.join(photos, photo)], check=True)


main()
