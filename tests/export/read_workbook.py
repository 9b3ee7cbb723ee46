"""Prints what xlrd reads from a .xls workbook, for the workbook writer's tests.

Per sheet one line "sheet<TAB>name<TAB>rows<TAB>columns", then one line per
row with its cells separated by tabs. Text cells print their text (backslash,
tab and newline escaped), empty cells nothing, any other cell type "#type<n>".
"""
import sys

import xlrd


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def main():
    book = xlrd.open_workbook(sys.argv[1])
    out = []
    for sheet in book.sheets():
        out.append("sheet\t%s\t%d\t%d" % (escape(sheet.name), sheet.nrows, sheet.ncols))
        for r in range(sheet.nrows):
            cells = []
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    cells.append(escape(cell.value))
                elif cell.ctype == xlrd.XL_CELL_EMPTY:
                    cells.append("")
                else:
                    cells.append("#type%d" % cell.ctype)
            out.append("\t".join(cells))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


main()
