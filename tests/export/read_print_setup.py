"""Prints what xlrd (formatting_info=True) reads of a .xls workbook's layout,
for the workbook writer's tests.

Per sheet one line "sheet<TAB>name", one line "widths" with the width of
each column that has a COLINFO record (in 256ths of a character, tab
separated, "-" for a column without one), and one line "titles" per
built-in Print_Titles name of the sheet with the area it refers to: first
row, row past the last, first column, column past the last.
"""
import sys

import xlrd


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
    out = []
    for index, sheet in enumerate(book.sheets()):
        out.append("sheet\t%s" % sheet.name)
        widths = []
        for column in range(sheet.ncols):
            info = sheet.colinfo_map.get(column)
            widths.append(str(info.width) if info else "-")
        out.append("\t".join(["widths"] + widths))
        for name in book.name_obj_list:
            if name.builtin and name.name == "Print_Titles" and name.scope == index:
                for area in name.result.value:
                    out.append("titles\t%d\t%d\t%d\t%d" % tuple(area.coords[2:6]))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


main()
