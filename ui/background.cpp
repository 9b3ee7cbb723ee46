/*
 * Colours widgets by changing a copy of their palette and setting it back, so roles not named here
 * keep their colours. The panel look fills the ground that way and adds a style sheet for frame
 * and caption.
 */
#include "ui/background.h"

#include <QGroupBox>
#include <QPalette>
#include <QWidget>

namespace memoran {

void FillBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without this a plain child widget leaves its ground unpainted and the Window colour stays
    // unseen.
    widget->setAutoFillBackground(true);
}

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    // A text box draws its text in Text, not WindowText.
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

void SetBoxColour(QWidget* box, const QColor& colour)
{
    QPalette palette = box->palette();
    // A box without focus and a disabled one take their field colour from groups of their own.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    box->setPalette(palette);
}

void SetPanelLook(QGroupBox* panel, const QColor& colour)
{
    FillBackground(panel, colour);
    // The caption's own background hides the frame line behind its text.
    const QString rgb = colour.name(QColor::HexRgb);
    // The title is placed from the margin's edge, 8 pixels above the frame, which puts it across
    // the top line.
    panel->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid #a0a0a0; margin-top: 8px; }"
                                        "QGroupBox::title { subcontrol-origin: margin;"
                                        " subcontrol-position: top left; left: 8px;"
                                        " padding: 0 3px; background-color: %1; }")
                             .arg(rgb));
}

} // namespace memoran
