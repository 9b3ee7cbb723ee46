#pragma once

#include "core/font_names.h"

#include <QFont>
#include <QString>

class QWidget;

namespace memoran {

// Maps the families the screens ask for ("Meiryo UI", "ＭＳ Ｐゴシック",
// "HG丸ｺﾞｼｯｸM-PRO", "Times Roman") to installed ones, makes Japanese the
// default locale and the language of font fallback (kanji in Japanese shapes
// whatever LANG is) and gives the application the screens' font. Call once,
// right after the QApplication exists, before any text is laid out.
void SetUpFonts();

// A font of the family the screens name (mapped by SetUpFonts), its size in
// points, optionally bold.
QFont MakeFont(const QString& family, double points, bool bold = false);

// Text buttons turn bold under the pointer; unchanged fonts are left alone,
// so hovering causes no relayout.
void SetBold(QWidget* widget, bool bold);

} // namespace memoran
